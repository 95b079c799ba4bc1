// The database tools. The schema text in the data folder is the one reference: what to check for,
// what to create in a new target, which rows the schema seeds by itself.
#include "ficha/tools/DbTools.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "host/dados/Connection.h"
#include "host/dados/DatabaseCopy.h"
#include "host/dados/SchemaCheck.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

std::string SchemaPath(const std::string& ADataDir) {
  return Utf8FromPath(PathFromUtf8(ADataDir) / "db" / "schema.sql");
}

// Reads in binary mode so that the text reaches the schema functions byte for byte, with no
// line-end translation. A file that cannot be opened raises an Exception, which CheckDatabase and
// CopyDatabase let through and SchemaDiagnosis swallows.
std::string ReadSchema(const std::string& ADataDir) {
  const std::string P = SchemaPath(ADataDir);
  std::ifstream In(PathFromUtf8(P), std::ios::binary);
  if (!In) throw Exception("Não foi possível ler \"" + P + "\": " + SystemReason(errno));
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// An empty Column marks a gap that is the whole table; otherwise the table exists and lacks that
// one column, whose type is added when the schema gave one.
std::string GapText(const TSchemaGap& G) {
  return G.Column.empty() ? "falta a tabela " + G.Table
                          : "falta a coluna " + G.Table + "." + G.Column +
                                (G.DeclaredType.empty() ? "" : " (" + G.DeclaredType + ")");
}

// How a new database gets the tables, said for the engine it is on.
std::string HowToCreate(const std::string& ADatabase, const std::string& ADataDir) {
  return "crie as tabelas com " + SchemaPath(ADataDir) +
         (IsPostgresConnection(ADatabase) ? ", grave nele a demonstração com ficha demo --db \"" + ADatabase + "\""
                                          : ", crie um banco de demonstração com ficha demo -o ARQUIVO.db") +
         ", ou copie um banco completo com ficha copiar";
}

// The table name is joined into the statement as it stands, since SQL takes no parameter there.
// ATable must therefore come from the schema's own list, as it does in both callers, and not from
// user input.
long long Count(ISqlBackend& ADatabase, const std::string& ATable) {
  auto S = ADatabase.Prepare("select count(*) from " + ATable);
  S->Execute();
  if (!S->Fetch()) return 0;
  const Variant V = S->ColumnValue(0);
  return V.IsNull() ? 0 : static_cast<long long>(V.AsFloat());
}

// The first payroll table of ATarget holding rows beyond those the schema seeds itself, with its count.
std::pair<std::string, long long> FirstWithData(ISqlBackend& ATarget, const std::string& ASchema,
                                                const std::vector<std::string>& ATables) {
  // The schema runs in a throwaway in-memory database, so the rows it seeds can be counted in the
  // same way as the target's.
  auto Model = OpenSQLiteBackend(":memory:", true);
  Model->ExecuteScript(ASchema);
  for (const std::string& T : ATables) {
    // A table the target lacks holds no data, and counting it would be an SQL error.
    if (!ATarget.HasTable(T)) continue;
    const long long N = Count(ATarget, T);
    // If the schema seeds 5 rows in a table, a target with 5 passes and one with 6 is returned
    // with N = 6. Only the counts are compared, not the contents.
    if (N > Count(*Model, T)) return {T, N};
  }
  return {"", 0};
}

}  // namespace

// Returns 0 when nothing is missing and 1 after listing the gaps, one per line, with a closing
// total.
int CheckDatabase(const std::string& ADatabase, const std::string& ADataDir, std::ostream& AOut) {
  const std::string Schema = ReadSchema(ADataDir);
  auto Connection = TConnection::OpenFile(ADatabase, false, true);
  const std::vector<TSchemaGap> Gaps = MissingSchema(Connection->Backend(), Schema);
  const auto [Tables, Columns] = SchemaSize(Schema);
  if (Gaps.empty()) {
    AOut << "banco completo: as " << Tables << " tabelas e " << Columns << " colunas que a ficha lê estão em "
         << ADatabase << "\n";
    return 0;
  }
  for (const TSchemaGap& G : Gaps) AOut << GapText(G) << "\n";
  AOut << Gaps.size() << (Gaps.size() == 1 ? " falta" : " faltas") << " em " << ADatabase << " (a ficha lê " << Tables
       << " tabelas e " << Columns << " colunas, descritas em " << SchemaPath(ADataDir) << "); "
       << HowToCreate(ADatabase, ADataDir) << "\n";
  return 1;
}

