// Turning statement results into client datasets: field types from the declared column types,
// ISO date texts into date-times, parameter binding by name or position, and the sql trace event.
#include "SQLDataSet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <functional>
#include <limits>
#include <utility>

#include "../trace/Trace.h"
#include "Backend.h"
#include "../rtl/SysUtils.h"

namespace {

constexpr std::size_t KSQLStart = 60;  // characters of the SQL text a message shows

// "VARCHAR(40)" -> {40}, "NUMERIC(15,2)" -> {15, 2}.
std::vector<int> Dimensions(const std::string& AType) {
  std::vector<int> LNumbers;
  const auto LOpens = AType.find('(');
  if (LOpens == std::string::npos) return LNumbers;
  int LCurrent = -1;
  for (std::size_t I = LOpens + 1; I < AType.size() && AType[I] != ')'; ++I) {
    const char C = AType[I];
    if (std::isdigit(static_cast<unsigned char>(C))) {
      LCurrent = (LCurrent < 0 ? 0 : LCurrent * 10) + (C - '0');
    } else if (C == ',') {
      LNumbers.push_back(LCurrent < 0 ? 0 : LCurrent);
      LCurrent = -1;
    }
  }
  if (LCurrent >= 0) LNumbers.push_back(LCurrent);
  return LNumbers;
}

TFieldType ValueType(const Variant& AValue) {
  switch (AValue.Kind()) {
    case Variant::TKind::Integer:
    case Variant::TKind::Boolean: return TFieldType::ftInteger;
    case Variant::TKind::Float: return TFieldType::ftFloat;
    case Variant::TKind::DateTime: return TFieldType::ftDateTime;
    default: return TFieldType::ftString;
  }
}

void DefineFields(TFieldDefs& ADefs, const std::vector<TSQLColumn>& AColumns, const TSQLLines& ALines) {
  TFieldTyping LTyping(AColumns);
  for (const auto& LLine : ALines) {
    if (LTyping.Pending().empty()) break;
    LTyping.Watch(LLine);
  }
  LTyping.Define(ADefs);
}

std::string CutSQL(const std::string& ASql) {
  std::string LOneLine;
  bool LBlank = false;
  for (char C : ASql) {
    if (C == ' ' || C == '\t' || C == '\r' || C == '\n') {
      LBlank = !LOneLine.empty();
    } else {
      if (LBlank) LOneLine += ' ';
      LBlank = false;
      LOneLine += C;
    }
  }
  if (Utf8Length(LOneLine) <= KSQLStart) return LOneLine;
  return TrimRight(LeftStr(LOneLine, KSQLStart)) + "...";
}

}  // namespace

TFieldTyping::TFieldTyping(const std::vector<TSQLColumn>& AColumns) : FColumns(&AColumns) {
  FTypes.reserve(AColumns.size());
  for (std::size_t C = 0; C < AColumns.size(); ++C) {
    FTypes.push_back(FieldType(AColumns[C].DeclaredType));
    if (FTypes.back() == TFieldType::ftUnknown) FPending.push_back(static_cast<int>(C));
  }
}

void TFieldTyping::Watch(int AColumn, const Variant& AValue) {
  // An expression has no declared type: its first value decides, and a column that holds only
  // nulls (or no rows yet) stays text. An ISO date text here stays text, as the engine gave it.
  // Integers followed by a fraction make a float field: a product of amounts is not whole
  // because its first row happened to be.
  if (AValue.IsNull()) return;
  TFieldType& LType = FTypes[static_cast<std::size_t>(AColumn)];
  const TFieldType LOfTheValue = ValueType(AValue);
  bool LDecided = false;
  if (LType == TFieldType::ftUnknown) {
    LType = LOfTheValue;
    LDecided = LType != TFieldType::ftInteger;
  } else if (LOfTheValue == TFieldType::ftFloat) {
    LType = TFieldType::ftFloat;
    LDecided = true;
  }
  if (LDecided) std::erase(FPending, AColumn);
}

void TFieldTyping::Watch(const std::vector<Variant>& ALine) {
  // A copy: deciding a column takes it out of the list being walked.
  const std::vector<int> LPending = FPending;
  for (int C : LPending) Watch(C, ALine[static_cast<std::size_t>(C)]);
}

