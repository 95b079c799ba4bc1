// Text fitting with Pango. The cut is computed here rather than left to Pango's own ellipsizing so
// that the page model can report the text as it is printed, character for character.
#include "TextFitter.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <pango/pangocairo.h>

namespace {

constexpr double MmPerPoint = 25.4 / 72.0;

// Past this many bytes a text is fitted from the pieces of it that can show, not laid out whole:
// Pango shapes again what is left of a paragraph for every line it breaks, so laying out a long
// text costs the square of its length. Every text a record prints from sound data is far shorter.
constexpr std::size_t LongText = 4096;

// The start of AText at most ABytes long, not ending inside a character.
std::string_view Start(std::string_view AText, std::size_t ABytes) {
  if (ABytes >= AText.size()) return AText;
  while (ABytes > 0 && (static_cast<unsigned char>(AText[ABytes]) & 0xC0) == 0x80) --ABytes;
  return AText.substr(0, ABytes);
}

double ToMm(int APangoUnits) { return static_cast<double>(APangoUnits) / PANGO_SCALE * MmPerPoint; }
int ToPango(double AMm) { return static_cast<int>(std::floor(AMm / MmPerPoint * PANGO_SCALE)); }

using textfit::OneLine;
using textfit::RightTrimmed;

// Nothing in the text that Pango breaks a line at whatever the width: control characters (line
// and paragraph ends, tabs) and the Unicode next-line, line and paragraph separators.
bool BreaksNoLine(std::string_view AText) {
  for (std::size_t I = 0; I < AText.size(); ++I) {
    const auto C = static_cast<unsigned char>(AText[I]);
    if (C < 0x20 || C == 0x7F) return false;
    if (C == 0xC2 && I + 1 < AText.size() && static_cast<unsigned char>(AText[I + 1]) == 0x85) return false;
    if (C == 0xE2 && I + 2 < AText.size() && static_cast<unsigned char>(AText[I + 1]) == 0x80 &&
        (static_cast<unsigned char>(AText[I + 2]) == 0xA8 || static_cast<unsigned char>(AText[I + 2]) == 0xA9)) {
      return false;
    }
  }
  return true;
}

// The least recently used entry goes first, nearly: a clock. A hit only marks its entry; an
// insertion into a full cache passes over the marked entries (unmarking them) to the first
// unmarked one and takes its place. The index is open addressing over the entries' numbers with
// part of each key's hash beside it, so a lookup reads the index and the one entry it finds, where
// a list would touch its neighbours too: hundreds of lookups a page, each a cache miss or more.
// Keys are strings so one container serves both caches.
template <class TValue>
class TLru {
 public:
  explicit TLru(std::size_t ACapacity) : FEntries(ACapacity) {
    std::size_t Size = 1;
    while (Size < 2 * ACapacity) Size *= 2;
    FIndex.assign(Size, TSlot{});
    FMask = Size - 1;
  }
  TValue* Find(std::string_view AKey) {
    const auto Hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(AKey));
    for (std::size_t I = Hash & FMask;; I = (I + 1) & FMask) {
      const TSlot S = FIndex[I];
      if (S.Entry == 0) return nullptr;
      if (S.Hash == Hash) {
        TEntry& E = FEntries[S.Entry - 1];
        if (E.Key == AKey) {
          E.Used = true;
          return &*E.Value;
        }
      }
    }
  }
  // AKey must not be in the cache.
  TValue& Insert(std::string_view AKey, TValue AValue) {
    std::size_t At = FSize;
    if (FSize < FEntries.size()) {
      ++FSize;
    } else {
      while (FEntries[FHand].Used) {
        FEntries[FHand].Used = false;
        FHand = (FHand + 1) % FEntries.size();
      }
      At = FHand;
      FHand = (FHand + 1) % FEntries.size();
      Unindex(At);
    }
    TEntry& E = FEntries[At];
    E.Key.assign(AKey);
    E.Value.reset();
    E.Value.emplace(std::move(AValue));
    E.Used = true;
    const auto Hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(AKey));
    E.Hash = Hash;
    std::size_t I = Hash & FMask;
    while (FIndex[I].Entry != 0) I = (I + 1) & FMask;
    FIndex[I] = {static_cast<std::uint32_t>(At + 1), Hash};
    return *E.Value;
  }

 private:
  struct TEntry {
    std::string Key;
    std::optional<TValue> Value;
    std::uint32_t Hash = 0;
    bool Used = false;
  };
  struct TSlot {
    std::uint32_t Entry = 0;  // its number plus one; 0 for a free slot
    std::uint32_t Hash = 0;
  };
  // Takes the entry out of the index; the slots after it move back into the gap where their
  // probe sequence allows, so a lookup still stops at the first free slot.
  void Unindex(std::size_t AAt) {
    std::size_t I = FEntries[AAt].Hash & FMask;
    while (FIndex[I].Entry != AAt + 1) I = (I + 1) & FMask;
    for (std::size_t J = (I + 1) & FMask; FIndex[J].Entry != 0; J = (J + 1) & FMask) {
      const std::size_t Home = FIndex[J].Hash & FMask;
      if (((J - Home) & FMask) >= ((J - I) & FMask)) {
        FIndex[I] = FIndex[J];
        I = J;
      }
    }
    FIndex[I] = TSlot{};
  }
  std::vector<TEntry> FEntries;
  std::vector<TSlot> FIndex;
  std::size_t FMask = 0;
  std::size_t FSize = 0;  // entries in use
  std::size_t FHand = 0;  // the clock's hand
};

