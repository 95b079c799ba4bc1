// Storage of values and rows: texts short and long survive copies, moves and reassignment; rows
// spread over many storage blocks keep their values through edits, deletes, compaction and reloads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/db/ClientDataSet.h"

namespace {

std::string Text(int I) {
  return I % 3 == 0 ? "c" + std::to_string(I) : "um nome bem mais comprido " + std::to_string(I);
}

TEST(VariantStorage, TextsAndListsSurviveCopiesMovesAndReassignment) {
  const std::string KCases[] = {"", "curto", "exatamente 14b", "exatamente 15by", std::string(300, 'x')};
  for (const std::string& T : KCases) {
    Variant A(T);
    Variant B = A;  // a copy shares a long text; changing one must not touch the other
    Variant C = std::move(A);
    EXPECT_TRUE(A.IsNull());
    B = Variant(7);
    EXPECT_EQ(C.AsString(), T);
    EXPECT_EQ(C.Kind(), Variant::TKind::Text);
    C = C;  // self-assignment keeps the value
    EXPECT_EQ(C.AsString(), T);
    Variant D(std::vector<Variant>{Variant(T), Variant(1)});
    Variant E = D;
    D = std::move(D.AsArray()[0]);  // a value taken out of the list it replaces
    EXPECT_EQ(D.AsString(), T);
    EXPECT_EQ(E.AsArray()[0].AsString(), T);
    EXPECT_EQ(Variant::Compare(Variant(T), Variant(T + "a")), -1);
  }
  EXPECT_EQ(sizeof(Variant), 16u);  // the size of every dataset cell
}

TEST(RowStorage, RowsOverManyBlocksKeepTheirValues) {
  TnClientDataSet D;
  D.FieldDefs().Add("Codigo", TFieldType::ftInteger);
  D.FieldDefs().Add("Nome", TFieldType::ftString);
  D.FieldDefs().Add("Valor", TFieldType::ftFloat);
  D.CreateDataSet();
  const int N = 9000;
  for (int I = 0; I < N; ++I) D.LoadRow({Variant(I), Variant(Text(I)), Variant(I * 0.5)});
  D.SetIndexFieldNames("Codigo");
  ASSERT_TRUE(D.FindKey({8500}));
  D.Edit();
  D.FieldByName("Nome").SetAsString("editado");
  D.Post();
  D.Append();
  D.FieldByName("Codigo").SetAsInteger(-1);
  D.FieldByName("Nome").SetAsString(Text(-1));
  D.Post();
  // Every other row goes: enough to compact the storage while rows remain in every block.
  for (D.First(); !D.Eof();) {
    if (D.FieldByName("Codigo").AsInteger() % 2 != 0) {
      D.Delete();
    } else {
      D.Next();
    }
  }
  ASSERT_EQ(D.RecordCount(), N / 2);
  int Expected = 0;
  for (D.First(); !D.Eof(); D.Next(), Expected += 2) {
    ASSERT_EQ(D.FieldByName("Codigo").AsInteger(), Expected);
    EXPECT_EQ(D.FieldByName("Nome").AsString(), Expected == 8500 ? "editado" : Text(Expected));
    EXPECT_EQ(D.FieldByName("Valor").AsFloat(), Expected * 0.5);
  }
  std::vector<std::vector<Variant>> NewOnes;
  for (int I = 0; I < 5000; ++I) NewOnes.push_back({Variant(5000 - I), Variant(Text(I))});
  D.ReplaceRows(std::move(NewOnes));
  ASSERT_EQ(D.RecordCount(), 5000);
  EXPECT_EQ(D.FieldByName("Codigo").AsInteger(), 1);  // the key order stays
  EXPECT_EQ(D.FieldByName("Nome").AsString(), Text(4999));
  EXPECT_TRUE(D.FieldByName("Valor").IsNull());
  D.Last();
  EXPECT_EQ(D.FieldByName("Nome").AsString(), Text(0));
}

// Rows are kept packed; each kind of value, at its edges, must come back with the same kind and value.
TEST(RowStorage, EveryKindOfValueComesBackAsItWent) {
  const std::vector<Variant> KValues = {Variant(),
                                        Variant(0),
                                        Variant(-1),
                                        Variant(std::int64_t{INT64_MIN}),
                                        Variant(std::int64_t{INT64_MAX}),
                                        Variant(0.5),
                                        Variant(-3.0),
                                        Variant(-0.0),
                                        Variant(1e300),
                                        Variant(9.5e15),
                                        Variant::FromDateTime(45000),
                                        Variant::FromDateTime(45000.25),
                                        Variant::FromDateTime(-2),
                                        Variant(true),
                                        Variant(false),
                                        Variant(""),
                                        Variant("curto"),
                                        Variant(std::string("a\0b", 3)),
                                        Variant(std::string(300, 'x')),
                                        VarArrayOf({1, "dois", VarArrayOf({3.5})})};
  TnClientDataSet D;
  D.FieldDefs().Add("Valor", TFieldType::ftString);
  D.FieldDefs().Add("Ordem", TFieldType::ftInteger);
  D.CreateDataSet();
  for (std::size_t I = 0; I < KValues.size(); ++I) D.LoadRow({KValues[I], Variant(static_cast<int>(I))});
  // Edited over and over, the old bytes of a row are reclaimed while the values stay.
  for (int Round = 0; Round < 2000; ++Round) {
    D.First();
    D.Edit();
    D.SetFieldValue(0, Variant(std::string(100, static_cast<char>('a' + Round % 26))));
    D.Post();
  }
  D.First();
  EXPECT_EQ(D.GetFieldValue(0).AsString(), std::string(100, static_cast<char>('a' + 1999 % 26)));
  D.Edit();
  D.SetFieldValue(0, KValues[0]);
  D.Post();
  D.SetIndexFieldNames("Ordem");
  std::size_t I = 0;
  for (D.First(); !D.Eof(); D.Next(), ++I) {
    const Variant V = D.GetFieldValue(0);
    ASSERT_EQ(V.Kind(), KValues[I].Kind()) << I;
    EXPECT_EQ(Variant::Compare(V, KValues[I]), 0) << I;
    if (V.Kind() == Variant::TKind::Text) {
      EXPECT_EQ(V.AsString(), KValues[I].AsString());
    }
    if (V.Kind() == Variant::TKind::Float) {
      EXPECT_EQ(std::signbit(V.AsFloat()), std::signbit(KValues[I].AsFloat()));
    }
  }
  EXPECT_EQ(I, KValues.size());
}

}  // namespace
