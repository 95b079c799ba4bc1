// The SQL calls of the record: run a script or an SQL text with parameters into a client dataset,
// re-run it with new values, load scripts into a variable, and release datasets.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "../db/ClientDataSet.h"
#include "../db/Params.h"
#include "Connection.h"

// ExecutarSQL: ASQL is a script name when the connection's library holds one by that name,
// otherwise SQL text. Parameters are ":Name" markers, always bound, never spliced:
//  - AParams: matched to the markers by name, without regard to case;
//  - AValues: a Variant array bound by position to the distinct markers in order of appearance.
// AOpen: true for a query (the result is a client dataset on its first row, owned by the caller,
//   released with DestruirSQL); false for a command (returns nullptr).
// AUseCache: keep the prepared statement in the connection to share it with later calls of the
//   same text; false gives the dataset a statement of its own.
// AMaxLines: at most that many rows (-1: all).
// AContext: a label for error messages in place of the script name or the start of the SQL.
// AConnection: nullptr for CurrentConnection().
// ACheckParams: a marker that gets no value raises EDatabaseError naming it (false binds null).
// Errors: EDatabaseError with the database's message and the script name or the SQL's start.
NHOST_API TDataSet* ExecutarSQL(const std::string& ASQL, const TParams* AParams, bool AOpen = true,
                                bool AUseCache = true, int AMaxLines = -1, const std::string& AContext = "",
                                TConnection* AConnection = nullptr, bool ACheckParams = true);
NHOST_API TDataSet* ExecutarSQL(const std::string& ASQL, const Variant& AValues, bool AOpen = true,
                                bool AUseCache = true, int AMaxLines = -1, const std::string& AContext = "",
                                TConnection* AConnection = nullptr, bool ACheckParams = true);
// A literal 0 would pick the TParams* form and silently mean "no parameters": say Variant() for
// none, or VarArrayOf({0}) for the value 0.
TDataSet* ExecutarSQL(const std::string& ASQL, int AValues, bool AOpen = true, bool AUseCache = true,
                      int AMaxLines = -1, const std::string& AContext = "", TConnection* AConnection = nullptr,
                      bool ACheckParams = true) = delete;
// Re-runs the same prepared statement of a dataset from ExecutarSQL with new values; the rows are
// replaced in the same object and it stands on its first row (AFirst is kept for the callers'
// signature: the dataset is always back on its first row). EConvertError when the dataset did not
// come from ExecutarSQL.
NHOST_API void RefreshSQL(TDataSet* ADataSet, const TParams* AParams, bool AFirst = true);
NHOST_API void RefreshSQL(TDataSet* ADataSet, const Variant& AValues, bool AFirst = true);
void RefreshSQL(TDataSet* ADataSet, int AValues, bool AFirst = true) = delete;
// The text of a named script; ENotFound naming it when the library has none.
NHOST_API std::string PegarSQL(const std::string& AName, TConnection* AConnection = nullptr);
// Releases the dataset and empties the variable (nothing happens for an empty variable).
NHOST_API void DestruirSQL(TDataSet*& ADataSet);

// An owning handle for a dataset of ExecutarSQL, for code that is not the record's own (the record
// keeps its variables and DestruirSQL): TSQLDataSetPtr D(ExecutarSQL(...)); released at scope end.
struct TDestroySQL {
  void operator()(TDataSet* ADataSet) const { DestruirSQL(ADataSet); }
};
using TSQLDataSetPtr = std::unique_ptr<TDataSet, TDestroySQL>;

// Loads scripts into dataset variables; a variable that already holds a dataset this loader gave
// it is re-run in place with the new values (same object, same prepared statement).
class NHOST_API TnUtilSQL : public TObject {
 public:
  explicit TnUtilSQL(TConnection* AConnection = nullptr);
  // The options mean what ExecutarSQL's do: AOpen, AUseCache, AMaxLines, ACheckParams.
  // The dataset belongs to the caller (DestruirSQL).
  void CarregarSQL(TDataSet*& AVariable, const std::string& AScript, const Variant& AValues, bool AOpen = true,
                   bool AUseCache = true, int AMaxLines = -1, bool ACheckParams = true);

 private:
  TConnection* FConnection;
};

// A condition for AFields[0] from a list of codes: items separated by ";", each a whole number or
// a range "a-b", blanks around items ignored, empty items skipped. The result starts with its own
// " AND " (AIncludeAnd) and holds only the digits of validated numbers; an empty list gives the
// empty text. ATypes[0] is the field's kind (1: integer). AListType: 0 company and contract codes,
// 3 union contribution types. Anything else in the list raises EConvertError naming the bad item.
NHOST_API std::string FilterInterval(const std::vector<std::string>& AFields, const std::string& AList,
                                     const std::vector<int>& ATypes, bool AIncludeAnd, int AListType);
// True when ACode is one of the list's codes (items and ranges as FilterInterval reads them;
// an item that is not a number never matches).
NHOST_API bool BitLigado(std::string_view AList, int ACode);
