// The plug-in base class: inherited slots do nothing; the print and object calls go to the report.
#include "BaseDll.h"

// Gives report plug-ins a base where a derived class overrides just the hooks it needs, while the
// Rep calls pass their arguments on to the report. The data set is read from the report once,
// here, and may be null along with it. Both are plain pointers the destructor leaves alone, and
// the Rep calls need a non-null report.
TnrwBaseDll::TnrwBaseDll(TnrwReport* AReport)
    : FReport(AReport), FDataSet(AReport != nullptr ? AReport->DataSet() : nullptr) {}
TnrwBaseDll::~TnrwBaseDll() = default;

std::string TnrwBaseDll::Versao() { return {}; }
void TnrwBaseDll::CriarListaSectionsParaZebrar() {}
void TnrwBaseDll::CriarListaSectionsTrocaCor() {}
void TnrwBaseDll::RepInterno(TnDMReport*) {}
void TnrwBaseDll::ImprimirInterno() {}
void TnrwBaseDll::DoParamChange(TObject*, TnpqParamItem*) {}
void TnrwBaseDll::DoParamEnter(TObject*, TnpqParamItem*) {}
void TnrwBaseDll::DoParamExit(TObject*, TnpqParamItem*) {}
void TnrwBaseDll::DoZebradoBeforeSection(TObject*, int) {}
void TnrwBaseDll::DepoisConfigurar(TWinControl*) {}
void TnrwBaseDll::AntesConfigurar(TWinControl*) {}

void TnrwBaseDll::RepPrintSection(int ASection) { FReport->PrintSectionVia(ASection, "base"); }

// Returns the text it was given, not one read back from the report, so a call can be used inside
// an expression.
std::string TnrwBaseDll::RepObjCaption(const std::string& AObject, const std::string& ACaption) {
  FReport->SetObjCaption(AObject, ACaption);
  return ACaption;
}

std::string TnrwBaseDll::RepObjProperty(const std::string& AObject, const std::string& AProperty,
                                        const std::string& AValue) {
  FReport->SetObjProperty(AObject, AProperty, AValue);
  return AValue;
}

std::string TnrwBaseDll::RepParam(const std::string& AName, const std::string& AText) {
  FReport->SetFieldText(AName, AText);
  return AText;
}

TnrwBaseDllClass::~TnrwBaseDllClass() = default;