void TFieldTyping::Define(TFieldDefs& ADefs) const {
  ADefs.Clear();
  for (std::size_t C = 0; C < FColumns->size(); ++C) {
    const TSQLColumn& LColumn = (*FColumns)[C];
    const TFieldType LType = FTypes[C] == TFieldType::ftUnknown ? TFieldType::ftString : FTypes[C];
    TFieldDef& LDef = ADefs.Add(LColumn.Nome, LType);
    const auto LDim = Dimensions(LColumn.DeclaredType);
    if (LType == TFieldType::ftString && !LDim.empty()) LDef.Size = LDim[0];
    if (LType == TFieldType::ftFloat && !LDim.empty()) {
      LDef.Precision = LDim[0];
      if (LDim.size() > 1) LDef.Scale = LDim[1];
    }
  }
}

TFieldType FieldType(const std::string& ADeclaredType) {
  const std::string T = UpperCase(Trim(ADeclaredType));
  if (T.empty()) return TFieldType::ftUnknown;
  if (T.find("TIMESTAMP") != std::string::npos || T.find("DATETIME") != std::string::npos)
    return TFieldType::ftDateTime;
  if (T.find("DATE") != std::string::npos) return TFieldType::ftDate;
  if (T.find("INT") != std::string::npos) return TFieldType::ftInteger;
  for (const char* LNumber : {"NUMERIC", "DECIMAL", "REAL", "FLOAT", "DOUBLE"})
    if (T.find(LNumber) != std::string::npos) return TFieldType::ftFloat;
  return TFieldType::ftString;
}

