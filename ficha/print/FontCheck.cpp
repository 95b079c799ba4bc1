// Pango takes the closest face fontconfig has; a stand-in of another width makes the fitter cut
// texts that fit in the layout's face, so printing without the face itself is refused.
#include "ficha/print/FontCheck.h"
#include <set>
#include <string>
#include "host/rtl/SysUtils.h"
#if !defined(_WIN32)
#include <fontconfig/fontconfig.h>
#endif

namespace {

void Collect(const TLayoutBand& ABand, std::set<std::string>& AFamilies) {
  for (const TLayoutElement& E : ABand.Elements)
    if (E.Kind == TElementKind::Label || E.Kind == TElementKind::Field) AFamilies.insert(E.Font.Family);
}

#if !defined(_WIN32)
// The family fontconfig answers for AFamily, empty when it is that family (one of its names).
std::string StandIn(const std::string& AFamily) {
  FcPattern* Asked = FcPatternCreate();
  FcPatternAddString(Asked, FC_FAMILY, reinterpret_cast<const FcChar8*>(AFamily.c_str()));
  FcConfigSubstitute(nullptr, Asked, FcMatchPattern);
  FcDefaultSubstitute(Asked);
  FcResult Result = FcResultNoMatch;
  FcPattern* Match = FcFontMatch(nullptr, Asked, &Result);
  FcPatternDestroy(Asked);
  if (Match == nullptr) return "nenhuma fonte";
  std::string First;
  FcChar8* Name = nullptr;
  for (int I = 0; FcPatternGetString(Match, FC_FAMILY, I, &Name) == FcResultMatch; ++I) {
    if (FcStrCmpIgnoreCase(Name, reinterpret_cast<const FcChar8*>(AFamily.c_str())) == 0) {
      FcPatternDestroy(Match);
      return "";
    }
    if (I == 0) First = reinterpret_cast<const char*>(Name);
  }
  FcPatternDestroy(Match);
  return First.empty() ? "uma fonte sem nome" : "\"" + First + "\"";
}
#endif

}  // namespace

void CheckLayoutFonts(const TLayout& ALayout) {
#if defined(_WIN32)
  (void)ALayout;
#else
  std::set<std::string> Families;
  Collect(ALayout.PageHeader, Families);
  Collect(ALayout.PageFooter, Families);
  for (const auto& [Section, Band] : ALayout.Sections) Collect(Band, Families);
  for (const std::string& Family : Families) {
    const std::string Instead = StandIn(Family);
    if (Instead.empty()) continue;
    // The record's own face is the one a Debian machine most often lacks.
    const std::string Package =
        Family.rfind("DejaVu", 0) == 0 ? " (no Debian: apt-get install fonts-dejavu-extra)" : "";
    throw Exception("a fonte \"" + Family + "\" do layout não está instalada" + Package + "; o fontconfig daria " +
                    Instead + " no lugar e os textos sairiam cortados");
  }
#endif
}
