// The joins read their parts as they write: a run of many thousand pages is never held whole.
#include "MergePdf.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <nlohmann/json.hpp>
#include <regex>
#include "host/pdf/Metadata.h"
#include "host/report/PageModelJson.h"
#include "host/rtl/SysUtils.h"

using nlohmann::json;

namespace {

// A part read through a mapping of its file: qpdf reads an object at a time, and through a
// stdio file each read was a seek and a refill of the buffer (a third of the copying's time). The
// pages are the file's own in the page cache, and the mapping lasts until the output is written,
// which reads the parts' stream data.
struct TMappedPart {
  void* Address = MAP_FAILED;
  std::size_t Size = 0;
  std::unique_ptr<Buffer> Data;
  explicit TMappedPart(const std::string& APath) {
    const int Fd = open(APath.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) throw Exception("não foi possível ler " + APath);
    struct stat Info {};
    if (fstat(Fd, &Info) == 0 && Info.st_size > 0) {
      Size = static_cast<std::size_t>(Info.st_size);
      Address = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
    }
    close(Fd);
    if (Address == MAP_FAILED) throw Exception("não foi possível ler " + APath);
    Data = std::make_unique<Buffer>(static_cast<unsigned char*>(Address), Size);
  }
  ~TMappedPart() {
    if (Address != MAP_FAILED) munmap(Address, Size);
  }
  TMappedPart(const TMappedPart&) = delete;
  TMappedPart& operator=(const TMappedPart&) = delete;
};

// The writer's output, gathered into large blocks that a thread of its own hands to the stream
// while the writer goes on. The writer passes each token of an object on as it goes, a few
// million small writes for a joined document; the write after the last part was a fifth slower
// through the stream directly, and the system's writes add to that time when made in line.
class TBlockOutput : public Pipeline {
 public:
  explicit TBlockOutput(std::ostream& AOutput) : Pipeline("saida", nullptr), Output(AOutput) {
    Current.reserve(KBlock);
    Writer = std::thread([this] { Run(); });
  }
  ~TBlockOutput() override { Stop(); }
  TBlockOutput(const TBlockOutput&) = delete;
  TBlockOutput& operator=(const TBlockOutput&) = delete;
  void write(unsigned char const* AData, size_t ALength) override {
    Current.append(reinterpret_cast<const char*>(AData), ALength);
    if (Current.size() >= KBlock) HandOver();
  }
  // The writer finishes its pipelines after every stream, this one too: only the end of the output
  // (End) waits for the blocks to be written.
  void finish() override {}
  void End() {
    HandOver();
    std::unique_lock<std::mutex> Hold(Lock);
    Done.wait(Hold, [this] { return Blocks.empty() && !Writing; });
  }

 private:
  static constexpr std::size_t KBlock = 1 << 20;
  static constexpr std::size_t KWaiting = 4;  // blocks handed over and not yet written, at most
  void HandOver() {
    if (Current.empty()) return;
    std::unique_lock<std::mutex> Hold(Lock);
    Done.wait(Hold, [this] { return Blocks.size() < KWaiting; });
    Blocks.push_back(std::move(Current));
    Current = std::string();
    Current.reserve(KBlock);
    Wake.notify_one();
  }
  void Run() {
    std::unique_lock<std::mutex> Hold(Lock);
    for (;;) {
      Wake.wait(Hold, [this] { return Closing || !Blocks.empty(); });
      if (Blocks.empty()) return;
      std::string Block = std::move(Blocks.front());
      Blocks.pop_front();
      Writing = true;
      Hold.unlock();
      // A failed write sets the stream's state, which the caller checks after the join.
      Output.write(Block.data(), static_cast<std::streamsize>(Block.size()));
      Hold.lock();
      Writing = false;
      Done.notify_all();
    }
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> Hold(Lock);
      Closing = true;
    }
    Wake.notify_one();
    if (Writer.joinable()) Writer.join();
  }
  std::ostream& Output;
  std::string Current;
  std::mutex Lock;
  std::condition_variable Wake, Done;
  std::deque<std::string> Blocks;
  bool Writing = false, Closing = false;
  std::thread Writer;
};

// The continuous page count of a part, drawn at the join: the writer left the pieces of its text
// as forms on a page of their own after the part's pages (PdfWriter.cpp), with their widths and
// where each page's text stands, in millimetres from the page's top left corner.
constexpr const char* PieceName = "/FichaPg";
constexpr int KPieces = 12;  // the text before the number, the ten digits, the text after it

