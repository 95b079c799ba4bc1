// Base class of report plug-ins and its metaclass (the class reference a library hands out).
#pragma once
#include <string>
#include "../rtl/SysUtils.h"
#include "Report.h"

class TDataSet;
class NHOST_API TWinControl : public TObject {};
class NHOST_API TnDMReport : public TObject {};

// A plug-in's report class derives from this one and overrides ImprimirInterno (and Versao); the
// host creates it through the class reference that ClassDll hands out (nhost/report/Plugin.h).
class NHOST_API TnrwBaseDll : public TObject {
 public:
  // AReport is the host's live report (not owned); FDataSet is taken from it once, here.
  explicit TnrwBaseDll(TnrwReport* AReport);
  ~TnrwBaseDll() override;

  // Virtual slots, in their fixed order (the virtual constructor Create lives in the metaclass).
  // The order is part of the ABI: a new slot changes the library's major version.
  virtual std::string Versao();  // shown by "ficha --version"; empty by default
  virtual void CriarListaSectionsParaZebrar();
  virtual void CriarListaSectionsTrocaCor();
  virtual void RepInterno(TnDMReport* ADMReport);
  // The print itself, called by Imprimir: walk FDataSet, print bands, report progress.
  virtual void ImprimirInterno();
  // Form events (the parameter dialog): a parameter changed, was entered, was left.
  virtual void DoParamChange(TObject* Sender, TnpqParamItem* _AParam);
  virtual void DoParamEnter(TObject* Sender, TnpqParamItem* _AParam);
  virtual void DoParamExit(TObject* Sender, TnpqParamItem* _AParam);
  virtual void DoZebradoBeforeSection(TObject* Sender, int ASection);
  virtual void DepoisConfigurar(TWinControl* AControl);
  virtual void AntesConfigurar(TWinControl* AControl);
  // The slots above without a comment are kept for the payroll system's own hosts; this host
  // calls only Versao, ImprimirInterno and the form events, and does nothing in the defaults.

  // Places band ASection, as TnrwReport::RepPrintSection does (traced with "via":"base").
  void RepPrintSection(int ASection);
  // Sets the caption of the layout's object AObject (a label) for the bands placed from now on;
  // answers ACaption.
  std::string RepObjCaption(const std::string& AObject, const std::string& ACaption);
  // Sets a property of the layout's object AObject (the engine reads "Alignment": npqaLeft,
  // npqaCenter, npqaRight) for the bands placed from now on; answers AValue.
  std::string RepObjProperty(const std::string& AObject, const std::string& AProperty, const std::string& AValue);
  // Gives the text parameter AName the value AText for the bands placed from now on (a name the
  // report does not define is ignored); answers AText.
  std::string RepParam(const std::string& AName, const std::string& AText);

 protected:
  TnrwReport* FReport;  // the host's report: CanPrintSection, SetCSLIsPageEnd, CSLShowProgress
  TDataSet* FDataSet;   // the main dataset, one row per selected employee contract
};

// A class reference: creates instances of one class derived from TnrwBaseDll. A plug-in defines
// one TnrwBaseDllClassOf<its class> with static lifetime and returns it from ClassDll.
class NHOST_API TnrwBaseDllClass {
 public:
  virtual ~TnrwBaseDllClass();
  // A new instance on AReport, owned by the caller.
  virtual TnrwBaseDll* Create(TnrwReport* AReport) const = 0;
  virtual std::string ClassName() const = 0;
};

// The class reference of T; AName is the class's name as the payroll system knows it.
template <class T>
class TnrwBaseDllClassOf final : public TnrwBaseDllClass {
 public:
  explicit TnrwBaseDllClassOf(std::string AName) : FName(std::move(AName)) {}
  TnrwBaseDll* Create(TnrwReport* AReport) const override { return new T(AReport); }
  std::string ClassName() const override { return FName; }

 private:
  std::string FName;
};
