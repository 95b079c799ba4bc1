// One browser tab's session: its form, its chosen people, its print and its private folder. A
// reload of the tab takes all of it back; another tab never sees it.
#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include "ficha/server/ChildPrint.h"
#include "ficha/server/Form.h"

namespace server {

struct TSession {
  std::string Id, Token, Dir, Client;
  std::mutex Lock;
  std::unique_ptr<TWebForm> Form;
  std::unique_ptr<TChildPrint> Print;
  int Prints = 0;
  bool PrintLogged = true;  // the end of the last print is in the log
  // The page's choice of file, kept for a reload: one file per record in a zip, signed.
  bool Zip = false, Sign = false;
  bool PrintSigned = false;  // the last print was signed
  std::chrono::steady_clock::time_point Seen = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point Farewell{};  // set: the tab said goodbye then
  bool Running() {
    if (!Print) return false;
    const TPrintState E = Print->Situation().State;
    return E == TPrintState::Printing || E == TPrintState::Queued;
  }
};

}  // namespace server
