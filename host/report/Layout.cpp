// Layout loading: JSON to the band model, with the compound elements expanded. Errors name the
// section and the element, so a fault in a hand-edited layout is found without a debugger.
#include "Layout.h"
#include "../rtl/Platform.h"
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <nlohmann/json.hpp>
#include "../rtl/OutputFile.h"

using nlohmann::json;

// Turns a layout's JSON into a TLayout whose bands hold flat lists of elements: cells are split
// into a frame, a caption and a value, and repeats are unrolled into copies with their offsets
// added in. LoadLayout parses the file and hands the tree to LayoutFromJson, which reads the page
// and the default font first, then header, footer and sections through ReadBand. ReadBand goes
// down through ExpandList and Expand, which call each other for nested repeats. A TContext travels
// along, copied wherever a level changes it, so an inherited font or a message's place never leaks
// back to siblings. Once loaded, FindSection and NextOf walk the sections.
bool TryParseAlignment(std::string_view AText, TAlignment& AAlignment) {
  if (SameText(AText, "npqaLeft") || SameText(AText, "left")) {
    AAlignment = TAlignment::Left;
  } else if (SameText(AText, "npqaCenter") || SameText(AText, "center")) {
    AAlignment = TAlignment::Center;
  } else if (SameText(AText, "npqaRight") || SameText(AText, "right")) {
    AAlignment = TAlignment::Right;
  } else {
    return false;
  }
  return true;
}

const TLayoutBand* TLayout::FindSection(int ASection) const {
  auto It = Sections.find(ASection);
  return It == Sections.end() ? nullptr : &It->second;
}

// Next set to 0 means the section numbered one higher, so section 3 without "next" leads to 4. The
// result is null when ASection itself is unknown or when its successor is not in the layout, which
// ends the chain.
const TLayoutBand* TLayout::NextOf(int ASection) const {
  const TLayoutBand* Band = FindSection(ASection);
  if (Band == nullptr) return nullptr;
  return FindSection(Band->Next != 0 ? Band->Next : ASection + 1);
}

