// What a document says about itself: the document information of its trailer and the same facts
// as an XMP packet, so that a reader of either finds the title, the author, the companies printed,
// the creation date and the producer, and the two never disagree.
#pragma once
#include <ctime>
#include <string>
#include <vector>
#include "../rtl/nhost_export.h"

struct NHOST_API TPdfMetadata {
  std::string Title;
  std::string Author;
  std::vector<std::string> Companies;  // in the order they were first printed
  std::string Creator;
  std::string Producer;
  std::string Created;  // ISO 8601 with the offset from UTC: "2027-01-03T06:20:00-03:00"
};

// The author a document names: AExplicit when given, else the companies printed, else AFallback.
NHOST_API std::string DocumentAuthor(const std::string& AExplicit, const std::vector<std::string>& ACompanies,
                                     const std::string& AFallback);
// "Empresas: A; B" (empty without companies): the document information's subject.
NHOST_API std::string CompaniesSubject(const std::vector<std::string>& ACompanies);
// The moment as ISO 8601 local time with its offset from UTC.
NHOST_API std::string IsoDate(std::time_t AWhen);
// The same moment as a PDF date string: "D:20270103062000-03'00'".
NHOST_API std::string PdfDate(const std::string& AIso);
// UTF-8 as a PDF text string: UTF-16BE with its byte order mark, in hexadecimal ("<FEFF...>"), so
// that any name prints as it is, whatever it holds.
NHOST_API std::string PdfTextString(const std::string& AUtf8);
// A read-only XMP packet (UTF-8) with the metadata.
NHOST_API std::string XmpPacket(const TPdfMetadata& AData);
