// Recovery copies of base windows on the real widgets: a base edited in one
// run of the editor (a condition typed, a record and a key changed, a record
// deleted after its question, one inserted), its copy written, and a second
// run that restores it and writes by general input exactly the base file the
// first run would have written; the base file changed or gone between the
// two runs; a new base never saved; a damaged base copy.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QToolBar>
#include <filesystem>

#include "files/recovery.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/registry.h"
#include "input_fixture.h"
#include "shell/recovery_offer.h"
#include "support/base_builder.h"
#include "support/system_texts.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;
using platform::MsgAnswer;
using Strings = std::vector<std::string>;

constexpr const char* kDeleteQuestion = "Удалить эту инфомацию из базы?";
constexpr const char* kSaveQuestion = "Сохранить изменения? stock.bdt";

// A second run of the editor in the same folder and state folder: its own
// desktop, session and main window.
struct Editor {
  explicit Editor(const std::string& state) {
    p.system.env["XDG_STATE_HOME"] = state;
    form = std::make_unique<ui::TMainForm>(s);
    EXPECT_TRUE(form->FormCreate());
    form->show();
  }
  ScriptedPlatform p;
  Session s{p};
  std::unique_ptr<ui::TMainForm> form;
};

// What a base window holds that its copy must bring back: every line, the
// marks of every row, the notes of every column, its Mode.
std::string WindowState(const okno2& w) {
  std::string out = "mode " + std::to_string(w.Mode) + "\n";
  for (const uzel* r = w.FirstRow; r; r = r->Next)
    out += std::to_string(EditMark(r)) + "," + std::to_string(InsertPos(r)) + " " + r->Text + "\n";
  for (const uzel* c = w.FirstCol; c; c = c->Next) out += std::string("col ") + c->Kind + " " + c->Text + "\n";
  return out;
}

class BaseRecoveryTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    state = dir + "/state";
    p.system.env["XDG_STATE_HOME"] = state;
    base = dir + "/stock.bdt";
    WriteBytes(base, ReadBytes(ExamplePath("stock.bdt")));
  }
  std::string Folder() { return state + "/velk/recovery"; }

  void TypeInto(int row, int col, const char* text) {
    Put(row, col);
    Type(text);
  }

  // The first run: stock.bdt opened by its button and shown by a general
  // input, then edited as a user edits it. Rows: 1 names, 2 conditions,
  // 3 Восток|1|Болты, 4 |2|Гайки, 5 |7|Шайбы, 6 Запад|1|Винты, 7 |3|Дюбели,
  // 8 Центр|4|Клей; columns 0 Склад and 1 Код are the keys.
  void EditStock() {
    form->StartRecovery();
    p.dialogs.answers.push_back(base);
    ClickButton(form->OPenBase);
    TakeFront();
    ASSERT_EQ(rec->Name, kBaseWindowName);
    w->SendMessage(ui::kMsgBaseInput, 0);
    ASSERT_EQ(BaseRows(*rec).size(), 8u);
    TypeInto(2, 3, ">1");        // a condition on Кол
    TypeInto(6, 3, "5");         // Винты: Кол 75 -> 575
    TypeInto(8, 1, "1");         // Центр: the key Код 4 -> 14
    // Шайбы deleted after its question.
    Put(5, 1);
    p.messages.answers = {MsgAnswer::Ok};
    ClickButton(form->CutRow);
    ASSERT_EQ(p.messages.Texts(), Strings{kDeleteQuestion});
    p.messages.shown.clear();
    // A new record after Гайки.
    Put(4, 1);
    ClickButton(form->NewRow);
    ASSERT_EQ(EditMark(rec->CurRow), kRowInserted);
    TypeInto(5, 1, "9");
    TypeInto(5, 2, "Заклёпки");
    TypeInto(5, 3, "40");
    ASSERT_EQ(rec->Modified, 1);
    ASSERT_EQ(BaseViolations(s), "");
  }

  // The copy the first run writes of its base window (PlaceCopy leaves it
  // over as by a run that ended).
  void LeaveCopyOfFront() {
    form->RecoveryTurnNow();
    form->Recovery->Flush();
    const std::string path = form->Recovery->PathFor(w->Handle());
    ASSERT_TRUE(fs::exists(path));
    copyBytes = ReadBytes(path);
    RecoveryCopy c;
    ASSERT_TRUE(DecodeRecoveryCopy(copyBytes, c));
    ASSERT_TRUE(c.IsBase);
    EXPECT_EQ(c.FileName, base);
    EXPECT_EQ(c.Caption, "stock.bdt");
  }
  // `bytes` as the only copy left over (the copies of the second runs before
  // are gone).
  void PlaceCopy(const std::string& bytes) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Folder(), ec))
      if (e.path().extension() == ".rec" && e.path().filename().string().rfind(form->Recovery->Run(), 0) != 0)
        fs::remove(e.path());
    WriteBytes(Folder() + "/100_1-7.rec", bytes);
  }
  // The copy with the stamp of the base file as it is now.
  std::string Restamped() {
    RecoveryCopy c;
    EXPECT_TRUE(DecodeRecoveryCopy(copyBytes, c));
    c.Base.FileStamp = BaseFileStamp(base);
    return EncodeBaseRecoveryCopy(c.FileName, c.Caption, c.Time, c.Text, c.Base);
  }

  std::string state, base, copyBytes;
};

