// Signed records through the built program, checked by a reader of its own (poppler's pdfsig):
// a throwaway certificate authority issues the employer's certificate and the broken ones.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {

// Prints signed PDFs with the built program and has pdfsig judge them, then tries certificates and
// options that must be refused. The suite's setup builds one folder for all tests, with a demo
// database, a certificate authority and PKCS#12 files that differ in validity or key usage. When
// openssl or pdfsig is missing the folder's path stays empty, and that empty path is what makes
// each test skip and the teardown delete nothing. Every run writes its error output to the same
// file, so it has to be read before the next run.
std::string Q(const fs::path& P) { return ShellQuote(P.string()); }

// The members are static because the suite's setup runs before any fixture object exists, and its
// certificates and database serve all the tests.
class TSignedRecords : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v openssl >/dev/null && command -v pdfsig >/dev/null") != 0) return;
    Dir = fs::temp_directory_path() / ("ficha_assinatura_" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Database = Dir / "folha.db";
    ASSERT_EQ(Run("demo --funcionarios 5 --semente 4 -o " + Q(Database)), 0);
    // Read by "openssl ca" in Issue. The policy asks for a common name only, which is all the
    // subjects carry. The sections assina and cifra are the extensions Issue picks by name: the
    // first allows digital signatures, the second only key encipherment. Dir goes in through
    // string() because a path streamed directly would come out in quotes.
    std::ofstream(Dir / "ca.cnf") << "[ca]\ndefault_ca=padrao\n[padrao]\ndir=" << Dir.string()
                                  << "\ndatabase=$dir/index.txt\nnew_certs_dir=$dir\nserial=$dir/serial\n"
                                     "default_md=sha256\npolicy=qualquer\n[qualquer]\ncommonName=supplied\n"
                                     "[assina]\nbasicConstraints=CA:FALSE\n"
                                     "keyUsage=critical,digitalSignature,nonRepudiation\n"
                                     "[cifra]\nbasicConstraints=CA:FALSE\nkeyUsage=critical,keyEncipherment\n";
    // "openssl ca" needs its index to exist, even empty, and a serial number to start from. Both
    // streams are temporaries, closed at the end of their statements, so the files are complete
    // before openssl reads them.
    std::ofstream(Dir / "index.txt");
    std::ofstream(Dir / "serial") << "1000\n";
    const std::string D = Q(Dir);
    ASSERT_EQ(Shell("cd " + D +
                    " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 30 "
                    "-subj '/CN=AC de Teste' -addext basicConstraints=critical,CA:TRUE "
                    "-addext keyUsage=critical,keyCertSign,cRLSign"),
              0);
    // The employer's certificate, and the ones a print must refuse.
    Issue("empresa", "assina", "", "");
    // One validity window already past and, next, one still ahead; usage and issuer are those of
    // empresa, so only the dates can cause the refusal.
    Issue("vencido", "assina", "20200101000000Z", "20210101000000Z");
    Issue("futuro", "assina", "20400101000000Z", "20410101000000Z");
    // Valid today like empresa, so only its key usage can cause the refusal.
    Issue("cifra", "cifra", "", "");
  }
  static void TearDownTestSuite() {
    if (!Dir.empty()) fs::remove_all(Dir);
  }
  void SetUp() override {
    if (Dir.empty()) GTEST_SKIP() << "needs openssl and pdfsig (poppler-utils)";
  }

  // Makes a key and a request, has the authority sign the request with the AExtensions section,
  // and packs key, certificate and authority into AName.p12. An empty AFrom means 30 days from now
  // and leaves ATo unused. The commands are chained with &&, so a failure at any step shows in the
  // one exit code.
  static void Issue(const std::string& AName, const std::string& AExtensions, const std::string& AFrom,
                    const std::string& ATo) {
    const std::string Dates = AFrom.empty() ? " -days 30" : " -startdate " + AFrom + " -enddate " + ATo;
    ASSERT_EQ(Shell("cd " + Q(Dir) + " && openssl req -newkey rsa:2048 -nodes -keyout " + AName + ".key -out " + AName +
                    ".csr -subj '/CN=Empresa " + AName + " Ltda:12345678000195' && openssl ca -batch -notext -config " +
                    "ca.cnf -cert ca.crt -keyfile ca.key -in " + AName + ".csr -out " + AName + ".crt -extensions " +
                    AExtensions + Dates + " && openssl pkcs12 -export -inkey " + AName + ".key -in " + AName +
                    ".crt -certfile ca.crt -out " + AName + ".p12 -passout pass:segredo-de-teste"),
              0)
        << AName;
  }
  static int Shell(const std::string& ACmd) {
    const int Status = std::system((ACmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  // AEnvironment stands in front of the program on the command line, so it can be an assignment
  // such as NAME=value or a whole "env -u NAME" that removes the variable.
  static int Run(const std::string& AArgs, const std::string& AEnvironment = "") {
    const int Status = std::system((AEnvironment + " " + FICHA_EXE_PATH + " " + AArgs + " >" + Q(Dir / "out.txt") +
                                    " 2>" + Q(Dir / "err.txt") + " </dev/null")
                                       .c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  static std::string Err() { return ReadFile(Dir / "err.txt"); }
  static std::string Pdfsig(const fs::path& APdf) {
    // pdfsig's exit code says whether every signature holds; the report says what it found.
    (void)!std::system(("pdfsig " + Q(APdf) + " >" + Q(Dir / "pdfsig.txt") + " 2>&1").c_str());
    return ReadFile(Dir / "pdfsig.txt");
  }

  static inline fs::path Dir, Database;
  // Must match the password Issue gives the PKCS#12 files and the one written to senha.txt.
  static inline const std::string Password = "FICHA_SENHA_CERTIFICADO=segredo-de-teste";
};

TEST_F(TSignedRecords, AReaderFindsTheWholeDocumentSignedAndAChangedByteBreaksIt) {
  // Once in a single process and once split over two, as the signature must cover the whole
  // document either way.
  for (const std::string Processes : {"1", "2"}) {
    const fs::path Pdf = Dir / ("assinado" + Processes + ".pdf");
    ASSERT_EQ(Run("--processos " + Processes + " --db " + Q(Database) + " --assinar " + Q(Dir / "empresa.p12") +
                      " -o " + Q(Pdf),
                  Password),
              0)
        << Err();
    const std::string Report = Pdfsig(Pdf);
    EXPECT_NE(Report.find("Signature Validation: Signature is Valid."), std::string::npos) << Report;
    EXPECT_NE(Report.find("Total document signed"), std::string::npos) << Report;
    EXPECT_NE(Report.find("Signature Type: ETSI.CAdES.detached"), std::string::npos) << Report;
    EXPECT_NE(Report.find("Signing Hash Algorithm: SHA-256"), std::string::npos) << Report;
    // The signer's name comes from the certificate's subject, which Issue builds as "Empresa",
    // AName and "Ltda".
    EXPECT_NE(Report.find("Empresa empresa Ltda"), std::string::npos) << Report;
    EXPECT_EQ(Shell("qpdf --check " + Q(Pdf)), 0);
    // The records are the ones an unsigned print gives.
    ASSERT_EQ(Run("--processos " + Processes + " --db " + Q(Database) + " -o " + Q(Dir / "simples.pdf")), 0);
    ASSERT_EQ(Shell("pdftotext " + Q(Pdf) + " " + Q(Dir / "a.txt") + " && pdftotext " + Q(Dir / "simples.pdf") + " " +
                    Q(Dir / "b.txt")),
              0);
    EXPECT_EQ(ReadFile(Dir / "a.txt"), ReadFile(Dir / "b.txt"));
    // One byte of a page changed afterwards: the signature no longer holds.
    std::string Bytes = ReadFile(Pdf);
    // Flipping one bit always changes the byte and keeps the file's length, so every offset in the
    // PDF still holds: 'a' (0x61) would become 'A' (0x41).
    Bytes[Bytes.size() / 3] ^= 0x20;
    std::ofstream(Dir / "alterado.pdf", std::ios::binary) << Bytes;
    const std::string Broken = Pdfsig(Dir / "alterado.pdf");
    EXPECT_EQ(Broken.find("Signature is Valid"), std::string::npos) << Broken;
  }
  // The password from a file instead of the environment.
  std::ofstream(Dir / "senha.txt") << "segredo-de-teste\n";
  // No variable is passed this time. The file ends in a newline that the certificate's password
  // lacks, so this works only if the newline isn't taken as part of it.
  ASSERT_EQ(Run("--db " + Q(Database) + " --assinar " + Q(Dir / "empresa.p12") + " --senha-arquivo " +
                Q(Dir / "senha.txt") + " -o " + Q(Dir / "arquivo.pdf")),
            0)
      << Err();
  EXPECT_NE(Pdfsig(Dir / "arquivo.pdf").find("Signature is Valid"), std::string::npos);
}

TEST_F(TSignedRecords, ACertificateThatMayNotSignGivesOneLineAndNoOutput) {
  // Environment goes before the program and Extra after its other options. Code is 1 when the
  // certificate or the output is refused and 2 when the options don't go together; Message is a
  // piece of text the error output must contain.
  struct TCase {
    std::string Certificate, Environment, Extra;
    int Code;
    std::string Message;
  } Cases[] = {
      {"empresa.p12", "FICHA_SENHA_CERTIFICADO=errada", "", 1, "senha incorreta"},
      {"empresa.p12", "env -u FICHA_SENHA_CERTIFICADO", "", 1, "FICHA_SENHA_CERTIFICADO"},
      {"vencido.p12", Password, "", 1, "está vencido"},
      {"futuro.p12", Password, "", 1, "ainda não é válido"},
      {"cifra.p12", Password, "", 1, "não permite assinar"},
      {"ca.crt", Password, "", 1, "não é um arquivo PKCS#12"},
      {"nao-existe.p12", Password, "", 1, "nao-existe.p12"},
      {"empresa.p12", Password, " --format json", 2, "--assinar"},
      {"empresa.p12", Password, " -o -", 1, "saída padrão"},
  };
  for (const TCase& C : Cases) {
    const fs::path Pdf = Dir / "recusado.pdf";
    // The standard output case brings its own -o, so the usual one is left out and the command
    // names a single output.
    const std::string Output = C.Extra == " -o -" ? std::string() : " -o " + Q(Pdf);
    const int Code =
        Run("--db " + Q(Database) + " --assinar " + Q(Dir / C.Certificate) + Output + C.Extra, C.Environment);
    // Kept in a string, since the checks below need this run's message several times.
    const std::string E = Err();
    EXPECT_EQ(Code, C.Code) << C.Certificate << C.Extra << "\n" << E;
    EXPECT_NE(E.find(C.Message), std::string::npos) << C.Certificate << C.Extra << "\n" << E;
    EXPECT_EQ(E.find("segredo-de-teste"), std::string::npos) << "the password is never shown";
    // Only a refusal with code 1 is held to a single line; for code 2 the number of lines is left
    // open.
    if (C.Code == 1) {
      EXPECT_EQ(std::count(E.begin(), E.end(), '\n'), 1) << E;
    }
    // All cases share this path, so a file left by one would make the later ones fail as well.
    EXPECT_FALSE(fs::exists(Pdf)) << C.Certificate;
    // Looks for a partly written output under a hidden name built from the final one, such as
    // ".recusado.pdf." and a suffix: a refusal must not leave that behind either.
    for (const auto& F : fs::directory_iterator(Dir))
      EXPECT_EQ(F.path().filename().string().find(".recusado.pdf."), std::string::npos) << F.path();
  }
}

}  // namespace
