// The form server's own handling of connections, in place of the HTTP library's: the library's
// read timeout starts again with every byte, so a client that sends one now and then would keep
// a request open for ever, and its workers go to whoever connects first. Here a request has a
// deadline for its headers and body whatever pace it keeps, and a client address holds a bounded
// number of connections.
#pragma once
#include <httplib.h>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace server {

// The connections the server holds. Each request must be in whole (headers and body) by its
// deadline, however slowly its bytes come; a client address holds a bounded number of them.
class TConnections {
 public:
  struct TEntry {
    std::string Client;
    int Socket = -1;
    std::chrono::steady_clock::time_point Since;
    bool Handling = false;  // the request is in; its answer may take as long as it needs
    bool Gone = false;      // shut by the server to make room
  };
  // False when the client holds its share and none of them may give way; otherwise the one of
  // its connections that waited longest for a request is shut.
  bool Admit(long AId, int ASocket, const std::string& AClient);
  // Every worker holds a connection: the one that waited longest for its request, whatever its
  // client, is shut so the connection just accepted finds a worker.
  void MakeRoom(std::size_t AWorkers);
  // Before the socket is closed, so a shut never reaches a number the system gave again.
  void Leave(long AId);
  void Handling(long AId, bool AHandling);

 private:
  std::mutex FLock;
  std::map<long, TEntry> FEntries;
  std::size_t FQueued = 0;  // accepted, not yet given to a worker
};

class TGuardedServer : public httplib::Server {
 public:
  // The workers, and the waits of every request: ARequestDeadline seconds for a request's headers
  // and body (0: the server's own).
  void Configure(int ARequestDeadline);
  // A handler runs once the request is in whole: from then on its connection has no deadline.
  void Handling();
  // The answer is out: the next request on the connection has a deadline of its own.
  void Answered();

 private:
  bool process_and_close_socket(socket_t ASocket) override;
  TConnections FConnections;
  std::atomic<long> FNext{0};
};

}  // namespace server