TEST_F(BaseRecoveryTest, ARestoredBaseIsWrittenByGeneralInputAsTheFirstRunWouldHaveWrittenIt) {
  const std::string pristine = ReadBytes(base);
  EditStock();
  LeaveCopyOfFront();
  const std::string before = WindowState(*rec);
  const Strings storedBefore = BaseRows(*RecordNamed(s, kStoredBaseName));

  // The first run's own general input: the reference.
  p.messages.answers = {MsgAnswer::Yes};
  w->SendMessage(ui::kMsgBaseInput, 0);
  ASSERT_EQ(p.messages.Texts(), Strings{kSaveQuestion});
  const std::string written = ReadBytes(base);
  const Strings shown = BaseRows(*rec);
  ASSERT_NE(written, pristine);

  // The base file as it was when the copy was written; the copy left over.
  WriteBytes(base, pristine);
  PlaceCopy(Restamped());

  Editor second(state);
  second.p.messages.answers = {MsgAnswer::Yes};
  second.form->StartRecovery();
  ASSERT_EQ(second.p.messages.shown.size(), 1u);
  EXPECT_NE(second.p.messages.shown[0].text.find(text::kRecoveryFound), std::string::npos);
  EXPECT_NE(second.p.messages.shown[0].text.find(base), std::string::npos);
  ui::TMDIChild* bw = second.form->ActiveTableWindow();
  ASSERT_NE(bw, nullptr);
  okno2* restored = RecordWithHandle(second.s, bw->Handle());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->Name, kBaseWindowName);
  EXPECT_EQ(restored->Modified, 1);
  EXPECT_EQ(WindowState(*restored), before);
  EXPECT_EQ(BaseRows(*RecordNamed(second.s, kStoredBaseName)), storedBefore);
  EXPECT_TRUE(second.form->OpenBase1->isChecked());
  EXPECT_EQ(second.s.Shell.Tabs[0].Caption, "stock.bdt");
  EXPECT_EQ(BaseViolations(second.s), "");
  EXPECT_EQ(ReadBytes(base), pristine);  // nothing written without the user's save
  // The old copy went once the restored window had its own.
  second.form->Recovery->Flush();
  EXPECT_FALSE(fs::exists(Folder() + "/100_1-7.rec"));
  EXPECT_TRUE(fs::exists(second.form->Recovery->PathFor(bw->Handle())));

  second.p.messages.shown.clear();
  second.p.messages.answers = {MsgAnswer::Yes};
  bw->SendMessage(ui::kMsgBaseInput, 0);
  EXPECT_EQ(second.p.messages.Texts(), Strings{kSaveQuestion});
  EXPECT_EQ(ReadBytes(base), written);
  EXPECT_EQ(BaseRows(*restored), shown);
  EXPECT_EQ(restored->Modified, 0);
  // Saved: the copy goes at the next turn.
  second.form->RecoveryTurnNow();
  second.form->Recovery->Flush();
  EXPECT_FALSE(fs::exists(second.form->Recovery->PathFor(bw->Handle())));
}

