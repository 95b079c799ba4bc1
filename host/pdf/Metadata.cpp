// The XMP packet is written by hand: a handful of properties whose text needs only XML's escapes,
// not a library.
#include "Metadata.h"
#include <cstdio>

namespace {
// Works in one pass over the input, so the ampersands it inserts are not escaped again: "A&B"
// gives "A&amp;B".
std::string Escaped(const std::string& AText) {
  std::string R;
  R.reserve(AText.size());
  for (char C : AText) {
    switch (C) {
      case '&': R += "&amp;"; break;
      case '<': R += "&lt;"; break;
      case '>': R += "&gt;"; break;
      case '"': R += "&quot;"; break;
      // Without the cast, a signed char would make the bytes of multi-byte UTF-8 characters
      // negative, and accented letters would be dropped as control characters.
      default:
        // XML 1.0 has no place for the other control characters.
        if (static_cast<unsigned char>(C) >= 0x20 || C == '\t' || C == '\n' || C == '\r') R += C;
    }
  }
  return R;
}

std::string Joined(const std::vector<std::string>& AItems) {
  std::string R;
  for (const std::string& S : AItems) R += (R.empty() ? "" : "; ") + S;
  return R;
}
}  // namespace

std::string DocumentAuthor(const std::string& AExplicit, const std::vector<std::string>& ACompanies,
                           const std::string& AFallback) {
  if (!AExplicit.empty()) return AExplicit;
  if (!ACompanies.empty()) return Joined(ACompanies);
  return AFallback;
}

std::string CompaniesSubject(const std::vector<std::string>& ACompanies) {
  return ACompanies.empty() ? std::string() : "Empresas: " + Joined(ACompanies);
}

std::string IsoDate(std::time_t AWhen) {
  std::tm Local{};
  localtime_r(&AWhen, &Local);
  char Text[40];
  std::strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%S", &Local);
  // tm_gmtoff is in seconds east of UTC: -10800 becomes -180 minutes, written "-03:00".
  const int Offset = static_cast<int>(Local.tm_gmtoff / 60);
  if (Offset == 0) return std::string(Text) + "Z";
  // The sign is written apart from the magnitude, since an offset of -30 minutes has zero hours
  // and would lose it; the remainder keeps the hours within two digits.
  const int Minutes = (Offset < 0 ? -Offset : Offset) % (24 * 60);
  char Zone[32];
  std::snprintf(Zone, sizeof Zone, "%c%02d:%02d", Offset < 0 ? '-' : '+', Minutes / 60, Minutes % 60);
  return Text + std::string(Zone);
}

// Expects the layout IsoDate writes, and gives an empty string for anything shorter than 19
// characters of date and time plus a zone of at least one.
std::string PdfDate(const std::string& AIso) {
  // "YYYY-MM-DDThh:mm:ss" then "Z" or "+hh:mm".
  if (AIso.size() < 20) return std::string();
  std::string R = "D:";
  for (std::size_t I = 0; I < 19; ++I)
    if (AIso[I] >= '0' && AIso[I] <= '9') R += AIso[I];
  const std::string Zone = AIso.substr(19);
  if (Zone == "Z") return R + "Z";
  // Characters 0 to 2 are the sign and hours, 4 and 5 the minutes; the colon between them is
  // skipped, so "-03:00" becomes "-03'00'".
  if (Zone.size() == 6) return R + Zone.substr(0, 3) + "'" + Zone.substr(4, 2) + "'";
  return R;
}

std::string XmpPacket(const TPdfMetadata& AData) {
  std::string X =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\"\n"
      "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
      "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
      "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
      "   <dc:format>application/pdf</dc:format>\n";
  // The title is written even when empty, while the properties below are left out when they have
  // no value.
  X += "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + Escaped(AData.Title) +
       "</rdf:li></rdf:Alt></dc:title>\n";
  if (!AData.Author.empty())
    X += "   <dc:creator><rdf:Seq><rdf:li>" + Escaped(AData.Author) + "</rdf:li></rdf:Seq></dc:creator>\n";
  if (!AData.Companies.empty()) {
    // The same text Commit gives cairo as the subject, so the two descriptions agree.
    X += "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + Escaped(CompaniesSubject(AData.Companies)) +
         "</rdf:li></rdf:Alt></dc:description>\n";
    X += "   <dc:publisher><rdf:Bag>";
    for (const std::string& C : AData.Companies) X += "<rdf:li>" + Escaped(C) + "</rdf:li>";
    X += "</rdf:Bag></dc:publisher>\n";
  }
  if (!AData.Created.empty()) {
    // Created goes in unescaped, so it must hold no markup characters; IsoDate's output has none.
    X += "   <xmp:CreateDate>" + AData.Created + "</xmp:CreateDate>\n";
    X += "   <xmp:ModifyDate>" + AData.Created + "</xmp:ModifyDate>\n";
    X += "   <xmp:MetadataDate>" + AData.Created + "</xmp:MetadataDate>\n";
  }
  if (!AData.Creator.empty()) X += "   <xmp:CreatorTool>" + Escaped(AData.Creator) + "</xmp:CreatorTool>\n";
  if (!AData.Producer.empty()) X += "   <pdf:Producer>" + Escaped(AData.Producer) + "</pdf:Producer>\n";
  X += "  </rdf:Description>\n"
       " </rdf:RDF>\n"
       "</x:xmpmeta>\n"
       "<?xpacket end=\"r\"?>";
  return X;
}

std::string PdfTextString(const std::string& AUtf8) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string R = "<FEFF";
  // Writes one 16-bit unit as four hex digits, highest first, which gives the big-endian order
  // FEFF announces.
  auto Unit = [&](unsigned U) {
    for (int S = 12; S >= 0; S -= 4) R += Hex[(U >> S) & 0xF];
  };
  for (std::size_t I = 0; I < AUtf8.size();) {
    const unsigned char C = static_cast<unsigned char>(AUtf8[I]);
    unsigned U = C;
    int More = C >= 0xF0 ? 3 : C >= 0xE0 ? 2 : C >= 0xC0 ? 1 : 0;
    // Keeps the lead byte's payload bits: for "ç" (C3 A7), C3 & 1F is 3, and the next byte makes
    // it E7, written "00E7".
    if (More > 0) U = C & (0x3F >> More);
    ++I;
    // The size check keeps a sequence cut short at the end of the text from reading past it.
    for (; More > 0 && I < AUtf8.size(); --More, ++I) U = (U << 6) | (static_cast<unsigned char>(AUtf8[I]) & 0x3F);
    if (U >= 0x10000) {
      // Beyond 16 bits a character takes a surrogate pair: 1F600 leaves F600, whose upper bits
      // give D83D and lower ten DE00.
      U -= 0x10000;
      Unit(0xD800 + (U >> 10));
      Unit(0xDC00 + (U & 0x3FF));
    } else {
      Unit(U);
    }
  }
  return R + ">";
}
