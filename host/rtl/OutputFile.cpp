// Output files written through a temporary file. The temporary names live in a fixed table that
// a signal handler can walk without allocating, so SIGTERM or SIGHUP leave nothing behind.
#include "OutputFile.h"
#include "Platform.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <streambuf>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr std::size_t KBufferSize = 64 * 1024;
constexpr std::int64_t KWriteBehind = 2 * 1024 * 1024;

// Pending temporary files. A slot is free, being filled (Busy) or Partial; the handler
// unlinks only Partial slots, whose text is complete.
constexpr int KSlots = 64;
constexpr std::size_t KMaxPath = 4096;
enum : int { FreeSlot = 0, Busy = 1, Partial = 2 };
std::atomic<int> GState[KSlots];
char GPaths[KSlots][KMaxPath];

int Register(const std::string& APath) {
  if (APath.size() >= KMaxPath) return -1;
  for (int I = 0; I < KSlots; ++I) {
    int Expected = FreeSlot;
    if (GState[I].compare_exchange_strong(Expected, Busy)) {
      std::memcpy(GPaths[I], APath.c_str(), APath.size() + 1);
      GState[I].store(Partial);
      return I;
    }
  }
  return -1;  // the file is still removed on errors; only a signal would miss it
}

void Unregister(const std::string& APath) {
  for (int I = 0; I < KSlots; ++I)
    if (GState[I].load() == Partial && APath == GPaths[I]) {
      GState[I].store(FreeSlot);
      return;
    }
}

