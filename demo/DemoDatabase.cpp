// The demo written to a database: a new SQLite file that takes its name only when complete, or a
// PostgreSQL database filled in one transaction.
#include "DemoDatabase.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/dados/DatabaseCopy.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {
std::string ReadTextFile(const std::string& APath) {
  std::ifstream InFile(PathFromUtf8(APath), std::ios::binary);
  if (!InFile) throw Exception("Não foi possível ler \"" + APath + "\": " + SystemReason(errno));
  std::ostringstream S;
  S << InFile.rdbuf();
  return S.str();
}

}  // namespace

void CreateDemoDatabase(const std::string& APath, const std::string& ASchema, int AEmployees, unsigned ASeed,
                        TDemoMonth AUpTo) {
  if (fs::exists(PathFromUtf8(APath))) throw Exception("o arquivo " + APath + " já existe; escolha outro nome");
  const std::string Schema = ReadTextFile(ASchema);
  // SQLite writes the temporary file itself; it and its journal go away on an error or a signal.
  TOutputFile Output(APath, TOutputFile::TMode::NameOnly);
  Output.AddCompanion(Output.Path() + "-journal");
  try {
    {
      auto Connection = TConnection::OpenSQLite(Output.Path(), true);
      GenerateDemoDatabase(*Connection, Schema, AEmployees, ASeed, AUpTo);
    }
    Output.Complete();
  } catch (const EInOutError&) {
    throw;
  } catch (const Exception& E) {
    throw Exception("Não foi possível criar o banco de demonstração \"" + APath + "\": " + E.Message());
  }
}

void CreatePostgresDemoDatabase(const std::string& AConnection, const std::string& ASchema, int AEmployees,
                                unsigned ASeed, TDemoMonth AUpTo, bool AReplace) {
  const std::string Schema = ReadTextFile(ASchema);
  const std::vector<std::string> TableNames = SchemaTables(Schema);
  auto Destination = OpenPostgresBackend(AConnection);
  // Refused before anything is generated or written: someone's payroll may live there.
  std::vector<std::string> Existing;
  for (const std::string& T : TableNames)
    if (Destination->HasTable(T)) Existing.push_back(T);
  if (!Existing.empty() && !AReplace)
    throw Exception("o banco PostgreSQL já tem as tabelas da folha (" + Existing.front() +
                    (Existing.size() > 1 ? ", ..." : "") + "); use --substituir para recriá-las");
  // The generator writes SQLite; its tables then go over in one transaction, all or nothing.
  auto Origin = TConnection::OpenSQLite(":memory:", true);
  GenerateDemoDatabase(*Origin, Schema, AEmployees, ASeed, AUpTo);
  RecreateAndCopy(Origin->Backend(), *Destination, Schema);
}
