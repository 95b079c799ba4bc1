// The report's parameter collection and the parameter form model: every parameter is a named
// text value with a default and an editor (current text, enabled flag). Names compare without case.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "../rtl/SysUtils.h"

// The editor of one parameter on the form.
class NHOST_API TnFraControle : public TObject {
 public:
  std::string GetAsString() const { return FText; }
  void SetAsString(std::string AText) { FText = std::move(AText); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AEnabled) { FEnabled = AEnabled; }

 private:
  std::string FText;
  bool FEnabled = true;
};

struct NHOST_API TParamDef {
  std::string Name;
  std::string Type = "text";  // "text", "integer", "list" (codes separated by ";"), "boolean"
  std::string Default;
  std::string Caption;          // label on the form
  std::string Editor = "edit";  // "edit", "check", "checklist", "combo"
};

class NHOST_API TnpqParamItem : public TObject {
 public:
  explicit TnpqParamItem(TParamDef ADef);
  const std::string& Name() const { return FDef.Name; }
  const TParamDef& Def() const { return FDef; }
  std::string GetAsString() const { return FValue; }
  void SetAsString(std::string AValue) { FValue = std::move(AValue); }
  // EConvertError naming the parameter when the trimmed value is not an integer.
  int GetAsInteger() const;
  TnFraControle& Editor() { return FEditor; }

 private:
  TParamDef FDef;
  std::string FValue;
  TnFraControle FEditor;
};

class NHOST_API TnpqPowerParam : public TObject {
 public:
  // Adds a parameter holding its default value; EConvertError for an empty name, a name over 128
  // characters or a duplicate.
  TnpqParamItem& Add(TParamDef ADef);
  int Count() const { return static_cast<int>(FItems.size()); }
  TnpqParamItem& Items(int AIndex) { return *FItems[static_cast<std::size_t>(AIndex)]; }
  const TnpqParamItem& Items(int AIndex) const { return *FItems[static_cast<std::size_t>(AIndex)]; }

  // Value as text; ENotFound naming the parameter when the report does not define it.
  std::string GetValues(std::string_view AName) const;
  // Sets the value; ENotFound naming the parameter when the report does not define it (a write
  // that no field can show is a fault of the report definition, not something to drop silently).
  void SetValues(std::string_view AName, std::string AValue);
  TnpqParamItem& Param(std::string_view AName);         // ENotFound when absent
  TnpqParamItem* ParamUnCheck(std::string_view AName);  // nullptr when absent, no error
  const TnpqParamItem* ParamUnCheck(std::string_view AName) const;
  TnFraControle* EdFindFieldControl(std::string_view AName);   // nullptr when absent
  void EdEnabledField(std::string_view AName, bool AEnabled);  // ENotFound when absent

 private:
  // A name is looked up without case and without a copy of it: the plug-in and the page engine look
  // parameters up by name for every record they print.
  struct TNoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view AName) const noexcept;
  };
  struct TNoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view A, std::string_view B) const noexcept { return SameText(A, B); }
  };
  std::vector<std::unique_ptr<TnpqParamItem>> FItems;
  std::unordered_map<std::string, TnpqParamItem*, TNoCaseHash, TNoCaseEqual> FByName;
};

class NHOST_API TnpqPowerQuery : public TObject {
 public:
  TnpqPowerParam& GetParams() { return FParams; }
  const TnpqPowerParam& GetParams() const { return FParams; }

 private:
  TnpqPowerParam FParams;
};
