// The table window's part of the menu "&Правка": the find bar and the search
// (the plain computation is in ui/edit_menu.h).
#include "model/cp1251.h"
#include "model/registry.h"
#include "model/undo.h"
#include "ui/childwin.h"
#include "shell/display.h"
#include "shell/edit_menu.h"
#include "ui/find_bar.h"
#include "ui/main_form.h"
#include "shell/messages.h"

namespace velk::ui {

void TMDIChild::OpenFindBar() {
  if (closed_) return;
  if (!Finder) {
    Finder = new FindBar(this);
    Finder->OnFind = [this](bool backward) { FindAgain(backward); };
    Finder->OnClose = [this] {
      if (FldTbl->isVisible()) FldTbl->setFocus();
    };
    connect(Finder->MatchCase, &QCheckBox::toggled, this, [this](bool on) { s_.Find.MatchCase = on; });
  }
  Finder->Open(QString::fromStdString(Cp1251ToUtf8(s_.Find.Text)), s_.Find.MatchCase);
  if (FldTbl->isVisible()) Finder->Avoid(FldTbl->geometry(), shell::kScrollBarSize);
}

void TMDIChild::FindAgain(bool backward) {
  if (closed_) return;
  // The bar's text, when it is open, is what the search looks for.
  if (Finder && Finder->isVisible()) {
    std::string text;
    if (!Utf8ToCp1251(Finder->Text->text().toStdString(), text)) {
      // A character no table can hold is in no cell.
      s_.Platform().Screen().Beep();
      main_.StatusBar->showMessage(QString::fromUtf8(kFindNotFound), 5000);
      return;
    }
    s_.Find.Text = text;
    s_.Find.MatchCase = Finder->MatchCase->isChecked();
  }
  if (s_.Find.Text.empty()) {
    OpenFindBar();
    return;
  }
  if (!MakeCurrent() || !s_.CurWin->FirstRow) return;
  LoadContext(s_);
  const FindOutcome found = FindFromCursor(s_, backward);
  if (found.Note.empty()) main_.StatusBar->clearMessage();
  else main_.StatusBar->showMessage(QString::fromStdString(found.Note), 5000);
  if (!found.Found) {
    s_.Platform().Screen().Beep();
    return;
  }
  main_.SendMessage(kMainButtonStates, 2, 0);
  FldTbl->setCursorPosition(0);
  RepaintTable(kRepaintFull);
  if (Finder && Finder->isVisible()) {
    // The cell found stays in sight: the edit box stands on it.
    Finder->Avoid(FldTbl->geometry(), shell::kScrollBarSize);
    Finder->Text->setFocus();
  }
}

void TMDIChild::BeginEdit(StepKind kind) {
  okno2* r = RecordWithHandle(s_, handle_);
  if (r && r->FirstRow) BeginStep(s_, *r, kind);
}

void TMDIChild::EndEdit() {
  okno2* r = RecordWithHandle(s_, handle_);
  if (!r) return;
  // The context is this table's: what the command left in it counts.
  if (s_.CurWin == r && s_.FirstRow == r->FirstRow && r->FirstRow) StoreContext(s_);
  EndStep(s_, *r);
}

void TMDIChild::UndoClick() { UndoOrRedo(false); }
void TMDIChild::RedoClick() { UndoOrRedo(true); }

void TMDIChild::UndoOrRedo(bool redo) {
  if (closed_ || !MakeCurrent() || !s_.CurWin->FirstRow) return;
  LoadContext(s_);
  okno2& w = *s_.CurWin;
  if (!(redo ? Redo(s_, w) : Undo(s_, w))) {
    s_.Platform().Screen().Beep();
    return;
  }
  StoreContext(s_);
  main_.SendMessage(kMainButtonStates, 2, 0);
  FldTbl->setCursorPosition(0);
  RepaintTable(kRepaintFull);
  main_.IdleUpdate();
}

}  // namespace velk::ui
