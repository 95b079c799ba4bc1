// Fixture of the engine tests (see engine_fixture.h).
#include "engine_fixture.h"
#include <array>
#include <filesystem>
#include <cstdio>
#include <set>
#include "host/rtl/DateUtils.h"

namespace enginefx {

// Scans only the directory that holds APath, without descending, and counts names that start with
// a dot, the file's own name and another dot, and end in ".tmp". For "out/a.pdf", ".a.pdf.x1.tmp"
// counts and "a.pdf" does not. APath needs a directory part that exists, because the iterator
// throws otherwise.
int TemporariesBeside(const std::string& APath) {
  const std::filesystem::path P(APath);
  const std::string Prefix = "." + P.filename().string() + ".";
  int N = 0;
  for (const auto& E : std::filesystem::directory_iterator(P.parent_path())) {
    const std::string Name = E.path().filename().string();
    // rfind from position 0 matches only at the start of the name. The size test has to come
    // before compare, since size() - 4 would wrap around on a shorter name. The boolean result
    // adds 0 or 1.
    N += Name.rfind(Prefix, 0) == 0 && Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".tmp") == 0;
  }
  return N;
}

std::string LayoutPath() { return std::string(FICHA_SOURCE_DIR) + "/reports/FichaRegPaisagem.layout.json"; }

// The layout is loaded on the first call and kept for the life of the process, so callers share
// one const object and may hold the reference.
const TLayout& RecordLayout() {
  static const TLayout Layout = LoadLayout(LayoutPath());
  return Layout;
}

// Walks the page header, the page footer and every section, since a field in any of them may show
// a parameter. FillRecordParams and SampleRun skip names that are not defined, so this has to run
// before them for their values to reach the report.
void DefineLayoutParams(const TLayout& ALayout, TnpqPowerParam& AParams) {
  auto Define = [&](const TLayoutBand& ABand) {
    for (const TLayoutElement& E : ABand.Elements) {
      // The null test adds a name once even when several fields show it, and leaves a parameter
      // that was already defined with the value it has.
      if (E.Kind == TElementKind::Field && E.Source == TFieldSource::Param &&
          AParams.ParamUnCheck(E.SourceName) == nullptr) {
        AParams.Add(TParamDef{E.SourceName, "text", "", E.SourceName, "edit"});
      }
    }
  };
  Define(ALayout.PageHeader);
  Define(ALayout.PageFooter);
  for (const auto& [N, Band] : ALayout.Sections) Define(Band);
}

// Builds the dataset in memory and hands ownership to the caller, with the cursor on the first
// row.
std::unique_ptr<TnClientDataSet> Employees(int ACount) {
  auto D = std::make_unique<TnClientDataSet>();
  struct TCol {
    const char* Name;
    TFieldType Type;
  };
  // The order here is a contract with LoadRow below, which passes values by position: a column
  // added or moved in one list needs the same change in the other.
  static const TCol Cols[] = {{"CodigoEmpresa", TFieldType::ftInteger},
                              {"NomeEmpresa", TFieldType::ftString},
                              {"CodigoEstab", TFieldType::ftInteger},
                              {"NomeEstab", TFieldType::ftString},
                              {"InscrFederalEstab", TFieldType::ftString},
                              {"EnderecoEstab", TFieldType::ftString},
                              {"CodigoFuncContr", TFieldType::ftInteger},
                              {"NomeFunc", TFieldType::ftString},
                              {"Sexo", TFieldType::ftString},
                              {"DataNasc", TFieldType::ftDate},
                              {"NomeMunicNasc", TFieldType::ftString},
                              {"SiglaEstadoNasc", TFieldType::ftString},
                              {"Nacionalidade", TFieldType::ftString},
                              {"DescrGrauInstr", TFieldType::ftString},
                              {"DescrEstadoCivil", TFieldType::ftString},
                              {"DescrRacaCor", TFieldType::ftString},
                              {"CPF", TFieldType::ftString},
                              {"RG", TFieldType::ftString},
                              {"NumeroCTPS", TFieldType::ftString},
                              {"SerieCTPS", TFieldType::ftString},
                              {"SiglaEstadoCTPS", TFieldType::ftString},
                              {"PIS", TFieldType::ftString},
                              {"TituloEleitor", TFieldType::ftString},
                              {"DataAdm", TFieldType::ftDate},
                              {"CodigoCargo", TFieldType::ftString},
                              {"DescrCargo", TFieldType::ftString},
                              {"CBO", TFieldType::ftString},
                              {"ValorSal", TFieldType::ftFloat},
                              {"DescrTipoSalario", TFieldType::ftString},
                              {"CodigoEscala", TFieldType::ftInteger},
                              {"DescrEscala", TFieldType::ftString},
                              {"CodigoConselho", TFieldType::ftInteger},
                              {"CEPEstab", TFieldType::ftString},
                              {"DataResc", TFieldType::ftDate}};
  for (const TCol& C : Cols) D->FieldDefs().Add(C.Name, C.Type);
  D->CreateDataSet();
  static const std::array<const char*, 3> Names = {"João da Conceição", "Maria Antônia Gonçalves",
                                                   "José Estêvão Araújo"};
  for (int I = 0; I < ACount; ++I) {
    // The first three rows take the accented names; later ones are numbered from one, so I = 3
    // gives "Empregado 4".
    std::string Name =
        I < static_cast<int>(Names.size()) ? Names[static_cast<std::size_t>(I)] : "Empregado " + std::to_string(I + 1);
    // Rows differ only in the contract code (100 + I), the name, the alternating sex and the last
    // value: just the second row has a DataResc, so a run needs at least two employees to meet
    // one.
    D->LoadRow({Variant(1),
                Variant("Indústria Paranaense de Móveis Ltda."),
                Variant(1),
                Variant("Matriz Curitiba"),
                Variant("12.345.678/0001-90"),
                Variant("Rua XV de Novembro, 1000 - Centro - Curitiba - PR"),
                Variant(100 + I),
                Variant(Name),
                Variant(I % 2 == 0 ? "Masculino" : "Feminino"),
                Variant::FromDateTime(EncodeDate(1985, 3, 14)),
                Variant("São José dos Pinhais"),
                Variant("PR"),
                Variant("Brasileira"),
                Variant("Ensino Médio Completo"),
                Variant("Casado(a)"),
                Variant("Parda"),
                Variant("123.456.789-09"),
                Variant("12.345.678-9"),
                Variant("1234567"),
                Variant("00123"),
                Variant("PR"),
                Variant("123.45678.90-1"),
                Variant("0123 4567 0890"),
                Variant::FromDateTime(EncodeDate(2010, 2, 1)),
                Variant("0042"),
                Variant("Auxiliar de Produção"),
                Variant("7842-05"),
                Variant(2345.6),
                Variant("Mensal"),
                Variant(3),
                Variant("Comercial 44 horas"),
                Variant(0),
                Variant("80.020-000"),
                I == 1 ? Variant::FromDateTime(EncodeDate(2024, 6, 30)) : Variant()});
  }
  D->First();
  return D;
}