// Two bases left with edits come back as two open bases: the first one
// restored is parked by the second, as the open-base command parks it.
TEST_F(BaseRecoveryTest, TwoBasesComeBackTheFirstParkedByTheSecond) {
  const std::string pristine = ReadBytes(base);
  EditStock();
  LeaveCopyOfFront();
  const std::string before = WindowState(*rec);
  const std::string other = dir + "/stock2.bdt";
  WriteBytes(other, pristine);
  PlaceCopy(Restamped());
  RecoveryCopy c;
  ASSERT_TRUE(DecodeRecoveryCopy(copyBytes, c));
  c.FileName = other;
  c.Base.FileStamp = BaseFileStamp(other);
  WriteBytes(Folder() + "/100_1-8.rec", EncodeBaseRecoveryCopy(c.FileName, "stock2.bdt", c.Time + 1, c.Text, c.Base));

  Editor second(state);
  second.p.messages.answers = {MsgAnswer::Yes};
  second.form->StartRecovery();
  ASSERT_EQ(second.p.messages.shown.size(), 1u);
  okno2* active = RecordNamed(second.s, kBaseWindowName);
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(RecordNamed(second.s, kStoredBaseName)->FileName, other);
  okno2* parked = nullptr;
  for (okno2* r = second.s.FirstWin; r; r = r->NextWin)
    if (r->Name.rfind(kParkedBasePrefix, 0) == 0) parked = r;
  ASSERT_NE(parked, nullptr);
  EXPECT_EQ(WindowState(*active), before);
  EXPECT_EQ(WindowState(*parked), before);
  EXPECT_EQ(parked->Modified, 1);
  EXPECT_EQ(second.s.Shell.BaseOpenCount, 2);
  second.form->Recovery->Flush();
  EXPECT_FALSE(fs::exists(Folder() + "/100_1-7.rec"));
  EXPECT_FALSE(fs::exists(Folder() + "/100_1-8.rec"));
  // Each has a copy of its own in the new run.
  EXPECT_TRUE(fs::exists(second.form->Recovery->PathFor(active->Handle)));
  EXPECT_TRUE(fs::exists(second.form->Recovery->PathFor(parked->Handle)));
  EXPECT_EQ(BaseViolations(second.s), "");
}

