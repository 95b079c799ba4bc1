// The in-memory client dataset: rows kept in memory, an optional key order on one or more fields,
// key search, ranges with equal start and end values, and editing (append, edit, post, delete).
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "DB.h"

class NHOST_API TnClientDataSet : public TDataSet {
 public:
  // The owner plays no part in the lifetime here: whoever creates a dataset frees it.
  explicit TnClientDataSet(TObject* AOwner = nullptr);
  ~TnClientDataSet() override;

  // Opens an empty dataset with the fields of FieldDefs (EDatabaseError when there are none).
  void CreateDataSet();
  // Removes every row (the fields stay).
  void EmptyDataSet();
  // Closes the dataset: rows and fields go, the field definitions stay.
  void Close();

  // Key order: field names separated by ";" ("CodigoEmpresa;CodigoFuncContr"); empty text restores
  // insertion order. Equal keys keep their insertion order. The cursor moves to the first row.
  void SetIndexFieldNames(std::string_view AFields);
  const std::string& IndexFieldNames() const { return FIndexFieldNames; }
  // Searches the key order for the first row whose leading key fields equal AValues; when found
  // the row becomes current. EDatabaseError when no key order is set.
  bool FindKey(const std::vector<Variant>& AValues);
  // Restricts the visible rows to those whose leading key fields equal AValues (start and end
  // values the same); the cursor goes to the first of them.
  void SetRange(const std::vector<Variant>& AStartValues, const std::vector<Variant>& AEndValues);
  void CancelRange();
  bool HasRange() const { return FRangeActive; }

  void First() override;
  void Next() override;
  void Prior() override;
  void Last() override;
  bool Eof() const override;
  bool Bof() const override;
  int RecordCount() const override;
  int RecNo() const override;

  void Append() override;
  void Edit() override;
  void Post() override;
  void Cancel() override;
  void Delete() override;

  Variant GetFieldValue(int AIndex) const override;
  void SetFieldValue(int AIndex, const Variant& AValue) override;

  // Bulk load for the data services: adds a row without going through Append/Post and without
  // reordering; call SetIndexFieldNames (or First) after the last one.
  void LoadRow(std::vector<Variant> ARow);
  // Replaces all rows at once (a query re-run); keeps the key order and drops any range.
  void ReplaceRows(std::vector<std::vector<Variant>> ARows);

 private:
  void RebuildView();
  const std::vector<Variant>* CurrentRow() const;

  using TRow = std::vector<Variant>;
  std::vector<TRow> FRows;             // storage in insertion order
  std::vector<std::size_t> FView;      // visible rows, in key order, within the range
  std::vector<int> FIndexFields;       // key fields
  std::string FIndexFieldNames;
  bool FRangeActive = false;
  std::vector<Variant> FRangeValues;
  std::size_t FCursor = 0;             // position in FView; == FView.size() at Eof
  bool FBof = true;
  TRow FBuffer;                        // the row being edited or inserted
  std::size_t FEditRow = 0;            // storage index of the row being edited
};

// The same object seen as a client dataset; EConvertError naming the class when it is not one.
NHOST_API TnClientDataSet* CDS(TDataSet* ADataSet);