namespace {

// A stored value as the warning shows it: text quoted, numbers as the engine keeps them.
std::string ValueText(const Variant& AValue) {
  switch (AValue.Kind()) {
    case Variant::TKind::Integer: return IntToStr(AValue.AsInteger());
    case Variant::TKind::Float: {
      const double D = AValue.AsFloat();
      if (std::isnan(D)) return "NaN";
      if (std::isinf(D)) return D > 0 ? "Infinity" : "-Infinity";
      char LBuf[64];
      const auto R = std::to_chars(LBuf, LBuf + sizeof LBuf, D);
      return std::string(LBuf, R.ptr);
    }
    default: return QuoteIdent(AValue.AsString());
  }
}

// A number in a date column is a date only as a plain ISO date's digits (20200101); as a count of
// days it would print a date centuries away with no sign that it is wrong.
bool DateOfDigits(double AValue, TDateTime& ADate) {
  if (!std::isfinite(AValue) || AValue != std::floor(AValue) || AValue < 10000101 || AValue > 99991231) return false;
  const auto N = static_cast<long>(AValue);
  return TryEncodeDate(static_cast<int>(N / 10000), static_cast<int>(N / 100 % 100), static_cast<int>(N % 100), ADate);
}

// The dates the class library prints: 01/01/0001 to 31/12/9999.
bool PrintableDate(TDateTime AValue) { return std::isfinite(AValue) && AValue >= -693593.0 && AValue < 2958466.0; }

bool WholeNumber(std::string_view AText, std::int64_t& AValue) {
  const auto R = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
  return R.ec == std::errc() && R.ptr == AText.data() + AText.size() && !AText.empty();
}

bool Number(std::string_view AText, double& AValue) {
  const auto R = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
  return R.ec == std::errc() && R.ptr == AText.data() + AText.size() && !AText.empty() && std::isfinite(AValue);
}

// Whether a number fits the column's declared NUMERIC(p,s); a column without one takes any.
bool FitsPrecision(double AValue, const TFieldDef& ADef) {
  if (ADef.Precision <= 0 || ADef.Precision > 30 || ADef.Scale < 0 || ADef.Scale > ADef.Precision) return true;
  return std::fabs(AValue) < std::pow(10.0, ADef.Precision - ADef.Scale);
}

// Empty when the value is what its field holds (turned into the field's kind), else what it is not.
// A field typed by the values of an expression's first run (no declared type) only guessed its
// kind: a later value of another kind is the guess's fault, not the data's, and stays as it came.
std::string Convert(Variant& V, const TFieldDef& ADef, bool ATypedByValues, bool AWide) {
  if (ATypedByValues) {
    if (V.Kind() == Variant::TKind::Float && !std::isfinite(V.AsFloat())) return "não é um número finito";
    if (ADef.DataType == TFieldType::ftFloat && V.Kind() == Variant::TKind::Integer)
      V = Variant(static_cast<double>(V.AsInteger()));
    return {};
  }
  switch (ADef.DataType) {
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: {
      TDateTime LData = 0;
      if (V.Kind() == Variant::TKind::Text) {
        const std::string T = Trim(V.AsString());
        if (T.empty()) {
          V = Variant();
          return {};
        }
        if ((TryIsoToDateTime(T, LData) || TryStrToDateTime(T, LData)) && PrintableDate(LData)) {
          V = Variant::FromDateTime(LData);
          return {};
        }
        return "não é uma data";
      }
      if (V.Kind() == Variant::TKind::Integer || V.Kind() == Variant::TKind::Float) {
        if (!DateOfDigits(V.AsFloat(), LData)) return "não é uma data (um número só vale como AAAAMMDD)";
        V = Variant::FromDateTime(LData);
      }
      return {};
    }
    case TFieldType::ftFloat: {
      double D = 0;
      if (V.Kind() == Variant::TKind::Integer) {
        D = static_cast<double>(V.AsInteger());
      } else if (V.Kind() == Variant::TKind::Float) {
        D = V.AsFloat();
        if (!std::isfinite(D)) return "não é um número finito";
      } else if (V.Kind() == Variant::TKind::Text) {
        if (!Number(Trim(V.AsString()), D)) return "não é um número";
      } else {
        return {};
      }
      if (!FitsPrecision(D, ADef))
        return "não cabe no campo (" + std::to_string(ADef.Precision) + " dígitos, " + std::to_string(ADef.Scale) +
               " decimais)";
      V = Variant(D);
      return {};
    }
    case TFieldType::ftInteger: {
      // The record reads its whole numbers as 32-bit ones (codes, counts); a column declared wider
      // may hold more.
      if (V.Kind() == Variant::TKind::Integer && !AWide &&
          (V.AsInteger() < std::numeric_limits<std::int32_t>::min() ||
           V.AsInteger() > std::numeric_limits<std::int32_t>::max()))
        return "fora do intervalo dos números inteiros";
      if (V.Kind() == Variant::TKind::Float) {
        const double D = V.AsFloat();
        // Integers beyond 2^53 are not all doubles: such a value was never a count of anything.
        if (!std::isfinite(D) || D != std::floor(D) || std::fabs(D) > 9007199254740992.0)
          return "não é um número inteiro";
        V = Variant(static_cast<std::int64_t>(D));
      } else if (V.Kind() == Variant::TKind::Text) {
        std::int64_t L = 0;
        if (!WholeNumber(Trim(V.AsString()), L)) return "não é um número inteiro";
        V = Variant(L);
      }
      if (!AWide && (V.AsInteger() < std::numeric_limits<std::int32_t>::min() ||
                     V.AsInteger() > std::numeric_limits<std::int32_t>::max()))
        return "fora do intervalo dos números inteiros";
      return {};
    }
    default: return {};
  }
}

// The employee a row belongs to: its own company and contract columns, else the values the
// statement ran with, else the leading whole-number columns (the row's key).
std::string EmployeeOfLine(const std::vector<Variant>& ALine, const TFieldDefs& ADefs, int AColumn,
                           const TValueOrigin* AOrigin) {
  const Variant* LCompany = nullptr;
  const Variant* LContract = nullptr;
  for (int C = 0; C < ADefs.Count(); ++C) {
    const Variant& K = ALine[static_cast<std::size_t>(C)];
    if (K.Kind() != Variant::TKind::Integer || C == AColumn) continue;
    if (SameText(ADefs[C].Name, "CodigoEmpresa")) LCompany = &K;
    if (SameText(ADefs[C].Name, "CodigoFuncContr")) LContract = &K;
  }
  if (LCompany && LContract)
    return "empresa " + IntToStr(LCompany->AsInteger()) + ", contrato " + IntToStr(LContract->AsInteger());
  if (AOrigin && !AOrigin->Employee.empty()) return AOrigin->Employee;
  std::string LKey;
  for (int C = 0; C < 2 && C < ADefs.Count() && C != AColumn; ++C) {
    const Variant& K = ALine[static_cast<std::size_t>(C)];
    if (K.Kind() != Variant::TKind::Integer) break;
    LKey += (LKey.empty() ? "" : ", ") + ADefs[C].Name + " = " + IntToStr(K.AsInteger());
  }
  return LKey;
}

}  // namespace

