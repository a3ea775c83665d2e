// The main window's part of the recovery copies: the background writer, its
// turns, the watch on the input that may change a table, and the offer at
// start-up (the plain computations are in shell/recovery_offer.h).
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <ctime>

#include "files/file_io.h"
#include "files/velk_format.h"
#include "model/registry.h"
#include "shell/file_commands.h"
#include "model/base_marks.h"
#include "shell/messages.h"
#include "ui/childwin.h"
#include "ui/form_windows.h"
#include "ui/main_form.h"

namespace velk::ui {

namespace {

// Marks the front table window as possibly changed on every key and click:
// every change of a table comes from one (typing, the menus, the tool bar).
class ChangeWatch final : public QObject {
 public:
  explicit ChangeWatch(TMainForm& form) : QObject(&form), form_(form) {}
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Shortcut:
        if (TMDIChild* w = form_.ActiveTableWindow()) form_.RecoveryMarks.Changed.insert(w->Handle());
        form_.LastInput = std::chrono::steady_clock::now();
        break;
      default: break;
    }
    return false;
  }

 private:
  TMainForm& form_;
};

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

void TMainForm::StartRecovery() {
  if (Recovery) return;
  Recovery = std::make_unique<RecoveryWriter>(RecoveryFolder(s_.Platform().System()));
  if (!Recovery->Active()) return;
  qApp->installEventFilter(new ChangeWatch(*this));
  RecoveryTimer = new QTimer(this);
  RecoveryTimer->setInterval(shell::kRecoveryIntervalMs);
  // The snapshot is taken between keystrokes: once the user has paused, or
  // when changes have waited too long for a pause.
  connect(RecoveryTimer, &QTimer::timeout, this, [this] {
    const auto now = std::chrono::steady_clock::now();
    if (RecoveryMarks.Changed.empty()) {
      pendingSince_ = now;
      return;
    }
    if (now - LastInput < std::chrono::milliseconds(shell::kRecoveryPauseMs) &&
        now - pendingSince_ < std::chrono::milliseconds(shell::kRecoveryLongestWaitMs))
      return;
    // A turn that found the writer still busy is taken again at the next
    // look, without waiting for another pause.
    if (RecoveryTurnNow()) pendingSince_ = now;
  });
  RecoveryTimer->start();
  OfferRecovery();
}

bool TMainForm::RecoveryTurnNow() {
  if (!Recovery) return true;
  // The context of the current table is stored in its record after every
  // command; the turn reads only the records.
  return shell::RecoveryTurn(s_, *Recovery, RecoveryMarks, Now());
}

void TMainForm::OfferRecovery() {
  if (!Recovery || !Recovery->Active()) return;
  std::vector<RecoveryCopy> usable;
  for (RecoveryCopy& c : LeftoverCopies(Recovery->Folder(), Recovery->Run())) {
    if (c.Damaged) s_.Messages().Inform(std::string(shell::kRecoveryDamaged) + c.Path);
    else usable.push_back(std::move(c));
  }
  if (usable.empty()) {
    RemoveEndedRunLocks(Recovery->Folder(), Recovery->Run());
    return;
  }
  const platform::MsgAnswer a = s_.Messages().Show(platform::MsgIcon::Confirmation,
                                                   platform::MsgButtons::YesNoCancel, shell::RecoveryQuestion(usable));
  if (a == platform::MsgAnswer::No) return;
  // The open bases first, each opened from its file as the open-base command
  // opens it; a new base only after them, when no base is open.
  std::stable_partition(usable.begin(), usable.end(), [](const RecoveryCopy& c) {
    return c.IsBase && !c.FileName.empty() && !DefiningNewBase(c.Base.Mode);
  });
  for (const RecoveryCopy& c : usable) {
    if (a == platform::MsgAnswer::Yes) {
      if (!(c.IsBase ? RestoreBaseCopy(c) : RestoreCopy(c))) {
        s_.Messages().Inform(std::string(shell::kRecoveryDamaged) + c.Path);
        continue;
      }
      // The restored window's own copy is on the disk before the old one goes
      // (the writer done with the last one first, so that the turn writes it).
      Recovery->Flush();
      RecoveryTurnNow();
      Recovery->Flush();
    }
    ::unlink(c.Path.c_str());
  }
  RemoveEndedRunLocks(Recovery->Folder(), Recovery->Run());
  Mirror();
}

