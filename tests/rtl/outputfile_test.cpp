// Output files through a temporary file, and the quoting of echoed input.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "host/rtl/OutputFile.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a process of its own (CTest), so the folder is the test's own.
const fs::path& Dir() {
  static const TTempDir P("arquivosaida");
  return P.Path();
}

int Arquivos(const fs::path& P) {
  return static_cast<int>(std::distance(fs::directory_iterator(P), fs::directory_iterator()));
}

TEST(OutputFile, TheTargetChangesOnlyOnConcluir) {
  const fs::path D = Dir() / "a", Target = D / "saida.txt";
  fs::create_directories(D);
  // The unnamed stream closes at the end of the statement, so the old text is on disk before S
  // exists.
  std::ofstream(Target) << "anterior";
  {
    TOutputFile S(Target.string());
    EXPECT_FALSE(S.Direct());
    EXPECT_NE(S.Path(), Target.string());
    EXPECT_EQ(fs::path(S.Path()).parent_path(), D) << "beside its target, so the rename stays on one disk";
    S.WriteAll("novo ");
    S.Stream() << "texto " << 42;
    EXPECT_EQ(ReadFile(Target), "anterior");
    S.Complete();
  }
  EXPECT_EQ(ReadFile(Target), "novo texto 42");
  EXPECT_EQ(Arquivos(D), 1);
  {
    // This scope ends without Complete, so the destructor has to drop the temporary file and keep
    // the target.
    TOutputFile S(Target.string());
    S.WriteAll(std::string(200000, 'x'));  // past the buffer: already on disk, still not the target
  }
  EXPECT_EQ(ReadFile(Target), "novo texto 42");
  EXPECT_EQ(Arquivos(D), 1);
  fs::remove_all(D);
}

TEST(OutputFile, TwoWritersGetTwoTemporaryFiles) {
  const fs::path D = Dir() / "b";
  fs::create_directories(D);
  // Both writers are open on one target at the same time; the later Complete wins, hence "B"
  // below.
  TOutputFile A((D / "x").string()), B((D / "x").string());
  EXPECT_NE(A.Path(), B.Path());
  A.WriteAll("A");
  B.WriteAll("B");
  A.Complete();
  B.Complete();
  EXPECT_EQ(ReadFile(D / "x"), "B");
  EXPECT_EQ(Arquivos(D), 1);
  fs::remove_all(D);
}

TEST(OutputFile, FailuresNameTheFileAndTheReason) {
  try {
    TOutputFile S("/nao-existe/x.pdf");
    FAIL() << "created";
  } catch (const EInOutError& E) {
    EXPECT_NE(std::string(E.what()).find("/nao-existe/x.pdf"), std::string::npos) << E.what();
    EXPECT_NE(std::string(E.what()).find("pasta não encontrada"), std::string::npos) << E.what();
  }
  {
    // The finished file cannot take the name of a folder: the failure says so, and the temporary goes.
    const fs::path D = Dir() / "c", Folder = D / "pasta";
    fs::create_directories(Folder);
    try {
      TOutputFile S(Folder.string());
      S.WriteAll("x");
      S.Complete();
      FAIL() << "completed over a folder";
    } catch (const EInOutError& E) {
      EXPECT_NE(std::string(E.what()).find(Folder.string()), std::string::npos) << E.what();
#ifndef _WIN32
      EXPECT_NE(std::string(E.what()).find("é uma pasta"), std::string::npos) << E.what();
#endif
    }
    EXPECT_EQ(Arquivos(D), 1);
    EXPECT_TRUE(fs::is_empty(Folder));
    fs::remove_all(D);
  }
#ifndef _WIN32
  // Windows has no device that is always full.
  TOutputFile Full("/dev/full");
  EXPECT_TRUE(Full.Direct());
  EXPECT_TRUE(Full.WriteNoThrow("x", 1)) << "buffered";
  try {
    Full.Complete();
    FAIL() << "no error";
  } catch (const EInOutError& E) {
    EXPECT_NE(std::string(E.what()).find("disco cheio"), std::string::npos) << E.what();
  }
#endif
  EXPECT_EQ(SystemReason(ENOSPC), "disco cheio");
}