// Between the end of the first run and the restore the base file was
// changed by someone else, removed, or made unreadable.
TEST_F(BaseRecoveryTest, ABaseFileChangedOrGoneBeforeTheRestore) {
  EditStock();
  LeaveCopyOfFront();
  const Strings rows = BaseRows(*rec);
  const std::string pristine = ReadBytes(ExamplePath("stock.bdt"));
  auto changedBy = [&](const char* a, const char* b) {
    std::string changed = pristine, from, to;
    Utf8ToCp1251(a, from);
    Utf8ToCp1251(b, to);
    const std::size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << a;
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    return changed;
  };
  // The copy of an earlier run, which does not know the rows it deleted.
  RecoveryCopy older;
  ASSERT_TRUE(DecodeRecoveryCopy(copyBytes, older));
  ASSERT_EQ(older.Base.Gone.size(), 1u);
  older.Base.Gone.clear();
  const std::string olderCopy = EncodeBaseRecoveryCopy(older.FileName, older.Caption, older.Time, older.Text, older.Base);

  // Changed: the base opens as it is now, the window gets its edits back;
  // the record deleted before the crash is deleted again where the file
  // still holds it as it was, else it stays and is named with its keys.
  const std::string shaibyRow = "\nВосток | 7 | Шайбы |  | 0,40 |  | ?";
  const struct {
    const char* what;
    std::string file, copy, said, shaiby;
  } changes[] = {
      {"another record changed", changedBy("Болты М8", "Болты М9"), copyBytes,
       shell::kRecoveryDeletedAgain + shaibyRow, ""},
      {"the deleted record changed", changedBy("#00,40#0", "#00,45#0"), copyBytes, shell::kRecoveryGoneRows + shaibyRow,
       "|7|Шайбы||0,45"},
      {"a copy that does not know its deletions", changedBy("Болты М8", "Болты М9"), olderCopy,
       shell::kRecoveryGoneUnknown, "|7|Шайбы||0,40"},
  };
  for (const auto& k : changes) {
    SCOPED_TRACE(k.what);
    WriteBytes(base, k.file);
    PlaceCopy(k.copy);
    Editor second(state);
    second.p.messages.answers = {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::Yes};
    second.form->StartRecovery();
    ASSERT_EQ(second.p.messages.shown.size(), 2u);
    EXPECT_EQ(second.p.messages.shown[1].text, std::string(shell::kRecoveryBaseChanged) + base + k.said);
    ui::TMDIChild* bw = second.form->ActiveTableWindow();
    ASSERT_NE(bw, nullptr);
    okno2* restored = RecordWithHandle(second.s, bw->Handle());
    ASSERT_EQ(restored->Name, kBaseWindowName);
    EXPECT_EQ(BaseRows(*restored), rows);
    EXPECT_EQ(restored->Modified, 1);
    bw->SendMessage(ui::kMsgBaseInput, 0);
    const Strings file = BaseFileRows(base);
    std::string all;
    for (const std::string& r : file) all += r + "\n";
    EXPECT_NE(all.find("Запад|1|Винты|575,00|"), std::string::npos) << all;  // the edited record
    EXPECT_NE(all.find("|9,00|Заклёпки|40,00|"), std::string::npos) << all;  // the new one
    EXPECT_NE(all.find("Центр|14,00|Клей"), std::string::npos) << all;       // the changed key
    EXPECT_EQ(all.find("Центр|4|"), std::string::npos) << all;
    EXPECT_NE(all.find(k.file.find("\xcc\x39") != std::string::npos ? "Болты М9" : "Болты М8"), std::string::npos)
        << all;  // the other's change
    if (k.shaiby.empty()) {
      EXPECT_EQ(all.find("Шайбы"), std::string::npos) << all;  // deleted again
    } else {
      EXPECT_NE(all.find(k.shaiby), std::string::npos) << all;  // kept as the file has it
    }
    // Nothing else went.
    EXPECT_EQ(file.size(), BaseFileRows(base).size());
    EXPECT_NE(all.find("Гайки М8"), std::string::npos) << all;
    EXPECT_NE(all.find("Дюбели"), std::string::npos) << all;
  }

  const struct {
    const char* what;
    bool remove;
    std::string bytes;
    std::size_t readerMessages;
  } gone[] = {
      {"removed", true, "", 0},
      {"no base any more", false, "not a base\r\n", 1},
  };
  for (const auto& g : gone) {
    SCOPED_TRACE(g.what);
    if (g.remove) fs::remove(base);
    else WriteBytes(base, g.bytes);
    PlaceCopy(copyBytes);
    Editor second(state);
    second.p.messages.answers = {MsgAnswer::Yes};
    second.form->StartRecovery();
    ASSERT_EQ(second.p.messages.shown.size(), 2u + g.readerMessages);
    // The changed key's value before its edit is named: a table does not keep it.
    EXPECT_EQ(second.p.messages.shown.back().text, std::string(shell::kRecoveryBaseAsTable) + base +
                                                       shell::kRecoveryNotesLost + "\nКод: 14 (было: 4)");
    ui::TMDIChild* tw = second.form->ActiveTableWindow();
    ASSERT_NE(tw, nullptr);
    okno2* table = RecordWithHandle(second.s, tw->Handle());
    EXPECT_EQ(table->Name, "Wnd" + std::to_string(tw->Handle()));
    EXPECT_EQ(table->FileName, "");  // never saved: nothing is written over the base
    EXPECT_EQ(table->Modified, 1);
    EXPECT_EQ(BaseRows(*table), rows);
    for (const uzel* r = table->FirstRow; r; r = r->Next) EXPECT_EQ(r->StartPos + r->EndPos, 0);
    EXPECT_EQ(g.remove ? "" : ReadBytes(base), g.remove ? "" : g.bytes);
    EXPECT_FALSE(fs::exists(Folder() + "/100_1-7.rec"));
  }
}

TEST_F(BaseRecoveryTest, ANewBaseNeverSavedComesBackAsANewBase) {
  form->StartRecovery();
  ClickButton(form->NewBase);
  TakeFront();
  ASSERT_EQ(rec->Mode, kModeNewBase);
  TypeInto(1, 0, "Склад");
  TypeInto(1, 1, "Код");
  TypeInto(2, 0, "C");
  TypeInto(2, 1, "F");
  ASSERT_EQ(rec->Modified, 1);
  form->RecoveryTurnNow();
  form->Recovery->Flush();
  PlaceCopy(ReadBytes(form->Recovery->PathFor(w->Handle())));
  const std::string before = WindowState(*rec);

  Editor second(state);
  second.p.messages.answers = {MsgAnswer::Yes};
  second.form->StartRecovery();
  ASSERT_EQ(second.p.messages.shown.size(), 1u);
  EXPECT_NE(second.p.messages.shown[0].text.find("New DataBase"), std::string::npos);
  ui::TMDIChild* bw = second.form->ActiveTableWindow();
  ASSERT_NE(bw, nullptr);
  okno2* restored = RecordWithHandle(second.s, bw->Handle());
  EXPECT_EQ(restored->Name, kBaseWindowName);
  EXPECT_EQ(WindowState(*restored), before);
  EXPECT_EQ(restored->Modified, 1);
  EXPECT_TRUE(second.form->NewBase1->isChecked());
  EXPECT_EQ(second.s.BaseBuilding, 1);
}

