// One print of the ficha program: database, report definition, plug-in, engine and output, with
// progress and the stop request. Raises Exception with a one-line message on any failure, leaving
// no output file behind.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Builds without a PDF writer (Windows, for now) print the page model as JSON.
#if defined(NHOST_HAS_PDF)
inline constexpr const char* FormatoPadrao = "pdf";
#else
inline constexpr const char* FormatoPadrao = "json";
#endif
inline constexpr const char* SemPdf =
    "a saída em PDF precisa da versão Linux do programa; esta versão grava o modelo de página em JSON (--format json)";

struct TOpcoesImpressao {
  std::string Banco;       // SQLite file (must exist) or PostgreSQL connection text
  std::string Saida;       // PDF or JSON file
  std::string Trace;       // empty: no trace
  std::string Formato = FormatoPadrao;
  std::string Plugin;
  std::string Definicao;   // empty: reports/FichaRegPaisagem.report.json under PastaFontes
  std::string PastaFontes; // where reports/ and db/scripts/ are
  std::vector<std::pair<std::string, std::string>> Parametros;  // applied in order
  int PararEm = 0;         // stop request at that many records (tests); 0: only Ctrl-C
  int DescritorProgresso = -1;  // >= 0: one line "progress DONE TOTAL" per progress call there
  std::string Fatia;       // one process's slice of a split run (Paralelo.h); empty: every record
  bool SemFolhaContinua = false;  // leaves the run's continuous sheet count off the pages
};

struct TResultadoImpressao {
  int Impressos = 0;
  int Total = 0;
  int Paginas = 0;
  bool Interrompido = false;
  long Preparados = 0;  // SQL statements compiled during the print
  long Executados = 0;  // SQL statement runs during the print
  std::string Detalhes;  // a split run: processes, join time, peak memories (for --estatisticas)
  std::string Mensagem;  // a split run that stopped: what was printed and which records are missing
};

TResultadoImpressao ImprimirFichas(const TOpcoesImpressao& AOpcoes, std::FILE* AProgresso);
// Creates a demo database file (it must not exist yet) from the schema file.
void CriarBancoDemo(const std::string& ACaminho, const std::string& ASchema, int AFuncionarios, unsigned ASemente);
// Writes the demo into a PostgreSQL database in one transaction; refuses a database that already
// has the schema's tables unless ASubstituir, which drops and recreates them.
void CriarBancoDemoPostgres(const std::string& AConexao, const std::string& ASchema, int AFuncionarios,
                            unsigned ASemente, bool ASubstituir);
