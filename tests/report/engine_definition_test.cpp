// Report definitions: the record's own definition loads and defines every parameter its layout
// shows; the main query takes the script, the validated code lists and the order.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "host/dados/Connection.h"
#include "host/dados/SQL.h"
#include "host/report/Definition.h"
#include "host/assembly/MainQuery.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

fs::path WriteDefinition(const std::string& AName, const std::string& AJson) {
  static const TTempDir Dir("engine_definitions");
  fs::path Path = Dir / (AName + ".report.json");
  std::ofstream(Path) << AJson;
  return Path;
}

// Both arguments are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
// The texts used here keep the JSON readable, which means that a refusal comes from the check of
// the columns and not from the parser.
std::string Definition(const std::string& AOrderBy, const std::string& AField = "F.CodigoFuncContr") {
  return R"({"name": "Teste", "title": "Título", "author": "Autor", "layout": "teste.layout.json",
    "mainQuery": {"script": "Principal", "filters": [{"param": "pEmpresa", "field": "F.CodigoEmpresa"},
                  {"param": "pContrato", "field": ")" +
         AField + R"("}], "orderBy": ")" + AOrderBy + R"("},
    "parameters": [{"name": "pEmpresa", "type": "list", "default": "", "caption": "Empresas", "editor": "edit"},
                   {"name": "pContrato", "type": "list", "default": "", "caption": "Contratos", "editor": "edit"},
                   {"name": "pTipoCons", "type": "list", "default": "1;2;3", "caption": "Históricos", "editor": "checklist"}]})";
}

class EngineDefinition : public ::testing::Test {
 protected:
  void SetUp() override {
    // An in-memory SQLite database lasts as long as its connection, and GoogleTest builds a new
    // fixture for each test, so no rows carry over.
    Connection = TConnection::OpenSQLite(":memory:", true);
    ExecutarSQL("create table Func (CodigoEmpresa integer, CodigoFuncContr integer, NomeFunc text)",
                static_cast<const TParams*>(nullptr), false, false, -1, "", Connection.get());
    ExecutarSQL("insert into Func values (1, 5, 'Ana'), (1, 2, 'Bia'), (1, 3, 'Caio'), (2, 1, 'Davi'), (1, 9, 'Éder')",
                static_cast<const TParams*>(nullptr), false, false, -1, "", Connection.get());
    // The script already ends in a where clause that is true for any row, so filters can follow as
    // further conditions and the query also works with none.
    Connection->Scripts().Add("Principal", "select F.CodigoFuncContr, F.NomeFunc from Func F where 0 = 0 ");
  }
  // Returns the names in the order the query delivers them, which lets one comparison check filter
  // and order together. The parameters are created from the definition before their values are
  // set.
  std::vector<std::string> Names(const TReportDefinition& ADef, const std::string& ACompany,
                                 const std::string& AContract) {
    TnpqPowerParam Params;
    CreateParameters(ADef, Params);
    Params.SetValues("pEmpresa", ACompany);
    Params.SetValues("pContrato", AContract);
    auto Data = OpenMainQuery(ADef, Params, *Connection);
    std::vector<std::string> Result;
    for (; !Data->Eof(); Data->Next()) Result.push_back(Data->FieldByName("NomeFunc").AsString());
    return Result;
  }
  // Owned by the fixture, so it outlives the datasets that Names opens on it.
  std::unique_ptr<TConnection> Connection;
};

}  // namespace

TEST_F(EngineDefinition, MainQueryFiltersByValidatedListsAndOrders) {
  // Company ascending, contract descending: company 1 gives 9, 5, 3, 2, then company 2 follows
  // with its single row.
  const auto Def =
      LoadDefinition(WriteDefinition("ok", Definition("F.CodigoEmpresa, F.CodigoFuncContr desc")).string());
  EXPECT_EQ(Def.Title, "Título");
  EXPECT_EQ(Def.Author, "Autor");
  EXPECT_EQ(fs::path(Def.LayoutFile).filename(), "teste.layout.json");
  // The definition gives a bare file name, which is looked up in the folder of the definition
  // itself.
  EXPECT_EQ(fs::path(Def.LayoutFile).parent_path(), fs::path(Def.File).parent_path());
  struct TCase {
    std::string Empresa, Contrato;
    std::vector<std::string> Expected;
  };
  // An empty list sets no filter and blanks around a code are ignored. "2-3;9" combines a range
  // with a single code and, in descending order, yields 9, 3 and 2.
  const TCase Cases[] = {
      {"", "", {"Éder", "Ana", "Caio", "Bia", "Davi"}},
      {" 1 ", "", {"Éder", "Ana", "Caio", "Bia"}},
      {"1", "2-3;9", {"Éder", "Caio", "Bia"}},
      {"2", "", {"Davi"}},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(Names(Def, C.Empresa, C.Contrato), C.Expected) << C.Empresa << "|" << C.Contrato;
  // The first part is a valid code, so this shows that one bad part is enough to refuse the list.
  // The message must quote that part.
  try {
    Names(Def, "1", "2;3 or 1=1");
    FAIL() << "accepted a list that is not codes";
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find("or 1=1"), std::string::npos) << E.Message();
  }
}

TEST_F(EngineDefinition, SqlPiecesOfTheDefinitionMustBeColumns) {
  for (const std::string& Order :
       {std::string("1; drop table Func"), std::string("F.Nome) --"), std::string("F.Nome up")}) {
    EXPECT_THROW(LoadDefinition(WriteDefinition("ord", Definition(Order)).string()), EConvertError) << Order;
  }
  EXPECT_THROW(LoadDefinition(WriteDefinition("fld", Definition("F.Nome", "F.X or 1=1")).string()), EConvertError);
  EXPECT_THROW(LoadDefinition(WriteDefinition("bad", "{\"name\": 1}").string()), EConvertError);
  try {
    LoadDefinition(WriteDefinition("naojson", "{\"name\": ").string());
    ADD_FAILURE() << "accepted";
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find("não é JSON válido: erro de sintaxe perto do byte"), std::string::npos) << E.Message();
    EXPECT_EQ(E.Message().find("json.exception"), std::string::npos) << E.Message();
  }
  EXPECT_THROW(LoadDefinition("/nonexistent/x.report.json"), Exception);
}

TEST(EngineDefinitionRecord, RecordDefinitionDefinesEveryParameterItsLayoutShows) {
  const auto Def = LoadDefinition(std::string(FICHA_SOURCE_DIR) + "/reports/FichaRegPaisagem.report.json");
  EXPECT_EQ(Def.Title, "Ficha de Registro de Empregado");
  EXPECT_EQ(Def.Query.Script, "FichaRegistro");
  TnpqPowerParam Params;
  CreateParameters(Def, Params);
  const TLayout Layout = LoadDefinitionLayout(Def);
  // Header and footer are kept apart from the numbered sections, so they are added by hand. The
  // pointers refer into Layout, which has to stay alive and unchanged during the loops.
  std::vector<const TLayoutBand*> Bands = {&Layout.PageHeader, &Layout.PageFooter};
  for (const auto& [N, Band] : Layout.Sections) Bands.push_back(&Band);
  for (const TLayoutBand* B : Bands) {
    for (const auto& E : B->Elements) {
      // Other elements, and fields fed from another source, need no parameter.
      if (E.Kind == TElementKind::Field && E.Source == TFieldSource::Param) {
        // ParamUnCheck gives null for an unknown name, so one run can report several undefined
        // parameters with their sections.
        EXPECT_NE(Params.ParamUnCheck(E.SourceName), nullptr) << "section " << B->Section << ": " << E.SourceName;
      }
    }
  }
}
