// The files per record. A record's sheets are known from where it opened (a record always starts a
// sheet of its own), so cutting the finished document gives each file exactly the sheets the record
// printed, in one process or in several, with the fonts and forms qpdf copies along with them.
#include "ficha/print/PerRecord.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "ficha/print/Signature.h"
#include "host/pdf/Metadata.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/Platform.h"
#include "host/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// A value as a file name's piece: letters without their accents, digits, and "_" for the rest.
std::string Plain(const std::string& AUtf8) {
  // Keyed by the UTF-8 bytes of the single accented letter. An accent stored as a separate
  // combining mark is not found here: its base letter is kept and the mark becomes "_".
  static const std::map<std::string, char> Accents = {
      {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"ä", 'a'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'},
      {"ë", 'e'}, {"í", 'i'}, {"ì", 'i'}, {"î", 'i'}, {"ï", 'i'}, {"ó", 'o'}, {"ò", 'o'}, {"ô", 'o'},
      {"õ", 'o'}, {"ö", 'o'}, {"ú", 'u'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"ç", 'c'}, {"ñ", 'n'},
      {"Á", 'A'}, {"À", 'A'}, {"Â", 'A'}, {"Ã", 'A'}, {"Ä", 'A'}, {"É", 'E'}, {"È", 'E'}, {"Ê", 'E'},
      {"Ë", 'E'}, {"Í", 'I'}, {"Ì", 'I'}, {"Î", 'I'}, {"Ï", 'I'}, {"Ó", 'O'}, {"Ò", 'O'}, {"Ô", 'O'},
      {"Õ", 'O'}, {"Ö", 'O'}, {"Ú", 'U'}, {"Ù", 'U'}, {"Û", 'U'}, {"Ü", 'U'}, {"Ç", 'C'}, {"Ñ", 'N'}};
  std::string R;
  for (std::size_t I = 0; I < AUtf8.size();) {
    const unsigned char C = static_cast<unsigned char>(AUtf8[I]);
    // The lead byte gives the length of the sequence, so a letter of several bytes is looked up
    // whole and yields one character instead of one per byte. A sequence cut short at the end is
    // clamped by substr and gives "_".
    const std::size_t Len = C >= 0xF0 ? 4 : C >= 0xE0 ? 3 : C >= 0xC0 ? 2 : 1;
    char Out = '_';
    if (Len == 1 && std::isalnum(C)) {
      Out = static_cast<char>(C);
    } else if (const auto It = Accents.find(AUtf8.substr(I, Len)); It != Accents.end()) {
      Out = It->second;
    }
    // A run of replaced characters leaves a single "_", and none at the start: "José  da Silva"
    // gives "Jose_da_Silva", since its second blank finds "_" already at the end of R.
    if (Out != '_' || (!R.empty() && R.back() != '_')) R += Out;
    I += Len;
  }
  while (!R.empty() && R.back() == '_') R.pop_back();
  // R is plain ASCII by now, so the cut cannot split a letter.
  if (R.size() > 80) R.resize(80);
  return R.empty() ? "_" : R;
}

// The number goes before the last dot, which keeps the extension: "ana.pdf" and 2 give
// "ana-2.pdf". With no dot, or with just a leading one, it goes at the end.
std::string WithSuffix(const std::string& AName, int AN) {
  const auto Dot = AName.rfind('.');
  const std::string Tail = "-" + std::to_string(AN);
  return Dot == std::string::npos || Dot == 0 ? AName + Tail : AName.substr(0, Dot) + Tail + AName.substr(Dot);
}

// The record's sheets, 0-based and half open, in a document of APages sheets.
std::pair<int, int> Sheets(const std::vector<TRecordEntry>& ARecords, std::size_t AIndex, int APages) {
  // FirstPage counts from 1. With records opening at 1 and 4 in a document of 6 sheets, the ranges
  // are {0, 3} and {3, 6}. A record that opens past the last sheet gets a start not below its end,
  // which WriteRecordFiles takes as its stop.
  const int From = ARecords[AIndex].FirstPage - 1;
  const int To = AIndex + 1 < ARecords.size() ? ARecords[AIndex + 1].FirstPage - 1 : APages;
  return {std::max(0, From), std::min(APages, To)};
}

// The document's own facts for one record's file: its title, creator and producer, the record's
// company, this moment.
TPdfMetadata RecordFacts(QPDF& AIn, const TRecordEntry& ARecord, const std::string& AAuthor) {
  TPdfMetadata M;
  QPDFObjectHandle Info = AIn.getTrailer().getKey("/Info");
  // A missing /Info, or a key that holds no string, reads as empty; an empty title, creator or
  // producer is then left out by WritePdf.
  const auto Text = [&Info](const char* AKey) {
    return Info.isDictionary() && Info.getKey(AKey).isString() ? Info.getKey(AKey).getUTF8Value() : std::string();
  };
  M.Title = Text("/Title");
  M.Creator = Text("/Creator");
  M.Producer = Text("/Producer");
  if (!ARecord.Company.empty()) M.Companies.push_back(ARecord.Company);
  M.Author = DocumentAuthor(AAuthor, M.Companies, Text("/Author"));
  M.Created = IsoDate(std::time(nullptr));
  return M;
}

// AIn must stay open until W.write() returns, because qpdf may read the data of copied streams
// from their source document only while it writes.
void WritePdf(QPDF& AIn, const std::vector<QPDFPageObjectHelper>& APages, std::pair<int, int> ASheets,
              const std::string& APath, const TSigner* ASigner, const std::string& ATitle, const TPdfMetadata& AFacts) {
  TOutputFile File(APath, TOutputFile::TMode::NameOnly);
  {
    QPDF Out;
    Out.emptyPDF();
    QPDFPageDocumentHelper OutPages(Out);
    // The false appends each page after the last one, keeping the sheets in order. What hangs from
    // the source's trailer or catalog (its information, metadata and outlines) does not come with
    // a page, so it is built anew below.
    for (int P = ASheets.first; P < ASheets.second; ++P) OutPages.addPage(APages[static_cast<std::size_t>(P)], false);
    // The record's facts, in the document information and the XMP packet alike, and its own bookmark
    // on its first sheet.
    QPDFObjectHandle Info = Out.makeIndirectObject(QPDFObjectHandle::newDictionary());
    const auto Put = [&Info](const char* AKey, const std::string& AValue) {
      if (!AValue.empty()) Info.replaceKey(AKey, QPDFObjectHandle::newUnicodeString(AValue));
    };
    Put("/Title", AFacts.Title);
    Put("/Author", AFacts.Author);
    Put("/Subject", CompaniesSubject(AFacts.Companies));
    Put("/Creator", AFacts.Creator);
    Put("/Producer", AFacts.Producer);
    Info.replaceKey("/CreationDate", QPDFObjectHandle::newString(PdfDate(AFacts.Created)));
    Out.getTrailer().replaceKey("/Info", Info);
    QPDFObjectHandle Xmp = Out.newStream(XmpPacket(AFacts));
    Xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    Xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    Out.getRoot().replaceKey("/Metadata", Xmp);
    // An outline of one entry: /First and /Last are the same item, and its /Dest must point at the
    // page object of Out, not at the source's page.
    if (!ATitle.empty() && !Out.getAllPages().empty()) {
      QPDFObjectHandle Outlines = Out.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 1 >>"));
      QPDFObjectHandle Item = Out.makeIndirectObject(QPDFObjectHandle::newDictionary());
      Item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(ATitle));
      Item.replaceKey("/Parent", Outlines);
      Item.replaceKey("/Dest",
                      QPDFObjectHandle::newArray({Out.getAllPages().front(), QPDFObjectHandle::newName("/Fit")}));
      Outlines.replaceKey("/First", Item);
      Outlines.replaceKey("/Last", Item);
      Out.getRoot().replaceKey("/Outlines", Outlines);
      Out.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }
    QPDFWriter W(Out, File.Path().c_str());
    // The copied pages may use features of the source's PDF version, so the new file must not
    // declare a lower one.
    W.setMinimumPDFVersion(AIn.getPDFVersion());
    W.write();
  }
  // Signing comes after the write because a signature covers the file's final bytes. Complete
  // comes last, so an exception in the writing or the signing skips it.
  if (ASigner != nullptr) ASigner->SignFile(File.Path());
  File.Complete();
}