struct TPageNumber {
  bool Has = false;
  int Align = 0;  // TAlignment: 0 left, 1 centre, 2 right
  double Anchor = 0, Y = 0, Height = 0;
};

struct TPartNumbers {
  std::vector<double> Widths;
  std::vector<bool> Drawn;
  std::vector<TPageNumber> Pages;  // the part's pages in order
};

std::string Points(double AValue) {
  char B[64];
  const auto End = std::to_chars(B, B + sizeof B, AValue, std::chars_format::fixed, 4).ptr;
  return std::string(B, End);
}

// Closes the page's own drawing (a shared "q" opened it) and draws the number at the place the
// part's text stood, in the coordinates cairo draws in: its origin at the top left, y downwards.
std::string NumberContent(const TPartNumbers& ANumbers, const TPageNumber& APage, int ANumber) {
  constexpr double PointsPerMm = 72.0 / 25.4;
  std::vector<int> Pieces{0};
  for (char C : std::to_string(ANumber)) Pieces.push_back(1 + (C - '0'));
  Pieces.push_back(KPieces - 1);
  double Total = 0;
  for (int I : Pieces) Total += ANumbers.Widths[static_cast<std::size_t>(I)];
  const double X = APage.Align == 0 ? APage.Anchor : APage.Align == 1 ? APage.Anchor - Total / 2 : APage.Anchor - Total;
  std::string C = "Q q 1 0 0 -1 0 " + Points(APage.Height) + " cm\n1 0 0 1 " + Points(X * PointsPerMm) + " " +
                  Points(APage.Y * PointsPerMm) + " cm\n";
  double Advance = 0;
  for (int I : Pieces) {
    const std::size_t P = static_cast<std::size_t>(I);
    if (ANumbers.Drawn[P]) {
      if (Advance != 0) C += "1 0 0 1 " + Points(Advance * PointsPerMm) + " 0 cm\n";
      C += std::string(PieceName) + std::to_string(I) + " Do\n";
      Advance = 0;
    }
    Advance += ANumbers.Widths[P];
  }
  return C + "Q\n";
}

// An outline item of a part: the page it points to (its place among the part's pages) and its title.
struct TBookmark {
  std::size_t Page = 0;
  std::string Title;  // the string as the part has it (UTF-16 with its mark, as cairo writes)
};

}  // namespace

struct TPdfMerger::TData {
  std::vector<std::unique_ptr<TMappedPart>> Files;  // declared first: they outlive Output
  QPDF Output;
  std::vector<std::vector<QPDFObjectHandle>> Pages;  // each part's pages, copied, not yet in the page tree
  std::vector<bool> Given;
  // Parts copied (or without pages), under Lock; the first Joined of them have their pages in the
  // page tree already, put there by the copying thread while the later parts are printed.
  std::vector<bool> Ready;
  std::size_t Joined = 0;
  int Count = 0;  // pages in the page tree
  QPDFObjectHandle Info;
  std::string Version;                              // the first part's, which the output keeps
  std::vector<std::vector<std::string>> Companies;  // each part's, in order
  std::vector<TPartNumbers> Numbers;                // each part's page count pieces
  std::vector<std::vector<TBookmark>> Bookmarks;    // each part's
  QPDFObjectHandle Open;                            // the shared "q" before each numbered page's drawing
  QPDFObjectHandle Outlines, LastItem;
  int Items = 0;
  std::string Author;   // --autor
  std::string Created;  // the join's moment
  double Seconds = 0, Waiting = 0, Writing = 0;
  // The parts waiting for the copying thread; only that thread touches Output until it ends.
  std::mutex Lock;
  std::condition_variable Wake;
  std::deque<std::pair<std::size_t, std::string>> Queue;
  bool Closing = false;
  std::exception_ptr Failure;
  std::thread Copier;

