// Datasets as the record reads them: field definitions, fields read as text, integer, float or
// date-time, and a cursor (First/Next/Eof). TDataSet is the interface; TnClientDataSet the one
// implementation (in memory), which every query result also is.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "../rtl/DateUtils.h"
#include "../rtl/SysUtils.h"
#include "Variant.h"

enum class TFieldType : std::uint8_t { ftUnknown, ftString, ftInteger, ftFloat, ftBoolean, ftDate, ftDateTime };

NHOST_API const char* FieldTypeName(TFieldType AType);

struct NHOST_API TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;
  int Size = 0;       // characters for text fields
  int Precision = 0;  // digits for numeric fields
  int Scale = 0;      // decimals for numeric fields
  bool Required = false;
};

class NHOST_API TFieldDefs {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TFieldDef& operator[](int AIndex);
  const TFieldDef& operator[](int AIndex) const;
  TFieldDef& Add(std::string AName, TFieldType AType, int ASize = 0, bool ARequired = false);
  // A whole copy of a definition with all its attributes.
  TFieldDef& AddCopy(const TFieldDef& ASource);
  int IndexOf(std::string_view AName) const;       // -1 when absent; names compare without case
  TFieldDef* Find(std::string_view AName);         // nullptr when absent
  TFieldDef& FindOrRaise(std::string_view AName);  // ENotFound naming the field
  void Clear() { FItems.clear(); }

 private:
  std::vector<TFieldDef> FItems;
};

class TDataSet;

// A column of a dataset; reads and writes the value of the dataset's current row.
class NHOST_API TField {
 public:
  TField(TDataSet& ADataSet, int AIndex) : FDataSet(&ADataSet), FIndex(AIndex) {}
  const std::string& FieldName() const;
  TFieldType DataType() const;
  int Index() const { return FIndex; }
  int Size() const;
  bool Required() const;
  bool IsDateTimeField() const;  // ftDate or ftDateTime

  bool IsNull() const;
  Variant Value() const;
  // Text: a date field gives the short date, a timestamp the short date and the time, a float
  // FloatToStr, null the empty text.
  std::string AsString() const;
  int AsInteger() const;  // EConvertError when the value is not an integer
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;  // null gives the zero date
  bool AsBoolean() const;
  std::string EditText() const;  // the text for editing: the short date for dates, empty for null
  std::string DisplayText() const { return AsString(); }

  // Writes need the dataset in edit or insert state (EDatabaseError otherwise).
  void SetValue(const Variant& AValue);
  void SetAsString(std::string_view AValue);
  void SetAsInteger(std::int64_t AValue);
  void SetAsFloat(double AValue);
  void SetAsDateTime(TDateTime AValue);
  void Clear();

 private:
  TDataSet* FDataSet;
  int FIndex;
};

enum class TDataSetState : std::uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert };

class NHOST_API TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  ~TDataSet() override;
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  TFieldDefs& FieldDefs() { return FFieldDefs; }
  const TFieldDefs& FieldDefs() const { return FFieldDefs; }
  bool Active() const { return FState != TDataSetState::dsInactive; }
  TDataSetState State() const { return FState; }

  virtual void First() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
  virtual void Last() = 0;
  virtual bool Eof() const = 0;  // past the last row, or no row
  virtual bool Bof() const = 0;
  virtual int RecordCount() const = 0;  // rows visible (within the range when one is set)
  virtual int RecNo() const = 0;        // 1-based position of the current row, 0 when none
  bool IsEmpty() const { return RecordCount() == 0; }

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField& Fields(int AIndex);
  TField* FindField(std::string_view AName);
  TField& FieldByName(std::string_view AName);  // ENotFound naming the field and the dataset
  // Reading through a const dataset (the current row's values; no editing).
  const TField& Fields(int AIndex) const { return const_cast<TDataSet*>(this)->Fields(AIndex); }
  const TField* FindField(std::string_view AName) const { return const_cast<TDataSet*>(this)->FindField(AName); }
  const TField& FieldByName(std::string_view AName) const { return const_cast<TDataSet*>(this)->FieldByName(AName); }

  virtual void Append() = 0;
  virtual void Edit() = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
  virtual void Delete() = 0;  // the following row becomes current

  // Cell access for TField: the current row's value of column AIndex.
  virtual Variant GetFieldValue(int AIndex) const = 0;
  virtual void SetFieldValue(int AIndex, const Variant& AValue) = 0;

 protected:
  // Builds the TField objects from FieldDefs (called when the dataset opens).
  void CreateFields();
  // Drops the TField objects (called when the dataset closes).
  void DestroyFields();
  void SetState(TDataSetState AState) { FState = AState; }
  std::string DataSetName() const;  // for messages

 private:
  TFieldDefs FFieldDefs;
  std::vector<std::unique_ptr<TField>> FFields;
  TDataSetState FState = TDataSetState::dsInactive;
};
