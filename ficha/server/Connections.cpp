#include "ficha/server/Connections.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace server {

namespace {

constexpr std::size_t ConnectionsPerClient = 24;
constexpr int Workers = 64;
// Headers and body of a request, and the wait for the next one on a kept connection.
std::chrono::seconds RequestDeadline(8);

void AddressOf(const sockaddr_storage& A, std::string& AIp, int& APort) {
  char Text[INET6_ADDRSTRLEN] = "";
  APort = 0;
  if (A.ss_family == AF_INET) {
    const auto* V4 = reinterpret_cast<const sockaddr_in*>(&A);
    ::inet_ntop(AF_INET, &V4->sin_addr, Text, sizeof Text);
    APort = ntohs(V4->sin_port);
  } else if (A.ss_family == AF_INET6) {
    const auto* V6 = reinterpret_cast<const sockaddr_in6*>(&A);
    ::inet_ntop(AF_INET6, &V6->sin6_addr, Text, sizeof Text);
    APort = ntohs(V6->sin6_port);
  }
  AIp = Text;
}

// A connection's socket as the HTTP library reads and writes it, with the request's deadline in
// every wait for bytes: a client that sends a byte now and then no longer keeps the request open.
class TDeadlineStream : public httplib::Stream {
 public:
  TDeadlineStream(int ASocket, std::chrono::milliseconds AReadWait, std::chrono::milliseconds AWriteWait)
      : FSocket(ASocket), FReadWait(AReadWait), FWriteWait(AWriteWait) {
    Restart();
  }
  // A new request: its own deadline.
  void Restart() { FDeadline = std::chrono::steady_clock::now() + RequestDeadline; }
  // A wait for bytes ran out: what the library answers then ends the connection.
  bool Expired() const { return FExpired; }
  void Handling() { FDeadline = std::chrono::steady_clock::time_point::max(); }
  // Waits for the next request at most AWait (and never past the deadline).
  bool AwaitRequest(std::chrono::milliseconds AWait) const { return FStart < FEnd || Wait(POLLIN, AWait); }

  bool is_readable() const override { return FStart < FEnd || Wait(POLLIN, FReadWait); }
  bool is_writable() const override { return Wait(POLLOUT, FWriteWait, false); }
  ssize_t read(char* APtr, size_t ASize) override {
    if (FStart == FEnd) {
      if (!Wait(POLLIN, FReadWait)) return -1;
      ssize_t N;
      do N = ::recv(FSocket, FBuffer, sizeof FBuffer, 0);
      while (N < 0 && errno == EINTR);
      if (N <= 0) return N;
      FStart = 0;
      FEnd = static_cast<std::size_t>(N);
    }
    const std::size_t N = std::min(ASize, FEnd - FStart);
    std::memcpy(APtr, FBuffer + FStart, N);
    FStart += N;
    return static_cast<ssize_t>(N);
  }
  ssize_t write(const char* APtr, size_t ASize) override {
    if (!is_writable()) return -1;
    ssize_t N;
    do N = ::send(FSocket, APtr, ASize, MSG_NOSIGNAL);
    while (N < 0 && errno == EINTR);
    return N;
  }
  void get_remote_ip_and_port(std::string& AIp, int& APort) const override {
    sockaddr_storage A{};
    socklen_t N = sizeof A;
    if (::getpeername(FSocket, reinterpret_cast<sockaddr*>(&A), &N) == 0) AddressOf(A, AIp, APort);
  }
  void get_local_ip_and_port(std::string& AIp, int& APort) const override {
    sockaddr_storage A{};
    socklen_t N = sizeof A;
    if (::getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &N) == 0) AddressOf(A, AIp, APort);
  }
  socket_t socket() const override { return FSocket; }

 private:
  bool Wait(short AEvent, std::chrono::milliseconds AWait, bool AByDeadline = true) const {
    auto Limit = std::chrono::steady_clock::now() + AWait;
    if (AByDeadline && FDeadline < Limit) Limit = FDeadline;
    for (;;) {
      const auto Left =
          std::chrono::duration_cast<std::chrono::milliseconds>(Limit - std::chrono::steady_clock::now()).count();
      if (Left <= 0) {
        FExpired = true;
        return false;
      }
      pollfd P{FSocket, AEvent, 0};
      const int R = ::poll(&P, 1, static_cast<int>(std::min<long long>(Left, 1000)));
      if (R > 0) return true;
      if (R < 0 && errno != EINTR) return false;
    }
  }
  int FSocket;
  std::chrono::milliseconds FReadWait, FWriteWait;
  std::chrono::steady_clock::time_point FDeadline;
  mutable bool FExpired = false;
  char FBuffer[4096];
  std::size_t FStart = 0, FEnd = 0;
};

