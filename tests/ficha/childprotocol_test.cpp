// The messages of a split run's child: each kind read back as written, whatever its text holds,
// and a line that is no message read as none.
#include <gtest/gtest.h>
#include <string>
#include "ficha/print/ChildProtocol.h"

namespace {

using TKind = TChildMessage::TKind;

TEST(ChildProtocol, EachMessageIsOneLineReadBackAsWritten) {
  // Fields a kind does not carry are expected at zero or empty: SliceEndMessage(17) reads back as
  // Done 17, Total 0 and no text.
  struct TCase {
    std::string Line;
    TKind Kind;
    int Done, Total;
    std::string Text;
  };
  const TCase Cases[] = {
      {ProgressMessage(3, 40), TKind::Progress, 3, 40, ""},
      {SliceEndMessage(17), TKind::SliceEnd, 17, 0, ""},
      {WarningMessage("campo NomeFunc: \"Jo\\o\"\tlido como Latin-1"), TKind::Warning, 0, 0,
       "campo NomeFunc: \"Jo\\o\"\tlido como Latin-1"},
      {ErrorMessage("Valor inválido em ValorSal: abc"), TKind::Error, 0, 0, "Valor inválido em ValorSal: abc"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Line);
    // An empty line would pass the next check, since find gives npos and size() - 1 wraps round to
    // the same value.
    ASSERT_FALSE(C.Line.empty());
    // The first newline must also be the last character, so a message can never span two lines.
    EXPECT_EQ(C.Line.find('\n'), C.Line.size() - 1);
    // The reader is given the line without its closing newline.
    const TChildMessage M = ReadChildMessage(C.Line.substr(0, C.Line.size() - 1));
    EXPECT_EQ(M.Kind, C.Kind);
    EXPECT_EQ(M.Done, C.Done);
    EXPECT_EQ(M.Total, C.Total);
    EXPECT_EQ(M.Text, C.Text);
  }
  // Five different values, so two swapped fields would show; 345678901234 does not fit in 32 bits,
  // so a narrowed count would too.
  const std::string S = StatisticsMessage(9, 31, 12, 345678901234L, 43210);
  const TChildMessage M = ReadChildMessage(S.substr(0, S.size() - 1));
  EXPECT_EQ(M.Kind, TKind::Statistics);
  EXPECT_EQ(M.Records, 9);
  EXPECT_EQ(M.Pages, 31);
  EXPECT_EQ(M.Prepared, 12);
  EXPECT_EQ(M.Executed, 345678901234L);
  EXPECT_EQ(M.PeakKb, 43210);
}

TEST(ChildProtocol, WhatIsNoMessageIsReadAsNone) {
  // Being JSON is not enough: an event without its numbers, a count in quotes, an unlisted event,
  // an array and a cut-off object all give Unknown.
  for (const std::string Line : {"", "progress 3 40", "fim 4", "ficha: erro: disco cheio", "{\"ev\":\"progress\"}",
                                 "{\"ev\":\"end\",\"printed\":\"4\"}", "{\"ev\":\"outro\"}", "[1,2]", "{\"ev\":"}) {
    SCOPED_TRACE(Line);
    EXPECT_EQ(ReadChildMessage(Line).Kind, TKind::Unknown);
  }
}

}  // namespace
