// What keeps another site's page, and anyone without the key, out of the form server: the names
// a request may give in Host, the origin a request that changes something must come from, and the
// key made at start (in the address the server prints, then in a cookie scripts cannot read).
// Apart from the routes so that every check a request passes before any of them is in one place.
#pragma once
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace server {

// ABytes random bytes in hexadecimal.
std::string Random(std::size_t ABytes);
bool EqualInConstantTime(const std::string& A, const std::string& B);
bool IsLoopback(const std::string& AAddress);
bool IsWildcard(const std::string& AAddress);
// An IPv6 address as Host writes it.
std::string Bracketed(const std::string& AAddress);

class TGuard {
 public:
  // The key of this start, which only the person who started the server sees.
  void MakeKey() { FKey = Random(16); }
  const std::string& Key() const { return FKey; }
  // The port the server listens on, and the names a person types for it: the loopback ones when
  // it listens there, the address it was started on, the machine's own addresses when it listens
  // on every interface, and ANames; no other name, however it looks.
  void Listen(int APort, const std::string& AAddress, const std::vector<std::string>& ANames);
  // The headers every answer carries, whatever it is.
  static void Protect(httplib::Response& R);
  // Why the request is refused before any route sees it (Host or Origin); nullptr when it is not.
  const char* Refusal(const httplib::Request& Q) const;
  // The launch's key, in the body that opens a session or in the cookie a session set before.
  bool HasKey(const httplib::Request& Q, const nlohmann::json& ABody) const;
  // The cookie that keeps the key for the page, out of its scripts' reach.
  std::string KeyCookie() const;

 private:
  bool HostAllowed(const std::string& AHostPort) const;
  std::string CookieName() const { return "ficha_chave_" + std::to_string(FPort); }
  std::string FKey;
  int FPort = 0;
  std::set<std::string> FNames;  // host names of the Host header, lower case, IPv6 in brackets
};

}  // namespace server
