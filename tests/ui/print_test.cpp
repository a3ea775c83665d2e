// Printing and PDF: the pages of `velk --print-to-pdf` as a PDF reader sees
// them (page count and text, through pdfinfo and pdftotext), a table wider
// than a page carried over, and the data commands of the "&Файл" menu on
// the real main window.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "model/cp1251.h"
#include "support/child_process.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;

// A tool of poppler-utils (scripts/install-deps installs them).
std::string Poppler(const char* name) {
  const std::string path = std::string("/usr/bin/") + name;
  // ASSERT_TRUE cannot be used in a function that returns a value, so a missing tool is recorded
  // as a failure and the path is returned all the same.
  EXPECT_TRUE(fs::exists(path)) << path << " is missing: run scripts/install-deps";
  return path;
}

// Gives -1 when pdfinfo did not exit normally, failed or printed no "Pages:" line, so both the
// equality and the greater-than checks of the callers fail on it.
int PageCount(const std::string& pdf) {
  const ChildResult r = RunProgram({Poppler("pdfinfo"), pdf});
  std::smatch m;
  if (!r.exited || r.code != 0 || !std::regex_search(r.out, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
  return std::stoi(m[1]);
}

// The text of page `page` (1-based), or of all pages for 0.
std::string PdfText(const std::string& pdf, int page = 0) {
  std::vector<std::string> argv = {Poppler("pdftotext"), "-layout"};
  // The same number as first and last page limits the output to that one page.
  if (page > 0) argv.insert(argv.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
  // The "-" as output file sends the text to standard output, from where it reaches r.out.
  argv.insert(argv.end(), {pdf, "-"});
  const ChildResult r = RunProgram(argv);
  EXPECT_TRUE(r.exited && r.code == 0) << r.err;
  return r.out;
}

// How often `part` stands in the text not followed by a further digit.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    const std::size_t end = at + part.size();
    // The digit check keeps numbered names apart: without it "v0_1" would also be counted in
    // "v0_10" to "v0_19", giving 11 instead of 1.
    if (end >= text.size() || text[end] < '0' || text[end] > '9') ++n;
  }
  return n;
}

class PrintToPdfTest : public ::testing::Test {
 protected:
  PrintToPdfTest() : dir(TempDir()) {}
  ~PrintToPdfTest() override {
    std::error_code ec;
    // The overload with an error code does not report a failed removal by throwing, which in a
    // destructor would end the whole test run.
    fs::remove_all(dir, ec);
  }
  // Runs the editor as a separate process, with Qt's offscreen platform so that no display is
  // needed. The result is returned unchecked; each test judges it.
  ChildResult Print(const std::string& table, const std::string& pdf) {
    return RunProgram({VELK_EDITOR_PATH, "--print-to-pdf=" + pdf, table}, {.seconds = 120},
                      {"QT_QPA_PLATFORM=offscreen"}, dir);
  }
  // A table built by velk-cli from CSV text.
  std::string Imported(const std::string& csv, const std::string& name, int fixed) {
    WriteBytes(dir + "/" + name + ".csv", csv);
    const ChildResult r = RunProgram({VELK_CLI_PATH, "import", dir + "/" + name + ".csv", dir + "/" + name + ".orv",
                                      "--fixed=" + std::to_string(fixed)});
    EXPECT_TRUE(r.exited && r.code == 0) << r.err;
    return dir + "/" + name + ".orv";
  }
  std::string dir;
};

TEST_F(PrintToPdfTest, ASmallTreeTableIsOnePageWithItsTextAndFooter) {
  const ChildResult r = Print(DataPath("tree.orv"), dir + "/tree.pdf");
  ASSERT_TRUE(r.exited && r.code == 0) << r.err;
  EXPECT_EQ(PageCount(dir + "/tree.pdf"), 1);
  const std::string text = PdfText(dir + "/tree.pdf");
  for (const char* t : {"Структура", "Показатели", "Участок", "Цех 1", "Токарный", "Сборка", "120,50", "Цех 2",
                        "Сварка", "tree.orv", "Страница 1 из 1"})
    EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
  // Only the shape of the date is checked, since its value changes from day to day.
  EXPECT_TRUE(std::regex_search(text, std::regex("\\d\\d\\.\\d\\d\\.\\d\\d"))) << "the date in the footer";
}

TEST_F(PrintToPdfTest, EveryRowOnceOverSeveralPagesWithTheHeaderOnEach) {
  std::string csv = "Key,Name\n";
  // Starting at 1000 gives every key four digits, so no key is the beginning of another.
  for (int i = 0; i < 300; ++i) csv += "K" + std::to_string(1000 + i) + ",name" + std::to_string(i) + "\n";
  const std::string table = Imported(csv, "tall", 1);
  ASSERT_TRUE(Print(table, dir + "/tall.pdf").exited);
  const int pages = PageCount(dir + "/tall.pdf");
  // More than two pages means at least one page in the middle; a failed PageCount (-1) stops here
  // too.
  ASSERT_GT(pages, 2);
  const std::string all = PdfText(dir + "/tall.pdf");
  // A count of 0 would be a row lost at a page break, 2 a row printed on both sides of it.
  for (int i = 0; i < 300; ++i) EXPECT_EQ(Count(all, "K" + std::to_string(1000 + i)), 1) << i;
  for (int p = 1; p <= pages; ++p) {
    const std::string page = PdfText(dir + "/tall.pdf", p);
    EXPECT_NE(page.find("Key"), std::string::npos) << "header on page " << p;
    EXPECT_NE(page.find("Страница " + std::to_string(p) + " из " + std::to_string(pages)), std::string::npos) << p;
  }
}

TEST_F(PrintToPdfTest, ATableWiderThanAPageCarriesItsColumnsOver) {
  std::string csv = "Key";
  // The run of x makes the columns too wide for one page and also closes the number: "Column1x"
  // does not occur in "Column10x".
  for (int c = 0; c < 30; ++c) csv += ",Column" + std::to_string(c) + "xxxxxxxxxxx";
  csv += "\n";
  for (int r = 0; r < 5; ++r) {
    csv += "R" + std::to_string(r);
    for (int c = 0; c < 30; ++c) csv += ",v" + std::to_string(r) + "_" + std::to_string(c);
    csv += "\n";
  }
  const std::string table = Imported(csv, "wide", 1);
  ASSERT_TRUE(Print(table, dir + "/wide.pdf").exited);
  const int pages = PageCount(dir + "/wide.pdf");
  ASSERT_GT(pages, 1);
  const std::string all = PdfText(dir + "/wide.pdf");
  for (int c = 0; c < 30; ++c) EXPECT_EQ(Count(all, "Column" + std::to_string(c) + "x"), 1) << c;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 30; ++c) EXPECT_EQ(Count(all, "v" + std::to_string(r) + "_" + std::to_string(c)), 1);
  for (int p = 1; p <= pages; ++p) {
    const std::string page = PdfText(dir + "/wide.pdf", p);
    // R4 is the key of the last row, so finding it on each page shows that the fixed column is
    // repeated beside the columns carried over.
    EXPECT_NE(page.find("R4"), std::string::npos) << "the fixed column on page " << p;
  }
  // Together with the next check this fixes the order: the last column is absent from the first
  // page and stands on the last.
  EXPECT_EQ(PdfText(dir + "/wide.pdf", 1).find("Column29x"), std::string::npos);
  EXPECT_NE(PdfText(dir + "/wide.pdf", pages).find("Column29x"), std::string::npos);
}