struct TLayoutRef {
  PangoLayout* Layout = nullptr;
  explicit TLayoutRef(PangoLayout* ALayout) : Layout(ALayout) {}
  TLayoutRef(TLayoutRef&& AOther) noexcept : Layout(std::exchange(AOther.Layout, nullptr)) {}
  TLayoutRef& operator=(TLayoutRef&&) = delete;
  ~TLayoutRef() { Reset(nullptr); }
  void Reset(PangoLayout* ALayout) {
    if (Layout != nullptr) g_object_unref(Layout);
    Layout = ALayout;
  }
};

// What pango_cairo_show_layout would give cairo for a one-line layout's runs (its renderer's steps:
// the runs one after another from the line's origin at ALineX, each glyph at the run's advance so
// far). ARuns: the runs' glyph items, in the line's order, ended by null.
TGlyphLine GlyphsOfRuns(PangoGlyphItem* const* ARuns, const char* AText, int ALineX, int ABaseline) {
  TGlyphLine G;
  G.Plain = true;
  G.Baseline = ABaseline;
  int XOff = 0;
  for (PangoGlyphItem* const* R = ARuns; *R != nullptr && G.Plain; ++R) {
    PangoGlyphItem* Run = *R;
    PangoGlyphString* Glyphs = Run->glyphs;
    cairo_scaled_font_t* Font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(Run->item->analysis.font));
    if (Run->y_offset != 0 || Run->start_x_offset != 0 || Run->end_x_offset != 0 || (Run->item->analysis.level & 1) ||
        Font == nullptr || cairo_scaled_font_status(Font) != CAIRO_STATUS_SUCCESS) {
      G.Plain = false;
      break;
    }
    TGlyphLine::TRun Out;
    Out.Font.reset(cairo_scaled_font_reference(Font));
    Out.X = ALineX + XOff;
    int Position = 0;
    for (int I = 0; I < Glyphs->num_glyphs; ++I) {
      const PangoGlyphInfo& Gi = Glyphs->glyphs[I];
      if (Gi.glyph != PANGO_GLYPH_EMPTY) {
        if (Gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
          // Pango draws a box for an unknown character, and nothing for an unknown space.
          if (Gi.glyph != (0x20 | PANGO_GLYPH_UNKNOWN_FLAG)) G.Plain = false;
        } else {
          if (!Out.Ink) {
            cairo_glyph_t One{Gi.glyph, 0, 0};
            cairo_text_extents_t Box;
            cairo_scaled_font_glyph_extents(Font, &One, 1, &Box);
            Out.Ink = Box.width > 0 && Box.height > 0;
            Out.InkGlyph = Out.Glyphs.size();
            Out.InkX = Box.x_bearing;
            Out.InkY = Box.y_bearing;
            Out.InkW = Box.width;
            Out.InkH = Box.height;
          }
          Out.Glyphs.push_back({Gi.glyph, Position + Gi.geometry.x_offset, Gi.geometry.y_offset});
        }
      }
      Position += Gi.geometry.width;
    }
    PangoGlyphItemIter Cluster;
    if (pango_glyph_item_iter_init_start(&Cluster, Run, AText)) {
      do {
        TGlyphLine::TCluster C;
        C.Bytes = Cluster.end_index - Cluster.start_index;
        C.Glyphs = Cluster.end_glyph - Cluster.start_glyph;
        for (int I = Cluster.start_glyph; I < Cluster.end_glyph; ++I) {
          const PangoGlyph Glyph = Glyphs->glyphs[I].glyph;
          if (Glyph == PANGO_GLYPH_EMPTY || (Glyph & PANGO_GLYPH_UNKNOWN_FLAG)) --C.Glyphs;
        }
        // A cluster without glyphs reads differently once it sits among other texts' glyphs.
        if (C.Bytes < 1 || C.Glyphs < 1) G.Plain = false;
        Out.Clusters.push_back(C);
      } while (pango_glyph_item_iter_next_cluster(&Cluster));
    }
    Out.Text.assign(AText + Run->item->offset, static_cast<std::size_t>(Run->item->length));
    XOff += pango_glyph_string_get_width(Glyphs);
    G.Runs.push_back(std::move(Out));
  }
  if (!G.Plain) G.Runs.clear();
  return G;
}

