#include "shell/recovery_offer.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/base_layout.h"
#include "base/column_notes.h"
#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/base_marks.h"
#include "model/registry.h"
#include "model/undo.h"
#include "shell/base_commands.h"
#include "shell/file_commands.h"
#include "shell/messages.h"
#include "shell/tabs.h"

namespace velk::shell {

namespace {

bool IsTableWindow(const okno2& w) { return w.Handle > 0 && w.FirstRow && w.Name.rfind("Wnd", 0) == 0; }

// The window of an open base, active or parked.
bool IsBaseWindow(const okno2& w) {
  return w.Handle > 0 && w.FirstRow && (w.Name == kBaseWindowName || w.Name.rfind(kParkedBasePrefix, 0) == 0);
}

// An open base set aside while a new base is defined from it ("GNRL~." + n,
// n the handle of its window): it has no window of its own, its copy is kept
// under -n. 0 for any other record.
int SetAsideHandle(const okno2& w) {
  const std::string prefix = kSetAsideBasePrefix;
  if (!w.FirstRow || w.Name.size() <= prefix.size() || w.Name.size() > prefix.size() + 9 ||
      w.Name.compare(0, prefix.size(), prefix) != 0)
    return 0;
  int n = 0;
  for (std::size_t i = prefix.size(); i < w.Name.size(); ++i) {
    if (w.Name[i] < '0' || w.Name[i] > '9') return 0;
    n = n * 10 + (w.Name[i] - '0');
  }
  return n;
}

// The stored-base sheet of a base window: "TCTB" for "GNRL", "TCTB." + n for
// "GNRL." + n, "TCTB~." + n for "GNRL~." + n.
okno2* SheetOf(const Session& s, const okno2& base) {
  return RecordNamed(s, std::string(kStoredBaseName) + base.Name.substr(std::string(kBaseWindowName).size()));
}

// The name a base goes by: its tab's caption (the file name, or "New
// DataBase"), else the window's.
std::string BaseName(const Session& s, const okno2& base) {
  if (base.TabNo >= 1 && base.TabNo <= static_cast<int>(s.Shell.Tabs.size())) {
    const std::string& tab = s.Shell.Tabs[static_cast<std::size_t>(base.TabNo - 1)].Caption;
    if (!tab.empty()) return tab;
  }
  const auto it = s.Shell.Windows.find(base.Handle);
  return it != s.Shell.Windows.end() ? it->second.Caption : std::string();
}

std::string LocalTime(std::int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  if (!localtime_r(&tt, &tm)) return {};
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
  return buf;
}

// The copy's text read into a record of its own, outside the registry; null
// when the reader refuses it (it has said so) or when the columns' facts do
// not fit its columns.
std::unique_ptr<okno2> ReadApart(Session& s, const std::string& text,
                                 const std::vector<std::pair<char, std::string>>& columns) {
  auto rec = std::make_unique<okno2>();
  okno2* const keep = s.CurWin;
  s.CurWin = rec.get();
  const std::uint8_t result = ReadVelkBytes(s, text, std::string());
  s.CurWin = keep;
  if (result != kReadOk) return nullptr;
  std::size_t n = 0;
  for (const uzel* c = rec->FirstCol; c; c = c->Next) ++n;
  if (n != columns.size()) return nullptr;
  std::size_t i = 0;
  for (uzel* c = rec->FirstCol; c; c = c->Next, ++i) {
    c->Kind = columns[i].first;
    c->Text = columns[i].second;
  }
  return rec;
}

// The row marks a base window can hold: an edit mark 0..3, an insert
// position only on an inserted row and inside its line.
bool MarksSound(const okno2& w) {
  for (const uzel* r = w.FirstRow; r; r = r->Next) {
    const int mark = EditMark(r), at = InsertPos(r);
    if (mark < kRowUnchanged || mark > kRowChangedScrollable) return false;
    if (at != 0 && (mark != kRowInserted || at < 0 || at > static_cast<int>(r->Text.size()))) return false;
  }
  return true;
}

bool KnownMode(int mode) {
  return mode == kModeNewBase || mode == kModeOnConditionRow || mode == kModeEditing || mode == kModeOpenedEmpty;
}

// `to` takes the rows and columns of `from` and the fields the copy keeps of
// the table; its name, handle, tab, file and place on the screen stay.
void TakeTable(Session& s, okno2& to, okno2& from) {
  FreeRecordNodes(s, to);
  to.FirstRow = from.FirstRow;
  to.LastRow = from.LastRow;
  to.FirstCol = from.FirstCol;
  to.LastCol = from.LastCol;
  to.CurRow = from.CurRow;
  to.CurCol = from.CurCol;
  to.TopRowSeen = nullptr;
  from.FirstRow = from.LastRow = from.FirstCol = from.LastCol = from.CurRow = from.CurCol = nullptr;
  to.NewFlag = from.NewFlag;
  to.LevelLock = from.LevelLock;
  to.ScrollX = from.ScrollX;
  to.ScrollY = from.ScrollY;
  to.CurLineNo = from.CurLineNo;
  to.CursorX = from.CursorX;
  to.Reserved1 = from.Reserved1;
  to.Reserved2 = from.Reserved2;
  to.Reserved3 = from.Reserved3;
  to.AddrLines = std::move(from.AddrLines);
  // Nothing before the restored state can be undone: the steps were of
  // other nodes.
  UndoBarrier(to);
}

// A base read from the file at `path` is open (active, parked or set aside).
bool BaseIsOpen(const Session& s, const std::string& path) {
  for (const okno2* r = s.FirstWin; r; r = r->NextWin) {
    if (r->Name.rfind(kStoredBaseName, 0) != 0 || r->FileName.empty()) continue;
    std::error_code ec;
    if (r->FileName == path || std::filesystem::equivalent(r->FileName, path, ec)) return true;
  }
  return false;
}

// Any base record: an open base, active, parked or set aside.
bool AnyBaseOpen(const Session& s) {
  for (const okno2* r = s.FirstWin; r; r = r->NextWin)
    if (r->Name.rfind(kBaseWindowName, 0) == 0 || r->Name.rfind(kStoredBaseName, 0) == 0) return true;
  return false;
}

// The one open base is the active one, read from the file at `path`: no
// other base is open, parked or set aside, and none is being defined.
bool OnlyBaseIs(const Session& s, const std::string& path) {
  const okno2* const sheet = RecordNamed(s, kStoredBaseName);
  const okno2* const base = RecordNamed(s, kBaseWindowName);
  if (!sheet || !base || sheet->FileName.empty() || s.BaseBuilding == 1 || !s.Menu.OpenBaseChecked) return false;
  for (const okno2* r = s.FirstWin; r; r = r->NextWin)
    if (r != sheet && r != base && (r->Name.rfind(kBaseWindowName, 0) == 0 || r->Name.rfind(kStoredBaseName, 0) == 0))
      return false;
  std::error_code ec;
  return sheet->FileName == path || std::filesystem::equivalent(sheet->FileName, path, ec);
}

// The body rows of a sheet, counted from its last row up to the header.
int BodyRows(const okno2& sheet) {
  int n = 0;
  for (const uzel* r = sheet.LastRow; r && r->HeadNo == 0; r = r->Prev) ++n;
  return n;
}

// `active`: the copy is of the active base, whose BaseState the session
// kept; a parked or set-aside base gets it from its sheet, as activating a
// parked base does.
void Finish(Session& s, platform::TableWindows& w, okno2* base, const BaseRecovery& b, bool active) {
  base->Mode = b.Mode;
  base->SubMode = b.SubMode;
  base->ComputedValues = b.ComputedValues;
  base->Modified = 1;
  if (s.FirstWin) {
    const okno2* const sheet = RecordNamed(s, kStoredBaseName);
    if (active || !sheet) s.FirstWin->BaseState = b.BaseState;
    else s.FirstWin->BaseState = BodyRows(*sheet) < 3 ? kBaseHasNoRecords : kBaseStateNone;
  }
  s.CurWin = base;
  LoadContext(s);
  StoreContext(s);
  // Show formulas or values as the window did; a definition has the button
  // up and disabled.
  const bool defining = DefiningNewBase(b.Mode);
  s.Shell.RadBut.Down = !defining && b.SubMode == kSubModeFormulas;
  s.Shell.RadBut.Enabled = !defining && (b.SubMode == kSubModeFormulas || b.SubMode == kSubModeValues);
  w.SendToMain(kMainButtonStates, 3, 0);
  w.Send(base->Handle, kMsgRepaint, kRepaintFull);
  w.Send(base->Handle, kMsgRepaint, kRepaintAfterGate);
  s.CurWin = base;
  LoadContext(s);
}

}  // namespace

bool RecoveryTurn(Session& s, RecoveryWriter& writer, RecoveryState& state, std::int64_t now) {
  if (!writer.Active()) return true;
  // The copies of the last turn still being written: the windows to be
  // written wait for the next turn, so that a copy is never overtaken by an
  // older one.
  const bool idle = writer.Idle();
  bool all = true;
  std::set<int> asideNow;
  std::vector<RecoveryOrder> orders;
  std::vector<int> removals;
  for (okno2* w = s.FirstWin; w; w = w->NextWin) {
    const bool table = IsTableWindow(*w);
    const int asideOf = table ? 0 : SetAsideHandle(*w);
    const bool aside = asideOf > 0;
    const bool base = !table && (aside || IsBaseWindow(*w));
    if (!table && !base) continue;
    const int h = aside ? -asideOf : w->Handle;
    if (aside) asideNow.insert(h);
    // A base window is modified from its first edit (a record deleted from
    // its stored-base sheet too) until the general input writes the base, as
    // its close request knows it. A base set aside does not change: it is
    // written once.
    if (w->Modified) {
      if (state.Written.count(h) && (aside || !state.Changed.count(h))) continue;
      if (!idle) {
        state.Changed.insert(h);
        all = false;
        continue;
      }
      RecoveryOrder o;
      o.Handle = h;
      o.Window = w;
      o.Time = now;
      if (table) {
        const auto it = s.Shell.Windows.find(h);
        o.Caption = it != s.Shell.Windows.end() ? it->second.Caption : std::string();
      } else {
        o.IsBase = true;
        okno2* const sheet = SheetOf(s, *w);
        if (sheet && sheet->FirstRow) {
          o.Sheet = sheet;
          // Taken with the records' state, so that a general input writing
          // the file meanwhile cannot give an older sheet the newer file's
          // stamp.
          o.FileStamp = BaseFileStamp(sheet->FileName);
        }
        // A base set aside comes back open for editing, as it is when the
        // definition ends.
        o.Mode = aside && w->Mode == kModeNewBaseFromOpen ? kModeEditing : w->Mode;
        o.SubMode = w->SubMode;
        o.BaseState = s.FirstWin ? s.FirstWin->BaseState : kBaseStateNone;
        o.Caption = aside && sheet && !sheet->FileName.empty() ? FileNameOf(sheet->FileName) : BaseName(s, *w);
        // A new base defined from an open base comes back from that base.
        if (!aside && w->Mode == kModeNewBaseFromOpen)
          if (const okno2* from = RecordNamed(s, SetAsideBaseName(w->Handle)))
            if (const okno2* fromSheet = SheetOf(s, *from)) o.Origin = fromSheet->FileName;
      }
      orders.push_back(std::move(o));
      state.Written.insert(h);
      state.Changed.erase(h);
    } else if (state.Written.count(h)) {
      removals.push_back(h);
      state.Written.erase(h);
      state.Changed.erase(h);
    }
  }
  // A base no longer set aside (the definition ended, the base is its
  // window's again) has its copy under its window's handle.
  for (auto it = state.Written.begin(); it != state.Written.end();) {
    if (*it < 0 && !asideNow.count(*it)) {
      removals.push_back(*it);
      state.Changed.erase(*it);
      it = state.Written.erase(it);
    } else {
      ++it;
    }
  }
  // The copies are written by a copy of the editor's process, which costs
  // the editor a moment whatever the size of its tables; where none can be
  // made, the windows are handed over as snapshots.
  if (!orders.empty() && !writer.WriteForked(orders)) {
    for (RecoveryOrder& o : orders) {
      if (!o.IsBase) {
        writer.Write(o.Handle, CaptureTable(*o.Window), std::move(o.Caption), now);
        continue;
      }
      BaseSnapshot b;
      if (o.Sheet) {
        b.Sheet = CaptureTable(*o.Sheet);
        b.FileStamp = std::move(o.FileStamp);
      }
      b.Mode = o.Mode;
      b.SubMode = o.SubMode;
      b.BaseState = o.BaseState;
      b.ComputedValues = o.Window->ComputedValues;
      b.Origin = std::move(o.Origin);
      writer.WriteBase(o.Handle, CaptureTable(*o.Window), std::move(b), std::move(o.Caption), now);
    }
  }
  for (const int h : removals) writer.Remove(h);
  return all;
}

void RecoveryWindowClosed(RecoveryWriter& writer, RecoveryState& state, int handle) {
  for (const int h : {handle, -handle}) {
    state.Changed.erase(h);
    if (state.Written.erase(h)) writer.Remove(h);
  }
}

std::string RecoveryQuestion(const std::vector<RecoveryCopy>& copies) {
  std::string text = std::string(kRecoveryFound) + ":\n";
  for (const RecoveryCopy& c : copies) {
    const std::string name = c.FileName.empty() ? c.Caption : c.FileName;
    text += "  " + name + "  (" + LocalTime(c.Time) + ")\n";
  }
  return text + kRecoveryAsk;
}

namespace {

// The rows of the current record (the stored-base sheet, its context loaded)
// as BaseRecovery::Gone has them: their cells as the file holds them, the
// empty cells before the first one that is not filled from the rows above.
std::vector<std::pair<uzel*, std::string>> FilledRows(Session& s) {
  std::vector<std::pair<uzel*, std::string>> out;
  std::vector<std::string> above;
  for (uzel* r = s.FirstRow; r; r = r->Next) {
    std::string text;
    if (!EncodeRowCells(*s.CurWin, *r, text)) text.clear();
    out.emplace_back(r, FilledRowCells(SplitRowCells(text), above));
  }
  return out;
}

// Deletes again from `stored` the rows of `gone` it holds as they were
// deleted (see RestoreBaseCopy).
void RepeatDeletions(Session& s, okno2& stored, const std::vector<std::string>& gone, DeletionsRepeated& d) {
  okno2* const keep = s.CurWin;
  s.CurWin = &stored;
  LoadContext(s);
  for (const std::string& g : gone) {
    uzel* const types = TypesRowOf(s.FirstRow);
    uzel* const first = types ? types->Next : nullptr;
    uzel* match = nullptr;
    int matches = 0;
    for (const auto& [row, cells] : FilledRows(s))
      if (cells == g) {
        match = row;
        ++matches;
      }
    if (matches != 1 || !first || match == first || !match->Next || NodeIndex(match) <= NodeIndex(first)) {
      d.Kept.push_back(g);
      continue;
    }
    s.CurRow = match;
    s.CurCol = s.LastFixedCol;
    s.CursorX = s.CurCol->StartPos + 1;
    DeleteRow(s);
    stored.Modified = 1;
    d.Deleted.push_back(g);
  }
  s.CurRow = s.FirstRow;
  s.CurCol = s.FirstCol;
  s.ScrollX = s.ScrollY = 0;
  StoreContext(s);
  s.CurWin = keep;
}

}  // namespace

BaseRestore RestoreBaseCopy(Session& s, platform::TableWindows& w, const RecoveryCopy& copy,
                            DeletionsRepeated* deletions) {
  const BaseRecovery& b = copy.Base;
  if (!copy.IsBase || copy.Damaged || (!KnownMode(b.Mode) && b.Mode != kModeNewBaseFromOpen))
    return BaseRestore::Damaged;
  std::unique_ptr<okno2> window = ReadApart(s, copy.Text, b.WindowColumns);
  if (!window || !MarksSound(*window)) return BaseRestore::Damaged;
  std::unique_ptr<okno2> sheet;
  if (!b.SheetText.empty() && !(sheet = ReadApart(s, b.SheetText, b.SheetColumns))) return BaseRestore::Damaged;

  if (b.Mode == kModeNewBaseFromOpen) {
    // A new base defined from an open one: defined again from that base,
    // which is the active one (its own copy restored before) or opened from
    // its file when no base is open. Where it is not known (a copy of an
    // earlier run), gone, or another base is open, the rows come back as a
    // table.
    std::error_code ec;
    if (b.Origin.empty()) return BaseRestore::AsTableNewBase;
    if (!OnlyBaseIs(s, b.Origin)) {
      if (AnyBaseOpen(s) || s.BaseBuilding == 1 || !std::filesystem::is_regular_file(b.Origin, ec) ||
          !OpenBase(s, w, b.Origin) || !OnlyBaseIs(s, b.Origin))
        return BaseRestore::AsTableNewBase;
    }
    // The window of the open base shows the definition.
    const okno2* const from = RecordNamed(s, kBaseWindowName);
    const int handle = from ? from->Handle : 0;
    NewBase(s, w);
    okno2* const base = RecordNamed(s, kBaseWindowName);
    okno2* const stored = RecordNamed(s, kStoredBaseName);
    if (!handle || !base || !stored || base->Mode != kModeNewBaseFromOpen || base->Handle != handle ||
        !RecordNamed(s, SetAsideBaseName(base->Handle)))
      return BaseRestore::AsTableNewBase;
    if (sheet) {
      TakeTable(s, *stored, *sheet);
      stored->Modified = b.SheetModified ? 1 : 0;
    }
    TakeTable(s, *base, *window);
    Finish(s, w, base, b, true);
    return BaseRestore::RestoredNewBase;
  }

  if (b.Mode == kModeNewBase) {
    // A new base: defined again in a window of its own, with no other base open.
    if (RecordNamed(s, kBaseWindowName) || s.Menu.OpenBaseChecked || s.BaseBuilding == 1)
      return BaseRestore::AsTableNewBase;
    NewBase(s, w);
    okno2* const base = RecordNamed(s, kBaseWindowName);
    if (!base) return BaseRestore::AsTableNewBase;
    TakeTable(s, *base, *window);
    Finish(s, w, base, b, true);
    return BaseRestore::RestoredNewBase;
  }

  std::error_code ec;
  if (copy.FileName.empty() || !std::filesystem::is_regular_file(copy.FileName, ec) || BaseIsOpen(s, copy.FileName) || s.BaseBuilding == 1)
    return BaseRestore::AsTable;
  // The base file as it is now, before the open-base command reads it.
  const std::string stamp = BaseFileStamp(copy.FileName);
  if (!OpenBase(s, w, copy.FileName)) return BaseRestore::AsTable;
  okno2* const base = RecordNamed(s, kBaseWindowName);
  okno2* const stored = RecordNamed(s, kStoredBaseName);
  if (!base || !stored) return BaseRestore::AsTable;
  const bool unchanged = sheet && !b.FileStamp.empty() && stamp == b.FileStamp;
  if (unchanged) {
    TakeTable(s, *stored, *sheet);
    stored->Modified = b.SheetModified ? 1 : 0;
  } else if (b.SheetModified) {
    DeletionsRepeated d;
    d.Unknown = b.Gone.empty();
    RepeatDeletions(s, *stored, b.Gone, d);
    if (deletions) *deletions = std::move(d);
  }
  const bool active = window->Name == kBaseWindowName;
  TakeTable(s, *base, *window);
  Finish(s, w, base, b, active);
  return unchanged ? BaseRestore::Restored : BaseRestore::RestoredOverChangedFile;
}

std::string ChangedFileMessage(const std::string& name, const DeletionsRepeated& d) {
  return kRecoveryBaseChanged + name + GoneRecords(kRecoveryDeletedAgain, d.Deleted) +
         GoneRecords(kRecoveryGoneRows, d.Kept) + (d.Unknown ? kRecoveryGoneUnknown : "");
}

std::string GoneRecords(const char* title, const std::vector<std::string>& rows, std::size_t most) {
  if (rows.empty()) return {};
  std::string out = title;
  std::size_t n = 0;
  for (const std::string& cells : rows) {
    if (++n > most) return out + "\n...";
    const std::vector<std::string> texts = SplitRowCells(cells);
    std::string line;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::string t = texts[i];
      const std::size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
      t = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
      if (i) line += " | ";
      line += Cp1251ToUtf8(t);
    }
    out += "\n" + line;
  }
  return out;
}

