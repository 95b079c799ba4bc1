#include "ficha/server/Guard.h"
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>
#include <fstream>
#include "host/rtl/SysUtils.h"

namespace server {

std::string Random(std::size_t ABytes) {
  std::ifstream In("/dev/urandom", std::ios::binary);
  std::string Bytes(ABytes, '\0');
  if (!In.read(Bytes.data(), static_cast<std::streamsize>(ABytes)))
    throw Exception("não foi possível ler /dev/urandom");
  static const char* const Hex = "0123456789abcdef";
  std::string R;
  for (unsigned char C : Bytes) {
    R += Hex[C >> 4];
    R += Hex[C & 15];
  }
  return R;
}

bool EqualInConstantTime(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  unsigned char D = 0;
  for (std::size_t I = 0; I < A.size(); ++I) D |= static_cast<unsigned char>(A[I] ^ B[I]);
  return D == 0;
}

bool IsLoopback(const std::string& AAddress) {
  return AAddress == "127.0.0.1" || AAddress == "localhost" || AAddress == "::1" || AAddress.rfind("127.", 0) == 0;
}

bool IsWildcard(const std::string& AAddress) { return AAddress == "0.0.0.0" || AAddress == "::"; }

std::string Bracketed(const std::string& AAddress) {
  return AAddress.find(':') != std::string::npos ? "[" + AAddress + "]" : AAddress;
}

void TGuard::Listen(int APort, const std::string& AAddress, const std::vector<std::string>& ANames) {
  FPort = APort;
  const std::string Address = LowerCase(AAddress);
  if (IsLoopback(Address) || IsWildcard(Address)) FNames.insert({"localhost", "127.0.0.1", "[::1]"});
  FNames.insert(Bracketed(Address));
  if (IsWildcard(Address)) {
    ifaddrs* List = nullptr;
    if (::getifaddrs(&List) == 0) {
      for (ifaddrs* I = List; I != nullptr; I = I->ifa_next) {
        if (I->ifa_addr == nullptr) continue;
        char Text[INET6_ADDRSTRLEN] = "";
        if (I->ifa_addr->sa_family == AF_INET)
          ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(I->ifa_addr)->sin_addr, Text, sizeof Text);
        else if (I->ifa_addr->sa_family == AF_INET6 && Address == "::")
          ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(I->ifa_addr)->sin6_addr, Text, sizeof Text);
        const std::string A = Text;
        if (!A.empty() && A.find('%') == std::string::npos) FNames.insert(Bracketed(A));
      }
      ::freeifaddrs(List);
    }
    char Machine[256] = "";
    if (::gethostname(Machine, sizeof Machine - 1) == 0 && Machine[0] != '\0') FNames.insert(LowerCase(Machine));
  }
  for (const std::string& N : ANames) FNames.insert(Bracketed(LowerCase(Trim(N))));
}

void TGuard::Protect(httplib::Response& R) {
  R.set_header("X-Content-Type-Options", "nosniff");
  R.set_header("Referrer-Policy", "no-referrer");
  R.set_header("X-Frame-Options", "DENY");
  R.set_header("Cache-Control", "no-store");
  R.set_header("Content-Security-Policy",
               "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
               "frame-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
}

const char* TGuard::Refusal(const httplib::Request& Q) const {
  if (!HostAllowed(Q.get_header_value("Host"))) return "Host não permitido";
  const bool Mutates = Q.method != "GET" && Q.method != "HEAD";
  if (Q.has_header("Origin") || Mutates) {
    const std::string Origin = Q.get_header_value("Origin");
    if (Origin != "http://" + Q.get_header_value("Host")) return "Origem não permitida";
  }
  return nullptr;
}

bool TGuard::HostAllowed(const std::string& AHostPort) const {
  const std::string Port = ":" + std::to_string(FPort);
  if (AHostPort.size() <= Port.size() || AHostPort.compare(AHostPort.size() - Port.size(), Port.size(), Port) != 0)
    return false;
  return FNames.count(LowerCase(AHostPort.substr(0, AHostPort.size() - Port.size()))) > 0;
}

bool TGuard::HasKey(const httplib::Request& Q, const nlohmann::json& ABody) const {
  if (ABody.is_object() && ABody.contains("chave") && ABody.at("chave").is_string() &&
      EqualInConstantTime(ABody.at("chave").get<std::string>(), FKey))
    return true;
  const std::string Cookies = Q.get_header_value("Cookie");
  const std::string Name = CookieName() + "=";
  for (std::size_t Start = 0; Start < Cookies.size();) {
    std::size_t End = Cookies.find(';', Start);
    if (End == std::string::npos) End = Cookies.size();
    const std::string One = Trim(Cookies.substr(Start, End - Start));
    if (One.rfind(Name, 0) == 0 && EqualInConstantTime(One.substr(Name.size()), FKey)) return true;
    Start = End + 1;
  }
  return false;
}

std::string TGuard::KeyCookie() const { return CookieName() + "=" + FKey + "; Path=/; HttpOnly; SameSite=Strict"; }

}  // namespace server