void FillRecordParams(TnpqPowerParam& AParams, int AIndex) {
  // Names the report does not define are skipped, so the same list serves layouts that show only
  // some of these parameters.
  auto Set = [&](const char* AName, const std::string& AValue) {
    if (AParams.ParamUnCheck(AName) != nullptr) AParams.SetValues(AName, AValue);
  };
  Set("pEnderecoCompleto", "Rua: das Flores, 100, Centro, Curitiba - PR - 80.000-000");
  Set("pInsalubridade", "20,00 %");
  Set("pPericulosidade", "");
  Set("pHorarioSemanal", "Horário Dias Uteis: 08:00-12:00 13:00-17:48 de segunda a sexta-feira");
  Set("pHorarioSabado", "Compensado");
  Set("pRepouso", "");
  Set("pSalExtenso", "dois mil, trezentos e quarenta e cinco reais e sessenta centavos");
  Set("pNomePai", "Antônio da Conceição");
  Set("pNomeMae", "Luíza Gonçalves da Conceição");
  Set("pConjugue", "Ana Cláudia Araújo");
  // The only value that depends on the row: even indexes give "24", odd ones "05".
  Set("pIdade", AIndex % 2 == 0 ? "24" : "05");
  Set("pCodDep", "Ficha Familiar");
  Set("pNomeDep", "Nome");
  Set("pNascDep", "Nascimento");
  Set("pParentDep", "Parentesco");
  Set("pCodDep1", "01");
  Set("pNomeDep1", "Pedro Henrique Araújo da Conceição");
  Set("pNascDep1", "10/05/2012");
  Set("pParentDep1", "Filho/Filha");
  Set("pCodDep2", "02");
  Set("pNomeDep2", "Ana Cláudia Araújo");
  Set("pNascDep2", "01/01/1987");
  Set("pParentDep2", "Cônjuge");
}

