// TMainForm: the main window. It holds the menu, the tool bar, the tab strip
// with its close button, the status bar that shows the hints, and the area
// in which the table windows lie. Its commands act on the window registry
// and create table windows, or forward a private message to the active one;
// the states of its commands live in the session (ShellState) and are
// mirrored here after every command.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/recovery.h"
#include "base/csv_table.h"
#include "model/session.h"
#include "shell/recovery_offer.h"
#include "shell/layout.h"
#include "shell/table_commands.h"

namespace velk::ui {

// The widgets call the shell's plain computations by their plain names.
using namespace velk::shell;

class TAboutBox;
class TMDIChild;

// The main window's caption and the number of tab sheets.
inline constexpr const char* kMainCaption = "Orvane";
inline constexpr int kTabSheets = 25;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(Session& s, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The main window's creation: formats, the layout around the taskbar, the
  // reset of the registry and the check of VelkSys.cfg in the current folder,
  // the tab sheets. False when VelkSys.cfg is missing or bad: the messages
  // have been shown and the process has to end.
  bool FormCreate();
  // Once the window is shown, the desktop's frame round it is known: while
  // no table window exists yet, the layout is made again with the client
  // area the frame leaves.
  void FitToDesktopFrame();
  // Installs the handler that repaints the active table window whenever the
  // application becomes active.
  void FormActivate();

  // A private message to the main window, handled at once.
  void SendMessage(int msg, int wParam, int lParam);

  // Creates a table window with the caption; CreateMode tells it whether it
  // builds its own record (260) or adopts the current one (362).
  TMDIChild* CreateTableWindow(const std::string& caption);
  // The new-table command.
  void NewTable();
  // The open command with its dialog. While OpenBaseMode is 1 it only
  // chooses the file: CurPath names it, or OpenBaseMode is 0 again when the
  // dialog was cancelled.
  void OpenTableDialog();
  // Opens the file at `path` as the open command does after its dialog;
  // false when the file could not be read (the reader has said why). A file
  // that is open already only brings its window to the front.
  bool OpenTable(const std::string& path);
  // Opens the base file at `path` as the open-base command does after its
  // dialog (a base open already is switched to); false when nothing was
  // opened (the reason has been shown).
  bool OpenBase(const std::string& path);
  // A document named on the command line: a base file (".bdt") opens as a
  // base, any other file as a table.
  bool OpenDocument(const std::string& path);
  // The save command on the active table window: to its file, or through
  // the save dialog for a table that has none yet.
  void SaveActiveTable();
  // Save as: a copy under a name chosen in the save dialog; the window stays
  // bound to its former file.
  void SaveActiveTableAs();
  // The close command: the active table window asks whether to save a
  // changed table (its close request) and closes unless the user cancelled.
  void CloseActiveTable();

  // Data in and out (main_form_data.cpp). The CSV export of the front table
  // to `path`; the CSV import into a new, unsaved table window; the PDF of
  // the front table's printed pages. False when nothing was done (the reason
  // has been shown).
  bool ExportActiveCsv(const std::string& path, const CsvExportOptions& o);
  bool ImportCsv(const std::string& path, const CsvImportOptions& o);
  bool ExportActivePdf(const std::string& path);
  // The questions of the CSV commands after their file dialogs (the options
  // of the export, the number of fixed columns of the import); false is
  // Cancel. Qt dialogs unless replaced.
  std::function<bool(CsvExportOptions&)> AskCsvExportOptions;
  std::function<bool(CsvImportOptions&)> AskCsvImportOptions;

  // The active (front) table window, or null.
  TMDIChild* ActiveTableWindow() const;
  std::vector<TMDIChild*> TableWindows() const;

  // Gives the current window record a tab.
  void AssignTab(int image, const std::string& caption);
  // The lowest free tab number 1..24, now in use; -1 when all are taken.
  int NextFreeTab();
  // Makes the record of the front table window current.
  void SyncToTopWindow();

  // Tabs, window switching and closing (main_form_tabs.cpp, logic in
  // ui/tabs.h). Switches to the window of the active tab (code 123), or
  // code 1 / 22 of the switch.
  void SwitchToWindow(int code, int& status, const std::string& previous);
  // The tab strip's change handler: the user selected tab `index`.
  void PageControl1Change(int index);
  // The close button of the tab strip.
  void ClosBthClick();
  // The update of the commands' states whenever the application is idle.
  void IdleUpdate();
  // Runs IdleUpdate each time the event loop is about to wait for events.
  void StartIdleUpdates();

  // Shows the shell state of the session: captions, command states, tabs.
  void Mirror();
  // Called by a table window that has closed.
  void TableWindowClosed(TMDIChild* child);

  // Recovery copies (main_form_recovery.cpp). StartRecovery starts the
  // background writer in the user's state folder, the turns that hand it the
  // changed windows and the watch on the input that may change them, then
  // offers what a run that ended left behind (OfferRecovery). Yes restores
  // each copy as a changed window bound to its file, No keeps them, Cancel
  // deletes them; a damaged copy is reported and kept.
  void StartRecovery();
  void OfferRecovery();
  // Opens a copy as a changed table window; false when its table cannot be read.
  bool RestoreCopy(const RecoveryCopy& copy);
  // A base window's copy: the base opened from its file (or a new base) with
  // the copy's rows, marks and notes; a table window when that cannot be.
  bool RestoreBaseCopy(const RecoveryCopy& copy);
  // One turn of the recovery copies now; false when windows wait for the
  // writer to finish the last turn.
  bool RecoveryTurnNow();
  std::unique_ptr<RecoveryWriter> Recovery;
  shell::RecoveryState RecoveryMarks;
  QTimer* RecoveryTimer = nullptr;
  // The last key or click anywhere in the editor.
  std::chrono::steady_clock::time_point LastInput{};

  // The heights of the tool bar, the tab panel and the status bar together.
  int Bars() const;
  // The size a table window's frame and caption add to its client size.
  QSize TableWindowFrame() const;

  TAboutBox* AboutBox = nullptr;

  // Form parts.
  QToolBar* ToolBar1 = nullptr;
  QWidget* Panel1 = nullptr;
  QTabBar* PageControl1 = nullptr;
  QToolButton* ClosBth = nullptr;
  QStatusBar* StatusBar = nullptr;
  QMdiArea* MdiArea = nullptr;

  // Menu items and actions.
  QAction *FileNew1 = nullptr, *NewBase1 = nullptr, *FileOpen1 = nullptr, *OpenBase1 = nullptr,
          *FileClose1 = nullptr, *FileSave1 = nullptr, *SaveAs1 = nullptr, *Print1 = nullptr,
          *ExportCsv1 = nullptr, *ImportCsv1 = nullptr, *ExportPdf1 = nullptr,
          *FileExit1 = nullptr, *HelpAbout1 = nullptr, *Guide = nullptr, *Send1 = nullptr;
  // The menu "&Правка".
  QAction *Undo1 = nullptr, *Redo1 = nullptr, *Find1 = nullptr, *FindNext1 = nullptr, *FindPrev1 = nullptr;
  // Tool buttons (the visible ones, then the invisible ones).
  QAction *New = nullptr, *NewBase = nullptr, *Open = nullptr, *OPenBase = nullptr, *Save = nullptr,
          *NewRow = nullptr, *CutRow = nullptr, *NewCol = nullptr, *CutCol = nullptr, *InputBut = nullptr,
          *RadBut = nullptr, *Table = nullptr, *Calcul = nullptr;
  QAction *Print = nullptr, *CreatePan = nullptr, *CheckBox = nullptr, *LabelBut = nullptr, *ComboBut = nullptr,
          *ImageBut = nullptr, *PanelBut = nullptr, *ShowText = nullptr, *EditBut = nullptr;

 protected:
  void changeEvent(QEvent* e) override;
  bool event(QEvent* e) override;
  // The close question for each open table window (main_form_tabs.cpp).
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildMenu();
  void BuildToolBar();
  void BuildPanel();
  void LayOut();
  void ApplyLayout(const TaskbarLayout& layout);
  void PrintClick();
  void ExportCsvClick();
  void ImportCsvClick();
  void ExportPdfClick();
  void ShowAbout();
  void ForwardToActive(int msg);

  Session& s_;
  int nextHandle_ = 1001;
  std::map<int, TMDIChild*> children_;
  bool mirroring_ = false;
  // What the desktop's frame adds round the window (zero until it is shown).
  QSize desktopFrame_{0, 0};
  QIcon tableTab_, baseTab_;
  std::chrono::steady_clock::time_point pendingSince_{};
};

}  // namespace velk::ui
