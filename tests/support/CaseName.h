// Names for the cases of a table test that read well in a test list and stay the same from run
// to run: the case's position and a label made of the case's own text, in letters, digits and "_".
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <gtest/gtest.h>

inline std::string CaseLabel(std::string_view AText) {
  // Accented letters of Portuguese (two-byte UTF-8, lead byte 0xC3) read as their plain letter.
  static constexpr std::string_view Plain = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  std::string Out;
  for (std::size_t I = 0; I < AText.size(); ++I) {
    const auto C = static_cast<unsigned char>(AText[I]);
    char Letter = '_';
    if ((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z')) {
      Letter = static_cast<char>(C);
    } else if (C == 0xC3 && I + 1 < AText.size()) {
      const auto N = static_cast<unsigned char>(AText[++I]);
      if (N >= 0x80 && N <= 0xBF) Letter = Plain[N - 0x80];
      if (!((Letter >= 'A' && Letter <= 'Z') || (Letter >= 'a' && Letter <= 'z'))) Letter = '_';
    } else if (C == '-') {
      Letter = 'm';  // a minus or a range keeps its meaning in the name
    } else if (C == ';') {
      Letter = '_';
    }
    if (Letter == '_' && (Out.empty() || Out.back() == '_')) continue;
    Out += Letter;
    if (Out.size() >= 48) break;
  }
  while (!Out.empty() && Out.back() == '_') Out.pop_back();
  return Out;
}

template <class P>
std::string CaseName(const testing::TestParamInfo<P>& AInfo, std::string_view ALabel) {
  char Index[8];
  std::snprintf(Index, sizeof Index, "%02zu", AInfo.index);
  const std::string Label = CaseLabel(ALabel);
  return Label.empty() ? std::string(Index) : std::string(Index) + "_" + Label;
}