bool TMainForm::RestoreBaseCopy(const RecoveryCopy& copy) {
  FormWindows windows(*this);
  shell::DeletionsRepeated deletions;
  const shell::BaseRestore done = shell::RestoreBaseCopy(s_, windows, copy, &deletions);
  Mirror();
  const std::string name = copy.FileName.empty() ? copy.Caption : copy.FileName;
  switch (done) {
    case shell::BaseRestore::Damaged: return false;
    case shell::BaseRestore::AsTable:
    case shell::BaseRestore::AsTableNewBase:
      // Nothing is lost: the rows are in a table window never saved.
      if (!RestoreCopy(shell::AsTableCopy(copy))) return false;
      s_.Messages().Inform(std::string(done == shell::BaseRestore::AsTable ? shell::kRecoveryBaseAsTable
                                                                           : shell::kRecoveryNewBaseAsTable) +
                           name + shell::LostNotes(s_, copy));
      return true;
    case shell::BaseRestore::RestoredOverChangedFile:
      s_.Messages().Inform(shell::ChangedFileMessage(name, deletions));
      break;
    case shell::BaseRestore::Restored:
    case shell::BaseRestore::RestoredNewBase: break;
  }
  if (const okno2* base = RecordNamed(s_, kBaseWindowName)) RecoveryMarks.Changed.insert(base->Handle);
  return true;
}

bool TMainForm::RestoreCopy(const RecoveryCopy& copy) {
  // The reader reads files: the table goes through a file of this run's own
  // in the recovery folder, removed at once.
  const std::string temp = Recovery->Folder() + "/" + Recovery->Run() + "-restore.orv";
  std::string error;
  ReplaceOptions o;
  o.followLinks = false;
  if (!ReplaceFileContents(temp, copy.Text, error, o)) return false;
  s_.CreateMode = kAdoptRecord;
  CreateWindowRecord(s_, 1);
  // The reader's messages would name the temporary file: a copy it refuses
  // is reported as damaged by the caller.
  const std::uint8_t result = ReadVelkFile(s_, temp);
  ::unlink(temp.c_str());
  if (result != kReadOk) {
    const std::string name = s_.CurWin->Name;
    char op = 'O';
    WinListOp(s_, op, name, nullptr);
    return false;
  }
  okno2* rec = s_.CurWin;
  // The rows of a base window as a table: the base's edit marks mean
  // nothing there.
  if (copy.IsBase)
    for (uzel* r = rec->FirstRow; r; r = r->Next) r->StartPos = r->EndPos = 0;
  rec->Name.clear();
  rec->Kind = kKindTable;
  rec->FileName = copy.FileName;
  rec->NewFlag = 0;
  s_.CurPath = copy.FileName;
  const std::string caption = copy.FileName.empty() ? copy.Caption : FileNameOf(copy.FileName);
  s_.DisplayName = caption;
  TMDIChild* w = CreateTableWindow(caption);
  s_.FirstWin->TabNo += 1;
  rec->Name = "Wnd" + std::to_string(rec->Handle);
  rec->Modified = 1;
  s_.Shell.New.Enabled = true;
  SendMessage(kMainButtonStates, 2, 0);
  AssignTab(kTableImage, caption);
  w->SendMessage(kMsgRepaint, kRepaintAfterOpen);
  RecoveryMarks.Changed.insert(rec->Handle);
  return true;
}

}  // namespace velk::ui
