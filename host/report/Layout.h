// The report layout: page geometry, page header and footer, and numbered sections (bands) made of
// labels, fields, lines and boxes. Loaded from JSON (format in reports/README.md); the compound
// elements of the file ("cell", "repeat") are expanded at load time, so the engine sees four kinds.
#pragma once
#include <map>
#include <string>
#include <vector>
#include <nlohmann/json_fwd.hpp>
#include "../rtl/SysUtils.h"

enum class TAlignment : std::uint8_t { Left, Center, Right };

// "npqaLeft", "npqaCenter", "npqaRight" (also "left", "center", "right"); false when unknown.
NHOST_API bool TryParseAlignment(std::string_view AText, TAlignment& AAlignment);

struct NHOST_API TFontDef {
  std::string Family = "DejaVu Sans";
  double Size = 7.5;  // points
  bool Bold = false;
  bool operator==(const TFontDef&) const = default;
};

enum class TElementKind : std::uint8_t { Label, Field, Line, Box };
// Where a field takes its text from.
// RecordSheet: "x de y", the sheet within the record and the record's sheet count.
enum class TFieldSource : std::uint8_t { None, Param, DataField, PageNumber, PrintDate, RecordSheet };
// Which sheets of a record show an element: every one, the record's first, or the ones after it.
enum class TShowOn : std::uint8_t { Always, First, Continuation };

// Coordinates in millimetres: x from the left margin, y from the top of the band.
struct NHOST_API TLayoutElement {
  TElementKind Kind = TElementKind::Label;
  std::string Name;                   // labels and fields: the name RepObjCaption/RepObjProperty use
  double X = 0, Y = 0, W = 0, H = 0;  // lines: from (X, Y) to (X + W, Y + H)
  // Labels: the caption; fields: text shown before a non-empty value.
  std::string Caption;
  std::string Suffix;  // fields: text shown after a non-empty value
  TFieldSource Source = TFieldSource::None;
  std::string SourceName;  // parameter or dataset field
  std::string Format;      // FormatFloat pattern for numeric dataset fields
  TAlignment Alignment = TAlignment::Left;
  TFontDef Font;
  int MaxLines = 1;  // a longer text wraps up to this many lines, then is cut
  // Wraps without a limit and grows its band: the rows below move down, and the boxes and rules
  // that reach the field's bottom edge stretch with it.
  bool Wrap = false;
  TShowOn ShowOn = TShowOn::Always;
  // Appended to the text when a heading is placed again at the top of a sheet its block continues on.
  std::string ContinuedSuffix;
  double LineWidth = 0.2;  // lines and boxes, millimetres
  double Fill = -1;        // boxes: grey level 0..1 of the filling; negative: none
};

struct NHOST_API TLayoutBand {
  int Section = 0;    // 0 for the page header and footer
  double Height = 0;  // millimetres
  int Next = 0;       // the band that follows it (a heading's detail); 0: Section + 1
  // A band whose parameter GroupBy is blank belongs with the band before it (the later turns of a
  // weekday): such a group is never split between two sheets, unless it fills a sheet alone.
  std::string GroupBy;
  bool HasWrap = false;  // some element wraps, so the band's height depends on its texts
  std::vector<TLayoutElement> Elements;
};

struct NHOST_API TLayout {
  std::string Name;
  double PageWidth = 297, PageHeight = 210;  // A4 landscape
  double MarginLeft = 10, MarginTop = 8, MarginRight = 10, MarginBottom = 8;
  TLayoutBand PageHeader, PageFooter;
  std::map<int, TLayoutBand> Sections;
  // The band that opens a record (0: none). A record always starts a sheet of its own, and its
  // sheets are held until it ends, so that each can say "Folha x de y".
  int RecordSection = 0;

  const TLayoutBand* FindSection(int ASection) const;
  // The band that follows a heading when the page-fit question counts its details.
  const TLayoutBand* NextOf(int ASection) const;
  double BodyTop() const { return MarginTop + PageHeader.Height; }
  double BodyBottom() const { return PageHeight - MarginBottom - PageFooter.Height; }
  double BodyHeight() const { return BodyBottom() - BodyTop(); }
  double BodyWidth() const { return PageWidth - MarginLeft - MarginRight; }
};

// EConvertError naming the place of the fault (section, element) when the JSON is not a layout.
NHOST_API TLayout LayoutFromJson(const nlohmann::json& AJson);
// What is wrong with a text the JSON parser refused, in one Portuguese line (the byte where it stopped),
// for the layout and definition loaders alike.
NHOST_API std::string JsonSyntaxError(const std::exception& AError);
// Reads and parses a layout file; Exception naming the file when it cannot be read or parsed.
NHOST_API TLayout LoadLayout(const std::string& APath);
