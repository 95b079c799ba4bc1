// One print of the form server: the ficha program run as child processes with the form's values,
// one after the other when the choice of people needs several selections (each a part of the
// print), their PDFs joined into a file of the server's, their progress read from a pipe.
// Separate processes keep two prints from sharing anything, and a stop is the command line's own
// Ctrl-C. A print of one file per record gives its folder's files as one zip. A print waits its turn in the server's queue, so a machine is never asked to run more
// prints at once than it has cores for.
#pragma once
#include <sys/types.h>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

enum class TPrintState { Queued, Printing, Completed, Interrupted, Failed };

struct TPrintSituation {
  TPrintState State = TPrintState::Queued;
  int Ahead = 0;  // while queued: prints that start before this one
  int DoneCount = 0, Total = 0;
  double Elapsed = 0;     // seconds
  double Remaining = -1;  // seconds; -1 while unknown
  bool StopRequest = false;
  bool HasFile = false;  // a complete or partial PDF (or zip) can be served
  std::string Message;   // the child's error line
};

class TChildPrint;

// The prints that may run at once; the others wait in the order they were asked for.
class TPrintQueue {
 public:
  explicit TPrintQueue(int ALimit) : FLimit(ALimit < 1 ? 1 : ALimit) {}
  int Limit() const { return FLimit; }

 private:
  friend class TChildPrint;
  std::mutex FLock;
  std::condition_variable FTurn;
  std::list<const TChildPrint*> FWaiting;
  int FRunning = 0;
  const int FLimit;
};

struct TPrintPart {
  std::vector<std::string> Args;  // argv; the part's PDF is the one its arguments name
  std::string Pdf;                // empty: the part writes into the print's folder
  // Records, as counted before the print: the bar's length until the child tells.
  int Expected = 0;
  // What the child reads on descriptor 4 (the certificate's password for "--senha-arquivo
  // /dev/fd/4"): a pipe it drains, so the secret is in no argument, environment or file.
  std::string Secret;
};

class TSigner;

struct TPrintOutput {
  std::string File;    // what the print gives: its PDF, or the zip of Folder's files
  std::string Folder;  // not empty: the parts write one file per record here, zipped once they end
  // Signs the PDF joined from several parts, whose children could not sign what was not yet whole.
  const TSigner* Signer = nullptr;
};

class TChildPrint {
 public:
  // Runs the parts in turn once AQueue gives a place, writing AOutput (a single part writes a PDF
  // itself); the children's standard error goes to AErrors.
  TChildPrint(TPrintQueue& AQueue, std::vector<TPrintPart> AParts, TPrintOutput AOutput, std::string AErrors);
  // Stops the child if it still runs and waits for it.
  ~TChildPrint();
  TChildPrint(const TChildPrint&) = delete;
  TChildPrint& operator=(const TChildPrint&) = delete;

  // Ctrl-C for the child: it ends at the next employee and keeps what it printed. A print still
  // in the queue leaves it without starting.
  void Stop();
  TPrintSituation Situation();
  const std::string& File() const { return FOutput.File; }
  bool IsZip() const { return !FOutput.Folder.empty(); }
  // The child still runs after AWait: it is killed (its partial file is then not kept).
  void Shutdown(std::chrono::milliseconds AWait);

 private:
  void Follow();  // waits for the turn, runs each part, joins their PDFs
  bool AwaitTurn();
  // One child: false when it was stopped or failed (the situation says which).
  bool RunPart(std::size_t AIndex);
  bool Fail(const std::string& AMessage);
  // The child's progress lines on AFd until it closes.
  void ReadProgress(int AFd, std::size_t AIndex);
  // Waits for the child and says how it ended: true when it printed all of its part.
  bool Ended(pid_t APid, std::size_t AIndex);
  void Join(std::size_t AParts);
  void Zip();
  void Sign();
  TPrintQueue& FQueue;
  std::vector<TPrintPart> FParts;
  TPrintOutput FOutput;
  std::string FErrors;
  pid_t FPid = -1;
  std::mutex FLock;
  TPrintSituation FSituation;
  std::vector<int> FDone, FTotals;  // per part, as the children tell
  bool FHasFinished = false;
  std::chrono::steady_clock::time_point FStart;
  std::thread FCompanion;
};
