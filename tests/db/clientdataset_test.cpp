// The in-memory client dataset: key order, key search, ranges, editing and bulk loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/db/ClientDataSet.h"

namespace {

// Rows (CodigoEmpresa, CodigoFuncContr, Seq) in insertion order; Seq tells rows with equal keys apart.
class ClientDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Cds.FieldDefs().Add("CodigoEmpresa", TFieldType::ftInteger);
    Cds.FieldDefs().Add("CodigoFuncContr", TFieldType::ftInteger);
    Cds.FieldDefs().Add("Seq", TFieldType::ftInteger);
    Cds.CreateDataSet();
  }

  void Add(int ACompany, int AContract, int ASeq) {
    Cds.Append();
    Cds.FieldByName("CodigoEmpresa").SetAsInteger(ACompany);
    Cds.FieldByName("CodigoFuncContr").SetAsInteger(AContract);
    Cds.FieldByName("Seq").SetAsInteger(ASeq);
    Cds.Post();
  }

  void AddSample() {
    Add(2, 1, 1);
    Add(1, 5, 2);
    Add(1, 2, 3);
    Add(2, 1, 4);
    Add(1, 2, 5);
    Add(3, 0, 6);
  }

  // Seq of every visible row from the first, leaving the cursor at the end.
  std::vector<int> Seqs() {
    std::vector<int> R;
    for (Cds.First(); !Cds.Eof(); Cds.Next()) R.push_back(Cds.FieldByName("Seq").AsInteger());
    return R;
  }

  int Seq() { return Cds.FieldByName("Seq").AsInteger(); }

  TnClientDataSet Cds;
};

