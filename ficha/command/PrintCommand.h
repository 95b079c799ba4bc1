// The print the command line asks for, from its parsed options to the exit code: one document or
// one file per record, signed or not, printed in this process or split over several, then the
// statistics line and the closing message. The options themselves, and the words they are given
// in, stay the command line's.
#pragma once
#include <functional>
#include <string>
#include "ficha/print/PrintSession.h"
#include "ficha/print/Run.h"

struct TPrintRequest {
  TPrintOptions Print;          // Output empty: fichas.pdf, or fichas.jsonl for the page model
  std::string PerRecordFolder;  // not empty: one file per record there, instead of Print.Output
  std::string FileNamePattern;  // those files' names; empty: the default for the format
  std::string Certificate;      // the PKCS#12 file the PDF is signed with; empty: not signed
  std::string PasswordFile;     // the certificate's password; empty: from FICHA_SENHA_CERTIFICADO
  bool VisibleSignature = false;
  int Processes = 0;          // 1: this process alone; 0: as many as pay (PrintInParallel)
  bool SlicesInTurn = false;  // a process of a split run: the slices its parent sends, in turn
  bool Statistics = false;    // one line of counts on standard error at the end
  bool OutputGiven = false;   // -o was given, which a folder of files per record refuses
  bool FormatGiven = false;   // --format was given: no warning when JSON stands in for the PDF
  // A value the report refused, named as the user gave it (the option it came from, its words).
  std::function<std::string(const EParameterRefused&)> RefusalText;
};

// Gives the exit code: 0 done, 2 a usage error (said as the parser says its own), 130 stopped
// (what was kept is said). Any other fault is raised, for the caller's one error line.
int PrintCommand(TPrintRequest ARequest);