std::string EmployeeOfValues(const ISqlStatement& AStmt, const TSQLValues& AValues) {
  const auto& LNames = AStmt.ParamNames();
  auto ValueOf = [&](const char* AName) -> Variant {
    for (std::size_t I = 0; I < LNames.size(); ++I) {
      if (!SameText(LNames[I], AName)) continue;
      if (AValues.Params) {
        if (const TParam* P = AValues.Params->FindParam(LNames[I])) return P->Value();
      } else if (AValues.Values && AValues.Values->IsArray() && I < AValues.Values->AsArray().size()) {
        return AValues.Values->AsArray()[I];
      }
    }
    return Variant();
  };
  const Variant LCompany = ValueOf("CodigoEmpresa");
  const Variant LContract = ValueOf("CodigoFuncContr");
  if (LCompany.IsNull() || LContract.IsNull()) return {};
  return "empresa " + LCompany.AsString() + ", contrato " + LContract.AsString();
}

// A value of the wrong kind for its field, or out of its range: one record's broken value must not
// end the whole print nor print a falsehood, so it reads as empty, with a warning that says where
// it was.
void NormaliseLine(std::vector<Variant>& ALine, const TFieldDefs& ADefs, std::size_t ALineNo,
                   const TValueOrigin* AOrigin) {
  for (int C = 0; C < ADefs.Count(); ++C) {
    Variant& V = ALine[static_cast<std::size_t>(C)];
    if (V.IsNull()) continue;
    const ISqlStatement* LStmt = AOrigin ? AOrigin->Statement : nullptr;
    const std::string LDeclared = LStmt && static_cast<std::size_t>(C) < LStmt->Columns().size()
                                      ? UpperCase(Trim(LStmt->Columns()[static_cast<std::size_t>(C)].DeclaredType))
                                      : std::string("?");
    const bool LWide = LDeclared.find("BIGINT") != std::string::npos || LDeclared.find("INT8") != std::string::npos;
    const std::string LWhy = Convert(V, ADefs[C], LDeclared.empty(), LWide);
    if (LWhy.empty()) continue;
    const std::string LTable = LStmt ? LStmt->ColumnTable(C) : std::string();
    const std::string LEmployee = EmployeeOfLine(ALine, ADefs, C, AOrigin);
    WarnData("valor inválido lido como vazio: " + (LTable.empty() ? std::string() : "tabela " + LTable + ", ") +
             "campo " + ADefs[C].Name + (LEmployee.empty() ? std::string() : ", " + LEmployee) +
             (ALineNo > 0 ? ", registro " + std::to_string(ALineNo) : std::string()) + ": " + ValueText(V) + " " +
             LWhy);
    V = Variant();
  }
}

void NormaliseLines(TSQLLines& ALines, const TFieldDefs& ADefs, const TValueOrigin* AOrigin) {
  std::size_t LNum = 0;
  for (auto& LLine : ALines) NormaliseLine(LLine, ADefs, ++LNum, AOrigin);
}

std::string SQLLabel(const std::string& AScriptName, const std::string& ASql, const std::string& AContext) {
  if (!AContext.empty()) return AContext;
  if (!AScriptName.empty()) return "script \"" + AScriptName + "\"";
  return "SQL \"" + CutSQL(ASql) + "\"";
}

void BindValues(ISqlStatement& AStmt, const TSQLValues& AValues, bool ACheck, const std::string& ALabel) {
  const auto& LNames = AStmt.ParamNames();
  std::vector<Variant> LPositional;
  if (AValues.Values) {
    if (AValues.Values->IsArray()) {
      LPositional = AValues.Values->AsArray();
    } else if (!AValues.Values->IsNull()) {
      LPositional.push_back(*AValues.Values);  // one value passed without an array
    }
  }
  // Every value is checked before the first one is bound, so a refused call leaves nothing half done.
  std::vector<Variant> LBound(LNames.size());
  for (std::size_t I = 0; I < LNames.size(); ++I) {
    bool LHas = false;
    if (AValues.Params) {
      if (const TParam* P = AValues.Params->FindParam(LNames[I])) {
        LBound[I] = P->Value();
        LHas = true;
      }
    } else if (I < LPositional.size()) {
      LBound[I] = LPositional[I];
      LHas = true;
    }
    if (!LHas && ACheck) throw EDatabaseError("parâmetro sem valor: " + LNames[I] + " (" + ALabel + ")");
  }
  try {
    for (std::size_t I = 0; I < LNames.size(); ++I) AStmt.Bind(static_cast<int>(I), LBound[I]);
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + ALabel + ": " + E.Message());
  }
}