namespace {

// What an element inherits from the levels above it. Functions take it by const reference and copy
// it before changing anything.
struct TContext {
  std::string Where;  // for messages
  TFontDef Font;
  // In points, as the conversion to millimetres in Expand shows; a cell's own "captionSize" takes
  // precedence.
  double CaptionSize = 5.0;
};

// Being noreturn, it lets callers use a value right after their check without an else branch.
[[noreturn]] void Fail(const TContext& ACtx, const std::string& AWhat) {
  throw EConvertError("Layout inválido (" + ACtx.Where + "): " + AWhat);
}

// Only a missing key gives the default; a key present with null or a text is an error. The limit
// of 1e9 keeps the later sums of offsets finite and the narrowing casts within range.
double Num(const json& AObj, const char* AKey, double ADefault, const TContext& ACtx) {
  auto It = AObj.find(AKey);
  if (It == AObj.end()) return ADefault;
  if (!It->is_number()) Fail(ACtx, std::string("\"") + AKey + "\" deve ser um número");
  const double V = It->get<double>();
  if (!std::isfinite(V) || std::fabs(V) > 1e9) Fail(ACtx, std::string("\"") + AKey + "\" fora do alcance");
  return V;
}

// A whole number checked against its range before it is narrowed.
long Int(const json& AObj, const char* AKey, long ADefault, long AMin, long AMax, const TContext& ACtx) {
  // Goes through double, so 3.0 is accepted as 3 while 2.5 fails the floor comparison. The default
  // passes the same range check as a value from the file, so it has to lie between AMin and AMax.
  const double V = Num(AObj, AKey, static_cast<double>(ADefault), ACtx);
  if (V != std::floor(V) || V < static_cast<double>(AMin) || V > static_cast<double>(AMax))
    Fail(ACtx, std::string("\"") + AKey + "\" deve ser um número inteiro de " + std::to_string(AMin) + " a " +
                   std::to_string(AMax));
  return static_cast<long>(V);
}

std::string Str(const json& AObj, const char* AKey, const TContext& ACtx, const std::string& ADefault = "") {
  auto It = AObj.find(AKey);
  if (It == AObj.end()) return ADefault;
  if (!It->is_string()) Fail(ACtx, std::string("\"") + AKey + "\" deve ser um texto");
  return It->get<std::string>();
}

// Starts from the inherited font and replaces just the keys present, so {"bold": true} keeps the
// family and size of the level above.
TFontDef ReadFont(const json& AObj, const TFontDef& ABase, const TContext& ACtx) {
  TFontDef Font = ABase;
  auto It = AObj.find("font");
  if (It == AObj.end()) return Font;
  if (!It->is_object()) Fail(ACtx, "\"font\" deve ser um objeto");
  Font.Family = Str(*It, "family", ACtx, Font.Family);
  Font.Size = Num(*It, "size", Font.Size, ACtx);
  if (auto B = It->find("bold"); B != It->end()) Font.Bold = B->get<bool>();
  if (Font.Size <= 0) Fail(ACtx, "tamanho de fonte deve ser positivo");
  return Font;
}

// "{v}" and "{v+N}" / "{v-N}" in names and captions of repeated elements take the row's value.
std::string Substitute(const std::string& AText, long AValue) {
  // Most texts have no brace, and this spares them the regex search.
  if (AText.find('{') == std::string::npos) return AText;
  static const std::regex Pattern(R"(\{v([+-]\d+)?\})");
  std::string Result;
  auto Begin = std::sregex_iterator(AText.begin(), AText.end(), Pattern);
  std::size_t Last = 0;
  for (auto It = Begin; It != std::sregex_iterator(); ++It) {
    const auto& M = *It;
    Result.append(AText, Last, static_cast<std::size_t>(M.position()) - Last);
    long long Offset = 0;
    if (M[1].matched) {
      const std::string T = M[1].str();
      // from_chars takes a leading minus but not a plus, so the plus is skipped. With AValue 5,
      // "{v+2}" gives 7 and "{v-1}" gives 4; a plain "{v}" leaves Offset at 0.
      const char* Start = T.c_str() + (T[0] == '+' ? 1 : 0);
      const auto [End, Erro] = std::from_chars(Start, T.c_str() + T.size(), Offset);
      // Rows and offsets are small; anything near the limits of a long is a broken layout.
      if (Erro != std::errc() || End != T.c_str() + T.size() || Offset > 1000000000LL || Offset < -1000000000LL)
        throw EConvertError("Layout inválido: deslocamento fora do alcance em " + QuoteIdent(M.str()));
    }
    Result += std::to_string(static_cast<long long>(AValue) + Offset);
    // Last is the end of the previous match: the text between two matches is copied from there,
    // and so is the tail after the loop.
    Last = static_cast<std::size_t>(M.position() + M.length());
  }
  Result.append(AText, Last);
  return Result;
}

// Returns a changed copy, because the repeat's template is read again for the next row. Strings
// outside the listed keys, such as "prefix" and "suffix", keep their braces as written.
json SubstituteAll(const json& AElement, long AValue) {
  if (AElement.is_array()) {
    json Items = json::array();
    for (const auto& Item : AElement) Items.push_back(SubstituteAll(Item, AValue));
    return Items;
  }
  if (!AElement.is_object()) return AElement;
  json Copy = AElement;
  for (const char* Key : {"name", "param", "field", "caption", "captionName"}) {
    if (auto It = Copy.find(Key); It != Copy.end() && It->is_string()) {
      *It = Substitute(It->get<std::string>(), AValue);
    }
  }
  // The descent also enters the elements of a nested repeat. The outer row therefore fills their
  // "{v}" before the inner repeat is expanded, and the inner row's value finds none left to
  // replace.
  if (auto It = Copy.find("elements"); It != Copy.end() && It->is_array()) {
    for (auto& Child : *It) Child = SubstituteAll(Child, AValue);
  }
  return Copy;
}

// Counts the keys present, whatever their values: "param" together with "field" gives 2 and is
// refused, and so is a field with none of the three.
void ReadSource(const json& AObj, TLayoutElement& AElement, const TContext& ACtx) {
  int Count = 0;
  if (AObj.contains("param")) {
    AElement.Source = TFieldSource::Param;
    AElement.SourceName = Str(AObj, "param", ACtx);
    ++Count;
  }
  if (AObj.contains("field")) {
    AElement.Source = TFieldSource::DataField;
    AElement.SourceName = Str(AObj, "field", ACtx);
    ++Count;
  }
  if (AObj.contains("system")) {
    std::string System = Str(AObj, "system", ACtx);
    if (System == "page") {
      AElement.Source = TFieldSource::PageNumber;
    } else if (System == "date") {
      AElement.Source = TFieldSource::PrintDate;
    } else if (System == "sheet") {
      AElement.Source = TFieldSource::RecordSheet;
    } else {
      Fail(ACtx, "\"system\" deve ser \"page\", \"date\" ou \"sheet\", não \"" + System + "\"");
    }
    ++Count;
  }
  if (Count != 1) Fail(ACtx, "um campo precisa de exatamente um de \"param\", \"field\" ou \"system\"");
  // The system sources carry no name, so the check for an empty one must leave them out.
  if (AElement.SourceName.empty() && Count == 1 && AElement.Source != TFieldSource::PageNumber &&
      AElement.Source != TFieldSource::PrintDate && AElement.Source != TFieldSource::RecordSheet) {
    Fail(ACtx, "nome de parâmetro ou campo vazio");
  }
}

// Leaves the box relative to its parent; the callers add the repeat offsets afterwards.
void ReadBox(const json& AObj, TLayoutElement& AElement, const TContext& ACtx) {
  AElement.X = Num(AObj, "x", 0, ACtx);
  AElement.Y = Num(AObj, "y", 0, ACtx);
  AElement.W = Num(AObj, "w", 0, ACtx);
  AElement.H = Num(AObj, "h", 0, ACtx);
  if (AElement.W < 0 || AElement.H < 0) Fail(ACtx, "largura e altura não podem ser negativas");
}

void ReadAlignment(const json& AObj, TLayoutElement& AElement, const TContext& ACtx) {
  std::string Align = Str(AObj, "align", ACtx);
  // A missing or empty "align" keeps the alignment the element already has.
  if (!Align.empty() && !TryParseAlignment(Align, AElement.Alignment)) {
    Fail(ACtx, "alinhamento desconhecido \"" + Align + "\"");
  }
}

// On which sheets of a record an element shows: texts, and the lines drawn for them (a line to
// initial on the sheets after the first).
void ReadShow(const json& AObj, TLayoutElement& AElement, const TContext& ACtx) {
  const std::string Show = Str(AObj, "show", ACtx, "always");
  if (Show == "always") {
    AElement.ShowOn = TShowOn::Always;
  } else if (Show == "first") {
    AElement.ShowOn = TShowOn::First;
  } else if (Show == "continuation") {
    AElement.ShowOn = TShowOn::Continuation;
  } else {
    Fail(ACtx, "\"show\" deve ser \"always\", \"first\" ou \"continuation\", não \"" + Show + "\"");
  }
}

// The keys every text element shares: line count, wrapping, on which sheets it shows.
void ReadTextOptions(const json& AObj, TLayoutElement& AElement, const TContext& ACtx) {
  AElement.MaxLines = static_cast<int>(Int(AObj, "lines", 1, 1, 1000, ACtx));
  if (auto It = AObj.find("wrap"); It != AObj.end()) {
    if (!It->is_boolean()) Fail(ACtx, "\"wrap\" deve ser true ou false");
    AElement.Wrap = It->get<bool>();
  }
  ReadShow(AObj, AElement, ACtx);
  AElement.ContinuedSuffix = Str(AObj, "continuedSuffix", ACtx);
}

// Declared ahead because ExpandList and Expand call each other.
void Expand(const json& AObj, double ADx, double ADy, const TContext& ACtx, std::vector<TLayoutElement>& AOut);

void ExpandList(const json& AList, double ADx, double ADy, const TContext& ACtx, std::vector<TLayoutElement>& AOut) {
  if (!AList.is_array()) Fail(ACtx, "\"elements\" deve ser uma lista");
  for (std::size_t I = 0; I < AList.size(); ++I) {
    TContext Ctx = ACtx;
    // Places add up as the nesting deepens and count from 1, for example: seção 2, elemento 3,
    // elemento 1. The name is added only if it is a string; contains() is false for anything but
    // an object, so a wrong item gets as far as Expand, which reports it.
    Ctx.Where = ACtx.Where + ", elemento " + std::to_string(I + 1);
    if (AList[I].contains("name") && AList[I]["name"].is_string()) {
      Ctx.Where += " \"" + AList[I]["name"].get<std::string>() + "\"";
    }
    Expand(AList[I], ADx, ADy, Ctx, AOut);
  }
}

void Expand(const json& AObj, double ADx, double ADy, const TContext& ACtx, std::vector<TLayoutElement>& AOut) {
  if (!AObj.is_object()) Fail(ACtx, "elemento deve ser um objeto");
  const std::string Type = Str(AObj, "type", ACtx);
  TLayoutElement E;
  // Read before the type is known, since a repeat uses this font too, as the base for its
  // children.
  E.Font = ReadFont(AObj, ACtx.Font, ACtx);
  E.LineWidth = Num(AObj, "width", 0.2, ACtx);
  if (Type == "label" || Type == "field") {
    ReadBox(AObj, E, ACtx);
    E.X += ADx;
    E.Y += ADy;
    E.Name = Str(AObj, "name", ACtx);
    ReadAlignment(AObj, E, ACtx);
    ReadTextOptions(AObj, E, ACtx);
    if (Type == "label") {
      E.Kind = TElementKind::Label;
      E.Caption = Str(AObj, "caption", ACtx);
    } else {
      E.Kind = TElementKind::Field;
      E.Caption = Str(AObj, "prefix", ACtx);
      E.Suffix = Str(AObj, "suffix", ACtx);
      E.Format = Str(AObj, "format", ACtx);
      ReadSource(AObj, E, ACtx);
    }
    AOut.push_back(std::move(E));
  } else if (Type == "line") {
    E.Kind = TElementKind::Line;
    E.X = Num(AObj, "x1", 0, ACtx) + ADx;
    E.Y = Num(AObj, "y1", 0, ACtx) + ADy;
    // A line's W and H are signed extents, not sizes. With x1 = 10, x2 = 4 and ADx = 5, X is 15
    // and W is 4 + 5 - 15 = -6. E.X already includes ADx, so the offset must be added to x2 as
    // well.
    E.W = Num(AObj, "x2", 0, ACtx) + ADx - E.X;
    E.H = Num(AObj, "y2", 0, ACtx) + ADy - E.Y;
    ReadShow(AObj, E, ACtx);
    AOut.push_back(std::move(E));
  } else if (Type == "box") {
    E.Kind = TElementKind::Box;
    ReadBox(AObj, E, ACtx);
    E.X += ADx;
    E.Y += ADy;
    E.Fill = Num(AObj, "fill", -1, ACtx);
    AOut.push_back(std::move(E));
  } else if (Type == "cell") {
    // A form cell: a frame, a small caption at its top and the value under it.
    TLayoutElement Box;
    Box.Kind = TElementKind::Box;
    ReadBox(AObj, Box, ACtx);
    Box.X += ADx;
    Box.Y += ADy;
    Box.LineWidth = E.LineWidth;
    Box.Fill = Num(AObj, "fill", -1, ACtx);
    const double CaptionSize = Num(AObj, "captionSize", ACtx.CaptionSize, ACtx);
    // One line of the caption face (its line height is about 1.17 em), so the value below it has
    // room to stay clear of the cell's bottom rule.
    const double CaptionH = CaptionSize * 25.4 / 72.0 * 1.17;
    TLayoutElement Caption;
    Caption.Kind = TElementKind::Label;
    Caption.Name = Str(AObj, "captionName", ACtx);
    Caption.Caption = Str(AObj, "caption", ACtx);
    Caption.X = Box.X;
    Caption.Y = Box.Y + 0.25;
    Caption.W = Box.W;
    Caption.H = CaptionH;
    // The caption takes the inherited font, not the cell's own "font", which goes to the value
    // alone through the copy of E below.
    Caption.Font = ACtx.Font;
    Caption.Font.Size = CaptionSize;
    Caption.Font.Bold = false;
    TLayoutElement Value = E;
    Value.Kind = TElementKind::Field;
    Value.Name = Str(AObj, "name", ACtx);
    Value.X = Box.X;
    Value.Y = Caption.Y + CaptionH;
    Value.W = Box.W;
    // With a caption of 5 points, CaptionH is 5 * 25.4 / 72 * 1.17, about 2.06 mm, and the value
    // starts about 2.31 mm below the cell's top. A cell 8 mm high leaves it about 5.69 mm; one of
    // 2.3 mm or less is refused.
    Value.H = Box.H - (Value.Y - Box.Y);
    if (Value.H <= 0) Fail(ACtx, "célula baixa demais para legenda e valor");
    Value.Caption = Str(AObj, "prefix", ACtx);
    Value.Suffix = Str(AObj, "suffix", ACtx);
    Value.Format = Str(AObj, "format", ACtx);
    ReadTextOptions(AObj, Value, ACtx);
    // Must follow ReadTextOptions, which sets the value's ShowOn. The caption then shows on the
    // same sheets as its value, while the frame keeps the default.
    Caption.ShowOn = Value.ShowOn;
    ReadAlignment(AObj, Value, ACtx);
    ReadSource(AObj, Value, ACtx);
    AOut.push_back(std::move(Box));
    AOut.push_back(std::move(Caption));
    AOut.push_back(std::move(Value));
  } else if (Type == "repeat") {
    const long Count = Int(AObj, "count", 0, 0, 1000, ACtx);
    const long Start = Int(AObj, "start", 0, -1000000, 1000000, ACtx);
    const long Step = Int(AObj, "step", 1, -1000, 1000, ACtx);
    const double Dx = Num(AObj, "dx", 0, ACtx);
    const double Dy = Num(AObj, "dy", 0, ACtx);
    if (Count < 0 || Count > 1000) Fail(ACtx, "\"count\" fora de 0..1000");
    auto It = AObj.find("elements");
    if (It == AObj.end()) Fail(ACtx, "\"repeat\" sem \"elements\"");
    TContext Ctx = ACtx;
    // Children without a font of their own take the repeat's, which itself falls back to the
    // band's.
    Ctx.Font = E.Font;
    // Start 10 with step -2 gives 10, 8, 6 and so on. Positions are multiplied out from the row
    // number instead of being summed, so rounding does not build up over many rows, and the
    // offsets of an enclosing repeat are added on top. A count of 0 yields nothing, though
    // "elements" is still required.
    for (long R = 0; R < Count; ++R) {
      ExpandList(SubstituteAll(*It, Start + R * Step), ADx + Dx * static_cast<double>(R),
                 ADy + Dy * static_cast<double>(R), Ctx, AOut);
    }
  } else {
    Fail(ACtx, "tipo de elemento desconhecido \"" + Type + "\"");
  }
}

// Header and footer are read with section 0, a number the checks in LayoutFromJson refuse for real
// sections.
TLayoutBand ReadBand(const json& AObj, int ASection, const TContext& ACtx) {
  if (!AObj.is_object()) Fail(ACtx, "banda deve ser um objeto");
  TLayoutBand Band;
  Band.Section = ASection;
  Band.Height = Num(AObj, "height", 0, ACtx);
  if (Band.Height < 0) Fail(ACtx, "altura negativa");
  Band.Next = static_cast<int>(Int(AObj, "next", 0, 0, 1000, ACtx));
  Band.GroupBy = Str(AObj, "groupBy", ACtx);
  TContext Ctx = ACtx;
  Ctx.Font = ReadFont(AObj, ACtx.Font, ACtx);
  if (auto It = AObj.find("elements"); It != AObj.end()) ExpandList(*It, 0, 0, Ctx, Band.Elements);
  // Looks at the expanded list, so an element that wraps inside a repeat marks the band too.
  for (const TLayoutElement& E : Band.Elements) Band.HasWrap = Band.HasWrap || E.Wrap;
  return Band;
}

}  // namespace

