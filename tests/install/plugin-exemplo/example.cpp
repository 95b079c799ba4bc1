// The smallest useful report plug-in: one opening section per selected employee, with progress
// and the stop request honoured, handed to the host through Imprimir and ClassDll.
#include <memory>
#include <nhost/db/DB.h>
#include <nhost/report/Plugin.h>

namespace {

class TExemplo : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;
  std::string Versao() override { return "exemplo 1.0"; }
  void ImprimirInterno() override {
    FDataSet->First();
    const int Total = FDataSet->RecordCount();
    int DoneCount = 0;
    while (!FDataSet->Eof()) {
      RepParam("pNomePai", "Exemplo de plug-in");
      RepPrintSection(8);
      FDataSet->Next();
      if (FReport->CSLShowProgress(++DoneCount, Total)) break;
      FReport->SetCSLIsPageEnd(true);
    }
  }
};

const TnrwBaseDllClassOf<TExemplo> ExampleClass("TExemplo");

}  // namespace

extern "C" NHOST_PLUGIN_EXPORT void Imprimir(TnrwReport* AReport) {
  if (AReport == nullptr || !TnrwReport::IsLive(AReport)) throw Exception("não é um relatório");
  std::unique_ptr<TnrwBaseDll> Instancia(ExampleClass.Create(AReport));
  Instancia->ImprimirInterno();
}

extern "C" NHOST_PLUGIN_EXPORT TnrwBaseDllClass* ClassDll() {
  return const_cast<TnrwBaseDllClassOf<TExemplo>*>(&ExampleClass);
}
