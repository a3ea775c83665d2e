// The main window's tabs, window switching and closing on the real widgets:
// the tab strip's change handler, the close button, the close question of
// the main window and the idle update of the tool buttons. The logic is in
// shell/tabs.*; here the table windows of the MDI area stand behind
// TableWindows (ui/form_windows.h).
#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <algorithm>
#include <vector>

#include "ui/childwin.h"
#include "ui/form_windows.h"
#include "ui/main_form.h"
#include "model/registry.h"
#include "shell/edit_menu.h"
#include "shell/tabs.h"

namespace velk::ui {

int TMainForm::NextFreeTab() { return shell::NextFreeTab(s_); }

void TMainForm::AssignTab(int image, const std::string& caption) {
  FormWindows windows(*this);
  shell::AssignTab(s_, windows, image, caption);
  Mirror();
}

void TMainForm::SyncToTopWindow() {
  FormWindows windows(*this);
  shell::SyncToTopWindow(s_, windows);
}

void TMainForm::SwitchToWindow(int code, int& status, const std::string& previous) {
  FormWindows windows(*this);
  shell::SwitchToWindow(s_, windows, code, status, previous);
  Mirror();
}

void TMainForm::PageControl1Change(int index) {
  s_.Shell.ActiveTab = index;
  if (!TableWindows().empty()) {
    FormWindows windows(*this);
    TabChange(s_, windows);
  }
  Mirror();
}

void TMainForm::ClosBthClick() {
  FormWindows windows(*this);
  CloseButton(s_, windows);
  Mirror();
}

void TMainForm::closeEvent(QCloseEvent* e) {
  FormWindows windows(*this);
  const bool mayClose = CloseQuery(s_, windows);
  Mirror();
  if (mayClose) e->accept();
  else e->ignore();
}

void TMainForm::IdleUpdate() {
  ShellState& sh = s_.Shell;
  const CommandState* touched[] = {&sh.FileSave1, &sh.SaveAs1, &sh.NewBase1, &sh.NewBase, &sh.OpenBase1,
                                   &sh.OPenBase,  &sh.Print1,  &sh.Print,    &sh.Calcul,  &sh.RadBut,
                                   &sh.Table,     &sh.NewRow,  &sh.NewCol,   &sh.CutRow,  &sh.CutCol,
                                   &sh.InputBut,  &sh.Open,    &sh.FileOpen1, &sh.Undo1,  &sh.Redo1,
                                   &sh.Find1,     &sh.FindNext1, &sh.FindPrev1};
  auto states = [&] {
    std::vector<bool> v{sh.TabStripVisible};
    for (const CommandState* c : touched) v.push_back(c->Enabled);
    return v;
  };
  const std::vector<bool> before = states();
  shell::IdleUpdate(s_, static_cast<int>(TableWindows().size()));
  const TMDIChild* front = ActiveTableWindow();
  shell::UpdateEditMenu(s_, static_cast<int>(TableWindows().size()),
                        front ? RecordWithHandle(s_, front->Handle()) : nullptr);
  // The widgets are touched only when a state changed: the idle update runs
  // every time the event loop is about to wait.
  if (states() != before) Mirror();
}

void TMainForm::StartIdleUpdates() {
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::IdleUpdate, Qt::UniqueConnection);
}

}  // namespace velk::ui