// The same for a one-line layout.
TGlyphLine GlyphsOf(PangoLayout* ALayout) {
  PangoLayoutIter* It = pango_layout_get_iter(ALayout);
  PangoRectangle Logical;
  pango_layout_iter_get_line_extents(It, nullptr, &Logical);
  const int LineX = Logical.x;
  const int Baseline = pango_layout_iter_get_baseline(It);
  const bool More = pango_layout_iter_next_line(It);
  pango_layout_iter_free(It);
  std::vector<PangoGlyphItem*> Runs;
  PangoLayoutLine* Line = pango_layout_get_line_readonly(ALayout, 0);
  for (GSList* R = Line != nullptr ? Line->runs : nullptr; R != nullptr; R = R->next) {
    Runs.push_back(static_cast<PangoGlyphItem*>(R->data));
  }
  Runs.push_back(nullptr);
  TGlyphLine G = GlyphsOfRuns(Runs.data(), pango_layout_get_text(ALayout), LineX, Baseline);
  if (More) {
    G.Plain = false;
    G.Runs.clear();
  }
  return G;
}

// Appends a fixed-width binary field, so that keys made of several parts cannot run into each other.
template <class T>
void Append(std::string& AKey, T AValue) {
  AKey.append(reinterpret_cast<const char*>(&AValue), sizeof AValue);
}

}  // namespace

struct TTextFitter::TImpl {
  PangoContext* Context = nullptr;
  struct TFont {
    TFontDef Def;
    PangoFontDescription* Desc = nullptr;
    PangoLayout* Wrap = nullptr;     // for texts of several lines; set to each field's width
    PangoAttrList* Attrs = nullptr;  // what a one-line layout in the font gives its text
    int LineHeight = 0;              // Pango units
    int EllipsisWidth = -1;          // Pango units; measured at the first cut
    // What itemizing gave a text of Latin letters (0) or of none (1) among the first 256 characters:
    // one item, whose copy serves a later text of the same kind whose characters (spaces aside)
    // all came out in that item's font before. See Itemized.
    struct TKnown {
      PangoItem* Item = nullptr;
      std::uint64_t Chars[4] = {0, 0, 0, 0};
    } Known[2];
  };
  // A handful per layout: a search through them is cheaper than building a key.
  std::vector<TFont> Fonts;

  struct TShaped {
    TLayoutRef Layout;          // only while needed: for a plain text the glyphs say it all
    int Width = 0, Height = 0;  // Pango units
    std::shared_ptr<const TGlyphLine> Glyphs;
  };
  TLru<TShaped> Shaped{ShapedCapacity};

  // What a fit depends on besides the field's position: the lines' texts and sizes.
  struct TFitLine {
    std::size_t Index = 0;  // of the line in the wrapped text
    std::string Text;
    int Width = 0, Height = 0;
    bool Cut = false;
    std::shared_ptr<const TGlyphLine> Glyphs;
  };
  struct TFit {
    std::size_t Pieces = 0;  // lines of the wrapped text, the ones left out included
    std::vector<TFitLine> Lines;
  };
  TLru<TFit> Fitted{FittedCapacity};
  // A long text is not kept among the others (each would hold its whole text as a key), only the
  // last one: the engine measures a growing field before it draws it.
  std::string LongKey;
  TFit LongFit;
  std::string Key;  // reused for every lookup: most find their entry and need no copy of it

  ~TImpl() {
    for (TFont& F : Fonts) {
      for (TFont::TKnown& K : F.Known) {
        if (K.Item != nullptr) pango_item_free(K.Item);
      }
      pango_attr_list_unref(F.Attrs);
      g_object_unref(F.Wrap);
      pango_font_description_free(F.Desc);
    }
    if (Context != nullptr) g_object_unref(Context);
  }

