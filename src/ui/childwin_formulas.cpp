// The formula display of a base window ($409) and the definition of a new
// base from the open one ($413): the table window hands them to the core and
// repaints.
#include "base/action_gate.h"
#include "base/base_definition.h"
#include "base/formula_display.h"
#include "model/base_marks.h"
#include "model/registry.h"
#include "shell/messages.h"
#include "ui/childwin.h"
#include "ui/main_form.h"

namespace velk::ui {

void TMDIChild::ShowFormulasMessage(int wParam) {
  if (!MakeCurrent() || s_.CurWin->Name != kBaseWindowName) return;
  if (ShowFormulas(s_, wParam)) RepaintTable(kRepaintFull);
}

void TMDIChild::CreateBaseMessage(int wParam) {
  if (!MakeCurrent()) return;
  bool done = false;
  if (wParam == 2) done = StartDefinitionFromOpenBase(s_);
  else if (wParam == 4) done = EndDefinitionFromOpenBase(s_);
  if (!done) return;
  main_.SendMessage(kMainButtonStates, 3, 0);
  if (wParam == 2 && MakeCurrent()) {
    LoadContext(s_);
    BaseActionGate(s_, kGateStartDefinition);
  }
  RepaintTable(kRepaintFull);
}

}  // namespace velk::ui