// Gives one sentence on what the database lacks. An empty result means either that nothing is
// missing or that the check itself failed, so a caller cannot take it as proof of a complete
// database.
std::string SchemaDiagnosis(const std::string& ADatabase, const std::string& ADataDir) {
  try {
    const std::string Schema = ReadSchema(ADataDir);
    auto Connection = TConnection::OpenFile(ADatabase, false, true);
    const std::vector<TSchemaGap> Gaps = MissingSchema(Connection->Backend(), Schema);
    if (Gaps.empty()) return "";
    const auto [Tables, Columns] = SchemaSize(Schema);
    std::size_t MissingTables = 0;
    for (const TSchemaGap& G : Gaps) MissingTables += G.Column.empty() ? 1 : 0;
    // When the whole-table gaps equal the schema's table count, the database has none of the
    // tables, and the advice is how to create them rather than a list of gaps.
    if (MissingTables == static_cast<std::size_t>(Tables))
      return "o banco " + ADatabase + " não tem as tabelas da folha: " + HowToCreate(ADatabase, ADataDir);
    // Only the first gap is spelled out: with 4 gaps the text names one and adds "e mais 3".
    return "o banco " + ADatabase + " não tem tudo o que a ficha lê: " + GapText(Gaps.front()) +
           (Gaps.size() > 1 ? " (e mais " + std::to_string(Gaps.size() - 1) + ")" : "") +
           "; ficha verificar --db lista o que falta";
  } catch (const std::exception&) {
    return "";
  }
}

// The checks on both ends come before anything is written: distinct databases, a complete origin,
// then a target without data unless AReplace is set.
void CopyDatabase(const std::string& AFrom, const std::string& ATo, bool AReplace, const std::string& ADataDir,
                  std::ostream& AOut) {
  const std::string Schema = ReadSchema(ADataDir);
  const std::vector<std::string> Tables = SchemaTables(Schema);
  const bool ToServer = IsPostgresConnection(ATo), FromServer = IsPostgresConnection(AFrom);
  if (!ToServer && !FromServer) {
    std::error_code E;
    // Compares the files themselves, so two spellings of one path are caught. With the error code
    // passed, a destination that does not exist yet gives false instead of throwing, and the copy
    // goes on.
    if (fs::equivalent(PathFromUtf8(AFrom), PathFromUtf8(ATo), E))
      throw Exception("--para é o mesmo arquivo que --de: " + ATo);
  } else if (ToServer && FromServer && AFrom == ATo) {
    throw Exception("--para é o mesmo banco que --de: " + ATo);
  }
  auto Origin = TConnection::OpenFile(AFrom, false, true);
  if (const auto Gaps = MissingSchema(Origin->Backend(), Schema); !Gaps.empty())
    throw Exception("a origem " + AFrom + " não tem tudo o que a ficha lê (" + GapText(Gaps.front()) +
                    (Gaps.size() > 1 ? " e mais " + std::to_string(Gaps.size() - 1) : std::string()) +
                    "); ficha verificar --db lista o que falta");
  // Every table read in one state, while a payroll calculation may be committing on the server.
  if (FromServer) Origin->Backend().BeginSnapshot();
  std::map<std::string, long long> Rows;
  long long Total = 0;
  // Counted after the snapshot begins, so for a server origin the total reported at the end
  // belongs to the same state that is copied.
  for (const std::string& T : Tables) Total += Rows[T] = Count(Origin->Backend(), T);

  // Has to run before RecreateAndCopy, while the target's own rows can still be counted. With
  // AReplace it lets any target through.
  const auto Refuse = [&](ISqlBackend& ATarget) {
    if (AReplace) return;
    const auto [Table, N] = FirstWithData(ATarget, Schema, Tables);
    if (!Table.empty())
      throw Exception("o destino " + ATo + " já tem dados da folha (" + Table + ": " + std::to_string(N) +
                      " linhas); use --substituir para trocá-los pelos da origem");
  };
  if (ToServer) {
    auto Target = OpenPostgresBackend(ATo);
    Refuse(*Target);
    RecreateAndCopy(Origin->Backend(), *Target, Schema);
  } else if (fs::exists(PathFromUtf8(ATo))) {
    auto Target = OpenSQLiteBackend(ATo, false);
    Refuse(*Target);
    RecreateAndCopy(Origin->Backend(), *Target, Schema);
  } else {
    // A new file takes its name only when complete, as every output does.
    TOutputFile Output(ATo, TOutputFile::TMode::NameOnly);
    // SQLite names its rollback journal after the database file plus "-journal", so the output is
    // told of this second file.
    Output.AddCompanion(Output.Path() + "-journal");
    {
      // The inner block destroys Target, and with it this handle on the database, before Complete
      // gives the file its final name. Refuse is not needed here because the file is new.
      auto Target = OpenSQLiteBackend(Output.Path(), true);
      RecreateAndCopy(Origin->Backend(), *Target, Schema);
    }
    Output.Complete();
  }
  // Ends the snapshot begun above, and only after the last table has been read.
  if (FromServer) Origin->Backend().Commit();
  AOut << "Banco copiado de " << AFrom << " para " << ATo << " (" << Tables.size() << " tabelas, " << Total
       << " linhas)\n";
}