void ReadLines(TConnection& AConnection, ISqlStatement& AStmt, int AMaxLines, const std::string& ALabel, bool ACount,
               const std::function<void(std::vector<Variant>&&)>& ALine) {
  try {
    if (ACount) ++AConnection.Statistics().Executed;
    AStmt.Execute();
    const int LColumns = static_cast<int>(AStmt.Columns().size());
    int LReadOnes = 0;
    while (AStmt.Fetch()) {
      if (AMaxLines >= 0 && LReadOnes >= AMaxLines) {
        // The rest is read and dropped so the statement ends and holds no read lock on the file.
        while (AStmt.Fetch()) {}
        break;
      }
      std::vector<Variant> LLine;
      LLine.reserve(static_cast<std::size_t>(LColumns));
      for (int C = 0; C < LColumns; ++C) LLine.push_back(AStmt.ColumnValue(C));
      ++LReadOnes;
      ALine(std::move(LLine));
    }
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + ALabel + ": " + E.Message());
  }
}

TSQLLines ExecuteLines(TConnection& AConnection, ISqlStatement& AStmt, int AMaxLines, const std::string& ALabel,
                       bool ACount) {
  TSQLLines LLines;
  ReadLines(AConnection, AStmt, AMaxLines, ALabel, ACount,
            [&LLines](std::vector<Variant>&& ALine) { LLines.push_back(std::move(ALine)); });
  return LLines;
}

void EmitSQLTrace(TConnection& AConnection, const char* ACall, const std::string& AText) {
  if (TTrace* LTrace = AConnection.Trace()) LTrace->Emit({{"ev", "sql"}, {"call", ACall}, {"text", AText}});
}

TSQLDataSet::TSQLDataSet(TConnection& AConnection, std::shared_ptr<ISqlStatement> AStmt, std::string AScriptName,
                         std::string AContext, int AMaxLines, bool ACheckParams)
    : FConnection(&AConnection),
      FStmt(std::move(AStmt)),
      FScriptName(std::move(AScriptName)),
      FContext(std::move(AContext)),
      FMaxLines(AMaxLines),
      FCheckParams(ACheckParams) {}

void TSQLDataSet::Execute(const TSQLValues& AValues) {
  const std::string LLabel = SQLLabel(FScriptName, FStmt->Sql(), FContext);
  BindValues(*FStmt, AValues, FCheckParams, LLabel);
  FOrigin = {FStmt.get(), EmployeeOfValues(*FStmt, AValues)};
  // A re-run reads everything, as any query with values does.
  FInStep = false;
  FLost = false;
  FStmt->SetStreaming(false);
  if (const TFieldTyping LTyping(FStmt->Columns()); !Active() && LTyping.Pending().empty()) {
    // Every type is declared: each row goes into the dataset as it is read, so a long result is
    // never held twice.
    LTyping.Define(FieldDefs());
    CreateDataSet();
    if (FConnection->ServeInStep() && FMaxLines < 0 && FStmt->ParamNames().empty()) {
      // A server backend reads it in batches too (a cursor of the run's snapshot), so the rows not
      // yet reached are held neither here nor by the client library.
      FStmt->SetStreaming(true);
      FLabel = LLabel;
      try {
        ++FConnection->Statistics().Executed;
        FStmt->Execute();
      } catch (const EDatabaseError& E) {
        Close();
        throw EDatabaseError("erro no banco de dados em " + LLabel + ": " + E.Message());
      }
      FInStep = true;
      FExhausted = false;
      FDiscarded = 0;
      FLastKey.clear();
      FFirst.clear();
      try {
        Pull();
      } catch (...) {
        FInStep = false;
        Close();
        throw;
      }
      TnClientDataSet::First();
      return;
    }
    try {
      std::size_t LNum = 0;
      ReadLines(*FConnection, *FStmt, FMaxLines, LLabel, true, [this, &LNum](std::vector<Variant>&& ALine) {
        NormaliseLine(ALine, FieldDefs(), ++LNum, &FOrigin);
        LoadRow(std::move(ALine));
      });
    } catch (...) {
      Close();
      throw;
    }
    First();
    return;
  }
  TSQLLines LLines = ExecuteLines(*FConnection, *FStmt, FMaxLines, LLabel);
  if (!Active()) {
    DefineFields(FieldDefs(), FStmt->Columns(), LLines);
    NormaliseLines(LLines, FieldDefs(), &FOrigin);
    CreateDataSet();
    for (auto& LLine : LLines) LoadRow(std::move(LLine));
  } else {
    // The fields stay as the first run typed them: callers may hold them across re-runs.
    NormaliseLines(LLines, FieldDefs(), &FOrigin);
    ReplaceRows(std::move(LLines));
  }
  First();
}