  void Copy(std::size_t AIndex, const std::string& APath);
  // The document's information, its XMP packet and its bookmarks' root, once every part is joined.
  void Describe() {
    std::vector<std::string> All;
    std::set<std::string> Seen;
    for (const auto& Part : Companies)
      for (const std::string& C : Part)
        if (Seen.insert(C).second) All.push_back(C);
    QPDFObjectHandle Document = Info.isDictionary() ? Info.shallowCopy() : QPDFObjectHandle::newDictionary();
    auto Get = [&](const char* AKey) {
      QPDFObjectHandle V = Document.getKey(AKey);
      return V.isString() ? V.getUTF8Value() : std::string();
    };
    TPdfMetadata Meta;
    Meta.Title = Get("/Title");
    Meta.Author = DocumentAuthor(Author, All, Get("/Author"));
    Meta.Companies = All;
    Meta.Creator = Get("/Creator");
    Meta.Producer = Get("/Producer");
    Meta.Created = Created;
    Document.removeKey("/Keywords");
    Document.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(Meta.Author));
    if (All.empty()) {
      Document.removeKey("/Subject");
    } else {
      Document.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(CompaniesSubject(All)));
    }
    Document.replaceKey("/CreationDate", QPDFObjectHandle::newString(PdfDate(Created)));
    Output.getTrailer().replaceKey("/Info", Output.makeIndirectObject(Document));
    QPDFObjectHandle Xmp = QPDFObjectHandle::newStream(&Output, XmpPacket(Meta));
    Xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    Xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    Output.getRoot().replaceKey("/Metadata", Xmp);
    if (Items > 0) {
      Outlines.replaceKey("/Last", LastItem);
      Outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(Items));
      Output.getRoot().replaceKey("/Outlines", Outlines);
      Output.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }
  }
  // The pages of the parts ready in order from the first not joined: their place is known.
  void JoinReady() {
    QPDFPageDocumentHelper Tree(Output);
    for (;;) {
      {
        std::lock_guard<std::mutex> Hold(Lock);
        if (Joined >= Ready.size() || !Ready[Joined]) return;
      }
      const TPartNumbers& Numbers = this->Numbers[Joined];
      for (std::size_t I = 0; I < Pages[Joined].size(); ++I) {
        QPDFObjectHandle Page = Pages[Joined][I];
        if (I < Numbers.Pages.size() && Numbers.Pages[I].Has) {
          QPDFObjectHandle Contents = Page.getKey("/Contents");
          QPDFObjectHandle All = QPDFObjectHandle::newArray();
          All.appendItem(Open);
          if (Contents.isArray()) {
            for (const QPDFObjectHandle& Item : Contents.aitems()) All.appendItem(Item);
          } else {
            All.appendItem(Contents);
          }
          All.appendItem(QPDFObjectHandle::newStream(
              &Output, NumberContent(Numbers, Numbers.Pages[I], Count + static_cast<int>(I) + 1)));
          Page.replaceKey("/Contents", All);
        }
        Tree.addPage(QPDFPageObjectHelper(Page), false);
      }
      for (const TBookmark& B : Bookmarks[Joined]) {
        if (B.Page >= Pages[Joined].size()) continue;
        QPDFObjectHandle Dest = QPDFObjectHandle::newArray();
        Dest.appendItem(Pages[Joined][B.Page]);
        Dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
        Dest.appendItem(QPDFObjectHandle::newNull());
        Dest.appendItem(QPDFObjectHandle::newNull());
        Dest.appendItem(QPDFObjectHandle::newInteger(0));
        QPDFObjectHandle Item = Output.makeIndirectObject(QPDFObjectHandle::newDictionary());
        Item.replaceKey("/Title", QPDFObjectHandle::newString(B.Title));
        Item.replaceKey("/Parent", Outlines);
        Item.replaceKey("/Dest", Dest);
        if (LastItem.isInitialized()) {
          Item.replaceKey("/Prev", LastItem);
          LastItem.replaceKey("/Next", Item);
        } else {
          Outlines.replaceKey("/First", Item);
        }
        LastItem = Item;
        ++Items;
      }
      std::vector<TBookmark>().swap(Bookmarks[Joined]);
      this->Numbers[Joined] = TPartNumbers();
      Count += static_cast<int>(Pages[Joined].size());
      std::vector<QPDFObjectHandle>().swap(Pages[Joined]);
      ++Joined;
    }
  }
  void Run() {
    for (;;) {
      std::pair<std::size_t, std::string> Part;
      {
        std::unique_lock<std::mutex> Hold(Lock);
        Wake.wait(Hold, [this] { return Closing || !Queue.empty(); });
        if (Queue.empty() || Failure) return;
        Part = std::move(Queue.front());
        Queue.pop_front();
      }
      try {
        Copy(Part.first, Part.second);
        {
          std::lock_guard<std::mutex> Hold(Lock);
          Ready[Part.first] = true;
        }
        JoinReady();
      } catch (const Exception&) {
        std::lock_guard<std::mutex> Hold(Lock);
        Failure = std::current_exception();
      } catch (const std::exception& E) {
        std::lock_guard<std::mutex> Hold(Lock);
        Failure =
            std::make_exception_ptr(Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what()));
      } catch (...) {
        std::lock_guard<std::mutex> Hold(Lock);
        Failure = std::current_exception();
      }
    }
  }
  // Lets the thread finish what is queued (or drop it after a failure) and waits for it.
  void Close() {
    {
      std::lock_guard<std::mutex> Hold(Lock);
      Closing = true;
    }
    Wake.notify_one();
    if (Copier.joinable()) Copier.join();
  }
};

