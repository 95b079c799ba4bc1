// Rows appended in bulk: one COPY FROM STDIN in the server's text form, sent in large blocks, so a
// demo or a copy of tens of thousands of rows costs no round trip a row.
#include "Session.h"

#include "../../rtl/SysUtils.h"

namespace pg {

namespace {

bool SimpleIdentifier(const std::string& AName) {
  if (AName.empty() || !IdentStart(AName[0])) return false;
  for (char C : AName)
    if (!IdentPart(C)) return false;
  return true;
}

// COPY's text form: backslash escapes for the separators, \N for null.
void AppendCopy(std::string& ABuffer, const Variant& AValue) {
  std::string LText;
  if (!ValueText(AValue, LText)) {
    ABuffer += "\\N";
    return;
  }
  for (char C : LText) {
    switch (C) {
      case '\\': ABuffer += "\\\\"; break;
      case '\t': ABuffer += "\\t"; break;
      case '\n': ABuffer += "\\n"; break;
      case '\r': ABuffer += "\\r"; break;
      default: ABuffer += C;
    }
  }
}

}  // namespace

void CopyRows(TSession& ASession, const std::string& ATable, const std::vector<std::string>& AColumns,
              const std::function<bool(std::vector<Variant>&)>& ANextOne) {
  // The names come from the schema; checking them keeps anything else out of the COPY text.
  if (!SimpleIdentifier(ATable)) throw EDatabaseError("nome de tabela inválido: " + ATable);
  std::string LCommand = "COPY " + ATable + " (";
  for (std::size_t I = 0; I < AColumns.size(); ++I) {
    if (!SimpleIdentifier(AColumns[I])) throw EDatabaseError("nome de coluna inválido: " + AColumns[I]);
    LCommand += (I ? ", " : "") + AColumns[I];
  }
  LCommand += ") FROM STDIN";
  ASession.Settle();
  PGconn* LConn = ASession.Conn.get();
  TResult R{PQexec(LConn, LCommand.c_str())};
  if (PQresultStatus(R.get()) != PGRES_COPY_IN) ASession.Fail(std::move(R));
  R.reset();
  constexpr std::size_t KBlock = 1 << 18;
  std::string LBuffer;
  LBuffer.reserve(KBlock + 4096);
  auto LSend = [&ASession, LConn, &LBuffer]() {
    if (!LBuffer.empty() && PQputCopyData(LConn, LBuffer.data(), static_cast<int>(LBuffer.size())) != 1)
      throw EDatabaseError(ASession.Message(nullptr));
    LBuffer.clear();
  };
  std::vector<Variant> LLine;
  try {
    while (ANextOne(LLine)) {
      if (LLine.size() != AColumns.size())
        throw EDatabaseError("linha com " + std::to_string(LLine.size()) + " valores para " +
                             std::to_string(AColumns.size()) + " colunas em " + ATable);
      for (std::size_t I = 0; I < LLine.size(); ++I) {
        if (I) LBuffer += '\t';
        AppendCopy(LBuffer, LLine[I]);
      }
      LBuffer += '\n';
      if (LBuffer.size() >= KBlock) LSend();
    }
    LSend();
  } catch (const std::exception& E) {
    PQputCopyEnd(LConn, "interrompido");
    ASession.DrainResults();
    throw;
  }
  if (PQputCopyEnd(LConn, nullptr) != 1) throw EDatabaseError(ASession.Message(nullptr));
  const TResult LEnd{PQgetResult(LConn)};
  if (PQresultStatus(LEnd.get()) != PGRES_COMMAND_OK) {
    const std::string LMessage = ASession.Message(LEnd.get());
    ASession.DrainResults();
    throw EDatabaseError("erro ao copiar " + ATable + ": " + LMessage);
  }
  ASession.DrainResults();
}

}  // namespace pg