TLayout LayoutFromJson(const json& AJson) {
  TContext Ctx;
  Ctx.Where = "layout";
  if (!AJson.is_object()) Fail(Ctx, "o layout deve ser um objeto JSON");
  TLayout Layout;
  Layout.Name = Str(AJson, "name", Ctx);
  if (std::string Unit = Str(AJson, "unit", Ctx, "mm"); Unit != "mm") Fail(Ctx, "unidade deve ser \"mm\"");
  if (auto P = AJson.find("page"); P != AJson.end()) {
    // Passing the current member as the default keeps TLayout's own page size and margins for the
    // keys left out.
    Layout.PageWidth = Num(*P, "width", Layout.PageWidth, Ctx);
    Layout.PageHeight = Num(*P, "height", Layout.PageHeight, Ctx);
    if (auto M = P->find("margins"); M != P->end()) {
      Layout.MarginLeft = Num(*M, "left", Layout.MarginLeft, Ctx);
      Layout.MarginTop = Num(*M, "top", Layout.MarginTop, Ctx);
      Layout.MarginRight = Num(*M, "right", Layout.MarginRight, Ctx);
      Layout.MarginBottom = Num(*M, "bottom", Layout.MarginBottom, Ctx);
    }
  }
  // The font and caption size have to be in Ctx before the first band is read, because each band
  // works on a copy of it.
  Ctx.Font = ReadFont(AJson, TFontDef{}, Ctx);
  Ctx.CaptionSize = Num(AJson, "captionSize", Ctx.CaptionSize, Ctx);
  if (auto H = AJson.find("pageHeader"); H != AJson.end()) {
    TContext C = Ctx;
    C.Where = "cabeçalho de página";
    Layout.PageHeader = ReadBand(*H, 0, C);
  }
  if (auto F = AJson.find("pageFooter"); F != AJson.end()) {
    TContext C = Ctx;
    C.Where = "rodapé de página";
    Layout.PageFooter = ReadBand(*F, 0, C);
  }
  auto S = AJson.find("sections");
  if (S == AJson.end() || !S->is_array()) Fail(Ctx, "\"sections\" deve ser uma lista");
  for (const auto& B : *S) {
    TContext C = Ctx;
    C.Where = "seção";
    if (!B.is_object() || !B.contains("section") || !B["section"].is_number_integer()) {
      Fail(C, "cada seção precisa de \"section\" com o seu número");
    }
    // Read as 64 bits and checked before narrowing: 4294967297 cast straight to int would
    // typically become section 1. Unlike the values read through Int, a section written as 3.0 is
    // refused, since the parser stores it as a floating-point number.
    const std::int64_t Numero = B["section"].get<std::int64_t>();
    if (Numero <= 0 || Numero > 100000) {
      C.Where = "seção";
      Fail(C, "número de seção deve ser de 1 a 100000");
    }
    const int Number = static_cast<int>(Numero);
    C.Where = "seção " + std::to_string(Number);
    if (Number <= 0) Fail(C, "número de seção deve ser positivo");
    // Without this check emplace would keep the first band and silently drop the second.
    if (Layout.Sections.count(Number) != 0) Fail(C, "seção repetida");
    Layout.Sections.emplace(Number, ReadBand(B, Number, C));
  }
  // Comes after the loop over the sections, since FindSection can find only those already loaded.
  // The key itself is optional.
  if (auto R = AJson.find("recordSection"); R != AJson.end()) {
    if (!R->is_number_integer()) Fail(Ctx, "\"recordSection\" deve ser o número de uma seção");
    const std::int64_t SectionName = R->get<std::int64_t>();
    if (SectionName <= 0 || SectionName > 100000) Fail(Ctx, "\"recordSection\" não é uma seção do layout");
    Layout.RecordSection = static_cast<int>(SectionName);
    if (Layout.FindSection(Layout.RecordSection) == nullptr) Fail(Ctx, "\"recordSection\" não é uma seção do layout");
  }
  // Left to the end, when page size, margins, header and footer all have their final values.
  if (Layout.BodyHeight() <= 0 || Layout.BodyWidth() <= 0) Fail(Ctx, "margens, cabeçalho e rodapé não deixam espaço");
  return Layout;
}

// A file that cannot be opened or is not JSON raises Exception; a fault in the layout's content
// raises EConvertError. Both carry the path, which LayoutFromJson does not know.
TLayout LoadLayout(const std::string& APath) {
  std::ifstream In(PathFromUtf8(APath), std::ios::binary);
  if (!In) throw Exception("Não foi possível ler o layout \"" + APath + "\": " + SystemReason(errno));
  json J;
  try {
    J = json::parse(In);
  } catch (const json::exception& E) {
    throw Exception("Layout \"" + APath + "\" não é JSON válido: " + E.what());
  }
  // Besides the errors from Fail, the JSON library throws its own when a value has the wrong type,
  // as for "bold": 1 in a font. Both are thrown again as EConvertError, so callers need not know
  // the library's exceptions.
  try {
    return LayoutFromJson(J);
  } catch (const json::exception& E) {
    throw EConvertError("Layout \"" + APath + "\": " + E.what());
  } catch (const EConvertError& E) {
    throw EConvertError("\"" + APath + "\": " + E.Message());
  }
}