TPdfMerger::TPdfMerger(int AParts) : F(std::make_unique<TData>()) {
  F->Output.emptyPDF();
  F->Created = IsoDate(std::time(nullptr));
  F->Open = QPDFObjectHandle::newStream(&F->Output, "q\n");
  F->Outlines = F->Output.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  F->Pages.resize(static_cast<std::size_t>(AParts));
  F->Companies.resize(static_cast<std::size_t>(AParts));
  F->Numbers.resize(static_cast<std::size_t>(AParts));
  F->Bookmarks.resize(static_cast<std::size_t>(AParts));
  F->Given.resize(static_cast<std::size_t>(AParts), false);
  F->Ready.resize(static_cast<std::size_t>(AParts), false);
  F->Copier = std::thread([Data = F.get()] { Data->Run(); });
}

TPdfMerger::~TPdfMerger() {
  // A run that failed drops what was still queued.
  {
    std::lock_guard<std::mutex> Hold(F->Lock);
    F->Queue.clear();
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
    if (APath.empty()) {
      F->Ready[Index] = true;
      return;
    }
    F->Queue.emplace_back(Index, APath);
  }
  F->Wake.notify_one();
}

void TPdfMerger::TData::Copy(std::size_t AIndex, const std::string& APath) {
  const auto Start = std::chrono::steady_clock::now();
  try {
    // Parts end in any order: each one's pages are copied at once, as objects of the output that
    // join the page tree, in order, only at the end. Inherited attributes go down to the pages and
    // the link up to the part's own tree is cut, so a copy takes the page and what it uses (its
    // content, and the fonts that the part's copies share), not the part's other pages.
    Files.push_back(std::make_unique<TMappedPart>(APath));
    QPDF Part;
    Part.processInputSource(std::make_shared<BufferInputSource>(APath, Files.back()->Data.get()));
    Part.pushInheritedAttributesToPage();
    std::vector<QPDFObjectHandle>& Copies = Pages[AIndex];
    // What a part's pages hold alike, each in a copy of its own (the transparency group, the page's
    // size, the graphics states), is made one object of the part that its pages share: the write
    // after the last part is paid by the dictionary entry, more than by the byte (10,000 demo
    // records: 1.33 s against 1.57 s, and the copying 3.9 s against 4.5 s).
    std::map<std::string, QPDFObjectHandle> Shared;
    std::set<QPDFObjGen> Seen;  // the forms already seen
    auto Share = [&](QPDFObjectHandle ADict, const char* AKey) {
      QPDFObjectHandle Value = ADict.getKey(AKey);
      if (Value.isIndirect() || !(Value.isDictionary() || Value.isArray())) return;
      auto [At, New] = Shared.try_emplace(std::string(AKey) + Value.unparse());
      if (New) At->second = Part.makeIndirectObject(Value);
      ADict.replaceKey(AKey, At->second);
    };
    // One dictionary of resources for all the part's pages, when no name in them stands for two
    // things (cairo names each resource once for its whole document): the write after the last part
    // then meets each page's resources as one reference, not as each font and form the page names
    // (10,000 demo records: 0.52 s against 0.80 s, the file 66 MB against 73 MB). A page that names
    // what it does not draw is still the same page.
    std::map<std::string, std::map<std::string, QPDFObjectHandle>> Union;
    bool OneForAll = true;
    std::vector<QPDFObjectHandle> PartPages;
    std::vector<QPDFPageObjectHelper> All = QPDFPageDocumentHelper(Part).getAllPages();
    if (AIndex == 0 || Version.empty()) {
      std::lock_guard<std::mutex> Hold(Lock);
      if (AIndex == 0 || Version.empty()) Version = Part.getPDFVersion();
    }
    // What the writer left for the join in the part's keywords.
    json Note;
    QPDFObjectHandle PartInfo = Part.getTrailer().getKey("/Info");
    if (PartInfo.isDictionary() && PartInfo.getKey("/Keywords").isString())
      Note = json::parse(PartInfo.getKey("/Keywords").getUTF8Value(), nullptr, false);
    if (Note.is_object()) {
      for (const json& C : Note.value("empresas", json::array()))
        if (C.is_string()) Companies[AIndex].push_back(C.get<std::string>());
    }
    std::vector<QPDFObjectHandle> PieceForms(KPieces);
    TPartNumbers& Numbers = this->Numbers[AIndex];
    if (Note.is_object() && Note.contains("numero") && !All.empty()) {
      const json& N = Note["numero"];
      QPDFObjectHandle PiecesPage = All.back().getObjectHandle();
      All.pop_back();
      // The pieces' forms, in the order the page draws them.
      std::string Drawing;
      for (QPDFObjectHandle& C : PiecesPage.getKey("/Contents").isArray()
                                     ? PiecesPage.getKey("/Contents").getArrayAsVector()
                                     : std::vector<QPDFObjectHandle>{PiecesPage.getKey("/Contents")}) {
        std::shared_ptr<Buffer> Data = C.getStreamData(qpdf_dl_generalized);
        Drawing.append(reinterpret_cast<const char*>(Data->getBuffer()), Data->getSize());
      }
      std::vector<std::string> Names;
      const std::regex Do("(/[^\\s/]+)\\s+Do\\b");
      for (auto It = std::sregex_iterator(Drawing.begin(), Drawing.end(), Do); It != std::sregex_iterator(); ++It)
        Names.push_back((*It)[1]);
      QPDFObjectHandle Forms = PiecesPage.getKey("/Resources").getKey("/XObject");
      const json Drawn = N.value("formas", json::array());
      const json Widths = N.value("larguras", json::array());
      if (Names.size() != Drawn.size() || Widths.size() != static_cast<std::size_t>(KPieces) || !Forms.isDictionary())
        throw Exception("a parte " + APath + " não traz as peças da numeração das páginas");
      Numbers.Widths.assign(KPieces, 0);
      Numbers.Drawn.assign(KPieces, false);
      for (std::size_t I = 0; I < static_cast<std::size_t>(KPieces); ++I) Numbers.Widths[I] = Widths[I].get<double>();
      for (std::size_t I = 0; I < Names.size(); ++I) {
        const int Piece = Drawn[I].get<int>();
        if (Piece < 0 || Piece >= KPieces || !Forms.getKey(Names[I]).isStream())
          throw Exception("a parte " + APath + " não traz as peças da numeração das páginas");
        PieceForms[static_cast<std::size_t>(Piece)] = Forms.getKey(Names[I]);
        Numbers.Drawn[static_cast<std::size_t>(Piece)] = true;
      }
      Numbers.Pages.resize(All.size());
      for (const json& Run : N.value("paginas", json::array())) {
        const int First = Run[0].get<int>(), Many = Run[1].get<int>();
        for (int P = First; P < First + Many; ++P) {
          if (P < 1 || P > static_cast<int>(All.size())) continue;
          TPageNumber& Page = Numbers.Pages[static_cast<std::size_t>(P - 1)];
          Page.Has = true;
          Page.Anchor = Run[2].get<double>();
          Page.Y = Run[3].get<double>();
          Page.Align = Run[4].get<int>();
          QPDFObjectHandle Box = All[static_cast<std::size_t>(P - 1)].getObjectHandle().getKey("/MediaBox");
          Page.Height = Box.isArray() && Box.getArrayNItems() == 4
                            ? Box.getArrayItem(3).getNumericValue() - Box.getArrayItem(1).getNumericValue()
                            : 595.275591;
        }
      }
    }
    // The part's bookmarks, by the place of their page among the part's pages.
    {
      std::map<QPDFObjGen, std::size_t> Place;
      for (std::size_t I = 0; I < All.size(); ++I) Place[All[I].getObjectHandle().getObjGen()] = I;
      QPDFObjectHandle Outline = Part.getRoot().getKey("/Outlines");
      std::set<QPDFObjGen> Visited;
      for (QPDFObjectHandle Item = Outline.isDictionary() ? Outline.getKey("/First") : QPDFObjectHandle();
           Item.isDictionary() && Visited.insert(Item.getObjGen()).second; Item = Item.getKey("/Next")) {
        QPDFObjectHandle Dest = Item.getKey("/Dest");
        if (!Dest.isArray() || Dest.getArrayNItems() < 1 || !Item.getKey("/Title").isString()) continue;
        auto At = Place.find(Dest.getArrayItem(0).getObjGen());
        if (At != Place.end()) Bookmarks[AIndex].push_back({At->second, Item.getKey("/Title").getStringValue()});
      }
    }
    auto WithPieces = [&](QPDFObjectHandle AResources) {
      if (!Numbers.Drawn.empty() && AResources.isDictionary()) {
        if (!AResources.getKey("/XObject").isDictionary())
          AResources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        QPDFObjectHandle Forms = AResources.getKey("/XObject");
        for (int I = 0; I < KPieces; ++I)
          if (PieceForms[static_cast<std::size_t>(I)].isInitialized())
            Forms.replaceKey(PieceName + std::to_string(I), PieceForms[static_cast<std::size_t>(I)]);
      }
    };
    for (QPDFPageObjectHelper& Page : All) {
      QPDFObjectHandle TheObject = Page.getObjectHandle();
      PartPages.push_back(TheObject);
      TheObject.removeKey("/Parent");
      Share(TheObject, "/Group");
      Share(TheObject, "/MediaBox");
      QPDFObjectHandle Resources = TheObject.getKey("/Resources");
      OneForAll = OneForAll && Resources.isDictionary();
      if (!OneForAll) continue;
      for (auto& [Kind, Items] : Resources.ditems()) {
        OneForAll = OneForAll && Items.isDictionary();
        if (!OneForAll) break;
        auto& Named = Union[Kind];
        for (auto& [Name, Value] : Items.ditems()) {
          auto [At, New] = Named.try_emplace(Name, Value);
          if (!New && (At->second.isIndirect() != Value.isIndirect() ||
                       (Value.isIndirect() ? At->second.getObjGen() != Value.getObjGen()
                                           : At->second.unparse() != Value.unparse()))) {
            OneForAll = false;
            break;
          }
        }
      }
    }
    // The resources of each form a page draws (the part's fixed content, about 200 forms a part) are
    // written inside the form, not as one more object: 9,700 objects fewer at 10,000 demo records.
    auto FormsOwnResources = [&](QPDFObjectHandle AForms) {
      if (!AForms.isDictionary()) return;
      for (auto& [Name, Form] : AForms.ditems()) {
        if (!Form.isStream() || !Form.isIndirect() || !Seen.insert(Form.getObjGen()).second) continue;
        QPDFObjectHandle FormDict = Form.getDict();
        QPDFObjectHandle FormResources = FormDict.getKey("/Resources");
        if (!FormResources.isDictionary()) continue;
        Share(FormResources, "/ExtGState");
        if (FormResources.isIndirect()) FormDict.replaceKey("/Resources", FormResources.shallowCopy());
      }
    };
    if (OneForAll) {
      QPDFObjectHandle Resources = QPDFObjectHandle::newDictionary();
      for (auto& [Kind, Named] : Union) {
        QPDFObjectHandle Items = QPDFObjectHandle::newDictionary();
        for (auto& [Name, Value] : Named) Items.replaceKey(Name, Value);
        Resources.replaceKey(Kind, Items);
      }
      WithPieces(Resources);
      FormsOwnResources(Resources.getKey("/XObject"));
      Resources = Part.makeIndirectObject(Resources);
      for (QPDFObjectHandle& TheObject : PartPages) TheObject.replaceKey("/Resources", Resources);
    } else {
      // Each page's resources are then its own, written inside the page, not as one more object
      // (the write: 1.19 s against 1.36 s for 87,000 objects against 120,000).
      for (QPDFObjectHandle& TheObject : PartPages) {
        QPDFObjectHandle Resources = TheObject.getKey("/Resources");
        if (!Resources.isDictionary()) continue;
        Share(Resources, "/ExtGState");
        if (Resources.isIndirect()) {
          Resources = Resources.shallowCopy();
          TheObject.replaceKey("/Resources", Resources);
        }
        WithPieces(Resources);
        FormsOwnResources(Resources.getKey("/XObject"));
      }
    }
    for (QPDFObjectHandle& TheObject : PartPages) Copies.push_back(Output.copyForeignObject(TheObject));
    if (AIndex == 0) {
      QPDFObjectHandle PartInfo = Part.getTrailer().getKey("/Info");
      if (PartInfo.isDictionary()) Info = Output.copyForeignObject(PartInfo);
    }
  } catch (const std::exception& E) {
    throw Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what());
  }
  Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