TEST(OutputFile, ADeviceIsWrittenDirectly) {
#ifdef _WIN32
  const std::string Null = "NUL";
#else
  const std::string Null = "/dev/null";
#endif
  TOutputFile S(Null);
  EXPECT_TRUE(S.Direct());
  EXPECT_EQ(S.Path(), Null);
  S.WriteAll(std::string(100000, 'x'));
  EXPECT_NO_THROW(S.Complete());
}

#ifndef _WIN32
// A reprint replaces the file's bytes and nothing else the user chose about it: who may read it,
// and, for a link, where it lives.
TEST(OutputFile, AReplacedFileKeepsItsModeAndALinkStaysALink) {
  const fs::path D = fs::path(::testing::TempDir()) / ("modo_" + std::to_string(::getpid()));
  fs::remove_all(D);
  fs::create_directories(D / "real");
  struct TCase {
    const char* What;
    fs::perms Mode;
  } Cases[] = {{"private", fs::perms::owner_read | fs::perms::owner_write},
               {"group-readable", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
               {"owner read-only", fs::perms::owner_read}};
  for (const TCase& C : Cases) {
    const fs::path Target = D / "saida.pdf";
    fs::remove(Target);
    std::ofstream(Target) << "antigo";
    fs::permissions(Target, C.Mode);
    TOutputFile S(Target.string());
    EXPECT_EQ(fs::status(S.Path()).permissions(), C.Mode) << C.What << ": private from its first byte";
    S.WriteAll("novo");
    S.Complete();
    EXPECT_EQ(fs::status(Target).permissions(), C.Mode) << C.What;
    EXPECT_EQ(ReadFile(Target), "novo") << C.What;
  }
  // A relative link, and a link to a link: the bytes reach the end of the chain.
  const fs::path End = D / "real" / "fichas.pdf", Middle = D / "real" / "meio.pdf", Link = D / "atalho.pdf";
  std::ofstream(End) << "antigo";
  fs::permissions(End, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("fichas.pdf", Middle);
  fs::create_symlink("real/meio.pdf", Link);
  {
    TOutputFile S(Link.string());
    EXPECT_EQ(fs::path(S.Path()).parent_path(), D / "real") << "beside the target, so the rename stays on its disk";
    S.WriteAll("novo");
    S.Complete();
  }
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_TRUE(fs::is_symlink(Middle));
  EXPECT_EQ(ReadFile(End), "novo");
  EXPECT_EQ(fs::status(End).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Arquivos(D / "real"), 2);
  // A dangling link names the file to create.
  fs::create_symlink("real/nova.pdf", D / "pendente.pdf");
  {
    TOutputFile S((D / "pendente.pdf").string());
    S.WriteAll("x");
    S.Complete();
  }
  EXPECT_TRUE(fs::is_symlink(D / "pendente.pdf"));
  EXPECT_EQ(ReadFile(D / "real" / "nova.pdf"), "x");
  // A loop of links is refused with the system's reason, and nothing is created.
  fs::create_symlink("laco2", D / "laco1");
  fs::create_symlink("laco1", D / "laco2");
  EXPECT_THROW(TOutputFile((D / "laco1").string()), EInOutError);
  fs::remove_all(D);
}
#endif

TEST(QuoteIdent, EscapesControlCharactersAndCutsLongInput) {
  EXPECT_EQ(QuoteIdent("abc"), "\"abc\"");
  EXPECT_EQ(QuoteIdent("a\nb\tc\x01\x7F"), "\"a\\nb\\tc\\x01\\x7F\"");
  EXPECT_EQ(QuoteIdent("diz \"oi\""), "\"diz \\\"oi\\\"\"");
  // The limit counts the text without its quotes: 200 characters become 80 and an ellipsis.
  EXPECT_EQ(QuoteIdent(std::string(200, 'x')), "\"" + std::string(80, 'x') + "…\"");
  // Characters, not bytes: an accented text is cut at a character boundary.
  EXPECT_EQ(QuoteIdent("ção" + std::string(100, 'a'), 4), "\"çãoa…\"");
  // SingleLine escapes the line break but neither adds quotes nor escapes those already there.
  EXPECT_EQ(SingleLine("arquivo \"x\"\nlinha 2"), "arquivo \"x\"\\nlinha 2");
  EXPECT_EQ(SingleLine(std::string(1000, 'y')).size(), 400u + std::string("…").size());
}

}  // namespace