std::string LostNotes(Session& s, const RecoveryCopy& copy, std::size_t most) {
  bool any = false;
  for (const auto& c : copy.Base.WindowColumns) any = any || !c.second.empty();
  if (!any) return {};
  const std::unique_ptr<okno2> w = ReadApart(s, copy.Text, copy.Base.WindowColumns);
  if (!w) return {};
  const uzel* const names = NamesRow(static_cast<const uzel*>(w->FirstRow));
  std::string out = kRecoveryNotesLost;
  std::size_t n = 0;
  for (const uzel* c = w->FirstCol; c; c = c->Next) {
    const std::string notes(c->Text);
    for (const NoteEntry& e : SplitNotes(notes)) {
      if (!e.Numeric) continue;
      if (++n > most) return out + "\n...";
      const uzel* row = w->FirstRow;
      for (int i = 1; row && i < e.Number; ++i) row = row->Next;
      out += "\n" + Cp1251ToUtf8(GetCellText(names, c)) + ": " + Cp1251ToUtf8(GetCellText(row, c)) +
             " (было: " + Cp1251ToUtf8(NoteText(notes, e.Begin)) + ")";
    }
  }
  return n > 0 ? out : std::string();
}

RecoveryCopy AsTableCopy(const RecoveryCopy& copy) {
  RecoveryCopy t;
  t.Path = copy.Path;
  t.Caption = copy.FileName.empty() ? copy.Caption : FileNameOf(copy.FileName);
  t.Time = copy.Time;
  t.Text = copy.Text;
  t.IsBase = true;
  return t;
}

}  // namespace velk::shell
