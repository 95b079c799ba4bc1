// The joins read their parts as they write: a run of many thousand pages is never held whole.
//
// The PDF join writes the document as the parts come, in their order: each part's objects go to the
// output renumbered and, but for its page tree, catalog, information and bookmarks, as the part has
// them (streams byte for byte). What stays in memory until the end is what the last cross-reference
// section, the page tree and the bookmarks need: an offset an object, a number a page, a title a
// record. The parts are our own writer's (cairo's): one cross-reference table each, no object streams.
#include "ficha/join/MergePdf.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <nlohmann/json.hpp>
#include "host/pdf/Metadata.h"
#include "host/report/PageModelJson.h"
#include "host/rtl/OutputFile.h"
#include "host/rtl/SysUtils.h"

using nlohmann::json;

namespace {

// A part read through a mapping of its file, for as long as its objects are being written.
struct TMappedPart {
  void* Address = MAP_FAILED;
  std::size_t Size = 0;
  explicit TMappedPart(const std::string& APath) {
    const int Fd = open(APath.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) throw Exception("não foi possível ler " + APath + ": " + SystemReason(errno));
    struct stat Info {};
    int Reason = 0;
    if (fstat(Fd, &Info) != 0) {
      Reason = errno;
    } else if (Info.st_size > 0) {
      Size = static_cast<std::size_t>(Info.st_size);
      Address = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
      if (Address == MAP_FAILED) Reason = errno;
    }
    close(Fd);
    if (Address == MAP_FAILED)
      throw Exception("não foi possível ler " + APath + ": " + (Reason != 0 ? SystemReason(Reason) : "arquivo vazio"));
    // Read once, front to back.
    madvise(Address, Size, MADV_SEQUENTIAL);
  }
  ~TMappedPart() {
    if (Address != MAP_FAILED) munmap(Address, Size);
  }
  // The pages of the file read so far leave the process (they stay in the page cache): a part's
  // pages lie all over its file, and reading each once held most of the file in memory.
  void Release(std::size_t ATo = std::string_view::npos) const {
    madvise(Address, std::min(ATo, Size) & ~std::size_t(4095), MADV_DONTNEED);
  }
  TMappedPart(const TMappedPart&) = delete;
  TMappedPart& operator=(const TMappedPart&) = delete;
  std::string_view Text() const { return {static_cast<const char*>(Address), Size}; }
};

bool White(char C) { return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0'; }
bool Delimiter(char C) {
  return C == '(' || C == ')' || C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}' || C == '/' ||
         C == '%';
}

// A value of PDF's syntax, as far as the join needs to read and write one: scalars keep their text.
struct TValue {
  enum TKind { Null, Scalar, Name, String, Reference, Array, Dictionary, Keyword } Kind = Null;
  std::string Text;  // scalars, names (with their slash), strings (as written), keywords
  std::uint64_t Object = 0;
  std::vector<TValue> Items;                            // arrays
  std::vector<std::pair<std::string, TValue>> Entries;  // dictionaries, in order
  const TValue* Find(std::string_view AKey) const {
    for (const auto& [K, V] : Entries)
      if (K == AKey) return &V;
    return nullptr;
  }
  TValue* Find(std::string_view AKey) {
    for (auto& [K, V] : Entries)
      if (K == AKey) return &V;
    return nullptr;
  }
  void Set(const std::string& AKey, TValue AValue) {
    if (TValue* V = Find(AKey)) {
      *V = std::move(AValue);
    } else {
      Entries.emplace_back(AKey, std::move(AValue));
    }
  }
  static TValue Ref(std::uint64_t AObject) {
    TValue V;
    V.Kind = Reference;
    V.Object = AObject;
    return V;
  }
  static TValue Of(TKind AKind, std::string AText) {
    TValue V;
    V.Kind = AKind;
    V.Text = std::move(AText);
    return V;
  }
};

[[noreturn]] void Bad(const std::string& AWhat) { throw Exception("parte de PDF ilegível: " + AWhat); }

class TParser {
 public:
  TParser(std::string_view AText, std::size_t AAt) : FText(AText), FAt(AAt) {}
  std::size_t At() const { return FAt; }
  void Skip() {
    while (FAt < FText.size()) {
      if (White(FText[FAt])) {
        ++FAt;
      } else if (FText[FAt] == '%') {
        while (FAt < FText.size() && FText[FAt] != '\n' && FText[FAt] != '\r') ++FAt;
      } else {
        break;
      }
    }
  }
  // The next regular token without taking it.
  std::string_view PeekWord() {
    Skip();
    std::size_t E = FAt;
    while (E < FText.size() && !White(FText[E]) && !Delimiter(FText[E])) ++E;
    return FText.substr(FAt, E - FAt);
  }
  void Take(std::size_t ALength) { FAt += ALength; }
  TValue Value() {
    Skip();
    if (FAt >= FText.size()) Bad("fim inesperado");
    const char C = FText[FAt];
    if (C == '<' && FAt + 1 < FText.size() && FText[FAt + 1] == '<') {
      FAt += 2;
      TValue D;
      D.Kind = TValue::Dictionary;
      for (;;) {
        Skip();
        if (FAt + 1 < FText.size() && FText[FAt] == '>' && FText[FAt + 1] == '>') {
          FAt += 2;
          return D;
        }
        TValue Key = Value();
        if (Key.Kind != TValue::Name) Bad("chave de dicionário");
        D.Entries.emplace_back(std::move(Key.Text), Value());
      }
    }
    if (C == '[') {
      ++FAt;
      TValue A;
      A.Kind = TValue::Array;
      for (;;) {
        Skip();
        if (FAt < FText.size() && FText[FAt] == ']') {
          ++FAt;
          return A;
        }
        A.Items.push_back(Value());
      }
    }
    if (C == '(') {
      const std::size_t Start = FAt++;
      int Depth = 1;
      while (FAt < FText.size() && Depth > 0) {
        if (FText[FAt] == '\\') {
          FAt += 2;
          continue;
        }
        if (FText[FAt] == '(') ++Depth;
        if (FText[FAt] == ')') --Depth;
        ++FAt;
      }
      return TValue::Of(TValue::String, std::string(FText.substr(Start, FAt - Start)));
    }
    if (C == '<') {
      const std::size_t End = FText.find('>', FAt);
      if (End == std::string_view::npos) Bad("texto hexadecimal");
      TValue S = TValue::Of(TValue::String, std::string(FText.substr(FAt, End + 1 - FAt)));
      FAt = End + 1;
      return S;
    }
    if (C == '/') {
      std::size_t E = FAt + 1;
      while (E < FText.size() && !White(FText[E]) && !Delimiter(FText[E])) ++E;
      TValue N = TValue::Of(TValue::Name, std::string(FText.substr(FAt, E - FAt)));
      FAt = E;
      return N;
    }
    const std::string_view Word = PeekWord();
    if (Word.empty()) Bad("símbolo inesperado");
    Take(Word.size());
    if ((Word[0] >= '0' && Word[0] <= '9')) {
      // "n g R" is a reference.
      const std::size_t Save = FAt;
      const std::string_view Generation = PeekWord();
      if (!Generation.empty() &&
          std::all_of(Generation.begin(), Generation.end(), [](char D) { return D >= '0' && D <= '9'; })) {
        Take(Generation.size());
        if (PeekWord() == "R") {
          Take(1);
          std::uint64_t N = 0;
          std::from_chars(Word.data(), Word.data() + Word.size(), N);
          return TValue::Ref(N);
        }
      }
      FAt = Save;
      return TValue::Of(TValue::Scalar, std::string(Word));
    }
    if (Word == "null") return TValue();
    if (Word[0] == '-' || Word[0] == '+' || Word[0] == '.' || Word == "true" || Word == "false")
      return TValue::Of(TValue::Scalar, std::string(Word));
    return TValue::Of(TValue::Keyword, std::string(Word));
  }

