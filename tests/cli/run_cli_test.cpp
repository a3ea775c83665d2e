// velk-cli run: a base opened, conditions typed into its condition row, the
// run, and the table copy written out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;
using velk::test::DataPath;
using velk::test::ReadBytes;

class RunCliTest : public ::testing::Test {
 protected:
  RunCliTest() : dir(velk::test::TempDir()) {}
  ~RunCliTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  velk::test::CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), "run");
    return velk::test::RunCli(args, dir);
  }
  std::string dir;
};

TEST_F(RunCliTest, ConditionsOfEveryKindSelectRecordsAndRows) {
  struct Case {
    std::vector<std::string> conditions;
    const char* out;
  };
  // The stock list: Восток (items 1, 2, 7), Запад (1, 3), Центр (4); today is
  // not fixed for the process, so the day-count condition reaches far back.
  const std::vector<Case> cases = {
      {{}, "records: 3\nrows: 6\n"},
      {{"Кол=>50"}, "records: 2\nrows: 3\n"},
      {{"Склад=<>Запад"}, "records: 2\nrows: 4\n"},
      {{"Код=1"}, "records: 3\nrows: 6\n"},  // "1": the cell is filled
      {{"Товар=1", "Кол=0"}, "records: 1\nrows: 1\n"},
      {{"Сумма=>=100"}, "records: 3\nrows: 4\n"},
      {{"DTNow=C>=01.01.2026"}, "records: 1\nrows: 2\n"},
      {{"DTNow=M=3"}, "records: 1\nrows: 1\n"},
      {{"DTNow=R>=0"}, "records: 3\nrows: 5\n"},
      {{"Кол=>100000"}, "records: 0\nrows: 0\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{DataPath("stock.bdt"), dir + "/out.orv"};
    args.insert(args.end(), c.conditions.begin(), c.conditions.end());
    const velk::test::CliRun r = Run(args);
    SCOPED_TRACE(c.conditions.empty() ? std::string("none") : c.conditions[0]);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(RunCliTest, TheTableCopyHoldsTheNamesTheConditionsAndTheRecordsKept) {
  const std::string out = dir + "/copy.orv";
  const velk::test::CliRun r = Run({DataPath("stock.bdt"), out, "Склад==Запад"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string text = ReadBytes(out);
  // cp1251: "Склад", "=Запад", "Винты", and no "Болты".
  EXPECT_NE(text.find("\xD1\xEA\xEB\xE0\xE4#0"), std::string::npos);
  EXPECT_NE(text.find("#0=\xC7\xE0\xEF\xE0\xE4#0"), std::string::npos);
  EXPECT_NE(text.find("\xC2\xE8\xED\xF2\xFB"), std::string::npos);
  EXPECT_EQ(text.find("\xC1\xEE\xEB\xF2\xFB"), std::string::npos);
  // The computed amount is a value in the copy: 75 * 4,00.
  EXPECT_NE(text.find("300,00"), std::string::npos);
  // The copy is an ordinary table that velk-cli reads back.
  const velk::test::CliRun check = velk::test::RunCli({"check", out}, dir);
  EXPECT_EQ(check.code, 0);
  EXPECT_NE(check.out.find("rows: 5\n"), std::string::npos);  // the header, names, conditions, two rows
}

TEST_F(RunCliTest, ComputedFixedColumnsAndAnEmptyBase) {
  const velk::test::CliRun totals = Run({DataPath("totals.bdt"), dir + "/t.orv", "Итог=>10"});
  EXPECT_EQ(totals.code, 0) << totals.err;
  EXPECT_EQ(totals.out, "records: 1\nrows: 2\n");  // Краски's first subtotal is 15,50
  const velk::test::CliRun empty = Run({DataPath("empty.bdt"), dir + "/e.orv"});
  EXPECT_EQ(empty.code, 0) << empty.err;
  EXPECT_EQ(empty.out, "records: 0\nrows: 0\n");
}

TEST_F(RunCliTest, RefusalsAndFailuresHaveTheirExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* err;  // a part of standard error
  };
  const std::string out = dir + "/never.orv";
  const std::vector<Case> cases = {
      {{DataPath("stock.bdt"), out, "Кол=abc"}, 5, " Ошибка в условии выбора : ABC"},
      {{DataPath("stock.bdt"), out, "Кол=="}, 5, "Не задано условие для выбора"},
      {{DataPath("stock.bdt"), out, "DTNow=<01.01.03"}, 5, "Ошибка в заданном условии выбора : <01.01.03"},
      {{DataPath("stock.bdt"), out, "Нет=1"}, 5, "Нет"},
      {{DataPath("stock.bdt"), out, "Кол"}, 5, "Кол"},
      {{DataPath("tree.orv"), out}, 3, "Это не база данных."},
      {{dir + "/missing.bdt", out}, 2, ""},
      {{DataPath("stock.bdt"), dir + "/no/such/folder/x.orv"}, 4, ""},
      {{DataPath("stock.bdt")}, 1, "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const velk::test::CliRun r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
