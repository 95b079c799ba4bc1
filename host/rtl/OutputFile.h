// An output file that is either complete or absent: written to a unique temporary file created
// beside its target, every write checked, synced and renamed into place on Complete. A FIFO, a
// character device or "-" (standard output) is written to directly instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include "SysUtils.h"

// A file error: the message names the file and the system's reason.
class NHOST_API EInOutError : public Exception {
  using Exception::Exception;
};

// The system's reason for an errno value, in the program's language for the ones a user meets
// ("disco cheio" for ENOSPC).
NHOST_API std::string SystemReason(int AErrno);

class NHOST_API TOutputFile {
 public:
  enum class TMode {
    Stream,    // the program writes the bytes through WriteAll/Stream
    NameOnly,  // another library (SQLite) writes the temporary file itself; only its name is used
  };
  // Creates the temporary file (or opens the FIFO/device); EInOutError naming ATarget and why.
  explicit TOutputFile(const std::string& ATarget, TMode AMode = TMode::Stream);
  // Without Complete the temporary file (and the companions) is removed.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Buffered; EInOutError on the first failure, and every later call repeats it.
  void WriteAll(const void* AData, std::size_t ABytes);
  void WriteAll(const std::string& AText) { WriteAll(AText.data(), AText.size()); }
  // For C callbacks that cannot throw: false when the write failed (the error is kept for Complete).
  bool WriteNoThrow(const void* AData, std::size_t ABytes) noexcept;
  // A std::ostream over WriteAll; a failed write sets its badbit and the error is kept for Complete.
  std::ostream& Stream();
  // Flushes, syncs and closes: everything that can still fail for the data; EInOutError (the
  // temporary file removed) on a failure. Lets several outputs be checked before any is renamed.
  void CloseIt();
  // CloseIt if not done, then renames the temporary file over the destination; EInOutError
  // (the temporary file removed) on any failure, including one an earlier write kept.
  void Complete();
  // Removes the temporary file (idempotent).
  void Discard() noexcept;
  // A file the writer creates beside the temporary one (a journal): removed with it.
  void AddCompanion(const std::string& APath);

  const std::string& Destination() const { return FDestination; }
  // The path the bytes go to: the temporary file, or the destination when written directly.
  const std::string& Path() const { return FDirect ? FDestination : FTemporary; }
  bool Direct() const { return FDirect; }
  bool Failed() const { return FErrno != 0; }
  // EInOutError naming the file and the system's reason when a write has failed; a writer's own
  // message (a stream's badbit) says neither.
  void ThrowIfFailed() const;

 private:
  void Drain();
  [[noreturn]] void Fail(const std::string& AAction, int AErrno);

  struct TBuffer;
  // FRenameTarget: where the temporary file takes its place (the end of a link the user named).
  std::string FDestination, FTemporary, FRenameTarget;
  std::vector<std::string> FCompanions;
  int FFd = -1;
  bool FDirect = false;
  bool FCloseFd = true;
  bool FClosed = false;
  bool FFinished = false;
  int FErrno = 0;
  std::string FError;
  std::string FBuffer;
  std::int64_t FWritten = 0, FWritingBehind = 0;  // bytes written; bytes given to the disk's write-back
  std::unique_ptr<TBuffer> FStreamBuf;
  std::unique_ptr<std::ostream> FStream;
};

// Removes every temporary output file still pending and then lets the signal end the process
// as it would have. AInterruption also covers SIGINT (for runs that keep nothing on Ctrl-C).
NHOST_API void InstallSignalCleanup(bool AInterruption);
// Removes every pending temporary file now; safe to call from a signal handler.
NHOST_API void RemovePendingTemporaries() noexcept;