// Rows served in step. The result is read in its own order, which the caller's key order must
// follow (every row's key at least the one before it) for the rows let go to be behind every later
// search; the first row that does not follow it ends the reading in step.

std::vector<Variant> TSQLDataSet::KeyOf(const std::vector<Variant>& ALine) const {
  std::vector<Variant> LKey;
  for (std::size_t K = 0; K < KeyFieldCount(); ++K) LKey.push_back(ALine[static_cast<std::size_t>(KeyField(K))]);
  return LKey;
}

namespace {
int CompareKeys(const std::vector<Variant>& A, const std::vector<Variant>& B) {
  for (std::size_t K = 0; K < A.size() && K < B.size(); ++K)
    if (const int C = Variant::Compare(A[K], B[K])) return C;
  return 0;
}
}  // namespace

bool TSQLDataSet::ReadLine(std::vector<Variant>& ALine) {
  if (!FetchLine()) return false;
  TakeLine(ALine);
  return true;
}

bool TSQLDataSet::FetchLine() {
  try {
    if (FStmt->Fetch()) return true;
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + FLabel + ": " + E.Message());
  }
  FExhausted = true;
  return false;
}

void TSQLDataSet::TakeLine(std::vector<Variant>& ALine) {
  try {
    const int LColumns = static_cast<int>(FStmt->Columns().size());
    ALine.reserve(static_cast<std::size_t>(LColumns));
    for (int C = 0; C < LColumns; ++C) ALine.push_back(FStmt->ColumnValue(C));
  } catch (const EDatabaseError& E) {
    throw EDatabaseError("erro no banco de dados em " + FLabel + ": " + E.Message());
  }
  NormaliseLine(ALine, FieldDefs(), FDiscarded + StoredRows() + 1, &FOrigin);
  if (FDiscarded == 0 && StoredRows() == 0) FFirst = ALine;
}

bool TSQLDataSet::Pull() {
  std::vector<Variant> LLine;
  if (!ReadLine(LLine)) return true;
  if (KeyFieldCount() > 0 && StoredRows() > 0 && CompareKey(StoredRows() - 1, KeyOf(LLine)) > 0) {
    Materialize();
    return false;
  }
  LoadRow(std::move(LLine));
  return true;
}

void TSQLDataSet::Lose(std::size_t ALine, bool ABof, bool AEof) {
  FLost = true;
  FLineLost = ALine;
  FBofLost = ABof;
  FEofLost = AEof;
}

void TSQLDataSet::Discard(const std::vector<Variant>& AKey) {
  // Stored rows are in the result's order, which is the key order here.
  std::size_t N = 0;
  while (N < StoredRows() && CompareKey(N, AKey) < 0) ++N;
  if (N == 0) return;
  std::vector<std::vector<Variant>> LRest(StoredRows() - N);
  for (std::size_t I = N; I < StoredRows(); ++I) StoredRow(I, LRest[I - N]);
  // ReplaceRows goes to the first row it holds; where the caller's cursor stands is kept apart.
  const bool LLost = FLost;
  FInStep = false;
  ReplaceRows(std::move(LRest));
  FInStep = true;
  FLost = LLost;
  FDiscarded += N;
}

// A search far ahead of what is held (the first of a slice of a split run that starts late in the
// order) would store every row behind it, put them in key order and let them go again: they are
// read and let go one by one instead. Rows out of key order end it as they end the reading in step,
// with the dataset as the stored way would have left it: the first of them held, the rest not yet.
// A row let go is read no further than its key when that is a whole number, as the key fields of a
// reading in step are: the rest of it (its dates to convert, what they may warn about) belongs to
// whoever reads that row for its own record.
bool TSQLDataSet::SkipBehind(const std::vector<Variant>& AKey) {
  const std::size_t LStart = FDiscarded;
  std::vector<Variant> LFirst, LBefore;
  for (;;) {
    if (!FetchLine()) return true;
    std::vector<Variant> LKey;
    bool LWhole = true;
    try {
      for (std::size_t K = 0; K < KeyFieldCount(); ++K) {
        LKey.push_back(FStmt->ColumnValue(KeyField(K)));
        LWhole = LWhole && LKey.back().Kind() == Variant::TKind::Integer;
      }
    } catch (const EDatabaseError& E) {
      throw EDatabaseError("erro no banco de dados em " + FLabel + ": " + E.Message());
    }
    std::vector<Variant> LLine;
    // The row is read whole when it is kept, when it is this search's first (needed again if a row
    // comes out of order; the result's first, kept for going back to the start, is one of those), or
    // when its key is not plainly a number.
    if (!LWhole || FDiscarded == LStart || CompareKeys(LKey, AKey) >= 0) {
      TakeLine(LLine);
      LKey = KeyOf(LLine);
    }
    const bool LOutOfOrder = !LBefore.empty() && CompareKeys(LBefore, LKey) > 0;
    if (LOutOfOrder) {
      FDiscarded = LStart;
      LoadRow(std::move(LFirst));
      Materialize();
      return false;
    }
    if (CompareKeys(LKey, AKey) >= 0) {
      LoadRow(std::move(LLine));
      return true;
    }
    if (FDiscarded == LStart) LFirst = LLine;
    LBefore = std::move(LKey);
    ++FDiscarded;
  }
}