// A new base being defined from an open base with unsaved edits: the open
// base, set aside meanwhile, has a copy of its own and comes back first; the
// definition is made again from it and gets its copy's rows, marks and notes;
// ending it brings the open base back with its edits, as in the first run.
// Without the open base's copy (it had nothing unsaved) the base is opened
// from its file. A copy that does not say which base it was defined from (of
// an earlier run), or whose base is gone, comes back as a table.
TEST_F(BaseRecoveryTest, ABaseSetAsideForANewBaseKeepsItsOwnCopy) {
  form->StartRecovery();
  p.dialogs.answers.push_back(base);
  ClickButton(form->OPenBase);
  TakeFront();
  w->SendMessage(ui::kMsgBaseInput, 0);
  TypeInto(6, 3, "5");
  ASSERT_EQ(rec->Modified, 1);
  const std::string before = WindowState(*rec);
  const int handle = w->Handle();
  ClickButton(form->NewBase);
  TakeFront();
  ASSERT_EQ(rec->Mode, kModeNewBaseFromOpen);
  ASSERT_NE(RecordNamed(s, SetAsideBaseName(handle)), nullptr);
  TypeInto(1, 2, "X");  // the definition edited: a name
  ASSERT_EQ(rec->Modified, 1);
  const std::string definition = WindowState(*rec);
  const std::string aside = WindowState(*RecordNamed(s, SetAsideBaseName(handle)));
  const Strings definitionRows = BaseRows(*rec);
  form->RecoveryTurnNow();
  form->Recovery->Flush();
  ASSERT_TRUE(fs::exists(form->Recovery->PathFor(-handle)));
  ASSERT_TRUE(fs::exists(form->Recovery->PathFor(handle)));
  const std::string asideCopy = ReadBytes(form->Recovery->PathFor(-handle));
  const std::string definitionCopy = ReadBytes(form->Recovery->PathFor(handle));
  RecoveryCopy c;
  ASSERT_TRUE(DecodeRecoveryCopy(definitionCopy, c));
  EXPECT_EQ(c.Base.Origin, base);
  c.Base.Origin.clear();
  const std::string earlierRunsCopy = EncodeBaseRecoveryCopy(c.FileName, c.Caption, c.Time, c.Text, c.Base);
  // The first run ends its definition: where the second one must come to.
  form->Recovery->Flush();
  s.CurWin = rec;
  w->SendMessage(ui::kMsgCreateBase, 4);
  TakeFront();
  ASSERT_EQ(rec->Name, kBaseWindowName);
  const std::string ended = WindowState(*rec);
  ASSERT_EQ(ended, before);

  const struct {
    const char* what;
    std::string first, second;  // the copies left, the open base's first
    bool baseGone;
    bool asDefinition;
  } cases[] = {
      {"both copies", asideCopy, definitionCopy, false, true},
      {"the definition's copy alone", definitionCopy, "", false, true},
      {"a copy of an earlier run", asideCopy, earlierRunsCopy, false, false},
      {"the base gone", definitionCopy, "", true, false},
  };
  const std::string pristine = ReadBytes(base);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.baseGone) fs::remove(base);
    PlaceCopy(k.first);
    if (!k.second.empty()) WriteBytes(Folder() + "/100_1-8.rec", k.second);
    Editor second(state);
    second.p.messages.answers = {MsgAnswer::Yes};
    second.form->StartRecovery();
    EXPECT_FALSE(fs::exists(Folder() + "/100_1-7.rec"));
    EXPECT_FALSE(fs::exists(Folder() + "/100_1-8.rec"));
    okno2* restored = RecordNamed(second.s, kBaseWindowName);
    if (!k.asDefinition) {
      ASSERT_EQ(second.p.messages.Texts().size(), 2u);
      EXPECT_EQ(second.p.messages.Texts()[1], std::string(shell::kRecoveryNewBaseAsTable) + "As NewBD");
      ui::TMDIChild* tw = second.form->ActiveTableWindow();
      ASSERT_NE(tw, nullptr);
      okno2* table = RecordWithHandle(second.s, tw->Handle());
      EXPECT_EQ(table->Name, "Wnd" + std::to_string(tw->Handle()));
      EXPECT_EQ(BaseRows(*table), definitionRows);
      if (!k.baseGone) {
        // The open base came back from its own copy.
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(WindowState(*restored), before);
      }
      continue;
    }
    ASSERT_EQ(second.p.messages.Texts().size(), 1u);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(WindowState(*restored), definition);
    EXPECT_EQ(restored->Modified, 1);
    EXPECT_EQ(second.s.BaseBuilding, 1);
    EXPECT_TRUE(second.form->NewBase1->isChecked());
    ui::TMDIChild* bw = second.form->ActiveTableWindow();
    ASSERT_NE(bw, nullptr);
    EXPECT_EQ(bw->Handle(), restored->Handle);
    okno2* parked = RecordNamed(second.s, SetAsideBaseName(restored->Handle));
    ASSERT_NE(parked, nullptr);
    if (!k.second.empty()) {
      EXPECT_EQ(WindowState(*parked), aside);
    }
    // Both are written again by the next turn: the definition and the base
    // set aside (when it holds unsaved edits).
    second.form->Recovery->Flush();
    EXPECT_TRUE(fs::exists(second.form->Recovery->PathFor(restored->Handle)));
    EXPECT_EQ(fs::exists(second.form->Recovery->PathFor(-restored->Handle)), !k.second.empty());
    // Ending the definition brings back the open base as the first run had it.
    second.s.CurWin = restored;
    bw->SendMessage(ui::kMsgCreateBase, 4);
    okno2* back = RecordNamed(second.s, kBaseWindowName);
    ASSERT_NE(back, nullptr);
    if (!k.second.empty()) {
      EXPECT_EQ(WindowState(*back), ended);
    } else {
      EXPECT_EQ(back->Mode, kModeEditing);
    }
    EXPECT_EQ(ReadBytes(base), pristine);
  }
}