 private:
  std::string_view FText;
  std::size_t FAt;
};

// Writes AValue with each reference's object number through AMap.
template <typename TMap>
void Write(const TValue& AValue, const TMap& AMap, std::string& AOut) {
  switch (AValue.Kind) {
    case TValue::Null: AOut += "null"; break;
    case TValue::Reference: {
      // An object the output does not have (the part's own page tree) is no object.
      const std::uint64_t N = AMap(AValue.Object);
      if (N == 0) {
        AOut += "null";
      } else {
        AOut += std::to_string(N);
        AOut += " 0 R";
      }
      break;
    }
    case TValue::Array:
      AOut += '[';
      for (std::size_t I = 0; I < AValue.Items.size(); ++I) {
        if (I > 0) AOut += ' ';
        Write(AValue.Items[I], AMap, AOut);
      }
      AOut += ']';
      break;
    case TValue::Dictionary:
      AOut += "<<";
      for (const auto& [K, V] : AValue.Entries) {
        AOut += K;
        AOut += ' ';
        Write(V, AMap, AOut);
        AOut += '\n';
      }
      AOut += ">>";
      break;
    default: AOut += AValue.Text;
  }
}

// A PDF text string (literal or hexadecimal, UTF-16 with its mark or PDFDocEncoding taken as
// Latin-1) as UTF-8.
std::string Utf8Of(const std::string& AString) {
  std::string Bytes;
  if (!AString.empty() && AString[0] == '<') {
    int Half = -1;
    for (char C : AString.substr(1)) {
      int D = C >= '0' && C <= '9'   ? C - '0'
              : C >= 'A' && C <= 'F' ? C - 'A' + 10
              : C >= 'a' && C <= 'f' ? C - 'a' + 10
                                     : -1;
      if (D < 0) continue;
      if (Half < 0) {
        Half = D;
      } else {
        Bytes += static_cast<char>(Half * 16 + D);
        Half = -1;
      }
    }
  } else if (AString.size() >= 2) {
    for (std::size_t I = 1; I + 1 < AString.size(); ++I) {
      char C = AString[I];
      if (C != '\\') {
        Bytes += C;
        continue;
      }
      C = AString[++I];
      switch (C) {
        case 'n': Bytes += '\n'; break;
        case 'r': Bytes += '\r'; break;
        case 't': Bytes += '\t'; break;
        case 'b': Bytes += '\b'; break;
        case 'f': Bytes += '\f'; break;
        case '\n': break;
        default:
          if (C >= '0' && C <= '7') {
            int V = 0;
            for (int K = 0; K < 3 && I < AString.size() - 1 && AString[I] >= '0' && AString[I] <= '7'; ++K, ++I)
              V = V * 8 + (AString[I] - '0');
            --I;
            Bytes += static_cast<char>(V);
          } else {
            Bytes += C;
          }
      }
    }
  }
  std::string R;
  auto Put = [&R](unsigned U) {
    if (U < 0x80) {
      R += static_cast<char>(U);
    } else if (U < 0x800) {
      R += static_cast<char>(0xC0 | (U >> 6));
      R += static_cast<char>(0x80 | (U & 0x3F));
    } else if (U < 0x10000) {
      R += static_cast<char>(0xE0 | (U >> 12));
      R += static_cast<char>(0x80 | ((U >> 6) & 0x3F));
      R += static_cast<char>(0x80 | (U & 0x3F));
    } else {
      R += static_cast<char>(0xF0 | (U >> 18));
      R += static_cast<char>(0x80 | ((U >> 12) & 0x3F));
      R += static_cast<char>(0x80 | ((U >> 6) & 0x3F));
      R += static_cast<char>(0x80 | (U & 0x3F));
    }
  };
  if (Bytes.size() >= 2 && static_cast<unsigned char>(Bytes[0]) == 0xFE &&
      static_cast<unsigned char>(Bytes[1]) == 0xFF) {
    for (std::size_t I = 2; I + 1 < Bytes.size(); I += 2) {
      unsigned U = (static_cast<unsigned char>(Bytes[I]) << 8) | static_cast<unsigned char>(Bytes[I + 1]);
      if (U >= 0xD800 && U < 0xDC00 && I + 3 < Bytes.size()) {
        const unsigned L = (static_cast<unsigned char>(Bytes[I + 2]) << 8) | static_cast<unsigned char>(Bytes[I + 3]);
        U = 0x10000 + ((U - 0xD800) << 10) + (L - 0xDC00);
        I += 2;
      }
      Put(U);
    }
  } else {
    for (char C : Bytes) Put(static_cast<unsigned char>(C));
  }
  return R;
}

std::string Points(double AValue) {
  char B[64];
  const auto End = std::to_chars(B, B + sizeof B, AValue, std::chars_format::fixed, 4).ptr;
  return std::string(B, End);
}

// The continuous page count of a part, drawn at the join: the writer left the pieces of its text as
// forms on a page of its own after the part's pages (PdfWriter.cpp), with their widths and where
// each page's text stands, in millimetres from the page's top left corner. A page names the pieces
// of its own number by their place (/Np, /N0.., /Ns), so that every page whose number has as many
// digits, at the same place, draws it with one content stream the pages share.
constexpr int KPieces = 12;  // the text before the number, the ten digits, the text after it

struct TPageNumber {
  bool Has = false;
  int Align = 0;  // TAlignment: 0 left, 1 centre, 2 right
  double Anchor = 0, Y = 0;
};

}  // namespace

