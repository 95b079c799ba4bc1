// Family data: the dependents of every selected employee, read once per run, and per employee the
// parents, the spouse and the nine-row dependents table.
#include <string>
#include "Contexto.h"
#include "host/rtl/SysUtils.h"
#include "nfpaORFichaRegPaisagem.h"

// Loads the dependents of the selection into one indexed dataset, then fills the report's family
// parameters for one employee at a time. AbrirDependentes has to run before PreencherFamilia,
// because it leaves in the context the open dataset, its key order and the column positions that
// the filling reads. PreencherFamilia seeks the current employee's first row and walks forward
// while the key still matches. Parents and spouse are picked by code whatever the user selected,
// while the table takes just the relationships in ListaParente, named through NomeParentesco.
std::string TnfpaORFichaRegPaisagem::NomeParentesco(int ACodigo) {
  static const char* const Nomes[] = {
      "",
      "Filho/Filha",
      "Cônjuge",
      "Pai/Mãe",
      "Avô/Avó",
      "Bisavô/Bisavó",
      "Sobrinho/Sobrinha",
      "Tio/Tia",
      "Neto/Neta",
      "Sogro/Sogra",
      "Genro/Nora",
      "Enteado/Enteada",
      "Irmão/Irmã",
      "Filho(a) Adotivo(a)",
      "Outros",
      "Menor Sob Tutela",
      "Companheiro(a) com o(a) qual tenha filho ou viva há mais de 5 (cinco) anos",
      "Filho(a) ou enteado(a) universitário(a) ou cursando escola técnica de 2º grau, até 24 (vinte e quatro) anos",
      "Filho(a) ou enteado(a) em qualquer idade, quando incapacitado física e/ou mentalmente para o trabalho",
      "Irmão(ã), neto(a) ou bisneto(a) sem arrimo dos pais, com idade até 24 anos, se ainda estiver cursando "
      "estabelecimento de nível superior ou escola técnica de 2º grau, desde que tenha detido sua guarda judicial até "
      "os 21 anos",
      "Irmão(ã), neto(a) ou bisneto(a) sem arrimo dos pais, do(a) qual detenha a guarda judicial, em qualquer idade, "
      "quando incapacitado física e/ou mentalmente para o trabalho",
      "Menor pobre, até 21 (vinte e um) anos, que crie e eduque e do qual detenha a guarda judicial",
      "Ex-cônjuge que Receba Pensão de Alimentos",
  };
  // Taken from the table's own size, so a name added at the end widens the accepted range by
  // itself. With 23 entries the last valid code is 22; 0, negatives and 23 upwards give an empty
  // name.
  constexpr int Ultimo = static_cast<int>(sizeof(Nomes) / sizeof(Nomes[0])) - 1;
  return (ACodigo >= 1 && ACodigo <= Ultimo) ? Nomes[ACodigo] : "";
}

// The code is compared as the dependents table holds it: "3" is not "03".
bool TnfpaORFichaRegPaisagem::EmListaParente(TContexto& C, const std::string& ACodigo) {
  return C.ListaParente.find(";" + ACodigo + ";") != std::string::npos;
}

// The lists reach the SQL only through FilterInterval, which lets nothing but validated digits in.
void TnfpaORFichaRegPaisagem::AbrirDependentes(TContexto& C) {
  const std::string Empresas = Trim(GetP("pCodigoEmpresa"));
  const std::string Contratos = Trim(GetP("pCodigoFuncContr"));
  // The always-true condition gives the optional filters below a WHERE to extend, whether both,
  // one or neither is added. With both lists blank, no restriction is applied.
  C.SQLDependentes =
      " select CodigoEmpresa,         CodigoFuncContr,         CodigoDepend,         NomeDepend,         DataNasc,    "
      "     Parentesco,         Sexo    from Dependente   where 0 = 0 ";
  if (!Empresas.empty()) C.SQLDependentes += FilterInterval({"CodigoEmpresa"}, Empresas, {1}, true, 0) + " ";
  if (!Contratos.empty()) C.SQLDependentes += FilterInterval({"CodigoFuncContr"}, Contratos, {1}, true, 0) + " ";
  C.SQLDependentes += " order by 1,2,3";
  C.cdsDependentes =
      ExecutarSQL(C.SQLDependentes, static_cast<const TParams*>(nullptr), true, false, -1, "", nullptr, true);
  TnClientDataSet* Dependentes = CDS(C.cdsDependentes);
  // Equal keys keep the query's dependent-code order.
  Dependentes->SetIndexFieldNames("CodigoEmpresa;CodigoFuncContr");
  // Positions are looked up once here because the dataset stays open for the whole run and
  // PreencherFamilia reads these columns for each row.
  C.idxCodigoDepend = Dependentes->FieldByName("CodigoDepend").Index();
  C.idxNomeDepend = Dependentes->FieldByName("NomeDepend").Index();
  C.idxParentesco = Dependentes->FieldByName("Parentesco").Index();
  C.idxSexo = Dependentes->FieldByName("Sexo").Index();
  C.idxDataNasc = Dependentes->FieldByName("DataNasc").Index();
}

