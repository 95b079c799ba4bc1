// The plug-in's two exports, through the real shared library and through a test class stored in
// the class reference.
#include <gtest/gtest.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include "host/report/BaseDll.h"
#include "host/rtl/Platform.h"
#include "nrwBaseDllReg/nrwBaseDllReg.h"

namespace {

using TPrint = void (*)(TnrwReport*);
using TClassDll = TnrwBaseDllClass* (*)();

// Loads the built library for each test and looks up its two exports by name, as a host would. A
// failed assertion in SetUp keeps the test body from running with null pointers.
class TRealLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(FLibrary = std::make_unique<TDynamicLibrary>(FICHA_PLUGIN_PATH));
    // The lookup yields an untyped address, so the compiler cannot check the signature. TPrint and
    // TClassDll must be kept in step with the exported functions by hand.
    FPrint = reinterpret_cast<TPrint>(FLibrary->Symbol("Imprimir"));
    FClassDll = reinterpret_cast<TClassDll>(FLibrary->Symbol("ClassDll"));
    ASSERT_NE(FPrint, nullptr);
    ASSERT_NE(FClassDll, nullptr);
  }
  // Turns the outcome into text. If nothing is thrown the placeholder comes back, so a missing
  // exception shows up as a readable mismatch.
  std::string MessageOf(TnrwReport* AReport) {
    try {
      FPrint(AReport);
    } catch (const Exception& E) {
      return E.Message();
    }
    return "<sem exceção>";
  }
  // Both function pointers, and the class object that ClassDll returns, point into this library
  // and are usable only while it is loaded.
  std::unique_ptr<TDynamicLibrary> FLibrary;
  TPrint FPrint = nullptr;
  TClassDll FClassDll = nullptr;
};

TEST_F(TRealLibrary, ClassDllAnswersTheRecordClassEveryTime) {
  TnrwBaseDllClass* FirstOne = FClassDll();
  ASSERT_NE(FirstOne, nullptr);
  EXPECT_EQ(FirstOne->ClassName(), "TnfpaORFichaRegPaisagem");
  // The same address must come back every time: the class reference is one shared object, not a
  // new one per call, and the caller does not free it.
  for (int I = 0; I < 5; ++I) EXPECT_EQ(FClassDll(), FirstOne);
  TnrwReport Report;
  // The instance belongs to the caller. It is declared after Report and is therefore destroyed
  // before it.
  std::unique_ptr<TnrwBaseDll> Instancia(FirstOne->Create(&Report));
  EXPECT_EQ(Instancia->Versao(), "[versao: 1.0.27.1]");
}

// The number is padded to at least eight digits, so null reads 00000000 and 0x12AB3C reads
// 0012AB3C. Nothing may be read through the pointer, because the check has to give an answer for
// any address.
TEST_F(TRealLibrary, TypeCheckNamesTheAddressWithoutReadingIt) {
  EXPECT_EQ(MessageOf(nullptr), "Erro: Endereço: 00000000 nao é de relatório.");
  // An address nothing lives at: reading it would crash the test.
  EXPECT_EQ(MessageOf(reinterpret_cast<TnrwReport*>(std::uintptr_t{0x12AB3C})),
            "Erro: Endereço: 0012AB3C nao é de relatório.");
  // Another host object.
  auto Other = std::make_unique<TnpqPowerParam>();
  // A 64-bit address may need more than eight digits, so the expected text is built from the real
  // address with the same padding.
  const std::string ExpectedText =
      "Erro: Endereço: " + IntToHex(reinterpret_cast<std::uintptr_t>(Other.get()), 8) + " nao é de relatório.";
  EXPECT_EQ(MessageOf(reinterpret_cast<TnrwReport*>(Other.get())), ExpectedText);
  // A report that is gone is no report either.
  auto Dead = std::make_unique<TnrwReport>();
  // The address is saved before the reset, and from then on it is used only as a number.
  TnrwReport* Endereco = Dead.get();
  Dead.reset();
  EXPECT_NE(MessageOf(Endereco).find("nao é de relatório."), std::string::npos);
}