int TPdfMerger::WriteAll(std::ostream& AOutput) {
  for (bool Copied : F->Given)
    if (!Copied) throw Exception("junção de PDFs sem todas as partes");
  const auto Start = std::chrono::steady_clock::now();
  F->Close();
  if (F->Failure) std::rethrow_exception(F->Failure);
  const auto Copied = std::chrono::steady_clock::now();
  F->Waiting = std::chrono::duration<double>(Copied - Start).count();
  int Total = 0;
  try {
    F->JoinReady();
    Total = F->Count;
    F->Describe();
    TBlockOutput Stream(AOutput);
    QPDFWriter Writer(F->Output);
    // The version one process writes: what the parts' features need, not qpdf's least.
    if (!F->Version.empty()) Writer.setMinimumPDFVersion(F->Version);
    Writer.setOutputPipeline(&Stream);
    // The parts' streams are already compressed: copied as they are, not decoded and encoded again.
    Writer.setDecodeLevel(qpdf_dl_none);
    // No object streams: generating them doubled the write, the one part of the join left after the
    // last child ends (10,000 demo records: 1.6 s against 3.4 s), for a file 30% larger (73 MB
    // against 56 MB from 8 parts, whose own files made 77 MB).
    Writer.setObjectStreamMode(qpdf_o_disable);
    Writer.write();
    Stream.End();
  } catch (const std::exception& E) {
    throw Exception(std::string("não foi possível juntar os PDFs das partes: ") + E.what());
  }
  F->Writing = std::chrono::duration<double>(std::chrono::steady_clock::now() - Copied).count();
  return Total;
}