TEST_F(PrintToPdfTest, AFileThatCannotBeReadWritesNothing) {
  WriteBytes(dir + "/bad.orv", "not a table\n");
  const ChildResult r = Print(dir + "/bad.orv", dir + "/bad.pdf");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 3);
  EXPECT_FALSE(fs::exists(dir + "/bad.pdf"));
  // No table is named here, which ends with code 2, unlike the 3 for a table that cannot be read.
  const ChildResult usage = RunProgram({VELK_EDITOR_PATH, "--print-to-pdf=" + dir + "/x.pdf"}, {}, {}, dir);
  EXPECT_EQ(usage.code, 2);
}

class DataMenuTest : public StartedShell {};

TEST_F(DataMenuTest, TheFileMenuImportsExportsAndWritesPdf) {
  QMenu* file = form->menuBar()->findChild<QMenu*>(QStringLiteral("File1"));
  ASSERT_TRUE(file);
  QStringList captions;
  for (QAction* a : file->actions()) captions << a->text();
  for (const char* c : {"Импорт из CSV...", "Экспорт в CSV...", "Печать", "Экспорт в PDF..."})
    EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
  EXPECT_TRUE(form->Print->isVisible()) << "the print button is shown";
  EXPECT_FALSE(form->ExportCsv1->isEnabled()) << "no table window yet";

  // Import: a new window that is bound to no file, holding the tree.
  WriteBytes(dir + "/in.csv", "Цех,Участок,Кол-во\nЦех 1,Токарный,5\nЦех 1,Сборка,3\nЦех 2,Сварка,4\n");
  // The answer must be queued before the trigger, because the command runs and asks for the file
  // inside trigger().
  p.dialogs.answers.push_back(dir + "/in.csv");
  int askedFixed = 0;
  // The handler keeps a reference to the local askedFixed and stays installed for the later import
  // in this test, so it must not be called after the test body ends.
  form->AskCsvImportOptions = [&](CsvImportOptions& o) {
    askedFixed = o.Fixed;
    o.Fixed = 2;
    return true;
  };
  form->ImportCsv1->trigger();
  // The question came up with one fixed column proposed; the handler then changed it to two.
  EXPECT_EQ(askedFixed, 1);
  ASSERT_EQ(form->TableWindows().size(), 1u);
  ui::TMDIChild* w = form->ActiveTableWindow();
  // The window is made current first, since the checks below read it through s.CurWin.
  ASSERT_TRUE(w && w->MakeCurrent());
  EXPECT_TRUE(s.CurWin->FileName.empty());
  // FirstRow is the header, so two steps on is the second data row, "Цех 1,Сборка,3". Its first
  // cell is blank because it repeats the "Цех 1" above. The cells are padded to the longest text
  // of their column: 5, 8 and 6 characters.
  EXPECT_EQ(Cp1251ToUtf8(Readable(s.CurWin->FirstRow->Next->Next->Text)), "|     |Сборка  |3     |");
  EXPECT_TRUE(form->ExportCsv1->isEnabled());

  // Export it back, as a tree, through the menu.
  p.dialogs.answers.push_back(dir + "/out.csv");
  form->AskCsvExportOptions = [](CsvExportOptions& o) {
    o.Tree = true;
    return true;
  };
  form->ExportCsv1->trigger();
  // With Tree set the repeated "Цех 1" stays empty in the third line, and lines end in CR LF
  // although the imported file had LF only.
  EXPECT_EQ(ReadBytes(dir + "/out.csv"), "Цех,Участок,Кол-во\r\nЦех 1,Токарный,5\r\n,Сборка,3\r\nЦех 2,Сварка,4\r\n");

  // Cancel in the options question writes nothing.
  p.dialogs.answers.push_back(dir + "/none.csv");
  // The file name is already answered here, so the refusal comes from the options alone.
  form->AskCsvExportOptions = [](CsvExportOptions&) { return false; };
  form->ExportCsv1->trigger();
  EXPECT_FALSE(fs::exists(dir + "/none.csv"));

  // PDF of the window.
  p.dialogs.answers.push_back(dir + "/out.pdf");
  form->ExportPdf1->trigger();
  EXPECT_EQ(ReadBytes(dir + "/out.pdf").substr(0, 5), "%PDF-");
  EXPECT_NE(PdfText(dir + "/out.pdf").find("Токарный"), std::string::npos);

  // A refused import shows where the fault is and opens no window.
  WriteBytes(dir + "/bad.csv", "a,b\n1,x#0\n");
  p.dialogs.answers.push_back(dir + "/bad.csv");
  form->ImportCsv1->trigger();
  // The one window is still that of the first import.
  EXPECT_EQ(form->TableWindows().size(), 1u);
  ASSERT_FALSE(p.messages.Texts().empty());
  EXPECT_NE(p.messages.Texts().back().find("строка 2, колонка 2"), std::string::npos) << p.messages.Texts().back();
}

}  // namespace
}  // namespace velk::test
