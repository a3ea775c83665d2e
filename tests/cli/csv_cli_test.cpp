// velk-cli export and import: the files they write, their options, and that
// a refused import writes nothing and says where the fault is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;
using velk::test::CliRun;
using velk::test::DataPath;
using velk::test::ReadBytes;
using velk::test::WriteBytes;

// Drives the program through files in a scratch folder that lasts for one test. Input is either
// test data or CSV text written byte for byte, and results are judged by exit code, by the bytes
// written, or by handing a written table to the check command. The round trip chains its steps,
// each reading the file the one before it left, so those stop at the first failure.
class CsvCliTest : public ::testing::Test {
 protected:
  CsvCliTest() : dir(velk::test::TempDir()) {}
  ~CsvCliTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  CliRun Cli(const std::vector<std::string>& args) { return velk::test::RunCli(args, dir); }
  std::string dir;
};

TEST_F(CsvCliTest, ExportWithOptionsAndImportBackToTheSameRecords) {
  const std::string csv = dir + "/tree.csv";
  CliRun r = Cli({"export", DataPath("tree.orv"), csv, "--separator=;", "--plain-numbers", "--encoding=cp1251"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string bytes = ReadBytes(csv);
  // These three bytes are the word Цех at one byte a letter; UTF-8 would need six, and a
  // byte-order mark would come before them.
  EXPECT_EQ(bytes.substr(0, 3), "\xD6\xE5\xF5") << "cp1251, no byte-order mark";
  // One match covers two options: the semicolon before the number and the point in place of the
  // comma in 120,50.
  EXPECT_NE(bytes.find(";120.50\r\n"), std::string::npos);

  // Exported again with default options over the same file, because the import below is given no
  // separator or encoding. The last comparison is also against these bytes.
  ASSERT_EQ(Cli({"export", DataPath("tree.orv"), csv}).code, 0);
  const std::string table = dir + "/back.orv";
  // Two fixed columns, as tree.orv itself has.
  r = Cli({"import", csv, table, "--fixed=2"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Cli({"check", table});
  EXPECT_NE(r.out.find("fixed_columns: 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("rows: 5\n"), std::string::npos) << r.out;
  ASSERT_EQ(Cli({"export", table, dir + "/again.csv"}).code, 0);
  EXPECT_EQ(ReadBytes(dir + "/again.csv"), ReadBytes(csv));
}

TEST_F(CsvCliTest, ImportOfABaseWritesABaseTheReaderTakes) {
  // The prices are quoted because their decimal comma would otherwise split the field.
  WriteBytes(dir + "/goods.csv", "Код,Товар,Цена\n1,Гвозди,\"12,50\"\n2,Шурупы,\"1 234,00\"\n");
  const std::string base = dir + "/goods.bdt";
  CliRun r = Cli({"import", dir + "/goods.csv", base, "--base"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Cli({"check", base});
  EXPECT_NE(r.out.find("kind: 40\n"), std::string::npos) << r.out;
  // Three CSV columns plus the added one make four.
  EXPECT_NE(r.out.find("columns: 4\n"), std::string::npos) << "DTNow added: " << r.out;
  EXPECT_NE(ReadBytes(base).find("#0F#0C#0F#0D#0"), std::string::npos) << "types row";
}

TEST_F(CsvCliTest, ARefusedImportWritesNothingAndNamesLineAndColumn) {
  // The refused text holds #{, which table files use between their own cells. It stands in the
  // second field of the third line, and both counts start at 1 with the header line included.
  WriteBytes(dir + "/bad.csv", "a,b\n1,2\n3,\"x#{y\"\n");
  const std::string out = dir + "/out.orv";
  const CliRun r = Cli({"import", dir + "/bad.csv", out});
  EXPECT_EQ(r.code, 5);
  EXPECT_NE(r.err.find("строка 3, колонка 2"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out));
  // An existing file is left as it was.
  WriteBytes(out, "old");
  // The old content would be lost if the output were opened for writing before the whole input had
  // been accepted.
  EXPECT_EQ(Cli({"import", dir + "/bad.csv", out}).code, 5);
  EXPECT_EQ(ReadBytes(out), "old");
}

TEST_F(CsvCliTest, WrongOptionsAreUsageErrors) {
  const std::string in = DataPath("tree.orv");
  // The first case lacks an output name; each of the others is complete except for its last
  // argument.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"export", in},
           {"export", in, dir + "/x.csv", "--bogus"},
           {"export", in, dir + "/x.csv", "--separator=;;"},
           {"export", in, dir + "/x.csv", "--encoding=koi8"},
           {"import", in, dir + "/x.orv", "--fixed=0"},
           {"import", in, dir + "/x.orv", "--fixed=two"},
           {"import", in, dir + "/x.orv", "--tree"}}) {
    const CliRun r = Cli(args);
    EXPECT_EQ(r.code, 1) << args.back();
  }
  // Checked once after the loop, since all the cases share these two output names and none may
  // create them.
  EXPECT_FALSE(fs::exists(dir + "/x.csv"));
  EXPECT_FALSE(fs::exists(dir + "/x.orv"));
}

}  // namespace
