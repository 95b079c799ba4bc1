// The plug-in's two exports, through the real shared library and through a test class stored in
// the class reference.
#include <gtest/gtest.h>
#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#endif
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include "host/report/BaseDll.h"
#include "host/rtl/Platform.h"
#include "nrwBaseDllReg/nrwBaseDllReg.h"

namespace {

using TImprimir = void (*)(TnrwReport*);
using TClassDll = TnrwBaseDllClass* (*)();

class TBibliotecaReal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(FBiblioteca = std::make_unique<TDynamicLibrary>(FICHA_PLUGIN_PATH));
    FImprimir = reinterpret_cast<TImprimir>(FBiblioteca->Symbol("Imprimir"));
    FClassDll = reinterpret_cast<TClassDll>(FBiblioteca->Symbol("ClassDll"));
    ASSERT_NE(FImprimir, nullptr);
    ASSERT_NE(FClassDll, nullptr);
  }
  std::string MensagemDe(TnrwReport* AReport) {
    try {
      FImprimir(AReport);
    } catch (const Exception& E) {
      return E.Message();
    }
    return "<sem exceção>";
  }
  std::unique_ptr<TDynamicLibrary> FBiblioteca;
  TImprimir FImprimir = nullptr;
  TClassDll FClassDll = nullptr;
};

TEST_F(TBibliotecaReal, ClassDllAnswersTheRecordClassEveryTime) {
  TnrwBaseDllClass* Primeira = FClassDll();
  ASSERT_NE(Primeira, nullptr);
  EXPECT_EQ(Primeira->ClassName(), "TnfpaORFichaRegPaisagem");
  for (int I = 0; I < 5; ++I) EXPECT_EQ(FClassDll(), Primeira);
  TnrwReport Relatorio;
  std::unique_ptr<TnrwBaseDll> Instancia(Primeira->Create(&Relatorio));
  EXPECT_EQ(Instancia->Versao(), "[versao: 1.0.27.1]");
}

TEST_F(TBibliotecaReal, TypeCheckNamesTheAddressWithoutReadingIt) {
  EXPECT_EQ(MensagemDe(nullptr), "Erro: Endereço: 00000000 nao é de relatório.");
  // An address nothing lives at: reading it would crash the test.
  EXPECT_EQ(MensagemDe(reinterpret_cast<TnrwReport*>(std::uintptr_t{0x12AB3C})),
            "Erro: Endereço: 0012AB3C nao é de relatório.");
  // Another host object.
  auto Outro = std::make_unique<TnpqPowerParam>();
  const std::string Esperada =
      "Erro: Endereço: " + IntToHex(reinterpret_cast<std::uintptr_t>(Outro.get()), 8) + " nao é de relatório.";
  EXPECT_EQ(MensagemDe(reinterpret_cast<TnrwReport*>(Outro.get())), Esperada);
  // A report that is gone is no report either.
  auto Morto = std::make_unique<TnrwReport>();
  TnrwReport* Endereco = Morto.get();
  Morto.reset();
  EXPECT_NE(MensagemDe(Endereco).find("nao é de relatório."), std::string::npos);
}

#if defined(_WIN32)
// The names in the loaded DLL's own export directory: what GetProcAddress can find, nothing else.
TEST_F(TBibliotecaReal, ExportsExactlyTheTwoEntryPoints) {
  const auto* Base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(L"nfpaORFichaRegPaisagem.dll"));
  ASSERT_NE(Base, nullptr);
  const auto* Dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base);
  const auto* Nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(Base + Dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& Dir = Nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(Dir.VirtualAddress, 0u);
  const auto* Exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(Base + Dir.VirtualAddress);
  const auto* Nomes = reinterpret_cast<const DWORD*>(Base + Exp->AddressOfNames);
  std::set<std::string> Simbolos;
  for (DWORD I = 0; I < Exp->NumberOfNames; ++I) Simbolos.insert(reinterpret_cast<const char*>(Base + Nomes[I]));
  EXPECT_EQ(Exp->NumberOfFunctions, 2u);
  EXPECT_EQ(Simbolos, (std::set<std::string>{"ClassDll", "Imprimir"}));
}
#else
TEST_F(TBibliotecaReal, ExportsExactlyTheTwoEntryPoints) {
  const std::string Comando = std::string("nm -D --defined-only ") + FICHA_PLUGIN_PATH;
  std::unique_ptr<FILE, int (*)(FILE*)> Saida(popen(Comando.c_str(), "r"), pclose);
  ASSERT_NE(Saida, nullptr);
  std::set<std::string> Simbolos;
  char Linha[1024];
  while (fgets(Linha, sizeof Linha, Saida.get()) != nullptr) {
    std::string L(Linha);
    while (!L.empty() && (L.back() == '\n' || L.back() == '\r')) L.pop_back();
    const auto Espaco = L.find_last_of(' ');
    const std::string Tipo = L.size() > 17 ? L.substr(17, 1) : "";
    // Linker-made version nodes (type A) are not exports of ours.
    if (Tipo == "A") continue;
    Simbolos.insert(L.substr(Espaco + 1));
  }
  EXPECT_EQ(Simbolos, (std::set<std::string>{"ClassDll", "Imprimir"}));
}
#endif

// A test class stored in the class reference: counts its lives and deaths and may throw.
int Criadas = 0;
int Destruidas = 0;
bool Lancar = false;

class TClasseDeTeste : public TnrwBaseDll {
 public:
  explicit TClasseDeTeste(TnrwReport* AReport) : TnrwBaseDll(AReport) { ++Criadas; }
  ~TClasseDeTeste() override { ++Destruidas; }
  void ImprimirInterno() override {
    if (Lancar) throw EDatabaseError("falha no meio da impressão");
  }
};

class TComClasseDeTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    Criadas = Destruidas = 0;
    Lancar = false;
    FAnterior = FClassDll;
    FClassDll = &FClasse;
  }
  void TearDown() override { FClassDll = FAnterior; }
  TnrwBaseDllClassOf<TClasseDeTeste> FClasse{"TClasseDeTeste"};
  TnrwBaseDllClass* FAnterior = nullptr;
};

class TRelatorioDerivado : public TnrwReport {};

TEST_F(TComClasseDeTeste, DerivedReportPassesAndInstanceIsFreed) {
  TRelatorioDerivado Relatorio;
  Imprimir(&Relatorio);
  EXPECT_EQ(Criadas, 1);
  EXPECT_EQ(Destruidas, 1);
}

TEST_F(TComClasseDeTeste, ExceptionReachesCallerUnchangedAndInstanceFreedOnce) {
  Lancar = true;
  TnrwReport Relatorio;
  try {
    Imprimir(&Relatorio);
    FAIL() << "a exceção não chegou";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "falha no meio da impressão");
  }
  EXPECT_EQ(Criadas, 1);
  EXPECT_EQ(Destruidas, 1);
}

TEST_F(TComClasseDeTeste, EmptyClassReferenceFailsBeforeCreatingAnything) {
  FClassDll = nullptr;
  TnrwReport Relatorio;
  try {
    Imprimir(&Relatorio);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "FClassDll está nil.");
  }
  EXPECT_EQ(Criadas, 0);
}

}  // namespace
