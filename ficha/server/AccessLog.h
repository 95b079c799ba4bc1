// The form server's access log: who opened a session, was refused, printed or took a file. Apart
// because every topic of the server writes to it, and none of them decides its form.
#pragma once
#include <fstream>
#include <mutex>
#include <string>

namespace server {

// One line per event, to standard error and to the option's file; codes and addresses only.
class TAccessLog {
 public:
  void Open(const std::string& APath);
  void Line(const std::string& AClient, const std::string& AText);

 private:
  std::mutex FLock;
  std::ofstream FFile;
};

}  // namespace server