  std::size_t Font(const TFontDef& AFont) {
    for (std::size_t I = 0; I < Fonts.size(); ++I) {
      const TFontDef& D = Fonts[I].Def;
      if (D.Size == AFont.Size && D.Bold == AFont.Bold && D.Family == AFont.Family) return I;
    }
    TFont F;
    F.Def = AFont;
    F.Desc = pango_font_description_new();
    pango_font_description_set_family(F.Desc, AFont.Family.c_str());
    pango_font_description_set_weight(F.Desc, AFont.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(F.Desc, AFont.Size * PANGO_SCALE);
    F.Wrap = NewLayout(F.Desc);
    // As a layout in one-paragraph mode sees its text (its effective attributes).
    F.Attrs = pango_attr_list_new();
    pango_attr_list_insert(F.Attrs, pango_attr_font_desc_new(F.Desc));
    pango_attr_list_insert(F.Attrs, pango_attr_show_new(PANGO_SHOW_LINE_BREAKS));
    pango_layout_set_wrap(F.Wrap, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_single_paragraph_mode(F.Wrap, FALSE);
    int W = 0;
    pango_layout_set_text(F.Wrap, "Ag", -1);
    pango_layout_get_size(F.Wrap, &W, &F.LineHeight);
    Fonts.push_back(F);
    return Fonts.size() - 1;
  }

  PangoLayout* NewLayout(PangoFontDescription* ADescription) {
    PangoLayout* L = pango_layout_new(Context);
    pango_layout_set_font_description(L, ADescription);
    pango_layout_set_single_paragraph_mode(L, TRUE);
    return L;
  }

  PangoLayout* Layout(std::size_t AFont, std::string_view AText) {
    PangoLayout* L = NewLayout(Fonts[AFont].Desc);
    pango_layout_set_text(L, AText.data(), static_cast<int>(AText.size()));
    return L;
  }

  // The text laid out on one line in the font, from the cache or shaped now.
  TShaped& Shape(std::size_t AFont, std::string_view AText) {
    Key.clear();
    Append(Key, AFont);
    Key.append(AText);
    if (TShaped* Found = Shaped.Find(Key)) return *Found;
    TShaped Entry{TLayoutRef(nullptr), 0, 0, {}};
    if (!ShapeAlone(AFont, AText, Entry)) {
      Entry.Layout.Reset(Layout(AFont, AText));
      pango_layout_get_size(Entry.Layout.Layout, &Entry.Width, &Entry.Height);
      Entry.Glyphs = std::make_shared<const TGlyphLine>(GlyphsOf(Entry.Layout.Layout));
      if (Entry.Glyphs->Plain) Entry.Layout.Reset(nullptr);
    }
    return Shaped.Insert(Key, std::move(Entry));
  }

  // The items of a one-line text as pango_itemize_with_base_dir gives them, without itemizing where
  // its answer is known. A left-to-right text of characters below U+0100 (no C1 controls), all of
  // the Latin script or none (Common), is one run for the bidirectional, script, emoji and width
  // iterators alike, so it comes out as one item whose analysis depends only on the run's script,
  // except for its font: the fontset's first font that has the character, spaces taking their
  // neighbours' font. A character that once came out in a one-item text in the font chosen for
  // its script always will (the same fontset, the same first font that has it). A text whose
  // characters, spaces aside, all did so gets a copy of that item with its own length.
  GList* Itemized(std::size_t AFont, PangoDirection ADirection, std::string_view AText) {
    TFont& F = Fonts[AFont];
    int Script = -1;  // 0 Latin, 1 Common; -1 the text is not of the kind
    std::uint64_t Chars[4] = {0, 0, 0, 0};
    int Count = 0;
    bool Letters = false, Known = ADirection == PANGO_DIRECTION_LTR;
    for (const char* P = AText.data(); Known && P < AText.data() + AText.size(); P = g_utf8_next_char(P)) {
      const gunichar C = g_utf8_get_char(P);
      ++Count;
      const GUnicodeScript S = g_unichar_get_script(C);
      if (C >= 0x100 || (C >= 0x80 && C < 0xA0) || (S != G_UNICODE_SCRIPT_LATIN && S != G_UNICODE_SCRIPT_COMMON)) {
        Known = false;
        break;
      }
      Letters = Letters || S == G_UNICODE_SCRIPT_LATIN;
      // As the itemizer tells spaces (a no-break space, a soft hyphen) from the rest.
      const GUnicodeType T = g_unichar_type(C);
      if (T != G_UNICODE_SPACE_SEPARATOR && T != G_UNICODE_FORMAT) Chars[C >> 6] |= std::uint64_t{1} << (C & 63);
    }
    if (Known) Script = Letters ? 0 : 1;
    if (Script >= 0 && F.Known[Script].Item != nullptr) {
      const TFont::TKnown& K = F.Known[Script];
      bool All = (Chars[0] | Chars[1] | Chars[2] | Chars[3]) != 0;
      for (int I = 0; I < 4 && All; ++I) All = (Chars[I] & ~K.Chars[I]) == 0;
      if (All) {
        PangoItem* Item = pango_item_copy(K.Item);
        Item->length = static_cast<int>(AText.size());
        Item->num_chars = Count;
        return g_list_prepend(nullptr, Item);
      }
    }
    GList* Items = pango_itemize_with_base_dir(Context, ADirection, AText.data(), 0, static_cast<int>(AText.size()),
                                               F.Attrs, nullptr);
    if (Script >= 0 && Items != nullptr && Items->next == nullptr) {
      auto* Item = static_cast<PangoItem*>(Items->data);
      TFont::TKnown& K = F.Known[Script];
      if (Item->analysis.font != nullptr && Item->analysis.level == 0 && Item->offset == 0) {
        if (K.Item == nullptr) {
          K.Item = pango_item_copy(Item);
        }
        if (K.Item->analysis.font == Item->analysis.font && K.Item->analysis.script == Item->analysis.script &&
            K.Item->analysis.language == Item->analysis.language && K.Item->analysis.flags == Item->analysis.flags &&
            K.Item->analysis.gravity == Item->analysis.gravity) {
          for (int I = 0; I < 4; ++I) K.Chars[I] |= Chars[I];
        }
      }
    }
    return Items;
  }

  // A plain text (left to right, nothing that breaks a line or that only Pango's renderer draws)
  // itemized and shaped the way a one-line layout does it, with its size and glyphs taken in the
  // same steps, but without the layout: a layout also works out every character's break
  // properties and breaks lines, which was most of the cost of a text seen for the first time.
  // False: the text needs the layout.
  bool ShapeAlone(std::size_t AFont, std::string_view AText, TShaped& AOut) {
    if (AText.empty() || !BreaksNoLine(AText) ||
        !g_utf8_validate(AText.data(), static_cast<gssize>(AText.size()), nullptr)) {
      return false;
    }
    const int Length = static_cast<int>(AText.size());
    // The layout's own way to the paragraph's direction (deprecated for programs, still its own).
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    PangoDirection Direction = pango_find_base_dir(AText.data(), Length);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (Direction == PANGO_DIRECTION_NEUTRAL) Direction = pango_context_get_base_dir(Context);
    GList* Items = Itemized(AFont, Direction, AText);
    const PangoShapeFlags Flags =
        pango_context_get_round_glyph_positions(Context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
    std::vector<PangoGlyphItem> Runs;
    bool Plain = Items != nullptr;
    for (GList* I = Items; I != nullptr && Plain; I = I->next) {
      auto* Item = static_cast<PangoItem*>(I->data);
      if ((Item->analysis.level & 1) || (Item->analysis.flags & PANGO_ANALYSIS_FLAG_CENTERED_BASELINE) ||
          Item->analysis.font == nullptr) {
        Plain = false;
        break;
      }
      PangoGlyphItem Run{};
      Run.item = Item;
      Run.glyphs = pango_glyph_string_new();
      pango_shape_item(Item, AText.data(), Length, nullptr, Run.glyphs, Flags);
      Runs.push_back(Run);
    }
    if (Plain) {
      // The line's logical box as the layout unites its runs' boxes, from an empty box at the origin.
      PangoRectangle Line{0, 0, 0, 0};
      int X = 0;
      for (const PangoGlyphItem& Run : Runs) {
        PangoRectangle Logical;
        pango_glyph_string_extents(Run.glyphs, Run.item->analysis.font, nullptr, &Logical);
        int From = std::min(Line.x, X + Logical.x);
        Line.width = std::max(Line.x + Line.width, X + Logical.x + Logical.width) - From;
        Line.x = From;
        From = std::min(Line.y, Logical.y);
        Line.height = std::max(Line.y + Line.height, Logical.y + Logical.height) - From;
        Line.y = From;
        X += Logical.width;
      }
      std::vector<PangoGlyphItem*> Order;
      for (PangoGlyphItem& Run : Runs) Order.push_back(&Run);
      Order.push_back(nullptr);
      auto Glyphs = std::make_shared<TGlyphLine>(GlyphsOfRuns(Order.data(), AText.data(), Line.x, -Line.y));
      Plain = Glyphs->Plain;
      if (Plain) {
        AOut.Width = Line.width;
        AOut.Height = Line.height;
        AOut.Glyphs = std::move(Glyphs);
      }
    }
    for (PangoGlyphItem& Run : Runs) pango_glyph_string_free(Run.glyphs);
    g_list_free_full(Items, reinterpret_cast<GDestroyNotify>(pango_item_free));
    return Plain;
  }

  // The longest start of AText that fits in AAvail with the ellipsis. The cut point is read from
  // the glyph positions of AText, so a cut costs one more shaping in the usual case, not a search.
  bool Cut(std::size_t AFont, const std::string& AText, int AAvail, TFitLine& AOut) {
    TFont& F = Fonts[AFont];
    if (F.EllipsisWidth < 0) F.EllipsisWidth = Shape(AFont, Ellipsis).Width;
    if (F.EllipsisWidth > AAvail) return false;
    std::size_t Keep = AText.size();
    {
      // Read before any other shaping: a later insertion may push this entry out of the cache.
      TShaped& Full = Shape(AFont, AText);
      if (Full.Width + F.EllipsisWidth > AAvail) {
        // The cache keeps no layout to ask: the text laid out again gives the same positions.
        const TLayoutRef Cutting(Layout(AFont, AText));
        int Index = 0, Trailing = 0;
        pango_layout_line_x_to_index(pango_layout_get_line_readonly(Cutting.Layout, 0), AAvail - F.EllipsisWidth,
                                     &Index, &Trailing);
        Keep = std::min(static_cast<std::size_t>(std::max(Index, 0)), AText.size());
      }
    }
    for (;;) {
      AOut.Text = RightTrimmed(std::string_view(AText).substr(0, Keep)) + Ellipsis;
      const TShaped& Candidate = Shape(AFont, AOut.Text);
      AOut.Width = Candidate.Width;
      AOut.Height = Candidate.Height;
      AOut.Glyphs = Candidate.Glyphs;
      if (AOut.Width <= AAvail || Keep == 0) break;
      // Kerning or shaping across the cut can make the new text a little wider: one character less.
      do {
        --Keep;
      } while (Keep > 0 && (static_cast<unsigned char>(AText[Keep]) & 0xC0) == 0x80);
    }
    return AOut.Width <= AAvail;
  }

  // The lines Pango breaks AText into at AAvail, as [start, length) byte ranges, at most AMaxLines + 1
  // of them (enough to tell whether text is left over). A long text is broken a window at a time:
  // a line's break depends only on the text from its start to a little past its end, so the lines
  // of a window but its last two are the text's own, and the next window starts where they end.
  std::vector<std::pair<std::size_t, std::size_t>> Wrap(std::size_t AFont, std::string_view AText, int AAvail,
                                                        int AMaxLines) {
    std::vector<std::pair<std::size_t, std::size_t>> Lines;
    PangoLayout* L = Fonts[AFont].Wrap;
    pango_layout_set_width(L, AAvail);
    const std::size_t Wanted = static_cast<std::size_t>(AMaxLines) + 1;
    std::size_t From = 0, Window = 2 * LongText;
    while (Lines.size() < Wanted) {
      const std::string_view Part =
          AText.size() <= LongText ? AText : Start(AText.substr(From), std::max<std::size_t>(Window, 4));
      const bool Whole = From + Part.size() == AText.size();
      pango_layout_set_text(L, Part.data(), static_cast<int>(Part.size()));
      GSList* First = pango_layout_get_lines_readonly(L);
      const std::size_t Count = g_slist_length(First);
      if (!Whole && Count < 4) {
        Window *= 2;  // lines longer than the window: a wider one
        continue;
      }
      const std::size_t Take = Whole ? Count : Count - 2;
      std::size_t Taken = 0;
      for (GSList* R = First; R != nullptr && Taken < Take && Lines.size() < Wanted; R = R->next, ++Taken) {
        const auto* Line = static_cast<const PangoLayoutLine*>(R->data);
        Lines.emplace_back(From + static_cast<std::size_t>(Line->start_index), static_cast<std::size_t>(Line->length));
      }
      if (Whole) break;
      // The next window starts with the first line not taken (what lies between two lines, a
      // paragraph's end, belongs to neither).
      const auto* Next = static_cast<const PangoLayoutLine*>(g_slist_nth_data(First, static_cast<guint>(Take)));
      From += static_cast<std::size_t>(Next->start_index);
    }
    return Lines;
  }

  // Whether a one-line text is no wider than AAvail. Widths only grow with the text's length (a
  // kerning pair takes back less than its characters give), so a start wider than the field is enough.
  bool FitsWhole(std::size_t AFont, std::string_view AText, int AAvail) {
    const std::string_view Head = Start(AText, 2 * LongText);
    if (Head.size() < AText.size() && Width(AFont, Head) > AAvail) return false;
    return Width(AFont, AText) <= AAvail;
  }

  // How much of a long one-line text the cut needs: a start wider than the field by more than the
  // ellipsis and a margin, so that no character the cut keeps sees where that start ends.
  std::size_t CutStart(std::size_t AFont, std::string_view AText, int AAvail) {
    TFont& F = Fonts[AFont];
    if (F.EllipsisWidth < 0) F.EllipsisWidth = Shape(AFont, Ellipsis).Width;
    const int Need = AAvail + F.EllipsisWidth + 4 * F.LineHeight;
    std::size_t Bytes = 1024;
    while (Bytes < AText.size() && Width(AFont, Start(AText, Bytes)) <= Need) Bytes *= 2;
    return Bytes;
  }

  // A text's width, shaped outside the cache (the starts of a long text are seen once).
  int Width(std::size_t AFont, std::string_view AText) {
    TShaped Entry{TLayoutRef(nullptr), 0, 0, {}};
    if (ShapeAlone(AFont, AText, Entry)) return Entry.Width;
    const TLayoutRef L(Layout(AFont, AText));
    int W = 0, H = 0;
    pango_layout_get_size(L.Layout, &W, &H);
    return W;
  }

  TFit Compute(std::size_t AFont, const std::string& AText, int AAvail, int AMaxLines) {
    TFit Result;
    std::vector<std::string> Pieces;  // the texts of the lines, before cutting the last one
    bool More = false;                // text left over after the last line
    if (AMaxLines <= 1) {
      Pieces.push_back(OneLine(AText));
    } else if (BreaksNoLine(AText) &&
               (AText.size() <= LongText ? Shape(AFont, AText).Width <= AAvail : FitsWhole(AFont, AText, AAvail))) {
      // What wrapping gives a text that fits on one line and holds nothing that breaks one, without
      // laying it out again to be told so: most texts of wrapped fields are short.
      Pieces.push_back(RightTrimmed(AText));
    } else {
      const std::vector<std::pair<std::size_t, std::size_t>> Wrapped = Wrap(AFont, AText, AAvail, AMaxLines);
      const int Count = static_cast<int>(Wrapped.size());
      for (int I = 0; I < Count && I < AMaxLines; ++I) {
        const std::size_t Start = Wrapped[static_cast<std::size_t>(I)].first;
        const std::size_t Length =
            I + 1 == AMaxLines && Count > AMaxLines ? std::string::npos : Wrapped[static_cast<std::size_t>(I)].second;
        Pieces.push_back(OneLine(RightTrimmed(std::string_view(AText).substr(Start, Length))));
      }
      More = Count > AMaxLines;
    }
    Result.Pieces = Pieces.size();
    for (std::size_t I = 0; I < Pieces.size(); ++I) {
      TFitLine Out;
      Out.Index = I;
      const bool Last = I + 1 == Pieces.size();
      // A long piece is cut wherever it lies past the field, so only its start needs shaping.
      if (Pieces[I].size() > LongText && (Last && More ? true : !FitsWhole(AFont, Pieces[I], AAvail))) {
        Pieces[I] = std::string(Start(Pieces[I], CutStart(AFont, Pieces[I], AAvail)));
        if (!Cut(AFont, Pieces[I], AAvail, Out)) break;
        Out.Cut = true;
        if (!Out.Text.empty()) Result.Lines.push_back(std::move(Out));
        continue;
      }
      const TShaped& Piece = Shape(AFont, Pieces[I]);
      Out.Width = Piece.Width;
      Out.Height = Piece.Height;
      Out.Glyphs = Piece.Glyphs;
      if (Out.Width > AAvail || (Last && More)) {
        if (!Cut(AFont, Pieces[I], AAvail, Out)) break;
        Out.Cut = true;
      } else {
        Out.Text = std::move(Pieces[I]);
      }
      if (Out.Text.empty()) continue;
      Result.Lines.push_back(std::move(Out));
    }
    return Result;
  }
};

TTextFitter::TTextFitter(_PangoContext* AContext) : FImpl(std::make_unique<TImpl>()) {
  if (AContext != nullptr) {
    FImpl->Context = AContext;
    g_object_ref(AContext);
  } else {
    FImpl->Context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* Options = cairo_font_options_create();
    cairo_font_options_set_hint_style(Options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(Options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(FImpl->Context, Options);
    cairo_font_options_destroy(Options);
    pango_cairo_context_set_resolution(FImpl->Context, 72.0);
  }
  pango_context_set_round_glyph_positions(FImpl->Context, FALSE);
}

TTextFitter::~TTextFitter() = default;

_PangoLayout* TTextFitter::LayoutFor(const TFontDef& AFont, const std::string& AText) {
  const std::size_t Font = FImpl->Font(AFont);
  TImpl::TShaped& Entry = FImpl->Shape(Font, AText);
  if (Entry.Layout.Layout == nullptr) Entry.Layout.Reset(FImpl->Layout(Font, AText));
  return Entry.Layout.Layout;
}

const TGlyphLine& TTextFitter::GlyphsFor(const TFontDef& AFont, const std::string& AText) {
  return *FImpl->Shape(FImpl->Font(AFont), AText).Glyphs;
}

void TGlyphLine::TFontRelease::operator()(_cairo_scaled_font* AFont) const { cairo_scaled_font_destroy(AFont); }

double TTextFitter::LineHeight(const TFontDef& AFont) { return ToMm(FImpl->Fonts[FImpl->Font(AFont)].LineHeight); }

std::vector<TFittedLine> TTextFitter::Fit(const TTextRequest& ARequest, std::size_t* APieces) {
  std::vector<TFittedLine> Lines;
  if (APieces != nullptr) *APieces = 0;
  if (ARequest.Text.empty()) return Lines;
  const int Avail = ToPango(ARequest.W - 2 * Padding);
  if (Avail <= 0) return Lines;
  const std::size_t Font = FImpl->Font(ARequest.Font);
  const int LineHeight = FImpl->Fonts[Font].LineHeight;

  int MaxLines = ARequest.Grow ? ARequest.GrowLines : ARequest.MaxLines;
  if (!ARequest.Grow && MaxLines > 1 && LineHeight > 0) {
    int ByHeight = static_cast<int>(ARequest.H / ToMm(LineHeight));
    MaxLines = std::max(1, std::min(MaxLines, ByHeight));
  }
  MaxLines = std::max(MaxLines, 1);
  std::string& Key = FImpl->Key;
  Key.clear();
  Append(Key, Font);
  Append(Key, Avail);
  Append(Key, MaxLines);
  Key.append(ARequest.Text);
  const TImpl::TFit* Fit = nullptr;
  if (ARequest.Text.size() > LongText) {
    if (Key != FImpl->LongKey) {
      const std::string FitKey = Key;
      FImpl->LongFit = FImpl->Compute(Font, ARequest.Text, Avail, MaxLines);
      FImpl->LongKey = FitKey;
    }
    Fit = &FImpl->LongFit;
  } else {
    Fit = FImpl->Fitted.Find(Key);
  }
  if (Fit == nullptr) {
    // Computing shapes texts, and shaping reuses the key.
    const std::string FitKey = Key;
    TImpl::TFit Computed = FImpl->Compute(Font, ARequest.Text, Avail, MaxLines);
    Fit = &FImpl->Fitted.Insert(FitKey, std::move(Computed));
  }

  if (APieces != nullptr) *APieces = Fit->Pieces;
  // Positions are worked out for each request, in the same steps as ever, so that a fit from the
  // cache places its text to the last bit where a fresh one would.
  const double LineH = ToMm(LineHeight);
  const double Top = ARequest.Y + std::max(0.0, (ARequest.H - LineH * static_cast<double>(Fit->Pieces)) / 2);
  Lines.reserve(Fit->Lines.size());
  for (const TImpl::TFitLine& In : Fit->Lines) {
    TFittedLine Out;
    Out.Text = In.Text;
    Out.Cut = In.Cut;
    Out.Glyphs = In.Glyphs;
    Out.W = ToMm(In.Width);
    Out.H = ToMm(In.Height);
    switch (ARequest.Alignment) {
      case TAlignment::Left: Out.X = ARequest.X + Padding; break;
      case TAlignment::Center: Out.X = ARequest.X + (ARequest.W - Out.W) / 2; break;
      case TAlignment::Right: Out.X = ARequest.X + ARequest.W - Padding - Out.W; break;
    }
    Out.Y = Top + LineH * static_cast<double>(In.Index);
    Lines.push_back(std::move(Out));
  }
  return Lines;
}