// The record's bookmark in the whole document, when it has one on the record's first sheet.
std::map<QPDFObjGen, std::string> Bookmarks(QPDF& AIn) {
  // Keyed by the page object a bookmark points at. The walk follows /Next along the top level
  // without entering children, and skips items that have no destination array; when two items
  // point at one page, emplace keeps the first title.
  std::map<QPDFObjGen, std::string> R;
  QPDFObjectHandle Outlines = AIn.getRoot().getKey("/Outlines");
  if (!Outlines.isDictionary()) return R;
  for (QPDFObjectHandle Item = Outlines.getKey("/First"); Item.isDictionary(); Item = Item.getKey("/Next")) {
    QPDFObjectHandle Dest = Item.getKey("/Dest");
    if (Dest.isArray() && Dest.getArrayNItems() > 0 && Item.getKey("/Title").isString())
      R.emplace(Dest.getArrayItem(0).getObjGen(), Item.getKey("/Title").getUTF8Value());
    if (R.size() > 1000000) break;
  }
  return R;
}

}  // namespace

void CheckFileNamePattern(const std::string& APattern, const std::vector<std::string>& ANames) {
  if (APattern.empty()) throw Exception("nome vazio");
  if (APattern.find('/') != std::string::npos || APattern.find('\\') != std::string::npos)
    throw Exception("o nome do arquivo não pode ter pastas (\"/\"): " + QuoteIdent(APattern));
  // A "{" that is never closed gives an empty Name, refused like an unknown one, and the message
  // then quotes the "{" alone. A stray "}" passes, and RecordFileName turns it into "_".
  for (std::size_t Open = APattern.find('{'); Open != std::string::npos; Open = APattern.find('{', Open + 1)) {
    const auto Close = APattern.find('}', Open);
    const std::string Name = Close == std::string::npos ? "" : APattern.substr(Open + 1, Close - Open - 1);
    if (std::find(ANames.begin(), ANames.end(), Name) == ANames.end()) {
      std::string List;
      for (const std::string& N : ANames) List += (List.empty() ? "{" : ", {") + N + "}";
      throw Exception("nome desconhecido " +
                      QuoteIdent(APattern.substr(Open, Close == std::string::npos ? 1 : Close - Open + 1)) +
                      " (aceitos: " + List + ")");
    }
  }
}