// A damaged base copy is reported and kept, whether its bytes were damaged
// or what it says cannot be a base window's.
TEST_F(BaseRecoveryTest, ADamagedBaseCopyIsReportedKeptAndNeverUsed) {
  EditStock();
  LeaveCopyOfFront();
  RecoveryCopy c;
  ASSERT_TRUE(DecodeRecoveryCopy(copyBytes, c));
  std::string flipped = copyBytes;
  flipped[flipped.size() - 5] ^= 1;
  RecoveryCopy badMark = c;
  const std::size_t row = badMark.Text.find("\r\n0,0,0,") + 2;
  ASSERT_NE(row, std::string::npos);
  badMark.Text.replace(row, 4, "0,7,");
  RecoveryCopy badMode = c;
  badMode.Base.Mode = 55;
  RecoveryCopy fewerColumns = c;
  fewerColumns.Base.WindowColumns.pop_back();
  auto encode = [](const RecoveryCopy& x) {
    return EncodeBaseRecoveryCopy(x.FileName, x.Caption, x.Time, x.Text, x.Base);
  };
  const struct {
    const char* what;
    std::string bytes;
    bool offered;  // the copy reads as a copy: the user is asked before it is found unusable
  } damaged[] = {
      {"a byte changed", flipped, false},
      {"an edit mark no base window has", encode(badMark), true},
      {"a mode no base window has", encode(badMode), true},
      {"fewer column notes than columns", encode(fewerColumns), true},
  };
  const std::string pristine = ReadBytes(base);
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    PlaceCopy(d.bytes);
    Editor second(state);
    second.p.messages.answers = {MsgAnswer::Yes};
    second.form->StartRecovery();
    ASSERT_FALSE(second.p.messages.shown.empty());
    EXPECT_EQ(second.p.messages.shown.back().text, std::string(text::kRecoveryDamaged) + Folder() + "/100_1-7.rec");
    EXPECT_EQ(second.form->ActiveTableWindow(), nullptr);
    EXPECT_EQ(second.p.messages.shown.size(), d.offered ? 2u : 1u);
    EXPECT_TRUE(fs::exists(Folder() + "/100_1-7.rec"));
    EXPECT_EQ(ReadBytes(base), pristine);
  }
}

}  // namespace
}  // namespace velk::test
