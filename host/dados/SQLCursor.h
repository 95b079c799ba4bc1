// A query read one row at a time from its statement, for a result too long to keep in memory (the
// report's employees): forward only and read only; the fields are typed as a client dataset's would be.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "../db/DB.h"
#include "../db/Params.h"
#include "Backend.h"
#include "Connection.h"

class NHOST_API TSQLCursor final : public TDataSet {
 public:
  // Runs ASQL (a script name or SQL text, as ExecutarSQL takes it) with AParams bound by name,
  // every marker required, and stands on the first row. EDatabaseError as ExecutarSQL gives it.
  TSQLCursor(TConnection& AConnection, const std::string& ASQL, const TParams* AParams,
             const std::string& AContext = "");
  ~TSQLCursor() override;

  // First runs the statement again unless no row has been passed yet; Last reads to the end.
  void First() override;
  void Next() override;
  void Prior() override;  // EDatabaseError: the rows behind are gone
  void Last() override;
  bool Eof() const override { return FEof; }
  bool Bof() const override { return FBof; }
  int RecordCount() const override { return FTotal; }
  int RecNo() const override { return FTotal == 0 ? 0 : FRecNo; }

  // Read only: each raises EDatabaseError (Cancel has nothing to undo).
  void Append() override;
  void Edit() override;
  void Post() override;
  void Cancel() override {}
  void Delete() override;

  Variant GetFieldValue(int AIndex) const override;
  void SetFieldValue(int AIndex, const Variant& AValue) override;

 private:
  void Restart();
  void Fetch();
  [[noreturn]] void ReadOnlyAccess(const char* AOperation) const;

  TConnection* FConnection;
  std::shared_ptr<ISqlStatement> FStmt;
  std::string FLabel;
  std::vector<Variant> FLinha;  // past the last row the last one stays current, as in a client dataset
  int FTotal = 0;
  int FRecNo = 0;
  bool FBof = true;
  bool FEof = true;
};
