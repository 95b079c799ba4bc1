// Base class of report plug-ins and its metaclass (the class reference a library hands out).
#pragma once
#include <string>
#include "../rtl/SysUtils.h"
#include "Report.h"

class TDataSet;
class NHOST_API TWinControl : public TObject {};
class NHOST_API TnDMReport : public TObject {};

class NHOST_API TnrwBaseDll : public TObject {
 public:
  explicit TnrwBaseDll(TnrwReport* AReport);
  ~TnrwBaseDll() override;

  // Virtual slots, in their fixed order (the virtual constructor Create lives in the metaclass).
  virtual std::string Versao();
  virtual void CriarListaSectionsParaZebrar();
  virtual void CriarListaSectionsTrocaCor();
  virtual void RepInterno(TnDMReport* ADMReport);
  virtual void ImprimirInterno();
  virtual void DoParamChange(TObject* Sender, TnpqParamItem* _AParam);
  virtual void DoParamEnter(TObject* Sender, TnpqParamItem* _AParam);
  virtual void DoParamExit(TObject* Sender, TnpqParamItem* _AParam);
  virtual void DoZebradoBeforeSection(TObject* Sender, int ASection);
  virtual void DepoisConfigurar(TWinControl* AControl);
  virtual void AntesConfigurar(TWinControl* AControl);

  void RepPrintSection(int ASection);  // trace "via":"base"
  std::string RepObjCaption(const std::string& AObject, const std::string& ACaption);
  std::string RepObjProperty(const std::string& AObject, const std::string& AProperty, const std::string& AValue);
  std::string RepParam(const std::string& AName, const std::string& AText);

 protected:
  TnrwReport* FReport;
  TDataSet* FDataSet;
};

// A class reference: creates instances of one class derived from TnrwBaseDll.
class NHOST_API TnrwBaseDllClass {
 public:
  virtual ~TnrwBaseDllClass();
  virtual TnrwBaseDll* Create(TnrwReport* AReport) const = 0;
  virtual std::string ClassName() const = 0;
};

template <class T>
class TnrwBaseDllClassOf final : public TnrwBaseDllClass {
 public:
  explicit TnrwBaseDllClassOf(std::string AName) : FName(std::move(AName)) {}
  TnrwBaseDll* Create(TnrwReport* AReport) const override { return new T(AReport); }
  std::string ClassName() const override { return FName; }

 private:
  std::string FName;
};