struct TPdfMerger::TData {
  std::ostream* Out = nullptr;
  std::uint64_t Written = 0;
  std::vector<std::uint64_t> Offsets{0};  // of each object of the output; [0] unused
  std::string Buffer;
  std::string Version;  // the first part's
  bool Started = false;

  // The page tree: pages go in groups under nodes numbered before their pages are written.
  static constexpr std::size_t KGroup = 256;
  std::vector<std::uint64_t> Nodes;  // each group's node
  std::vector<std::uint64_t> Group;  // the open group's pages
  std::vector<std::size_t> NodePages;
  int Count = 0;
  std::map<std::string, std::uint64_t> NumberStreams;  // content of a page's number: its object
  // The bookmarks: each one's page and the end of its title (UTF-8) in Titles.
  std::vector<std::pair<std::uint64_t, std::size_t>> Bookmarks;
  std::string Titles;
  std::vector<std::string> Companies;
  std::set<std::string> Seen;
  TValue Info;  // the first part's
  std::string Author, Created;

  static constexpr std::uint64_t RootPages = 1, Catalog = 2, Outlines = 3, InfoObject = 4, Metadata = 5, Open = 6;

  // The parts: given in any order, written in theirs.
  std::vector<std::string> Paths;
  std::vector<bool> Given, Ready;
  std::size_t Joined = 0;
  double Seconds = 0, Waiting = 0, Writing = 0;
  std::mutex Lock;
  std::condition_variable Wake;
  bool Closing = false;
  std::exception_ptr Failure;
  std::thread Copier;

  std::uint64_t New() {
    Offsets.push_back(0);
    return Offsets.size() - 1;
  }
  void Begin(std::uint64_t AObject) {
    Offsets[AObject] = Written + Buffer.size();
    Buffer += std::to_string(AObject);
    Buffer += " 0 obj\n";
  }
  void End() {
    Buffer += "\nendobj\n";
    if (Buffer.size() >= (1u << 20)) Flush();
  }
  void Flush() {
    Out->write(Buffer.data(), static_cast<std::streamsize>(Buffer.size()));
    Written += Buffer.size();
    Buffer.clear();
  }
  void Stream(std::uint64_t AObject, const std::string& AData) {
    Begin(AObject);
    Buffer += "<</Length " + std::to_string(AData.size()) + ">>\nstream\n" + AData + "\nendstream";
    End();
  }
  void Start(const std::string& AVersion) {
    if (Started) return;
    Started = true;
    Version = AVersion.empty() ? "1.5" : AVersion;
    Buffer += "%PDF-" + Version + "\n%\xE2\xE3\xCF\xD3\n";
    for (std::uint64_t I = 1; I <= Open; ++I) New();
    Stream(Open, "q");
  }
  void CloseGroup() {
    if (Group.empty()) return;
    const std::uint64_t Node = Nodes.back();
    Begin(Node);
    Buffer += "<</Type /Pages /Parent 1 0 R /Count " + std::to_string(Group.size()) + " /Kids [";
    for (std::uint64_t P : Group) Buffer += std::to_string(P) + " 0 R ";
    Buffer += "]>>";
    End();
    Group.clear();
  }
  std::uint64_t PageParent() {
    if (Group.size() == KGroup) CloseGroup();
    if (Group.empty()) Nodes.push_back(New());
    return Nodes.back();
  }
  void Part(const std::string& APath);
  void Finish();

  void Run() {
    for (;;) {
      std::string Path;
      {
        std::unique_lock<std::mutex> Hold(Lock);
        Wake.wait(Hold, [this] { return Closing || (Joined < Ready.size() && Ready[Joined]); });
        if (Failure || !(Joined < Ready.size() && Ready[Joined])) return;
        Path = Paths[Joined];
      }
      const auto Begin = std::chrono::steady_clock::now();
      try {
        if (!Path.empty()) Part(Path);
      } catch (const Exception&) {
        std::lock_guard<std::mutex> Hold(Lock);
        Failure = std::current_exception();
      } catch (const std::exception& E) {
        std::lock_guard<std::mutex> Hold(Lock);
        Failure =
            std::make_exception_ptr(Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what()));
      }
      Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
      std::lock_guard<std::mutex> Hold(Lock);
      ++Joined;
    }
  }
  void Close() {
    {
      std::lock_guard<std::mutex> Hold(Lock);
      Closing = true;
    }
    Wake.notify_one();
    if (Copier.joinable()) Copier.join();
  }
};