#if defined(_WIN32)
// The names in the loaded DLL's own export directory: what GetProcAddress can find, nothing else.
TEST_F(TRealLibrary, ExportsExactlyTheTwoEntryPoints) {
  // On Windows a module handle is the address where the image is mapped. The offsets in its
  // headers are relative to that address, which is why each step below adds Base.
  const auto* Base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(L"nfpaORFichaRegPaisagem.dll"));
  ASSERT_NE(Base, nullptr);
  const auto* DosHeader = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base);
  const auto* Nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(Base + DosHeader->e_lfanew);
  const IMAGE_DATA_DIRECTORY& Dir = Nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // Zero means that the image has no export directory, and the next cast would then land on the
  // DOS header.
  ASSERT_NE(Dir.VirtualAddress, 0u);
  const auto* Exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(Base + Dir.VirtualAddress);
  // An array of offsets to the name strings, not of the strings themselves.
  const auto* Nomes = reinterpret_cast<const DWORD*>(Base + Exp->AddressOfNames);
  std::set<std::string> Symbols;
  for (DWORD I = 0; I < Exp->NumberOfNames; ++I) Symbols.insert(reinterpret_cast<const char*>(Base + Nomes[I]));
  // Counts functions exported by ordinal alone as well; these have no entry in the name table, so
  // comparing the names would miss them.
  EXPECT_EQ(Exp->NumberOfFunctions, 2u);
  EXPECT_EQ(Symbols, (std::set<std::string>{"ClassDll", "Imprimir"}));
}
#else
TEST_F(TRealLibrary, ExportsExactlyTheTwoEntryPoints) {
  // Lists the dynamic symbols defined in the library itself and leaves out those it imports.
  const std::string Command = std::string("nm -D --defined-only ") + FICHA_PLUGIN_PATH;
  // Using pclose as the deleter closes the pipe even when an assertion ends the test early.
  std::unique_ptr<FILE, int (*)(FILE*)> Output(popen(Command.c_str(), "r"), pclose);
  ASSERT_NE(Output, nullptr);
  std::set<std::string> Symbols;
  char Linha[1024];
  while (fgets(Linha, sizeof Linha, Output.get()) != nullptr) {
    std::string L(Linha);
    while (!L.empty() && (L.back() == '\n' || L.back() == '\r')) L.pop_back();
    const auto Space = L.find_last_of(' ');
    // A 64-bit nm line has sixteen address digits, a space and then the type letter, so the letter
    // stands at index 17, as in "0000000000001139 T Imprimir". A shorter line yields an empty
    // type.
    const std::string Tipo = L.size() > 17 ? L.substr(17, 1) : "";
    // Linker-made version nodes (type A) are not exports of ours.
    if (Tipo == "A") continue;
    Symbols.insert(L.substr(Space + 1));
  }
  EXPECT_EQ(Symbols, (std::set<std::string>{"ClassDll", "Imprimir"}));
}
#endif

// A test class stored in the class reference: counts its lives and deaths and may throw.
int CreatedCount = 0;
// These are globals because the instance is created and destroyed inside Imprimir, where the test
// has no access to it.
int DestroyedCount = 0;
bool ShouldThrow = false;

class TClasseDeTeste : public TnrwBaseDll {
 public:
  explicit TClasseDeTeste(TnrwReport* AReport) : TnrwBaseDll(AReport) { ++CreatedCount; }
  ~TClasseDeTeste() override { ++DestroyedCount; }
  void ImprimirInterno() override {
    if (ShouldThrow) throw EDatabaseError("falha no meio da impressão");
  }
};

// Puts a test class into the class reference linked into this program and takes it out again
// afterwards, so Imprimir can be exercised without a real report run.
class TWithTestClass : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counters outlive each test, so they have to start from zero here.
    CreatedCount = DestroyedCount = 0;
    ShouldThrow = false;
    FPrevious = FClassDll;
    FClassDll = &FClass;
  }
  // Also runs after a failed assertion. Without it the reference would go on pointing at FClass,
  // which is destroyed with the fixture.
  void TearDown() override { FClassDll = FPrevious; }
  TnrwBaseDllClassOf<TClasseDeTeste> FClass{"TClasseDeTeste"};
  TnrwBaseDllClass* FPrevious = nullptr;
};

// Adds nothing; it exists to show that the type check accepts descendants and not just the exact
// class.
class TDerivedReport : public TnrwReport {};

TEST_F(TWithTestClass, DerivedReportPassesAndInstanceIsFreed) {
  TDerivedReport Report;
  Imprimir(&Report);
  EXPECT_EQ(CreatedCount, 1);
  EXPECT_EQ(DestroyedCount, 1);
}

TEST_F(TWithTestClass, ExceptionReachesCallerUnchangedAndInstanceFreedOnce) {
  ShouldThrow = true;
  TnrwReport Report;
  try {
    Imprimir(&Report);
    // Reached only if Imprimir returns normally, so a swallowed exception fails the test.
    FAIL() << "a exceção não chegou";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "falha no meio da impressão");
  }
  EXPECT_EQ(CreatedCount, 1);
  // One destruction shows that the instance is freed while the exception passes through: zero
  // would be a leak, two a double free.
  EXPECT_EQ(DestroyedCount, 1);
}

TEST_F(TWithTestClass, EmptyClassReferenceFailsBeforeCreatingAnything) {
  FClassDll = nullptr;
  TnrwReport Report;
  try {
    Imprimir(&Report);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "FClassDll está nil.");
  }
  EXPECT_EQ(CreatedCount, 0);
}

}  // namespace
