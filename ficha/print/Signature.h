// Signing a finished PDF with the employer's certificate (a PKCS#12 file): a detached CMS signature
// over the whole file (SHA-256, the signing certificate attribute, the certificate chain), added as
// an incremental update, so the document's own bytes stay as they were printed.
#pragma once
#include <memory>
#include <string>

class TSigner {
 public:
  // Reads the PKCS#12 file and checks its certificate: Exception with one line when the file
  // cannot be read, the password is wrong, the certificate is expired or not yet valid, or its key
  // usage does not allow signing. The password is only used here, never kept.
  TSigner(const std::string& APkcs12, const std::string& APassword);
  ~TSigner();
  TSigner(const TSigner&) = delete;
  TSigner& operator=(const TSigner&) = delete;

  // The certificate's subject, as a person reads it (its common name).
  const std::string& SignerName() const;
  // With a visible stamp, the last sheet of each record (each bookmark's last page; the last page
  // when the document has none) shows who signed and when, in its bottom margin.
  void SetVisible(bool AVisible) { FVisible = AVisible; }
  // Appends the signature to the complete PDF file at APath, in place: afterwards the file is the
  // signed document. EInOutError on a failed read or write, Exception when the PDF cannot be read.
  void SignFile(const std::string& APath) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
  bool FVisible = false;
};

// The certificate's password: the first line of AFile when one is given, else the value of the
// environment variable AVariable (EInOutError or Exception naming what is missing, never the value).
std::string CertificatePassword(const std::string& AFile, const char* AVariable);