void TPdfMerger::TData::Part(const std::string& APath) {
  const TMappedPart File(APath);
  const std::string_view T = File.Text();
  if (T.rfind("%PDF-", 0) != 0) Bad(APath);
  const std::size_t HeaderEnd = T.find_first_of("\r\n");
  Start(std::string(T.substr(5, HeaderEnd - 5)));

  // The cross-reference table and the trailer.
  const std::size_t StartXref = T.rfind("startxref");
  if (StartXref == std::string_view::npos) Bad(APath + ": sem startxref");
  std::uint64_t XrefAt = 0;
  {
    TParser P(T, StartXref + 9);
    const std::string_view W = P.PeekWord();
    std::from_chars(W.data(), W.data() + W.size(), XrefAt);
  }
  if (XrefAt >= T.size() || T.substr(XrefAt, 4) != "xref")
    Bad(APath + ": a tabela de referências não é a de um escritor de partes");
  std::vector<std::uint64_t> At;  // each object's offset; 0: none
  std::vector<bool> Known;        // an entry seen in a later section
  TValue Trailer;
  std::set<std::uint64_t> Sections;
  // The newest section first; an update's entries stand over the ones they replace.
  for (std::uint64_t Section = XrefAt;;) {
    if (Section >= T.size() || T.substr(Section, 4) != "xref" || !Sections.insert(Section).second)
      Bad(APath + ": a tabela de referências não é a de um escritor de partes");
    std::size_t Cursor = Section + 4;
    TValue This;
    for (;;) {
      TParser P(T, Cursor);
      const std::string_view First = P.PeekWord();
      if (First == "trailer") {
        P.Take(7);
        This = P.Value();
        break;
      }
      std::uint64_t From = 0, Many = 0;
      if (std::from_chars(First.data(), First.data() + First.size(), From).ec != std::errc())
        Bad(APath + ": tabela de referências");
      P.Take(First.size());
      const std::string_view Second = P.PeekWord();
      std::from_chars(Second.data(), Second.data() + Second.size(), Many);
      P.Take(Second.size());
      P.Skip();
      std::size_t E = P.At();
      if (At.size() < From + Many) {
        At.resize(From + Many, 0);
        Known.resize(From + Many, false);
      }
      for (std::uint64_t I = 0; I < Many; ++I, E += 20) {
        if (E + 18 > T.size()) Bad(APath + ": tabela de referências incompleta");
        if (Known[From + I]) continue;
        Known[From + I] = true;
        std::uint64_t Offset = 0;
        std::from_chars(T.data() + E, T.data() + E + 10, Offset);
        At[From + I] = T[E + 17] == 'n' ? Offset : 0;
      }
      Cursor = E;
    }
    if (This.Kind != TValue::Dictionary) Bad(APath + ": sem trailer");
    if (Trailer.Kind != TValue::Dictionary) Trailer = This;
    const TValue* Prev = This.Find("/Prev");
    if (Prev == nullptr) break;
    Section = std::strtoull(Prev->Text.c_str(), nullptr, 10);
  }
  // Where each object ends: where the next one in the file, or a cross-reference section, begins.
  std::vector<std::uint64_t> Bounds(Sections.begin(), Sections.end());
  std::size_t Reads = 0;
  auto Read = [&](std::uint64_t AObject) {
    if (AObject >= At.size() || At[AObject] == 0) Bad(APath + ": objeto " + std::to_string(AObject) + " ausente");
    if (++Reads % 1024 == 0) File.Release();
    TParser P(T, At[AObject]);
    for (int I = 0; I < 3; ++I) P.Take(P.PeekWord().size());  // "n g obj"
    return P.Value();
  };
  auto Referenced = [&](const TValue* AValue) -> TValue {
    if (AValue == nullptr) return TValue();
    return AValue->Kind == TValue::Reference ? Read(AValue->Object) : *AValue;
  };

  std::set<std::uint64_t> Dropped;  // the part's own page tree, catalog, information and bookmarks
  const TValue* RootRef = Trailer.Find("/Root");
  if (RootRef == nullptr || RootRef->Kind != TValue::Reference) Bad(APath + ": sem catálogo");
  Dropped.insert(RootRef->Object);
  const TValue Root = Read(RootRef->Object);
  if (const TValue* I = Trailer.Find("/Info"); I != nullptr && I->Kind == TValue::Reference) Dropped.insert(I->Object);
  const TValue PartInfo = Referenced(Trailer.Find("/Info"));

  // The pages in order, and of each what the join needs before it is written: the attributes its
  // nodes give it, its resources and its height.
  struct TPageInfo {
    std::uint32_t Inherited = 0;
    std::uint64_t Resources = 0;  // an object; 0: none or a dictionary of the page's own
    double Height = 595.275591;
  };
  std::vector<std::uint64_t> Pages;
  std::map<std::uint64_t, TPageInfo> PageInfo;
  std::vector<TValue> InheritedSets;
  std::set<std::uint64_t> Visited;
  auto Walk = [&](auto& Self, std::uint64_t ANode, TValue AInherited) -> void {
    if (!Visited.insert(ANode).second) Bad(APath + ": árvore de páginas em laço");
    TValue Node = Read(ANode);
    const TValue* Type = Node.Find("/Type");
    if (Type != nullptr && Type->Text == "/Page") {
      for (const auto& [K, V] : AInherited.Entries)
        if (Node.Find(K) == nullptr) Node.Set(K, V);
      TPageInfo Info;
      if (!AInherited.Entries.empty()) {
        InheritedSets.push_back(AInherited);
        Info.Inherited = static_cast<std::uint32_t>(InheritedSets.size());
      }
      if (const TValue* R = Node.Find("/Resources"); R != nullptr && R->Kind == TValue::Reference)
        Info.Resources = R->Object;
      if (const TValue* Box = Node.Find("/MediaBox");
          Box != nullptr && Box->Kind == TValue::Array && Box->Items.size() == 4)
        Info.Height = std::atof(Box->Items[3].Text.c_str()) - std::atof(Box->Items[1].Text.c_str());
      Pages.push_back(ANode);
      PageInfo[ANode] = Info;
      return;
    }
    Dropped.insert(ANode);
    for (const char* K : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"})
      if (const TValue* V = Node.Find(K)) AInherited.Set(K, *V);
    const TValue* Kids = Node.Find("/Kids");
    if (Kids == nullptr) return;
    const TValue KidList = Referenced(Kids);
    for (const TValue& Kid : KidList.Items)
      if (Kid.Kind == TValue::Reference) Self(Self, Kid.Object, AInherited);
  };
  if (const TValue* PagesRef = Root.Find("/Pages"); PagesRef != nullptr && PagesRef->Kind == TValue::Reference) {
    TValue None;
    None.Kind = TValue::Dictionary;
    Walk(Walk, PagesRef->Object, None);
  }

  // What the writer left for the join in the part's keywords.
  json Note;
  if (const TValue* K = PartInfo.Find("/Keywords"); K != nullptr && K->Kind == TValue::String)
    Note = json::parse(Utf8Of(K->Text), nullptr, false);
  if (Note.is_object())
    for (const json& C : Note.value("empresas", json::array()))
      if (C.is_string() && Seen.insert(C.get<std::string>()).second) Companies.push_back(C.get<std::string>());
  if (Info.Kind != TValue::Dictionary && PartInfo.Kind == TValue::Dictionary) Info = PartInfo;

  std::vector<std::uint64_t> Pieces(KPieces, 0);  // the part's forms
  std::vector<double> Widths(KPieces, 0);
  std::vector<TPageNumber> Numbers;
  if (Note.is_object() && Note.contains("numero") && !Pages.empty()) {
    const json& N = Note["numero"];
    const TValue PiecesPage = Read(Pages.back());
    Dropped.insert(Pages.back());
    Pages.pop_back();
    // cairo numbers the forms in the order they are drawn.
    const TValue Resources = Referenced(PiecesPage.Find("/Resources"));
    const TValue Forms = Referenced(Resources.Find("/XObject"));
    std::vector<std::uint64_t> Drawn;
    for (const auto& [K, V] : Forms.Entries)
      if (V.Kind == TValue::Reference) Drawn.push_back(V.Object);
    std::sort(Drawn.begin(), Drawn.end());
    const json Which = N.value("formas", json::array());
    const json Sizes = N.value("larguras", json::array());
    if (Drawn.size() != Which.size() || Sizes.size() != static_cast<std::size_t>(KPieces))
      Bad(APath + ": sem as peças da numeração das páginas");
    for (std::size_t I = 0; I < Drawn.size(); ++I) {
      const int Piece = Which[I].get<int>();
      if (Piece < 0 || Piece >= KPieces) Bad(APath + ": peça da numeração");
      Pieces[static_cast<std::size_t>(Piece)] = Drawn[I];
    }
    for (std::size_t I = 0; I < static_cast<std::size_t>(KPieces); ++I) Widths[I] = Sizes[I].get<double>();
    Numbers.resize(Pages.size());
    for (const json& Run : N.value("paginas", json::array())) {
      const int First = Run[0].get<int>(), Many = Run[1].get<int>();
      for (int P = std::max(First, 1); P < First + Many && P <= static_cast<int>(Pages.size()); ++P) {
        TPageNumber& Page = Numbers[static_cast<std::size_t>(P - 1)];
        Page.Has = true;
        Page.Anchor = Run[2].get<double>();
        Page.Y = Run[3].get<double>();
        Page.Align = Run[4].get<int>();
      }
    }
  }

  // The bookmarks, to be written with the document's.
  std::map<std::uint64_t, std::size_t> Place;
  for (std::size_t I = 0; I < Pages.size(); ++I) Place[Pages[I]] = I;
  std::vector<std::pair<std::size_t, std::string>> Marks;
  if (const TValue* O = Root.Find("/Outlines"); O != nullptr && O->Kind == TValue::Reference) {
    Dropped.insert(O->Object);
    const TValue Outline = Read(O->Object);
    const TValue* Item = Outline.Find("/First");
    std::set<std::uint64_t> Items;
    TValue Current;
    while (Item != nullptr && Item->Kind == TValue::Reference && Items.insert(Item->Object).second) {
      Dropped.insert(Item->Object);
      Current = Read(Item->Object);
      const TValue* Title = Current.Find("/Title");
      const TValue Dest = Referenced(Current.Find("/Dest"));
      if (Title != nullptr && Dest.Kind == TValue::Array && !Dest.Items.empty() &&
          Dest.Items[0].Kind == TValue::Reference) {
        auto P = Place.find(Dest.Items[0].Object);
        if (P != Place.end()) Marks.emplace_back(P->second, Utf8Of(Title->Text));
      }
      Item = Current.Find("/Next");
    }
  }

  // The part's objects, renumbered after the output's.
  // Numbered as they are first referenced or written, and only those written: the lengths of
  // streams go into their dictionaries, and the part's own page tree is not written.
  const int Before = Count;
  std::vector<std::uint64_t> Numbered(At.size(), 0);
  std::vector<bool> Inlined(At.size(), false);
  auto Map = [&](std::uint64_t AObject) -> std::uint64_t {
    if (AObject >= At.size() || At[AObject] == 0 || Dropped.count(AObject) != 0) return 0;
    if (Numbered[AObject] == 0) Numbered[AObject] = New();
    return Numbered[AObject];
  };
  // What a part's pages hold alike in a copy each (the transparency group, the page's size) is
  // written once for the part.
  std::map<std::string, std::uint64_t> Shared;
  auto Share = [&](TValue& APage, const char* AKey) {
    TValue* V = APage.Find(AKey);
    if (V == nullptr || (V->Kind != TValue::Dictionary && V->Kind != TValue::Array)) return;
    std::string Text;
    Write(*V, Map, Text);
    auto [At, Fresh] = Shared.try_emplace(Text, 0);
    if (Fresh) {
      At->second = New();
      Begin(At->second);
      Buffer += Text;
      End();
    }
    *V = TValue::Ref(~At->second);
  };
  std::size_t Released = 0;
  File.Release();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> InOrder;  // offset, object
  for (std::uint64_t I = 1; I < At.size(); ++I)
    if (At[I] != 0) InOrder.emplace_back(At[I], I);
  std::sort(InOrder.begin(), InOrder.end());
  std::vector<std::uint64_t> PageObjects(Pages.size());
  std::map<std::uint64_t, std::size_t> PageAt = Place;
  // Resources of a numbered page, which gain the names of the number's pieces.
  std::map<std::uint64_t, std::size_t> NumberedResources;
  for (std::size_t I = 0; I < Numbers.size(); ++I) {
    if (!Numbers[I].Has) continue;
    const std::uint64_t R = PageInfo[Pages[I]].Resources;
    if (R != 0 && !NumberedResources.emplace(R, I).second) Bad(APath + ": páginas que dividem seus recursos");
  }
  constexpr double PointsPerMm = 72.0 / 25.4;
  // The pieces a page's number is drawn with, in their places, and the content that draws them.
  auto Layout = [&](std::size_t APage, std::vector<std::uint64_t>* AForms) {
    const TPageNumber& N = Numbers[APage];
    const std::string Digits = std::to_string(Before + static_cast<int>(APage) + 1);
    std::vector<int> Order{0};
    for (char C : Digits) Order.push_back(1 + (C - '0'));
    Order.push_back(KPieces - 1);
    double Total = 0;
    for (int P : Order) Total += Widths[static_cast<std::size_t>(P)];
    const double X = N.Align == 0 ? N.Anchor : N.Align == 1 ? N.Anchor - Total / 2 : N.Anchor - Total;
    const double Height = PageInfo[Pages[APage]].Height;
    // cairo draws with its origin at the top left, y downwards.
    std::string C = "Q q 1 0 0 -1 " + Points(X * PointsPerMm) + " " + Points(Height - N.Y * PointsPerMm) + " cm\n";
    double Advance = 0;
    for (std::size_t K = 0; K < Order.size(); ++K) {
      const std::size_t P = static_cast<std::size_t>(Order[K]);
      if (Pieces[P] != 0) {
        if (Advance != 0) C += "1 0 0 1 " + Points(Advance * PointsPerMm) + " 0 cm\n";
        C += "/N" + std::to_string(K) + " Do\n";
        if (AForms != nullptr) AForms->push_back(Map(Pieces[P]));
        Advance = 0;
      } else if (AForms != nullptr) {
        AForms->push_back(0);
      }
      Advance += Widths[P];
    }
    return C + "Q";
  };

  for (const auto& [Offset, Object] : InOrder) {
    // What is written is read no more: the part's pages need not stay in memory.
    if (Offset - Released >= (8u << 20)) {
      File.Release(Offset);
      Released = Offset;
    }
    if (Dropped.count(Object) != 0 || (Inlined[Object] && Numbered[Object] == 0)) continue;
    const std::uint64_t Out = Map(Object);
    if (auto P = PageAt.find(Object); P != PageAt.end()) {
      TValue Page = Read(Object);
      if (const std::uint32_t I = PageInfo[Object].Inherited; I > 0)
        for (const auto& [K, V] : InheritedSets[I - 1].Entries)
          if (Page.Find(K) == nullptr) Page.Set(K, V);
      Page.Set("/Parent", TValue::Ref(0));
      Share(Page, "/Group");
      Share(Page, "/MediaBox");
      const std::uint64_t Parent = PageParent();
      if (P->second < Numbers.size() && Numbers[P->second].Has) {
        const std::string Content = Layout(P->second, nullptr);
        auto [S, Fresh] = NumberStreams.try_emplace(Content, 0);
        if (Fresh) {
          S->second = New();
          Stream(S->second, Content);
        }
        TValue Contents;
        Contents.Kind = TValue::Array;
        Contents.Items.push_back(TValue::Ref(~std::uint64_t(0) - Open));
        const TValue Old = *Page.Find("/Contents");
        if (Old.Kind == TValue::Array) {
          for (const TValue& V : Old.Items) Contents.Items.push_back(V);
        } else {
          Contents.Items.push_back(Old);
        }
        Contents.Items.push_back(TValue::Ref(~std::uint64_t(0) - S->second));
        Page.Set("/Contents", Contents);
        // A direct dictionary of resources gains the pieces here.
        if (TValue* R = Page.Find("/Resources"); R != nullptr && R->Kind == TValue::Dictionary) {
          std::vector<std::uint64_t> Forms;
          Layout(P->second, &Forms);
          if (R->Find("/XObject") == nullptr) {
            TValue D;
            D.Kind = TValue::Dictionary;
            R->Set("/XObject", D);
          }
          TValue* X = R->Find("/XObject");
          for (std::size_t K = 0; K < Forms.size(); ++K)
            if (Forms[K] != 0) X->Set("/N" + std::to_string(K), TValue::Ref(~std::uint64_t(0) - Forms[K]));
        }
      }
      // References already in the output's numbers are written as they are (marked by ~n).
      auto MapPage = [&](std::uint64_t A) {
        if (A == 0) return Parent;
        if (A > (~std::uint64_t(0) >> 1)) return ~A;
        return Map(A);
      };
      Begin(Out);
      Write(Page, MapPage, Buffer);
      End();
      PageObjects[P->second] = Out;
      Group.push_back(Out);
      ++Count;
      continue;
    }
    // Every other object as it is, renumbered; a stream's data byte for byte.
    const std::uint64_t Next = [&] {
      auto It = std::upper_bound(InOrder.begin(), InOrder.end(), std::make_pair(Offset, Object));
      std::uint64_t N = It == InOrder.end() ? T.size() : It->first;
      auto B = std::upper_bound(Bounds.begin(), Bounds.end(), Offset);
      if (B != Bounds.end()) N = std::min<std::uint64_t>(N, *B);
      return N;
    }();
    TParser P(T, Offset);
    for (int I = 0; I < 3; ++I) P.Take(P.PeekWord().size());
    TValue Value = P.Value();
    const bool IsStream = P.PeekWord() == "stream";
    if (IsStream && Value.Kind == TValue::Dictionary)
      if (TValue* Length = Value.Find("/Length"); Length != nullptr && Length->Kind == TValue::Reference) {
        const std::uint64_t L = Length->Object;
        TValue Direct = Read(L);
        if (Direct.Kind == TValue::Scalar) {
          *Length = Direct;
          if (L < Inlined.size()) Inlined[L] = true;
        }
      }
    if (auto R = NumberedResources.find(Object); R != NumberedResources.end() && Value.Kind == TValue::Dictionary) {
      std::vector<std::uint64_t> Forms;
      Layout(R->second, &Forms);
      if (Value.Find("/XObject") == nullptr) {
        TValue D;
        D.Kind = TValue::Dictionary;
        Value.Set("/XObject", D);
      }
      TValue* X = Value.Find("/XObject");
      if (X->Kind != TValue::Dictionary) Bad(APath + ": formas de uma página fora do seu dicionário de recursos");
      for (std::size_t K = 0; K < Forms.size(); ++K)
        if (Forms[K] != 0) X->Set("/N" + std::to_string(K), TValue::Ref(~std::uint64_t(0) - Forms[K]));
    }
    auto MapAny = [&](std::uint64_t A) { return A > (~std::uint64_t(0) >> 1) ? ~A : Map(A); };
    Begin(Out);
    Write(Value, MapAny, Buffer);
    if (IsStream) {
      P.Take(6);
      std::size_t Data = P.At();
      if (Data < T.size() && T[Data] == '\r') ++Data;
      if (Data < T.size() && T[Data] == '\n') ++Data;
      const std::size_t Stop = T.rfind("endstream", Next);
      if (Stop == std::string_view::npos || Stop < Data) Bad(APath + ": fluxo sem fim");
      Buffer += "\nstream\n";
      Buffer.append(T.data() + Data, Stop - Data);
      Buffer += "endstream";
    }
    End();
  }
  for (const auto& [Page, Title] : Marks) {
    Titles += Title;
    Bookmarks.emplace_back(PageObjects[Page], Titles.size());
  }
  Flush();
}

void TPdfMerger::TData::Finish() {
  Start("");
  CloseGroup();
  Begin(RootPages);
  Buffer += "<</Type /Pages /Count " + std::to_string(Count) + " /Kids [";
  for (std::uint64_t N : Nodes) Buffer += std::to_string(N) + " 0 R ";
  Buffer += "]>>";
  End();

  // The bookmarks, in order.
  std::uint64_t First = 0, Last = 0;
  if (!Bookmarks.empty()) {
    First = Offsets.size();
    for (std::size_t I = 0; I < Bookmarks.size(); ++I) New();
    Last = First + Bookmarks.size() - 1;
    for (std::size_t I = 0; I < Bookmarks.size(); ++I) {
      const std::size_t From = I == 0 ? 0 : Bookmarks[I - 1].second;
      Begin(First + I);
      Buffer += "<</Title " + PdfTextString(Titles.substr(From, Bookmarks[I].second - From)) +
                " /Parent 3 0 R /Dest [" + std::to_string(Bookmarks[I].first) + " 0 R /XYZ null null 0]";
      if (I > 0) Buffer += " /Prev " + std::to_string(First + I - 1) + " 0 R";
      if (I + 1 < Bookmarks.size()) Buffer += " /Next " + std::to_string(First + I + 1) + " 0 R";
      Buffer += ">>";
      End();
    }
  }
  Begin(Outlines);
  Buffer += "<</Type /Outlines";
  if (First != 0)
    Buffer += " /First " + std::to_string(First) + " 0 R /Last " + std::to_string(Last) + " 0 R /Count " +
              std::to_string(Bookmarks.size());
  Buffer += ">>";
  End();

  auto Get = [&](const char* AKey) {
    const TValue* V = Info.Find(AKey);
    return V != nullptr && V->Kind == TValue::String ? Utf8Of(V->Text) : std::string();
  };
  TPdfMetadata Meta;
  Meta.Title = Get("/Title");
  Meta.Author = DocumentAuthor(Author, Companies, Get("/Author"));
  Meta.Companies = Companies;
  Meta.Creator = Get("/Creator");
  Meta.Producer = Get("/Producer");
  Meta.Created = Created;
  Begin(InfoObject);
  Buffer += "<</Title " + PdfTextString(Meta.Title) + " /Author " + PdfTextString(Meta.Author);
  if (!Companies.empty()) Buffer += " /Subject " + PdfTextString(CompaniesSubject(Companies));
  Buffer += " /Creator " + PdfTextString(Meta.Creator) + " /Producer " + PdfTextString(Meta.Producer) +
            " /CreationDate (" + PdfDate(Created) + ")>>";
  End();
  const std::string Xmp = XmpPacket(Meta);
  Begin(Metadata);
  Buffer +=
      "<</Type /Metadata /Subtype /XML /Length " + std::to_string(Xmp.size()) + ">>\nstream\n" + Xmp + "\nendstream";
  End();
  Begin(Catalog);
  Buffer += "<</Type /Catalog /Pages 1 0 R /Metadata 5 0 R";
  if (First != 0) Buffer += " /Outlines 3 0 R /PageMode /UseOutlines";
  Buffer += ">>";
  End();

  // A number given to an object that never came (a reference the part made to nothing) is null.
  for (std::size_t I = 1; I < Offsets.size(); ++I)
    if (Offsets[I] == 0) {
      Begin(I);
      Buffer += "null";
      End();
    }
  const std::uint64_t Xref = Written + Buffer.size();
  Buffer += "xref\n0 " + std::to_string(Offsets.size()) + "\n0000000000 65535 f \n";
  char Line[32];
  for (std::size_t I = 1; I < Offsets.size(); ++I) {
    std::snprintf(Line, sizeof Line, "%010llu 00000 n \n", static_cast<unsigned long long>(Offsets[I]));
    Buffer += Line;
    if (Buffer.size() >= (1u << 20)) Flush();
  }
  Buffer += "trailer\n<</Size " + std::to_string(Offsets.size()) + " /Root 2 0 R /Info 4 0 R>>\nstartxref\n" +
            std::to_string(Xref) + "\n%%EOF\n";
  Flush();
}

TPdfMerger::TPdfMerger(int AParts, std::ostream& AOutput) : F(std::make_unique<TData>()) {
  F->Out = &AOutput;
  F->Created = IsoDate(std::time(nullptr));
  F->Paths.resize(static_cast<std::size_t>(AParts));
  F->Given.resize(static_cast<std::size_t>(AParts), false);
  F->Ready.resize(static_cast<std::size_t>(AParts), false);
  F->Copier = std::thread([Data = F.get()] { Data->Run(); });
}

TPdfMerger::~TPdfMerger() {
  {
    std::lock_guard<std::mutex> Hold(F->Lock);
    if (!F->Failure) F->Failure = std::make_exception_ptr(Exception("junção abandonada"));
  }
  F->Close();
}

void TPdfMerger::SetAuthor(const std::string& AAuthor) { F->Author = AAuthor; }
double TPdfMerger::SecondsCopying() const { return F->Seconds; }
double TPdfMerger::SecondsWaiting() const { return F->Waiting; }
double TPdfMerger::SecondsWriting() const { return F->Writing; }

void TPdfMerger::Add(int AIndex, const std::string& APath) {
  const std::size_t Index = static_cast<std::size_t>(AIndex);
  if (Index >= F->Given.size() || F->Given[Index]) throw Exception("parte de PDF repetida ou fora da junção");
  F->Given[Index] = true;
  {
    std::lock_guard<std::mutex> Hold(F->Lock);
    F->Paths[Index] = APath;
    F->Ready[Index] = true;
  }
  F->Wake.notify_one();
}

int TPdfMerger::WriteAll() {
  for (bool Copied : F->Given)
    if (!Copied) throw Exception("junção de PDFs sem todas as partes");
  const auto Start = std::chrono::steady_clock::now();
  F->Close();
  if (F->Failure) std::rethrow_exception(F->Failure);
  const auto Copied = std::chrono::steady_clock::now();
  F->Waiting = std::chrono::duration<double>(Copied - Start).count();
  F->Finish();
  F->Writing = std::chrono::duration<double>(std::chrono::steady_clock::now() - Copied).count();
  return F->Count;
}

int MergePdf(const std::vector<std::string>& AParts, std::ostream& AOutput) {
  TPdfMerger Merger(static_cast<int>(AParts.size()), AOutput);
  for (std::size_t I = 0; I < AParts.size(); ++I) Merger.Add(static_cast<int>(I), AParts[I]);
  return Merger.WriteAll();
}

int MergeJsonModel(const std::vector<std::string>& AParts, const std::vector<int>& ABefore, std::ostream& Output) {
  int Number = 0;
  json Page;
  for (std::size_t I = 0; I < AParts.size(); ++I) {
    std::ifstream Input(AParts[I], std::ios::binary);
    if (!Input) throw Exception("não foi possível ler " + AParts[I] + ": " + SystemReason(errno));
    TPageModelReader PageReader(Input);
    try {
      while (PageReader.Next(Page)) {
        Page["number"] = ++Number;
        if (Page.contains("record") && Page["record"].is_number_integer())
          Page["record"] = Page["record"].get<int>() + ABefore[I];
        // Written as the page sink writes a page, so a joined model reads like one run's.
        Output << Page.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
      }
    } catch (const Exception& E) {
      throw Exception("modelo de páginas inválido em " + AParts[I] + ": " + E.Message());
    }
  }
  return Number;
}

void MergeTrace(const std::vector<std::string>& AParts, const std::vector<int>& ABefore, int ATotal,
                std::ostream& Output) {
  for (std::size_t I = 0; I < AParts.size(); ++I) {
    std::ifstream Input(AParts[I], std::ios::binary);
    if (!Input) throw Exception("não foi possível ler " + AParts[I] + ": " + SystemReason(errno));
    for (std::string Line; std::getline(Input, Line);) {
      // Only progress events change; every other line passes byte for byte.
      if (Line.find("\"progress\"") != std::string::npos) {
        json Event = json::parse(Line, nullptr, false);
        if (!Event.is_discarded() && Event.value("ev", "") == "progress") {
          Event["done"] = Event.value("done", 0) + ABefore[I];
          Event["total"] = ATotal;
          Line = Event.dump();
        }
      }
      Output << Line << '\n';
    }
  }
}