TEST_F(ClientDataSetTest, IndexOnTwoFieldsIsAStableSort) {
  AddSample();
  EXPECT_EQ(Seqs(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  Cds.SetIndexFieldNames("CodigoEmpresa;CodigoFuncContr");
  EXPECT_EQ(Seq(), 3);  // the cursor moves to the first row
  EXPECT_EQ(Seqs(), (std::vector<int>{3, 5, 2, 1, 4, 6}));
  Cds.SetIndexFieldNames("CodigoFuncContr");
  EXPECT_EQ(Seqs(), (std::vector<int>{6, 1, 4, 3, 5, 2}));
  Cds.SetIndexFieldNames("");
  EXPECT_EQ(Seqs(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_THROW(Cds.SetIndexFieldNames("CodigoEmpresa;Falta"), ENotFound);
}

TEST_F(ClientDataSetTest, FindKeyFindsTheFirstRowOfTheKey) {
  AddSample();
  EXPECT_THROW(Cds.FindKey({1}), EDatabaseError);  // no key order yet
  Cds.SetIndexFieldNames("CodigoEmpresa;CodigoFuncContr");
  struct Case {
    std::vector<Variant> Key;
    bool Found;
    int Seq;  // current row afterwards
  };
  const Case Cases[] = {
      {{1, 2}, true, 3},  {{2, 1}, true, 1},     {{3}, true, 6},
      {{1}, true, 3},     {{2.0, 1.0}, true, 1},  // numbers compare by value
      {{1, 3}, false, 1},                         // not found: the cursor stays
      {{0}, false, 1},    {{4}, false, 1},       {{VarArrayOf({3, 0})}, true, 6},
  };
  for (const Case& C : Cases) {
    Cds.FindKey({2, 1});
    EXPECT_EQ(Cds.FindKey(C.Key), C.Found) << ::testing::PrintToString(C.Seq);
    EXPECT_EQ(Seq(), C.Seq);
    EXPECT_FALSE(Cds.Eof());
  }
  EXPECT_THROW(Cds.FindKey({1, 2, 3}), EDatabaseError);
}

TEST_F(ClientDataSetTest, FindKeyOnAFloatFieldMatchesAnIntegerKey) {
  TnClientDataSet D;
  D.FieldDefs().Add("Valor", TFieldType::ftFloat);
  D.CreateDataSet();
  for (double V : {2.5, 3.0, 1.0}) {
    D.Append();
    D.Fields(0).SetAsFloat(V);
    D.Post();
  }
  D.SetIndexFieldNames("Valor");
  ASSERT_TRUE(D.FindKey({3}));
  EXPECT_EQ(D.Fields(0).AsFloat(), 3.0);
  EXPECT_FALSE(D.FindKey({2}));
}

TEST_F(ClientDataSetTest, RangeRestrictsTheVisibleRows) {
  AddSample();
  EXPECT_THROW(Cds.SetRange({1}, {1}), EDatabaseError);  // no key order yet
  Cds.SetIndexFieldNames("CodigoEmpresa;CodigoFuncContr");
  Cds.SetRange({1, 2}, {1, 2});
  EXPECT_TRUE(Cds.HasRange());
  EXPECT_EQ(Cds.RecordCount(), 2);
  EXPECT_EQ(Seq(), 3);
  EXPECT_EQ(Seqs(), (std::vector<int>{3, 5}));
  EXPECT_FALSE(Cds.FindKey({2, 1}));  // key search stays within the range

  Cds.SetRange({2}, {2});
  EXPECT_EQ(Seqs(), (std::vector<int>{1, 4}));

  Cds.SetRange({9, 9}, {9, 9});
  EXPECT_EQ(Cds.RecordCount(), 0);
  EXPECT_TRUE(Cds.IsEmpty());
  EXPECT_TRUE(Cds.Eof());
  EXPECT_TRUE(Cds.FieldByName("Seq").IsNull());

  Cds.CancelRange();
  EXPECT_FALSE(Cds.HasRange());
  EXPECT_EQ(Cds.RecordCount(), 6);
  EXPECT_EQ(Seq(), 3);
}

TEST_F(ClientDataSetTest, DeletingFromTheFirstKeepsTheLastRowsInOrder) {
  for (int I = 1; I <= 10; ++I) Add(1, I, I);
  Cds.First();
  while (Cds.RecordCount() > 3) Cds.Delete();
  EXPECT_EQ(Seqs(), (std::vector<int>{8, 9, 10}));
}

TEST_F(ClientDataSetTest, DeleteMakesTheFollowingRowCurrent) {
  AddSample();
  Cds.SetIndexFieldNames("CodigoEmpresa;CodigoFuncContr");
  ASSERT_TRUE(Cds.FindKey({1, 5}));
  Cds.Delete();
  EXPECT_EQ(Seq(), 1);
  EXPECT_FALSE(Cds.Eof());
  Cds.Last();
  Cds.Delete();  // the last one: Eof, the new last row current
  EXPECT_TRUE(Cds.Eof());
  EXPECT_EQ(Seq(), 4);
  EXPECT_EQ(Cds.RecordCount(), 4);
  while (!Cds.IsEmpty()) Cds.Delete();
  EXPECT_TRUE(Cds.Eof());
  EXPECT_THROW(Cds.Delete(), EDatabaseError);
}

TEST_F(ClientDataSetTest, PostedRowIsCurrentAtItsKeyPosition) {
  Cds.SetIndexFieldNames("CodigoEmpresa;CodigoFuncContr");
  AddSample();
  Add(1, 2, 7);  // after the rows with the same key
  EXPECT_EQ(Seq(), 7);
  EXPECT_EQ(Cds.RecNo(), 3);
  EXPECT_EQ(Seqs(), (std::vector<int>{3, 5, 7, 2, 1, 4, 6}));

  ASSERT_TRUE(Cds.FindKey({3}));
  Cds.Edit();
  Cds.FieldByName("CodigoEmpresa").SetAsInteger(0);
  Cds.Post();
  EXPECT_EQ(Seq(), 6);
  EXPECT_EQ(Cds.RecNo(), 1);

  Cds.Edit();
  Cds.FieldByName("CodigoEmpresa").SetAsInteger(9);
  Cds.Cancel();
  EXPECT_EQ(Cds.FieldByName("CodigoEmpresa").AsInteger(), 0);
  EXPECT_EQ(Seqs(), (std::vector<int>{6, 3, 5, 7, 2, 1, 4}));
}

TEST_F(ClientDataSetTest, PostInARangeKeepsTheRangeCount) {
  AddSample();
  Cds.SetIndexFieldNames("CodigoEmpresa");
  Cds.SetRange({1}, {1});
  Add(1, 9, 7);
  Add(2, 9, 8);  // outside the range: stored, not visible
  EXPECT_EQ(Cds.RecordCount(), 4);
  Cds.CancelRange();
  EXPECT_EQ(Cds.RecordCount(), 8);
}

TEST_F(ClientDataSetTest, WritesNeedEditOrInsert) {
  AddSample();
  EXPECT_THROW(Cds.FieldByName("Seq").SetAsInteger(1), EDatabaseError);
  EXPECT_THROW(Cds.SetFieldValue(0, Variant(1)), EDatabaseError);
  EXPECT_THROW(Cds.Post(), EDatabaseError);
  Cds.First();
  Cds.Edit();
  Cds.FieldByName("Seq").SetAsInteger(99);
  Cds.Next();  // navigation posts the pending edit
  Cds.First();
  EXPECT_EQ(Seq(), 99);
}

TEST_F(ClientDataSetTest, PastTheLastRowTheLastStaysCurrent) {
  AddSample();
  Seqs();
  EXPECT_TRUE(Cds.Eof());
  EXPECT_EQ(Seq(), 6);
  EXPECT_EQ(Cds.RecNo(), 6);
}

TEST_F(ClientDataSetTest, EmptyDataSetKeepsTheFields) {
  AddSample();
  Cds.EmptyDataSet();
  EXPECT_TRUE(Cds.IsEmpty());
  EXPECT_TRUE(Cds.Eof());
  EXPECT_EQ(Cds.FieldCount(), 3);
  Add(5, 5, 5);
  EXPECT_EQ(Seqs(), (std::vector<int>{5}));
}

TEST_F(ClientDataSetTest, CloseAndRecreate) {
  AddSample();
  Cds.Close();
  EXPECT_FALSE(Cds.Active());
  EXPECT_EQ(Cds.FieldCount(), 0);
  EXPECT_EQ(Cds.FieldDefs().Count(), 3);
  EXPECT_THROW(Cds.First(), EDatabaseError);
  Cds.CreateDataSet();
  EXPECT_TRUE(Cds.IsEmpty());
  TnClientDataSet NoDefs;
  EXPECT_THROW(NoDefs.CreateDataSet(), EDatabaseError);
}

TEST_F(ClientDataSetTest, RequiredFieldLeftNullFailsThePost) {
  TnClientDataSet D;
  D.FieldDefs().Add("DataInicial", TFieldType::ftDate, 0, true);
  D.FieldDefs().Add("DescrMotivo", TFieldType::ftString, 40, true);
  D.FieldDefs().Find("descrmotivo")->Required = false;
  D.CreateDataSet();
  D.Append();
  try {
    D.Post();
    FAIL() << "Post accepted a null required field";
  } catch (const EDatabaseError& E) {
    EXPECT_STREQ(E.what(), "O campo DataInicial precisa de um valor");
  }
  D.FieldByName("DataInicial").SetAsDateTime(EncodeDate(2021, 3, 5));
  D.Post();
  EXPECT_EQ(D.RecordCount(), 1);
}

TEST_F(ClientDataSetTest, BulkLoadThenKeyOrder) {
  const int N = 20000;
  TnClientDataSet D;
  D.FieldDefs().Add("Chave", TFieldType::ftInteger);
  D.FieldDefs().Add("Ordem", TFieldType::ftInteger);
  D.CreateDataSet();
  for (int I = 0; I < N; ++I) D.LoadRow({Variant((I * 7919) % 1000), Variant(I)});
  EXPECT_EQ(D.Fields(1).AsInteger(), 0);  // standing on the first row
  D.SetIndexFieldNames("Chave");
  EXPECT_EQ(D.RecordCount(), N);
  ASSERT_TRUE(D.FindKey({500}));
  EXPECT_EQ(D.Fields(0).AsInteger(), 500);
  const int FirstOf500 = D.Fields(1).AsInteger();
  D.SetRange({500}, {500});
  EXPECT_EQ(D.RecordCount(), N / 1000);
  int Previous = -1;
  for (D.First(); !D.Eof(); D.Next()) {
    EXPECT_GT(D.Fields(1).AsInteger(), Previous);  // insertion order among equal keys
    Previous = D.Fields(1).AsInteger();
  }
  D.First();
  EXPECT_EQ(D.Fields(1).AsInteger(), FirstOf500);
  EXPECT_THROW(D.LoadRow({Variant(1), Variant(2), Variant(3)}), EDatabaseError);

  // Rows loaded into an indexed dataset are counted at once and sorted by First.
  D.CancelRange();
  D.LoadRow({Variant(-1), Variant(N)});
  EXPECT_EQ(D.RecordCount(), N + 1);
  D.First();
  EXPECT_EQ(D.Fields(1).AsInteger(), N);

  // A re-run keeps the key order and drops the range.
  D.ReplaceRows({{Variant(3), Variant(0)}, {Variant(1), Variant(1)}, {Variant(2)}});
  EXPECT_FALSE(D.HasRange());
  EXPECT_EQ(D.RecordCount(), 3);
  EXPECT_EQ(D.Fields(0).AsInteger(), 1);
  D.Last();
  EXPECT_EQ(D.Fields(0).AsInteger(), 3);
  ASSERT_TRUE(D.FindKey({2}));
  EXPECT_TRUE(D.Fields(1).IsNull());
}

// Many deletes from the front go through compaction of the storage without losing order.
TEST_F(ClientDataSetTest, DeletingManyRowsCompactsTheStorage) {
  TnClientDataSet D;
  D.FieldDefs().Add("Chave", TFieldType::ftInteger);
  D.CreateDataSet();
  for (int I = 0; I < 5000; ++I) D.LoadRow({Variant(5000 - I)});
  D.SetIndexFieldNames("Chave");
  while (D.RecordCount() > 10) D.Delete();
  std::vector<int> Keys;
  for (D.First(); !D.Eof(); D.Next()) Keys.push_back(D.Fields(0).AsInteger());
  EXPECT_EQ(Keys, (std::vector<int>{4991, 4992, 4993, 4994, 4995, 4996, 4997, 4998, 4999, 5000}));
  ASSERT_TRUE(D.FindKey({4995}));
  EXPECT_EQ(D.RecNo(), 5);
}

}  // namespace

namespace {

// Counts its own destruction, so the test sees who freed it and that nobody did twice.
class TCounted : public TnClientDataSet {
 public:
  TCounted(TComponent* AOwner, int& AFreed) : TnClientDataSet(AOwner), FFreed(AFreed) {}
  ~TCounted() override { ++FFreed; }

 private:
  int& FFreed;
};

TEST(ClientDataSetOwnerTest, AnOwnerFreesWhatItOwnsAndAnEarlyFreeLeavesItsList) {
  int Freed = 0;
  auto* Owner = new TComponent;
  auto* First = new TCounted(Owner, Freed);
  auto* Second = new TCounted(Owner, Freed);
  auto* Nested = new TCounted(Second, Freed);  // owned by an owned dataset
  EXPECT_EQ(First->Owner(), Owner);
  EXPECT_EQ(Owner->ComponentCount(), 2);
  EXPECT_EQ(Owner->Components(1), Second);
  EXPECT_EQ(Second->Components(0), Nested);

  delete First;  // before its owner: it must leave the list, or the owner frees it again
  EXPECT_EQ(Freed, 1);
  EXPECT_EQ(Owner->ComponentCount(), 1);
  EXPECT_THROW(Owner->Components(1), Exception);

  delete Owner;
  EXPECT_EQ(Freed, 3);

  TnClientDataSet Unowned;  // without an owner: freed by whoever made it, as here
  EXPECT_EQ(Unowned.Owner(), nullptr);
}

}  // namespace
