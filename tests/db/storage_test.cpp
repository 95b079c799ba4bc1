// Storage of values and rows: texts short and long survive copies, moves and reassignment; rows
// spread over many storage blocks keep their values through edits, deletes, compaction and reloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/db/ClientDataSet.h"

namespace {

std::string Texto(int I) { return I % 3 == 0 ? "c" + std::to_string(I) : "um nome bem mais comprido " + std::to_string(I); }

TEST(VariantStorage, TextsAndListsSurviveCopiesMovesAndReassignment) {
  const std::string KCasos[] = {"", "curto", "exatamente 14b", "exatamente 15by", std::string(300, 'x')};
  for (const std::string& T : KCasos) {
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
  for (int I = 0; I < N; ++I) D.LoadRow({Variant(I), Variant(Texto(I)), Variant(I * 0.5)});
  D.SetIndexFieldNames("Codigo");
  ASSERT_TRUE(D.FindKey({8500}));
  D.Edit();
  D.FieldByName("Nome").SetAsString("editado");
  D.Post();
  D.Append();
  D.FieldByName("Codigo").SetAsInteger(-1);
  D.FieldByName("Nome").SetAsString(Texto(-1));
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
  int Esperado = 0;
  for (D.First(); !D.Eof(); D.Next(), Esperado += 2) {
    ASSERT_EQ(D.FieldByName("Codigo").AsInteger(), Esperado);
    EXPECT_EQ(D.FieldByName("Nome").AsString(), Esperado == 8500 ? "editado" : Texto(Esperado));
    EXPECT_EQ(D.FieldByName("Valor").AsFloat(), Esperado * 0.5);
  }
  std::vector<std::vector<Variant>> Novas;
  for (int I = 0; I < 5000; ++I) Novas.push_back({Variant(5000 - I), Variant(Texto(I))});
  D.ReplaceRows(std::move(Novas));
  ASSERT_EQ(D.RecordCount(), 5000);
  EXPECT_EQ(D.FieldByName("Codigo").AsInteger(), 1);  // the key order stays
  EXPECT_EQ(D.FieldByName("Nome").AsString(), Texto(4999));
  EXPECT_TRUE(D.FieldByName("Valor").IsNull());
  D.Last();
  EXPECT_EQ(D.FieldByName("Nome").AsString(), Texto(0));
}

}  // namespace
