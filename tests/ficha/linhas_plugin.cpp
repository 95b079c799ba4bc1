// A plug-in for the split run's tests: the opening section of every selected employee, and one line
// on standard output per employee, so the order in which the processes' outputs arrive shows.
#include <cstdio>
#include <memory>
#include "host/db/DB.h"
#include "host/report/BaseDll.h"

namespace {

class TLinhas : public TnrwBaseDll {
 public:
  using TnrwBaseDll::TnrwBaseDll;
  std::string Versao() override { return "linhas 1.0"; }
  void ImprimirInterno() override {
    FDataSet->First();
    const int Total = FDataSet->RecordCount();
    int Done = 0;
    while (!FDataSet->Eof()) {
      std::printf("ficha %s/%s\n", FDataSet->FieldByName("CodigoEmpresa").AsString().c_str(),
                  FDataSet->FieldByName("CodigoFuncContr").AsString().c_str());
      RepPrintSection(8);
      FDataSet->Next();
      if (FReport->CSLShowProgress(++Done, Total)) break;
      FReport->SetCSLIsPageEnd(true);
    }
  }
};

const TnrwBaseDllClassOf<TLinhas> LinhasClass("TLinhas");

}  // namespace

extern "C" __attribute__((visibility("default"))) void Imprimir(TnrwReport* AReport) {
  std::unique_ptr<TnrwBaseDll> Instance(LinhasClass.Create(AReport));
  Instance->ImprimirInterno();
}

extern "C" __attribute__((visibility("default"))) TnrwBaseDllClass* ClassDll() {
  return const_cast<TnrwBaseDllClassOf<TLinhas>*>(&LinhasClass);
}
