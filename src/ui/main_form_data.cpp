// The main window's data commands: CSV export and import, print and PDF.
// The file dialogs go through the platform; the option questions are small
// Qt dialogs unless a caller replaced them.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QVBoxLayout>

#include "model/registry.h"
#include "shell/data_exchange.h"
#include "shell/messages.h"
#include "ui/childwin.h"
#include "ui/form_windows.h"
#include "ui/main_form.h"
#include "ui/print_table.h"

namespace velk::ui {

namespace {

// Takes the front table out to CSV, PDF or paper and brings CSV in as a new table window. The CSV
// and PDF click handlers ask for a path, the CSV ones then for options, and pass the answers to
// the public methods, which can also be called without those questions. Everything that reads a
// table first makes the front window's record current, because the shell functions and Proposed
// work from the session's CurWin.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Fills the options only after OK, so Cancel leaves them as they were. The boxes start unchecked
// whatever the options hold on entry.
bool AskExportOptionsDialog(QWidget* parent, CsvExportOptions& o) {
  QDialog d(parent);
  d.setWindowTitle(Q("Экспорт в CSV"));
  auto* layout = new QVBoxLayout(&d);
  auto* tree = new QCheckBox(Q("Тексты узлов только в первой строке узла"), &d);
  auto* semicolon = new QCheckBox(Q("Разделитель \";\" (для таблиц с десятичной запятой)"), &d);
  auto* plain = new QCheckBox(Q("Числа без пробелов, с точкой (1234.50)"), &d);
  auto* cp1251 = new QCheckBox(Q("Кодировка Windows-1251 вместо UTF-8"), &d);
  tree->setObjectName(QStringLiteral("CsvTree"));
  for (QCheckBox* c : {tree, semicolon, plain, cp1251}) layout->addWidget(c);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  if (d.exec() != QDialog::Accepted) return false;
  o.Tree = tree->isChecked();
  o.Separator = semicolon->isChecked() ? ';' : ',';
  o.PlainNumbers = plain->isChecked();
  o.Cp1251 = cp1251->isChecked();
  return true;
}

// The passed Fixed value is the starting number, limited to 1..1000. On Cancel getInt still
// returns a number, so only the ok flag decides whether it is stored.
bool AskImportOptionsDialog(QWidget* parent, CsvImportOptions& o) {
  bool ok = false;
  const int n = QInputDialog::getInt(parent, Q("Импорт из CSV"), Q("Число фиксированных колонок (уровней дерева):"),
                                     o.Fixed, 1, 1000, 1, &ok);
  if (ok) o.Fixed = n;
  return ok;
}

// The path the save dialog proposes: the table's own with another extension.
std::string Proposed(const Session& s, const char* extension) {
  // A table without a file yet gets an empty proposal.
  if (!s.CurWin || s.CurWin->FileName.empty()) return std::string();
  std::string p = shell::PdfPathFor(s.CurWin->FileName);
  // Relies on the PDF path ending in a four-character extension: "plan.pdf" is cut to "plan" and
  // becomes "plan.csv".
  return p.substr(0, p.size() - 4) + extension;
}

}  // namespace

bool TMainForm::ExportActiveCsv(const std::string& path, const CsvExportOptions& o) {
  TMDIChild* w = ActiveTableWindow();
  // The order matters: CurWin means this window only once MakeCurrent has succeeded. A table
  // without rows is not exported.
  if (!w || !w->MakeCurrent() || !s_.CurWin->FirstRow) return false;
  LoadContext(s_);
  StoreContext(s_);
  return shell::ExportCurrentCsv(s_, path, o);
}

bool TMainForm::ImportCsv(const std::string& path, const CsvImportOptions& o) {
  FormWindows windows(*this);
  const bool done = shell::ImportCsvTable(s_, windows, path, o);
  // Runs after a failed import too, so the window shows whatever state the session was left in.
  Mirror();
  return done;
}

bool TMainForm::ExportActivePdf(const std::string& path) {
  TMDIChild* w = ActiveTableWindow();
  if (!w || !w->MakeCurrent() || !s_.CurWin->FirstRow) return false;
  LoadContext(s_);
  StoreContext(s_);
  std::string error;
  // The writer only fills in the error text; it is shown here, and the caller just gets false.
  if (!WriteTablePdf(s_, *s_.CurWin, path, error)) {
    s_.Messages().ReportError(error);
    return false;
  }
  return true;
}

void TMainForm::PrintClick() {
  TMDIChild* w = ActiveTableWindow();
  if (!w || !w->MakeCurrent() || !s_.CurWin->FirstRow) return;
  LoadContext(s_);
  StoreContext(s_);
  PrintTableWithPreview(s_, *s_.CurWin, this);
  w->SendMessage(kMsgRepaint, kRepaintFull);
}

void TMainForm::ExportCsvClick() {
  TMDIChild* w = ActiveTableWindow();
  if (!w || !w->MakeCurrent()) return;
  std::string path = Proposed(s_, ".csv");
  if (!s_.Platform().Dialogs().SaveFile(shell::kCsvFilter, path)) return;
  CsvExportOptions o;
  // A replaced question takes precedence over the Qt dialog.
  const bool asked = AskCsvExportOptions ? AskCsvExportOptions(o) : AskExportOptionsDialog(this, o);
  if (asked) ExportActiveCsv(path, o);
  // Reached even when the options were cancelled, but not when the file dialog was.
  w->SendMessage(kMsgRepaint, kRepaintFull);
}

void TMainForm::ImportCsvClick() {
  std::string path;
  if (!s_.Platform().Dialogs().OpenFile(shell::kCsvFilter, path)) return;
  CsvImportOptions o;
  const bool asked = AskCsvImportOptions ? AskCsvImportOptions(o) : AskImportOptionsDialog(this, o);
  if (asked) ImportCsv(path, o);
}

void TMainForm::ExportPdfClick() {
  TMDIChild* w = ActiveTableWindow();
  // Must come before Proposed, which takes the file name from the current record.
  if (!w || !w->MakeCurrent()) return;
  std::string path = Proposed(s_, ".pdf");
  if (!s_.Platform().Dialogs().SaveFile(shell::kPdfFilter, path)) return;
  ExportActivePdf(path);
  w->SendMessage(kMsgRepaint, kRepaintFull);
}

}  // namespace velk::ui
