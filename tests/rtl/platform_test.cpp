// The platform calls: UTF-8 file names that reach the file system as such (wide on Windows), the
// replace of an output file in one step, local time, the program's own file and the loader.
#include <gtest/gtest.h>
#include <ctime>
#include <fstream>
#include <sstream>
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string Nome = std::string("platform_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    FPasta = Utf8FromPath(fs::temp_directory_path() / PathFromUtf8(Nome + "_pasta_ção"));
    fs::remove_all(PathFromUtf8(FPasta));
    fs::create_directories(PathFromUtf8(FPasta));
  }
  void TearDown() override {
    std::error_code E;
    fs::remove_all(PathFromUtf8(FPasta), E);
  }
  static void Gravar(const std::string& ACaminho, const std::string& ATexto) {
    std::ofstream Out(PathFromUtf8(ACaminho), std::ios::binary);
    Out << ATexto;
  }
  static std::string Ler(const std::string& ACaminho) {
    std::ifstream In(PathFromUtf8(ACaminho), std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
  }
  std::string FPasta;
};

TEST_F(PlatformTest, Utf8NamesReachTheFileSystemUnchanged) {
  for (const std::string Nome : {"fichas.json", "Relação de Funcionários.json", "São João – ß €.txt"}) {
    const std::string Caminho = FPasta + "/" + Nome;
    Gravar(Caminho, "conteúdo");
    EXPECT_EQ(Ler(Caminho), "conteúdo") << Nome;
    // The directory lists the name as it was written, back in UTF-8.
    bool Achado = false;
    for (const auto& E : fs::directory_iterator(PathFromUtf8(FPasta)))
      Achado = Achado || Utf8FromPath(E.path().filename()) == Nome;
    EXPECT_TRUE(Achado) << Nome;
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(Caminho)), Caminho);
  }
}

TEST_F(PlatformTest, RenameFileOverReplacesTheTargetInOneStep) {
  struct TCaso {
    const char* Nome;
    bool AlvoExiste;
  };
  for (const TCaso& C : {TCaso{"novo.json", false}, TCaso{"existente ção.json", true}}) {
    const std::string Temp = FPasta + "/" + C.Nome + ".part", Alvo = FPasta + "/" + C.Nome;
    if (C.AlvoExiste) Gravar(Alvo, "antigo");
    Gravar(Temp, "novo");
    std::string Erro;
    ASSERT_TRUE(RenameFileOver(Temp, Alvo, Erro)) << C.Nome << ": " << Erro;
    EXPECT_EQ(Ler(Alvo), "novo") << C.Nome;
    EXPECT_FALSE(fs::exists(PathFromUtf8(Temp))) << C.Nome;
  }
}

TEST_F(PlatformTest, RenameFileOverFailsWithAReasonAndLeavesTheTarget) {
  const std::string Alvo = FPasta + "/alvo.json";
  Gravar(Alvo, "intacto");
  std::string Erro;
  EXPECT_FALSE(RenameFileOver(FPasta + "/não existe.part", Alvo, Erro));
  EXPECT_FALSE(Erro.empty());
  EXPECT_EQ(Ler(Alvo), "intacto");
}

TEST(Platform, LocalTimeIsTheCalendarOfTheMoment) {
  const std::time_t Agora = std::time(nullptr);
  const std::tm Tm = LocalTime(Agora);
  EXPECT_GE(Tm.tm_year + 1900, 2024);
  EXPECT_GE(Tm.tm_mon, 0);
  EXPECT_LE(Tm.tm_mon, 11);
  EXPECT_GE(Tm.tm_mday, 1);
  EXPECT_LE(Tm.tm_mday, 31);
  // One day later is another calendar day.
  const std::tm Amanha = LocalTime(Agora + 86400);
  EXPECT_TRUE(Amanha.tm_mday != Tm.tm_mday || Amanha.tm_mon != Tm.tm_mon);
}

TEST(Platform, ExecutableFileIsThisTestProgram) {
  const fs::path Exe = ExecutableFile();
  ASSERT_FALSE(Exe.empty());
  EXPECT_TRUE(Exe.is_absolute());
  EXPECT_NE(Utf8FromPath(Exe.filename()).find("rtl_tests"), std::string::npos);
  EXPECT_TRUE(fs::exists(Exe));
}

TEST(Platform, LoadingAMissingLibrarySaysWhy) {
  const std::string Caminho = Utf8FromPath(fs::temp_directory_path() / PathFromUtf8(std::string("nenhuma_biblioteca") +
                                                                                       TDynamicLibrary::Extension()));
  try {
    TDynamicLibrary L(Caminho);
    ADD_FAILURE() << "loaded a missing file";
  } catch (const Exception& E) {
    EXPECT_FALSE(E.Message().empty());
  }
}

TEST(Platform, Utf8ArgumentsAreTheProgramsArguments) {
  char A0[] = "programa", A1[] = "--db", A2[] = "x.db";
  char* Argv[] = {A0, A1, A2, nullptr};
  const std::vector<std::string> Args = Utf8Arguments(3, Argv);
#if defined(_WIN32)
  // From the real command line: this program's name first.
  ASSERT_FALSE(Args.empty());
  EXPECT_NE(Args[0].find("rtl_tests"), std::string::npos);
#else
  EXPECT_EQ(Args, (std::vector<std::string>{"programa", "--db", "x.db"}));
#endif
}

}  // namespace
