// velk: the editor. Starts like this: the application title, the main window
// (which checks VelkSys.cfg in the current folder and ends the process when
// it is missing or bad), the about box, then every document named on the
// command line is opened as the open command opens it (a base file ".bdt" as
// the open-base command opens it), and the message loop runs.
//
//   velk [FILE...]
//   velk --screenshot=PNG [FILE...]
//   velk --print-to-pdf=PDF FILE
//
// With --screenshot nobody is at the screen: message boxes go to standard
// error and take their default answer, file dialogs count as cancelled; the
// program opens the files, paints, saves a picture of the main window as PNG
// and ends.
//
// With --print-to-pdf no window is made at all: the table or base FILE is
// read and its printed pages, as the print command makes them, are written
// to the PDF file.
//
// Exit status: 0 done; 1 VelkSys.cfg missing or bad; 2 wrong usage or the
// picture (or the PDF) could not be written; 3 (with --screenshot) a file
// could not be opened, the picture is written all the same, (with
// --print-to-pdf) FILE could not be read, nothing is written.
#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "files/velk_format.h"
#include "model/registry.h"
#include "model/session.h"
#include "platform/platform.h"
#include "ui/platform/qt_platform.h"
#include "ui/about.h"
#include "ui/main_form.h"
#include "ui/print_table.h"

namespace {

constexpr int kExitNoConfig = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFileNotOpened = 3;

struct Options {
  std::string screenshot;  // empty: the interactive editor
  std::string pdf;         // the PDF of --print-to-pdf
  std::vector<std::string> files;
  bool ok = true;
};

Options ParseArguments(int argc, char** argv) {
  Options o;
  const std::string shot = "--screenshot=";
  const std::string print = "--print-to-pdf=";
  bool onlyFiles = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (onlyFiles) {
      o.files.push_back(a);
    } else if (a == "--") {
      onlyFiles = true;
    } else if (a.rfind(shot, 0) == 0) {
      o.screenshot = a.substr(shot.size());
      if (o.screenshot.empty()) o.ok = false;
    } else if (a.rfind(print, 0) == 0) {
      o.pdf = a.substr(print.size());
      if (o.pdf.empty()) o.ok = false;
    } else if (a.rfind("--", 0) == 0) {
      o.ok = false;
    } else {
      o.files.push_back(a);
    }
  }
  if (!o.pdf.empty() && (o.files.size() != 1 || !o.screenshot.empty())) o.ok = false;
  return o;
}

// --print-to-pdf: the file read into a record of its own, its pages written.
int PrintToPdf(const Options& o) {
  velk::platform::QtPlatform platform(true);
  velk::Session s(platform);
  velk::ResetRegistry(s);
  velk::CreateWindowRecord(s, 1);
  if (velk::ReadVelkFile(s, o.files[0]) != velk::kReadOk) return kExitFileNotOpened;
  std::string error;
  if (!velk::ui::WriteTablePdf(s, *s.CurWin, o.pdf, error)) {
    s.Messages().ReportError(error);
    return kExitUsage;
  }
  return 0;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  // A save beyond a file size limit fails and is reported like any other
  // failed save, instead of ending the editor with every open table.
  velk::IgnoreFileSizeLimitSignal();
  const Options options = ParseArguments(argc, argv);
  if (!options.ok) {
    std::fputs("usage: velk [--screenshot=PNG] [FILE...]\n       velk --print-to-pdf=PDF FILE\n", stderr);
    return kExitUsage;
  }
  if (!options.pdf.empty()) {
    // No window is shown: the pages need no screen unless the caller chose
    // a platform.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELK7Demv"));
    return PrintToPdf(options);
  }
  const bool unattended = !options.screenshot.empty();

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VELK7Demv"));
  QApplication::setStyle(QStringLiteral("Fusion"));
  velk::platform::InstallRussianQtTexts(app);

  velk::platform::QtPlatform platform(unattended);
  velk::Session session(platform);
  session.Shell.AppTitle = "VELK7Demv";

  velk::ui::TMainForm mainForm(session);
  if (!mainForm.FormCreate()) return kExitNoConfig;
  velk::ui::TAboutBox about(&mainForm);
  mainForm.AboutBox = &about;

  mainForm.show();
  Settle();
  mainForm.FitToDesktopFrame();
  // Unsaved changes are kept in recovery copies while the editor runs; what
  // a run that ended left behind is offered first.
  if (!unattended) mainForm.StartRecovery();
  bool allOpened = true;
  for (const std::string& f : options.files) allOpened = mainForm.OpenDocument(f) && allOpened;
  mainForm.FormActivate();

  if (!unattended) return QApplication::exec();

  Settle();
  // The commands as the editor shows them once it waits for the user.
  mainForm.IdleUpdate();
  if (!mainForm.grab().save(QString::fromLocal8Bit(options.screenshot.c_str()), "PNG")) {
    std::fprintf(stderr, "velk: cannot write the picture %s\n",
                 velk::platform::TerminalText(options.screenshot, false).c_str());
    return kExitUsage;
  }
  return allOpened ? 0 : kExitFileNotOpened;
}