#ifdef _WIN32
// Names are UTF-8; the narrow calls would read them in the ANSI code page.
std::wstring Largo(const std::string& P) { return PathFromUtf8(P).wstring(); }
int OpenExclusive(const std::string& P) {
  return _wopen(Largo(P).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0666);
}
int OpenDirect(const std::string& P) { return _wopen(Largo(P).c_str(), _O_WRONLY | _O_BINARY); }
int Remover(const std::string& P) { return _wunlink(Largo(P).c_str()); }
int Write(int AFd, const char* P, std::size_t N) { return _write(AFd, P, static_cast<unsigned>(N)); }
// Only a file on disk can be synced; a device (NUL) or a pipe is written through already.
int Sync(int AFd) {
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(AFd))) != FILE_TYPE_DISK) return 0;
  return _commit(AFd);
}
int CloseFd(int AFd) { return _close(AFd); }
int RenameOver(const std::string& From, const std::string& To) {
  if (MoveFileExW(Largo(From).c_str(), Largo(To).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    default: errno = EACCES;
  }
  return -1;
}
void SyncFolder(const std::string&) {}
#else
// O_EXCL with O_CREAT never follows a symlink at the name: a planted link makes the open fail.
// A file that replaces a private one starts private, and takes the old file's mode before any byte.
int OpenExclusive(const std::string& P, bool APrivate = false) {
  return ::open(P.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, APrivate ? 0600 : 0666);
}
int OpenDirect(const std::string& P) { return ::open(P.c_str(), O_WRONLY | O_CLOEXEC); }
ssize_t Write(int AFd, const char* P, std::size_t N) { return ::write(AFd, P, N); }
int Sync(int AFd) { return ::fsync(AFd); }
int CloseFd(int AFd) { return ::close(AFd); }
int RenameOver(const std::string& From, const std::string& To) { return std::rename(From.c_str(), To.c_str()); }
int Remover(const std::string& P) { return std::remove(P.c_str()); }
// The rename is only durable once the directory entry is.
void SyncFolder(const std::string& ADir) {
  const int Fd = ::open(ADir.empty() ? "." : ADir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  ::fsync(Fd);
  ::close(Fd);
}
#endif

#ifndef _WIN32
// Where a link the user made points, followed to its end; the link itself is left in place, so
// the bytes go where the user's other programs already look. Relative texts count from the
// link's own folder, as the system reads them. A link someone else made (in a shared folder such
// as /tmp) is not the user's choice: it is replaced, as a planted link must be.
std::string FollowLinks(std::string APath) {
  for (int Depth = 0; Depth < 40; ++Depth) {
    struct stat St {};
    if (::lstat(APath.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return APath;
    if (St.st_uid != ::geteuid() && St.st_uid != 0) return APath;
    std::string Text(static_cast<std::size_t>(St.st_size > 0 ? St.st_size : 256) + 1, '\0');
    const ssize_t N = ::readlink(APath.c_str(), Text.data(), Text.size());
    if (N < 0) return APath;
    Text.resize(static_cast<std::size_t>(N));
    if (Text.empty() || Text[0] != '/') {
      const auto Bar = APath.find_last_of('/');
      Text = (Bar == std::string::npos ? std::string() : APath.substr(0, Bar + 1)) + Text;
    }
    APath = Text;
  }
  errno = ELOOP;
  throw EInOutError("Não foi possível criar \"" + APath + "\": " + SystemReason(ELOOP));
}
#endif

std::string FolderOf(const std::string& APath) {
  const auto Bar = APath.find_last_of("/\\");
  return Bar == std::string::npos ? std::string() : APath.substr(0, Bar + 1);
}

std::string NameOf(const std::string& APath) {
  const auto Bar = APath.find_last_of("/\\");
  return Bar == std::string::npos ? APath : APath.substr(Bar + 1);
}

// Names that stand for a stream the program did not open itself.
bool StreamAlreadyOpen(const std::string& P) {
  return P == "/dev/stdout" || P == "/dev/stderr" || P.rfind("/dev/fd/", 0) == 0 || P.rfind("/proc/self/fd/", 0) == 0;
}

bool WriteDirect(const std::string& P) {
  if (StreamAlreadyOpen(P)) return true;
#ifdef _WIN32
  // NUL, CON or a named pipe: stat does not know them, the handle's type does.
  HANDLE H = CreateFileW(Largo(P).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (H == INVALID_HANDLE_VALUE) return false;
  const DWORD Tipo = GetFileType(H);
  CloseHandle(H);
  return Tipo == FILE_TYPE_CHAR || Tipo == FILE_TYPE_PIPE;
#else
  struct stat St {};
  if (::stat(P.c_str(), &St) != 0) return false;
  return S_ISFIFO(St.st_mode) || S_ISCHR(St.st_mode);
#endif
}

void TerminationSignal(int ASignal) {
  RemovePendingTemporaries();
  std::signal(ASignal, SIG_DFL);
  std::raise(ASignal);
}

}  // namespace

std::string SystemReason(int AErrno) {
  switch (AErrno) {
    case ENOSPC: return "disco cheio";
#ifdef EDQUOT
    case EDQUOT: return "cota de disco esgotada";
#endif
    case EACCES: return "permissão negada";
    case EROFS: return "sistema de arquivos somente leitura";
    case ENOENT: return "pasta não encontrada";
    case EEXIST: return "o arquivo já existe";
    case EIO: return "erro de entrada/saída";
    case EISDIR: return "é uma pasta";
    default: return std::strerror(AErrno);
  }
}

struct TOutputFile::TBuffer : std::streambuf {
  explicit TBuffer(TOutputFile& A) : File(A) {}
  int_type overflow(int_type C) override {
    if (traits_type::eq_int_type(C, traits_type::eof())) return traits_type::not_eof(C);
    const char Ch = traits_type::to_char_type(C);
    return File.WriteNoThrow(&Ch, 1) ? C : traits_type::eof();
  }
  std::streamsize xsputn(const char* S, std::streamsize N) override {
    return File.WriteNoThrow(S, static_cast<std::size_t>(N)) ? N : 0;
  }
  TOutputFile& File;
};

TOutputFile::TOutputFile(const std::string& ATarget, TMode AMode) : FDestination(ATarget) {
  if (ATarget.empty()) throw EInOutError("Nome de arquivo de saída vazio");
  if (AMode == TMode::Stream && ATarget == "-") {
    FDirect = true;
    FCloseFd = false;
    FFd = 1;
  } else if (AMode == TMode::Stream && WriteDirect(ATarget)) {
    FDirect = true;
    FFd = OpenDirect(ATarget);
    if (FFd < 0) Fail("Não foi possível abrir", errno);
  } else {
#ifndef _WIN32
    FRenameTarget = FollowLinks(ATarget);
    struct stat Old {};
    const bool Replaces = ::stat(FRenameTarget.c_str(), &Old) == 0 && S_ISREG(Old.st_mode);
#else
    FRenameTarget = ATarget;
#endif
    std::random_device Random;
    const std::string Base = FolderOf(FRenameTarget) + "." + NameOf(FRenameTarget) + ".";
    for (int Attempt = 0; FFd < 0; ++Attempt) {
      char Suffix[16];
      std::snprintf(Suffix, sizeof Suffix, "%08x", static_cast<unsigned>(Random()));
      FTemporary = Base + Suffix + ".tmp";
      // Registered only once created: a name that exists already belongs to someone else.
#ifndef _WIN32
      FFd = OpenExclusive(FTemporary, Replaces);
#else
      FFd = OpenExclusive(FTemporary);
#endif
      if (FFd >= 0) {
        Register(FTemporary);
#ifndef _WIN32
        // A reprint must not widen who may read the file, nor hand it to another owner: the mode
        // always, the owner and group where this process may set them.
        if (Replaces) {
          if (Old.st_uid != ::geteuid() || Old.st_gid != ::getegid())
            if (::fchown(FFd, Old.st_uid, Old.st_gid) != 0) (void)!::fchown(FFd, static_cast<uid_t>(-1), Old.st_gid);
          ::fchmod(FFd, Old.st_mode & 07777);
        }
#endif
        break;
      }
      const int Erro = errno;
      if (Erro != EEXIST || Attempt >= 100) {
        FTemporary.clear();
        Fail("Não foi possível criar", Erro);
      }
    }
    if (AMode == TMode::NameOnly) {
      CloseFd(FFd);
      FFd = -1;
    }
  }
}

TOutputFile::~TOutputFile() { Discard(); }

void TOutputFile::Fail(const std::string& AAction, int AErrno) {
  FErrno = AErrno;
  FError = AAction + " \"" + FDestination + "\": " + SystemReason(AErrno);
  throw EInOutError(FError);
}

void TOutputFile::ThrowIfFailed() const {
  if (FErrno != 0) throw EInOutError(FError);
}

void TOutputFile::AddCompanion(const std::string& APath) {
  FCompanions.push_back(APath);
  Register(APath);
}

void TOutputFile::Drain() {
  std::size_t Finished = 0;
  while (Finished < FBuffer.size()) {
    const auto N = Write(FFd, FBuffer.data() + Finished, FBuffer.size() - Finished);
    if (N < 0) {
      if (errno == EINTR) continue;
      FBuffer.clear();
      Fail("Falha ao gravar", errno);
    }
    if (N == 0) {
      FBuffer.clear();
      Fail("Falha ao gravar", ENOSPC);
    }
    Finished += static_cast<std::size_t>(N);
  }
  FBuffer.clear();
  FWritten += static_cast<std::int64_t>(Finished);
#if defined(__linux__)
  // A long output goes to the disk as it is written, so the sync at its end waits for little more
  // than its last stretch (a joined document of 72 MB: 0.07 s against 0.15 s, after the last part
  // of a split run). Only a hint: a descriptor that cannot take it (a pipe) is synced as before.
  if (FWritten - FWritingBehind >= KWriteBehind) {
    sync_file_range(FFd, FWritingBehind, FWritten - FWritingBehind, SYNC_FILE_RANGE_WRITE);
    FWritingBehind = FWritten;
  }
#endif
}

void TOutputFile::WriteAll(const void* AData, std::size_t ABytes) {
  ThrowIfFailed();
  if (FFinished || FFd < 0) throw EInOutError("O arquivo \"" + FDestination + "\" não está aberto para gravação");
  const char* P = static_cast<const char*>(AData);
  if (FBuffer.size() + ABytes > KBufferSize) Drain();
  if (ABytes >= KBufferSize) {
    FBuffer.assign(P, ABytes);
    Drain();
  } else {
    FBuffer.append(P, ABytes);
  }
}

bool TOutputFile::WriteNoThrow(const void* AData, std::size_t ABytes) noexcept {
  try {
    WriteAll(AData, ABytes);
    return true;
  } catch (...) {
    return false;
  }
}

std::ostream& TOutputFile::Stream() {
  if (!FStream) {
    FStreamBuf = std::make_unique<TBuffer>(*this);
    FStream = std::make_unique<std::ostream>(FStreamBuf.get());
  }
  return *FStream;
}

void TOutputFile::CloseIt() {
  if (FClosed) return;
  try {
    ThrowIfFailed();
    if (FStream) FStream->flush();
    ThrowIfFailed();
    if (FFd < 0 && !FDirect) {
      // NameOnly: the other writer has closed the file; sync it through a descriptor of our own.
#ifdef _WIN32
      FFd = _wopen(Largo(FTemporary).c_str(), _O_RDWR | _O_BINARY);
#else
      FFd = ::open(FTemporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
#endif
      if (FFd < 0) Fail("Não foi possível gravar", errno);
    }
    Drain();
    // A FIFO or a terminal cannot be synced; that is not a failure of the data.
    if (Sync(FFd) != 0 && !(FDirect && (errno == EINVAL || errno == ENOTSUP || errno == EROFS)))
      Fail("Falha ao gravar", errno);
    const int Fd = FFd;
    FFd = -1;
    if (FCloseFd && CloseFd(Fd) != 0) Fail("Falha ao gravar", errno);
    FClosed = true;
  } catch (...) {
    Discard();
    throw;
  }
}

void TOutputFile::Complete() {
  if (FFinished) return;
  CloseIt();
  try {
    if (!FDirect) {
      if (RenameOver(FTemporary, FRenameTarget) != 0) Fail("Não foi possível gravar", errno);
      Unregister(FTemporary);
      SyncFolder(FolderOf(FRenameTarget));
    }
    FFinished = true;
    Discard();
  } catch (...) {
    Discard();
    throw;
  }
}

void TOutputFile::Discard() noexcept {
  if (FFd >= 0 && FCloseFd) CloseFd(FFd);
  FFd = -1;
  FBuffer.clear();
  if (!FFinished && !FTemporary.empty()) {
    Remover(FTemporary);
    Unregister(FTemporary);
  }
  for (const std::string& C : FCompanions) {
    Remover(C);
    Unregister(C);
  }
  FCompanions.clear();
  FTemporary.clear();
  if (!FFinished && FErrno == 0) {
    FErrno = ECANCELED;
    FError = "A gravação de \"" + FDestination + "\" foi descartada";
  }
}

void RemovePendingTemporaries() noexcept {
  for (int I = 0; I < KSlots; ++I)
    if (GState[I].load() == Partial) {
#ifdef _WIN32
      // No allocation here: the name is widened into a buffer on the stack.
      wchar_t Nome[KMaxPath];
      if (MultiByteToWideChar(CP_UTF8, 0, GPaths[I], -1, Nome, KMaxPath) > 0) _wunlink(Nome);
#else
      ::unlink(GPaths[I]);
#endif
    }
}

void InstallSignalCleanup(bool AInterruption) {
#ifdef _WIN32
  std::signal(SIGTERM, TerminationSignal);
  if (AInterruption) std::signal(SIGINT, TerminationSignal);
#else
  struct sigaction Action {};
  Action.sa_handler = TerminationSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigaction(SIGTERM, &Action, nullptr);
  sigaction(SIGHUP, &Action, nullptr);
  if (AInterruption) sigaction(SIGINT, &Action, nullptr);
#endif
}
