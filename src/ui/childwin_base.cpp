// The base messages of a table window: the general input ($408) and the
// opened base read into the base window ($412). Each makes the window's
// record current, calls the core and repaints.
#include "base/general_input.h"
#include "model/registry.h"
#include "shell/messages.h"
#include "ui/childwin.h"
#include "ui/form_windows.h"

namespace velk::ui {

static_assert(kInputMsgRepaint == kMsgRepaint && kInputMsgFormulas == kMsgFormulas &&
                  kInputMsgCreateBase == kMsgCreateBase && kInputMainButtons == kMainButtonStates,
              "the general input sends the messages of the desktop shell");

void TMDIChild::BaseInput(int wParam) {
  if (!MakeCurrent()) return;
  FormWindows windows(main_);
  const int done = GeneralInput(s_, windows, wParam);
  if (done != kInputTable) RepaintTable(kRepaintFull);
}

void TMDIChild::ReadBase(int) {
  if (!MakeCurrent() || !s_.CurWin->FirstRow) return;
  ReadBaseIntoWindow(s_);
  RepaintTable(kRepaintFull);
}

}  // namespace velk::ui
