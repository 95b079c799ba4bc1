// The in-memory client dataset: rows kept in memory, an optional key order on one or more fields,
// key search, ranges with equal start and end values, and editing (append, edit, post, delete).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "DB.h"

class NHOST_API TnClientDataSet : public TDataSet {
 public:
  // With an owner the dataset is freed with it; without one, whoever creates it frees it.
  explicit TnClientDataSet(TComponent* AOwner = nullptr);
  ~TnClientDataSet() override;

  // Opens an empty dataset with the fields of FieldDefs (EDatabaseError when there are none).
  void CreateDataSet();
  // Removes every row (the fields stay).
  void EmptyDataSet();
  // Closes the dataset: rows and fields go, the field definitions stay.
  void Close();

  // Key order: field names separated by ";" ("CodigoEmpresa;CodigoFuncContr"); empty text restores
  // insertion order. Equal keys keep their insertion order. The cursor moves to the first row.
  virtual void SetIndexFieldNames(std::string_view AFields);
  const std::string& IndexFieldNames() const { return FIndexFieldNames; }
  // Searches the key order for the first row whose leading key fields equal AValues; when found
  // the row becomes current. EDatabaseError when no key order is set.
  virtual bool FindKey(const std::vector<Variant>& AValues);
  // Restricts the visible rows to those whose leading key fields equal AValues (start and end
  // values the same); the cursor goes to the first of them.
  virtual void SetRange(const std::vector<Variant>& AStartValues, const std::vector<Variant>& AEndValues);
  virtual void CancelRange();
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

 protected:
  // For a subclass that holds only part of its rows (a result read in step with its use): the
  // rows as stored (insertion order), their keys, and the cursor saved and put back by row.
  struct TCursorState {
    bool OnRow = false;
    std::size_t Row = 0;  // storage index of the current row
    bool Bof = true, Eof = true;
    bool Range = false;
    std::vector<Variant> RangeStart, RangeEnd;
  };
  std::size_t StoredRows() const { return FRows.Size(); }
  void StoredRow(std::size_t ARow, std::vector<Variant>& AOut) const { FRows.Decode(FRows.Row(ARow), AOut); }
  std::size_t KeyFieldCount() const { return FIndexFields.size(); }
  int KeyField(std::size_t AKey) const { return FIndexFields[AKey]; }
  bool OnLastVisible() const { return FCursor + 1 >= FHi; }
  TCursorState SaveCursor() const;
  // The cursor back on the row stored at ARow (same flags and range as saved).
  void RestoreCursor(const TCursorState& AState, std::size_t ARow);
  int CompareRows(std::size_t A, std::size_t B) const;
  int CompareKey(std::size_t ARow, const std::vector<Variant>& AValues) const;
  std::vector<Variant> KeyValues(const std::vector<Variant>& AValues) const;

 private:
  void RebuildView();
  const unsigned char* CurrentRow() const;
  void CheckActive() const;
  void CheckBrowse();  // posts a pending insert or edit, as navigation does
  void EnsureOrder();
  void ComputeRange();
  void ResolveIndex();
  void Compact();
  std::size_t PositionOfEdited() const;

  // Rows in insertion order, each packed into a few bytes (a tag and the value per cell) in
  // chunks that never move while rows are only added: a long result costs about the size of its
  // data, and a cell becomes a Variant only when it is read.
  class TRowStore {
   public:
    void Reset(std::size_t AFields);
    std::size_t Size() const { return FRowAt.size(); }
    std::size_t Append(const Variant* AValues);  // a new live row; its index
    void Store(std::size_t ARow, const Variant* AValues);
    const unsigned char* Row(std::size_t ARow) const { return FRowAt[ARow]; }
    bool Live(std::size_t ARow) const { return FRowAt[ARow] != nullptr; }
    void Kill(std::size_t ARow);
    // Moves the live rows down over the dead ones; ANewIndex gets each old row's new index.
    void Compact(std::vector<std::size_t>& ANewIndex);
    static Variant Cell(const unsigned char* ARow, std::size_t AField);
    void Decode(const unsigned char* ARow, std::vector<Variant>& AOut) const;

   private:
    unsigned char* Place(const Variant* AValues);
    void Repack();
    std::size_t FFields = 0;
    std::vector<std::unique_ptr<unsigned char[]>> FChunks;
    unsigned char* FFree = nullptr;
    std::size_t FLeft = 0;
    std::size_t FNextChunk = 0;
    std::size_t FUsed = 0;                // bytes of live rows
    std::size_t FWasted = 0;              // bytes of rows replaced or deleted, still in the chunks
    std::vector<unsigned char*> FRowAt;   // null for a deleted row
    std::vector<unsigned char> FScratch;  // a row being packed
  };

  using TRow = std::vector<Variant>;
  TRowStore FRows;
  std::vector<std::size_t> FView;  // live rows in key order; the range is FLo..FHi of it
  std::vector<int> FIndexFields;   // key fields
  std::string FIndexFieldNames;
  bool FRangeActive = false;
  std::vector<Variant> FRangeValues;
  std::vector<Variant> FRangeEnd;
  std::size_t FLo = 0;  // visible rows: FView[FLo, FHi)
  std::size_t FHi = 0;
  // Position in FView; past the last row the last one stays current with FEof set, as the
  // class library keeps it.
  std::size_t FCursor = 0;
  bool FBof = true;
  bool FEof = true;
  bool FViewDirty = false;        // rows loaded in bulk and not yet in key order
  std::size_t FDeletedCount = 0;  // deleted rows still holding a slot in FRows
  TRow FBuffer;                   // the row being edited or inserted
  std::size_t FEditRow = 0;       // storage index of the row being edited
};

// The same object seen as a client dataset; EConvertError naming the class when it is not one.
NHOST_API TnClientDataSet* CDS(TDataSet* ADataSet);