// The library's workers, told of each accepted connection before it waits for one of them.
class TGuardedPool : public httplib::TaskQueue {
 public:
  TGuardedPool(std::size_t AWorkers, TConnections& AConnections)
      : FWorkers(AWorkers), FPool(AWorkers), FConnections(AConnections) {}
  void enqueue(std::function<void()> AJob) override {
    FConnections.MakeRoom(FWorkers);
    FPool.enqueue(std::move(AJob));
  }
  void shutdown() override { FPool.shutdown(); }

 private:
  std::size_t FWorkers;
  httplib::ThreadPool FPool;
  TConnections& FConnections;
};

// What the handlers of the request now served know of its connection.
struct TCurrent {
  long Id = -1;
  TDeadlineStream* Stream = nullptr;
};
thread_local TCurrent Current;

}  // namespace

bool TConnections::Admit(long AId, int ASocket, const std::string& AClient) {
  TEntry E;
  E.Client = AClient;
  E.Socket = ASocket;
  E.Since = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> L(FLock);
  if (FQueued > 0) --FQueued;
  std::size_t Held = 0;
  TEntry* Oldest = nullptr;
  for (auto& [Id, Other] : FEntries) {
    if (Other.Client != E.Client || Other.Gone) continue;
    ++Held;
    if (!Other.Handling && (Oldest == nullptr || Other.Since < Oldest->Since)) Oldest = &Other;
  }
  if (Held >= ConnectionsPerClient) {
    if (Oldest == nullptr) return false;
    Oldest->Gone = true;
    ::shutdown(Oldest->Socket, SHUT_RDWR);
  }
  FEntries[AId] = E;
  return true;
}

void TConnections::MakeRoom(std::size_t AWorkers) {
  std::lock_guard<std::mutex> L(FLock);
  // Those still waiting for a worker will each hold one.
  std::size_t Held = ++FQueued;
  TEntry* Oldest = nullptr;
  for (auto& [Id, E] : FEntries) {
    if (E.Gone) continue;
    ++Held;
    if (!E.Handling && (Oldest == nullptr || E.Since < Oldest->Since)) Oldest = &E;
  }
  if (Held > AWorkers && Oldest != nullptr) {
    Oldest->Gone = true;
    ::shutdown(Oldest->Socket, SHUT_RDWR);
  }
}

void TConnections::Leave(long AId) {
  std::lock_guard<std::mutex> L(FLock);
  FEntries.erase(AId);
}

void TConnections::Handling(long AId, bool AHandling) {
  std::lock_guard<std::mutex> L(FLock);
  auto It = FEntries.find(AId);
  if (It == FEntries.end()) return;
  It->second.Handling = AHandling;
  if (!AHandling) It->second.Since = std::chrono::steady_clock::now();
}

void TGuardedServer::Configure(int ARequestDeadline) {
  if (ARequestDeadline > 0) RequestDeadline = std::chrono::seconds(ARequestDeadline);
  new_task_queue = [this] { return new TGuardedPool(Workers, FConnections); };
  set_keep_alive_timeout(2);
  // A wait for the next bytes; a test's longer deadline is its longer wait too.
  set_read_timeout(std::max<long>(5, ARequestDeadline), 0);
  set_write_timeout(30, 0);
}

void TGuardedServer::Handling() {
  if (Current.Stream) Current.Stream->Handling();
  FConnections.Handling(Current.Id, true);
}

void TGuardedServer::Answered() {
  if (Current.Stream) Current.Stream->Restart();
  FConnections.Handling(Current.Id, false);
}

bool TGuardedServer::process_and_close_socket(socket_t ASocket) {
  const long Id = ++FNext;
  sockaddr_storage A{};
  socklen_t N = sizeof A;
  std::string Client = "?";
  int Port = 0;
  if (::getpeername(ASocket, reinterpret_cast<sockaddr*>(&A), &N) == 0) AddressOf(A, Client, Port);
  bool Ok = false;
  if (!FConnections.Admit(Id, ASocket, Client)) {
    static const char Busy[] =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\nRetry-After: 2\r\n\r\n";
    [[maybe_unused]] const ssize_t W = ::send(ASocket, Busy, sizeof Busy - 1, MSG_NOSIGNAL);
  } else {
    TDeadlineStream Stream(ASocket, std::chrono::seconds(read_timeout_sec_), std::chrono::seconds(write_timeout_sec_));
    Current = {Id, &Stream};
    for (std::size_t Left = keep_alive_max_count_; Left > 0 && svr_sock_ != INVALID_SOCKET; --Left) {
      if (!Stream.AwaitRequest(
              std::chrono::seconds(Left == keep_alive_max_count_ ? read_timeout_sec_ : keep_alive_timeout_sec_)))
        break;
      bool Closed = false;
      Ok = process_request(Stream, Left == 1, Closed, nullptr);
      if (!Ok || Closed || Stream.Expired()) break;
    }
    Current = {};
    FConnections.Leave(Id);
  }
  ::shutdown(ASocket, SHUT_RDWR);
  ::close(ASocket);
  return Ok;
}

}  // namespace server