int MergePdf(const std::vector<std::string>& AParts, std::ostream& AOutput) {
  TPdfMerger Merger(static_cast<int>(AParts.size()));
  for (std::size_t I = 0; I < AParts.size(); ++I) Merger.Add(static_cast<int>(I), AParts[I]);
  return Merger.WriteAll(AOutput);
}

int MergeJsonModel(const std::vector<std::string>& AParts, const std::vector<int>& ABefore, std::ostream& Output) {
  int Numero = 0;
  json Page;
  for (std::size_t I = 0; I < AParts.size(); ++I) {
    std::ifstream Entrada(AParts[I], std::ios::binary);
    if (!Entrada) throw Exception("não foi possível ler " + AParts[I]);
    TPageModelReader PageReader(Entrada);
    try {
      while (PageReader.Next(Page)) {
        Page["number"] = ++Numero;
        if (Page.contains("record") && Page["record"].is_number_integer())
          Page["record"] = Page["record"].get<int>() + ABefore[I];
        // Written as the page sink writes a page, so a joined model reads like one run's.
        Output << Page.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
      }
    } catch (const Exception& E) {
      throw Exception("modelo de páginas inválido em " + AParts[I] + ": " + E.Message());
    }
  }
  return Numero;
}

void MergeTrace(const std::vector<std::string>& AParts, const std::vector<int>& ABefore, int ATotal,
                std::ostream& Output) {
  for (std::size_t I = 0; I < AParts.size(); ++I) {
    std::ifstream Entrada(AParts[I], std::ios::binary);
    if (!Entrada) throw Exception("não foi possível ler " + AParts[I]);
    for (std::string Linha; std::getline(Entrada, Linha);) {
      // Only progress events change; every other line passes byte for byte.
      if (Linha.find("\"progress\"") != std::string::npos) {
        json Event = json::parse(Linha, nullptr, false);
        if (!Event.is_discarded() && Event.value("ev", "") == "progress") {
          Event["done"] = Event.value("done", 0) + ABefore[I];
          Event["total"] = ATotal;
          Linha = Event.dump();
        }
      }
      Output << Linha << '\n';
    }
  }
}