void SampleRun(TnrwReport& AReport, TDataSet& AEmployees, bool AMte, int ADetails) {
  TnpqPowerParam& P = AReport.GetParams();
  auto Set = [&](const std::string& AName, const std::string& AValue) {
    if (P.ParamUnCheck(AName) != nullptr) P.SetValues(AName, AValue);
  };
  // Asks whether the section fits before printing it, and marks the page end first when it does
  // not.
  auto Heading = [&](int ASection) {
    if (!AReport.CanPrintSection({ASection, 1})) AReport.SetCSLIsPageEnd(true);
    AReport.RepPrintSection(ASection);
  };
  int Index = 0;
  // The loop relies on the Next() call at its end to reach Eof. Index counts along with the cursor
  // so that FillRecordParams can vary by row.
  for (AEmployees.First(); !AEmployees.Eof(); ++Index) {
    FillRecordParams(P, Index);
    AReport.RepPrintSection(8);
    // Parameters keep their values between employees, so all of R0 to R230 are blanked before the
    // few used below are filled.
    for (int R = 0; R <= 230; ++R) Set("R" + std::to_string(R), "");
    for (int J = 0; J < 3; ++J) {
      // Each group takes six slots and fills offsets 0, 1, 4 and 5. For J = 1, B is 6: R6 gets
      // "01/02/2011", R7 "31/01/2012", R10 "05/07/2012" and R11 "03/08/2012", while R8 and R9 stay
      // blank.
      const int B = 6 * J;
      Set("R" + std::to_string(B), "01/02/201" + std::to_string(J));
      Set("R" + std::to_string(B + 1), "31/01/201" + std::to_string(J + 1));
      Set("R" + std::to_string(B + 4), "05/07/201" + std::to_string(J + 1));
      Set("R" + std::to_string(B + 5), "03/08/201" + std::to_string(J + 1));
    }
    const int Cargo = 151;
    Set("R" + std::to_string(Cargo), "01/02/2010");
    Set("R" + std::to_string(Cargo + 1), "Auxiliar de Produção");
    // R153 and R155 change meaning with the closing section chosen below: a code and a salary type
    // for section 10, an amount and a reason for section 9. R154 stays blank in both.
    Set("R" + std::to_string(Cargo + 2), AMte ? "7842-05" : "1.500,00");
    Set("R" + std::to_string(Cargo + 4), AMte ? "Mensal" : "Admissão");
    AReport.RepPrintSection(AMte ? 10 : 9);

    Set("C1", "");
    bool First = true;
    for (int L = 0; L < ADetails; ++L) {
      // The heading is printed just before the first line, so with ADetails = 0 neither section 11
      // nor section 12 appears.
      if (First) Heading(11);
      First = false;
      // The remainder keeps the month to one digit after the "0": L = 8 gives "01/09/2015" and L =
      // 9 starts over at "01/01/2015".
      Set("C1", "01/0" + std::to_string(1 + L % 9) + "/2015");
      Set("C2", "2.345,60");
      Set("C3", L == 0 ? "0,00" : "5,00");
      Set("C4", "Mensal");
      Set("C5", "1");
      Set("C6", "Reajuste salarial da convenção coletiva de trabalho");
      Set("C7", "1");
      Set("C8", "2");
      Set("C9", "01/03/2015");
      Set("C10", std::to_string(L + 1));
      AReport.RepPrintSection(12);
    }
    // The C parameters are shared by several sections. Here they carry the column titles for
    // section 13, so they must be set before that heading and replaced with data only after it.
    Set("C1", "Afastamentos");
    Set("C2", "Data Afastamento");
    Set("C3", "Data Término");
    Set("C4", "Situação");
    Set("C5", "Descrição");
    Heading(13);
    Set("C1", "10/04/2016");
    Set("C2", "20/04/2016");
    Set("C3", "15");
    Set("C4", "Auxílio-doença");
    AReport.RepPrintSection(14);

    // Captions and alignments belong to the report's objects rather than to parameters, and are
    // set before section 29 is printed so that the heading shows them.
    AReport.SetObjCaption("Etiqueta41", "Carga Horária");
    AReport.SetObjCaption("Etiqueta45", "Dia");
    AReport.SetObjCaption("Etiqueta43", "Entrada");
    AReport.SetObjCaption("Etiqueta42", "Saída");
    AReport.SetObjCaption("Etiqueta44", "Horas");
    for (const char* O : {"Etiqueta43", "Etiqueta42", "Etiqueta45"})
      AReport.SetObjProperty(O, "Alignment", "npqaCenter");
    Heading(29);
    static const char* Dias[] = {"Segunda-Feira", "Terça-Feira", "Quarta-Feira", "Quinta-Feira",
                                 "Sexta-Feira",   "Sábado",      "Domingo"};
    for (int D = 0; D < 7; ++D) {
      for (const char* O : {"ECarDia", "ECarEntra", "ECarSai"}) AReport.SetObjProperty(O, "Alignment", "npqaCenter");
      Set("C1", Dias[D]);
      // Indexes 0 to 4 are working days with hours, 5 is Saturday and 6 is Sunday; the last two
      // carry a word in place of the entry time and a single space in the other columns.
      Set("C2", D < 5 ? "08:00" : (D == 5 ? "Compensado" : "DSR"));
      Set("C3", D < 5 ? "17:48" : " ");
      Set("C4", D < 5 ? "08:48" : " ");
      AReport.RepPrintSection(30);
    }
    AEmployees.Next();
    // Set after the last employee too, so every record closes its page.
    AReport.SetCSLIsPageEnd(true);
  }
}

// Captures standard output only; what the command writes to standard error is not in the result.
// If the pipe cannot be opened, the result is empty and AExitCode is left untouched, so callers
// should initialise it.
std::string RunCommand(const std::string& ACommand, int* AExitCode) {
  std::string Out;
  FILE* P = popen(ACommand.c_str(), "r");
  if (P == nullptr) return Out;
  std::array<char, 4096> Buf{};
  std::size_t N;
  while ((N = fread(Buf.data(), 1, Buf.size(), P)) > 0) Out.append(Buf.data(), N);
  // Called once the output has been read to its end; it waits for the command to finish and
  // returns a wait status, from which WEXITSTATUS takes the exit code.
  int Rc = pclose(P);
  if (AExitCode != nullptr) *AExitCode = WEXITSTATUS(Rc);
  return Out;
}

}  // namespace enginefx