bool TSQLDataSet::AdvanceTo(const std::vector<Variant>& AKey) {
  Discard(AKey);
  if (StoredRows() == 0 && !FExhausted && KeyFieldCount() > 0 && !SkipBehind(AKey)) return false;
  while (!FExhausted && (StoredRows() == 0 || CompareKey(StoredRows() - 1, AKey) <= 0)) {
    if (!Pull()) return false;
  }
  return true;
}

void TSQLDataSet::Materialize() {
  if (!FInStep) return;
  const TCursorState LState = SaveCursor();
  std::size_t LLine = LState.Row + FDiscarded;
  TCursorState LDestination = LState;
  if (FLost) {
    LDestination.OnRow = true;
    LDestination.Bof = FBofLost;
    LDestination.Eof = FEofLost;
    LDestination.Range = false;
    LLine = FLineLost;
  }
  FInStep = false;
  FLost = false;
  // Everything is wanted now: in one go rather than in batches.
  FStmt->SetStreaming(false);
  // The same statement from its start, not counted again: to the caller it is the one run it asked for.
  TSQLLines LLines = ExecuteLines(*FConnection, *FStmt, -1, FLabel, false);
  NormaliseLines(LLines, FieldDefs(), &FOrigin);
  ReplaceRows(std::move(LLines));
  RestoreCursor(LDestination, LLine);
}

// True when the query's own order puts its rows in the key order: its closing "order by" starts
// with the key fields, named or by position, ascending, and the keys are whole numbers (the
// engine and the dataset order those alike). A row seen out of order still ends the reading in
// step, but only this tells beforehand that no row still to come belongs before one let go.
bool TSQLDataSet::KeyOrder() const {
  const std::string LSql = LowerCase(FStmt->Sql());
  const std::size_t LPos = LSql.rfind("order by");
  if (LPos == std::string::npos) return false;
  const std::string LRest = LSql.substr(LPos + 8);
  for (const char* LForbidden : {")", "desc", "collate", "limit", "'", "\""})
    if (LRest.find(LForbidden) != std::string::npos) return false;
  std::vector<std::string> LItems;
  std::size_t LStart = 0;
  while (LStart <= LRest.size()) {
    const std::size_t LEnd = std::min(LRest.find(',', LStart), LRest.size());
    LItems.push_back(Trim(LRest.substr(LStart, LEnd - LStart)));
    LStart = LEnd + 1;
  }
  if (LItems.size() < KeyFieldCount()) return false;
  for (std::size_t K = 0; K < KeyFieldCount(); ++K) {
    const int LField = KeyField(K);
    if (FieldDefs()[LField].DataType != TFieldType::ftInteger) return false;
    std::string LItem = LItems[K];
    if (const auto LAsc = LItem.rfind(" asc"); LAsc != std::string::npos && LAsc + 4 == LItem.size())
      LItem = Trim(LItem.substr(0, LAsc));
    if (!LItem.empty() && std::all_of(LItem.begin(), LItem.end(), [](char C) { return C >= '0' && C <= '9'; })) {
      if (std::stoi(LItem) != LField + 1) return false;
    } else {
      if (const auto LPoint = LItem.rfind('.'); LPoint != std::string::npos) LItem = LItem.substr(LPoint + 1);
      if (!SameText(LItem, FieldDefs()[LField].Name)) return false;
    }
  }
  return true;
}

void TSQLDataSet::SetIndexFieldNames(std::string_view AFields) {
  if (FInStep && FDiscarded > 0) Materialize();
  TnClientDataSet::SetIndexFieldNames(AFields);
  if (FInStep && KeyFieldCount() > 0 && !KeyOrder()) {
    Materialize();
    TnClientDataSet::First();
  }
}