// Text outside the names is replaced byte by byte, without joining runs, while values go through
// Plain: "ficha {nome}.pdf" with the value "José" gives "ficha_Jose.pdf". Separators in a value
// become "_", so it cannot lead to another folder.
std::string RecordFileName(const std::string& APattern, const TRecordEntry& ARecord) {
  std::string R;
  for (std::size_t I = 0; I < APattern.size();) {
    const auto Close = APattern[I] == '{' ? APattern.find('}', I) : std::string::npos;
    if (Close == std::string::npos) {
      const char C = APattern[I++];
      // What the pattern says outside its names stays, but for what a file system could take amiss.
      R += std::isalnum(static_cast<unsigned char>(C)) || C == '.' || C == '-' || C == '_' ? C : '_';
      continue;
    }
    const std::string Name = APattern.substr(I + 1, Close - I - 1);
    // A name the record does not carry adds nothing, so a pattern should pass CheckFileNamePattern
    // first.
    for (const auto& [N, V] : ARecord.Names)
      if (N == Name) R += Plain(V);
    I = Close + 1;
  }
  // Never a hidden file, a parent folder or nothing.
  while (!R.empty() && R.front() == '.') R.erase(R.begin());
  return R.empty() ? "_" : R;
}

// Both formats stop at the first record with nothing in the document, so Files holds the leading
// records alone and Written equals its size. AAuthor and ASigner matter to PDFs; the page model is
// written without them.
TRecordFilesResult WriteRecordFiles(const std::string& ADocument, const std::string& AFormat,
                                    const std::vector<TRecordEntry>& ARecords, const std::string& AFolder,
                                    const std::string& APattern, const std::string& AAuthor, const TSigner* ASigner) {
  TRecordFilesResult R;
  std::set<std::string> Taken;
  // Reserves the name as well as building it, so it must be called once per file, in the records'
  // order. Three records named "ana.pdf" get "ana.pdf", "ana-2.pdf" and "ana-3.pdf"; the number is
  // put on Base each time, so suffixes do not pile up.
  const auto NameOf = [&](const TRecordEntry& ARecord) {
    const std::string Base = RecordFileName(APattern, ARecord);
    std::string Name = Base;
    for (int N = 2; !Taken.insert(Name).second; ++N) Name = WithSuffix(Base, N);
    return Utf8FromPath(PathFromUtf8(AFolder) / PathFromUtf8(Name));
  };
  if (AFormat == "json") {
    // A page model is one line a page, each saying its record: the lines go to their record's file.
    std::ifstream In(PathFromUtf8(ADocument), std::ios::binary);
    if (!In) throw EInOutError("Não foi possível ler \"" + ADocument + "\": " + SystemReason(errno));
    // Keyed by the record's number, from 1, with its lines in document order. A line without
    // "record" falls under 0, which the loop below does not look up. A line that is not JSON
    // throws here, before any file is written.
    std::map<long long, std::string> Lines;
    for (std::string Line; std::getline(In, Line);)
      Lines[nlohmann::json::parse(Line).value("record", 0LL)] += Line + "\n";
    for (std::size_t I = 0; I < ARecords.size(); ++I) {
      const auto It = Lines.find(static_cast<long long>(I) + 1);
      if (It == Lines.end()) break;
      const std::string Path = NameOf(ARecords[I]);
      TOutputFile File(Path);
      File.WriteAll(It->second);
      File.Complete();
      R.Files.push_back(Path);
      ++R.Written;
    }
    return R;
  }
  QPDF In;
  In.processFile(ADocument.c_str());
  const std::vector<QPDFPageObjectHelper> Pages = QPDFPageDocumentHelper(In).getAllPages();
  const std::map<QPDFObjGen, std::string> Titles = Bookmarks(In);
  for (std::size_t I = 0; I < ARecords.size(); ++I) {
    const auto S = Sheets(ARecords, I, static_cast<int>(Pages.size()));
    if (S.first >= S.second) break;
    // The bookmark is found through the object number of the record's first sheet, so it must be
    // looked up in the source's pages, before they are copied.
    const auto Title = Titles.find(Pages[static_cast<std::size_t>(S.first)].getObjectHandle().getObjGen());
    const std::string Path = NameOf(ARecords[I]);
    WritePdf(In, Pages, S, Path, ASigner, Title == Titles.end() ? std::string() : Title->second,
             RecordFacts(In, ARecords[I], AAuthor));
    R.Files.push_back(Path);
    ++R.Written;
  }
  return R;
}