void TnfpaORFichaRegPaisagem::PreencherFamilia(TContexto& C) {
  // Report parameters outlive the employee, so everything is cleared before the search; an
  // employee without dependents would otherwise print the previous one's family.
  SetP("pNomePai", " ");
  SetP("pNomeMae", " ");
  SetP("pConjugue", " ");
  for (int n = 1; n <= 9; ++n) {
    const std::string Linha = IntToStr(n);
    SetP("pCodDep" + Linha, "");
    SetP("pNomeDep" + Linha, "");
    SetP("pNascDep" + Linha, "");
    SetP("pParentDep" + Linha, "");
  }
  SetP("pCodDep", "");
  SetP("pNomeDep", "");
  SetP("pNascDep", "");
  SetP("pParentDep", "");

  TnClientDataSet* Dependentes = CDS(C.cdsDependentes);
  // The values follow the order of the index fields, company first and then contract.
  if (!Dependentes->FindKey({Variant(C.CodigoEmpresaAtual), Variant(C.CodigoFuncContrAtual)})) return;
  TField& Empresa = Dependentes->FieldByName("CodigoEmpresa");
  TField& Contrato = Dependentes->FieldByName("CodigoFuncContr");
  int n = 1;
  // The company is compared too: the same contract number in the next company belongs to someone else.
  while (!Dependentes->Eof() && Contrato.AsInteger() == C.CodigoFuncContrAtual &&
         Empresa.AsInteger() == C.CodigoEmpresaAtual) {
    const std::string Parentesco = Dependentes->Fields(C.idxParentesco).AsString();
    const std::string Nome = Dependentes->Fields(C.idxNomeDepend).AsString();
    // Both parents share code 03 and are told apart by sex, 1 for the father and 2 for the mother;
    // another value fills neither name. If several rows qualify, the last one stays.
    if (Parentesco == "03") {
      const int Sexo = Dependentes->Fields(C.idxSexo).AsInteger();
      if (Sexo == 1) SetP("pNomePai", Nome);
      if (Sexo == 2) SetP("pNomeMae", Nome);
    }
    if (Parentesco == "02") SetP("pConjugue", Nome);
    // The limit sits here and not in the loop condition, so a parent or spouse found after the
    // ninth table row still reaches the header. Rows left out do not advance n, so the table has
    // no gaps: with only 01 selected, a spouse followed by a child puts the child on row 1.
    if (EmListaParente(C, Parentesco) && n <= 9) {
      // Headings are written together with a row, so an employee with no listed dependents shows
      // none.
      SetP("pCodDep", "Ficha Familiar");
      SetP("pNomeDep", "Nome");
      SetP("pNascDep", "Nascimento");
      SetP("pParentDep", "Parentesco");
      const std::string Linha = IntToStr(n);
      SetP("pCodDep" + Linha, Dependentes->Fields(C.idxCodigoDepend).AsString());
      SetP("pNomeDep" + Linha, Nome);
      // A parent's row keeps the empty birth date set by the clearing above.
      if (Parentesco != "03") SetP("pNascDep" + Linha, Dependentes->Fields(C.idxDataNasc).AsString());
      // A code that is not a number names no relationship, like any unknown code.
      SetP("pParentDep" + Linha, NomeParentesco(static_cast<int>(StrToIntDef(Trim(Parentesco), 0))));
      ++n;
    }
    Dependentes->Next();
  }
}