bool TSQLDataSet::FindKey(const std::vector<Variant>& AValues) {
  if (FInStep) {
    const std::vector<Variant> LKey = KeyValues(AValues);
    if (HasRange() || LKey.size() != KeyFieldCount() || (!FLastKey.empty() && CompareKeys(LKey, FLastKey) < 0)) {
      Materialize();
    } else {
      // Where the cursor stands now, in case nothing is found (it then stays there).
      const TCursorState LBefore = SaveCursor();
      const bool LLost = FLost;
      const std::size_t LLine = FLost ? FLineLost : LBefore.Row + FDiscarded;
      std::vector<Variant> LValues;
      if (FLost) {
        LValues = FValuesLost;
      } else if (LBefore.OnRow) {
        StoredRow(LBefore.Row, LValues);
      }
      if (AdvanceTo(LKey)) {
        FLastKey = LKey;
        if (TnClientDataSet::FindKey(LKey)) {
          FLost = false;
          return true;
        }
        if (!LBefore.OnRow && !LLost) return false;
        if (!LLost && LLine >= FDiscarded) {
          RestoreCursor(LBefore, LLine - FDiscarded);
        } else {
          Lose(LLine, LLost ? FBofLost : LBefore.Bof, LLost ? FEofLost : LBefore.Eof);
          FValuesLost = std::move(LValues);
        }
        return false;
      }
    }
  }
  return TnClientDataSet::FindKey(AValues);
}

void TSQLDataSet::SetRange(const std::vector<Variant>& AStartValues, const std::vector<Variant>& AEndValues) {
  if (FInStep) {
    const std::vector<Variant> LStart = KeyValues(AStartValues);
    const std::vector<Variant> LEnd = KeyValues(AEndValues);
    if (LStart.size() != KeyFieldCount() || LEnd.size() != LStart.size() || CompareKeys(LStart, LEnd) != 0 ||
        (!FLastKey.empty() && CompareKeys(LStart, FLastKey) < 0)) {
      Materialize();
    } else if (AdvanceTo(LStart)) {
      FLastKey = LStart;
      FLost = false;
    }
  }
  TnClientDataSet::SetRange(AStartValues, AEndValues);
}

void TSQLDataSet::CancelRange() {
  TnClientDataSet::CancelRange();
  if (FInStep && FDiscarded > 0) {
    Lose(0, true, false);
    FValuesLost = FFirst;
  }
}

void TSQLDataSet::First() {
  TnClientDataSet::First();
  if (FInStep && FDiscarded > 0 && !HasRange()) {
    Lose(0, true, false);
    FValuesLost = FFirst;
  }
}

void TSQLDataSet::Next() {
  if (FInStep && FLost) Materialize();
  // A range holds every row of its key already; past the last row held, the next one is read.
  if (FInStep && !HasRange() && !FExhausted && StoredRows() > 0 && OnLastVisible()) Pull();
  TnClientDataSet::Next();
}

void TSQLDataSet::Prior() {
  Materialize();
  TnClientDataSet::Prior();
}

void TSQLDataSet::Last() {
  Materialize();
  TnClientDataSet::Last();
}

// Counting and numbering need every row: read them all (the answer is the same; only the rows
// held change, hence the cast).
int TSQLDataSet::RecordCount() const {
  const_cast<TSQLDataSet*>(this)->Materialize();
  return TnClientDataSet::RecordCount();
}

int TSQLDataSet::RecNo() const {
  const_cast<TSQLDataSet*>(this)->Materialize();
  return TnClientDataSet::RecNo();
}

bool TSQLDataSet::Eof() const { return FInStep && FLost ? FEofLost : TnClientDataSet::Eof(); }

bool TSQLDataSet::Bof() const { return FInStep && FLost ? FBofLost : TnClientDataSet::Bof(); }

void TSQLDataSet::Append() {
  Materialize();
  TnClientDataSet::Append();
}

void TSQLDataSet::Edit() {
  Materialize();
  TnClientDataSet::Edit();
}

void TSQLDataSet::Delete() {
  Materialize();
  TnClientDataSet::Delete();
}

Variant TSQLDataSet::GetFieldValue(int AIndex) const {
  if (FInStep && FLost && State() == TDataSetState::dsBrowse && AIndex >= 0 &&
      static_cast<std::size_t>(AIndex) < FValuesLost.size()) {
    return FValuesLost[static_cast<std::size_t>(AIndex)];
  }
  return TnClientDataSet::GetFieldValue(AIndex);
}
