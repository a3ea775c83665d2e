// The editor end to end on big tables: the real main window on the offscreen
// platform, a table of 100 000 or 1 000 000 rows opened as the open command
// opens it, and each action as the user gives it: a key event to the edit box
// or a tool button's trigger, then every event it queues, the repaint
// included. The time of one action is what the user waits for between two
// frames, so each should stay below 16 ms wherever the cursor is: on the
// first body row, in the middle or on the last row.
//
// The table is written into a temporary folder at start: one header row, a
// two-level tree (a root every ten rows, the others its children) in two fixed
// columns and six scrollable columns of ten characters, every seventh sum
// filling its cell. The editor's desktop registration goes into a temporary
// home of its own.
//
// The Base/ cases do the same in a base window: a base of as many records
// (a group key every ten records, an item number under it, a name, a
// quantity, a price, a computed sum and the date column; the name column
// has room for a character more in every record) opened as the
// open-base command opens it, the cursor on the first, the middle or the
// last record. A deletion answers the question with its default (Ok) and
// takes the record from the stored base too, so each run deletes another
// record.
//
//   velk_window_bench [--benchmark_filter=...]
//   VELK_WINDOW_BENCH_ROWS=100000 velk_window_bench   (one size only)
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/editing.h"
#include "model/nodes.h"
#include "model/records.h"
#include "model/session.h"
#include "model/table_image.h"
#include "model/undo.h"
#include "files/recovery.h"
#include "ui/platform/qt_platform.h"
#include "ui/childwin.h"
#include "ui/main_form.h"
#include "shell/messages.h"

namespace {

namespace fs = std::filesystem;
using namespace velk;
using Clock = std::chrono::steady_clock;

const std::vector<int> kBorders = {1, 8, 17, 28, 39, 50, 61, 72, 83};
enum Column { kRoot, kChild, kName, kQty, kPrice, kSum, kNote, kCode };

fs::path g_dir;

// The table file of `rows` body rows; returns its path.
std::string WriteTable(int rows) {
  const fs::path path = g_dir / ("big" + std::to_string(rows) + ".orv");
  std::ofstream out(path, std::ios::binary);
  out << ",0,0,4,0,3,10,0,0,0,0,0,0,0,90,25\r\n";
  for (std::size_t i = 0; i < kBorders.size(); ++i) out << (i ? "," : "") << kBorders[i];
  out << "\r\n0,0,0,0," << kBorders[2] << ",0,1,1#{1}Root#{1}Child#{1}Name#{1}Qty#{1}Price#{1}Sum#{1}Note#{1}Code#0\r\n";
  std::string line;
  for (int i = 0; i < rows; ++i) {
    line = "0,0,0,0,";
    line += std::to_string(i % 10 == 0 ? 1 : kBorders[1]);
    line += ",0,0,";
    line += std::to_string(3 + 2 * i);
    line += "#0";
    line += i % 10 == 0 ? "R" + std::to_string(i / 10) : "";
    line += "#0c" + std::to_string(i % 10);
    line += "#0Item" + std::to_string(i);
    line += "#0" + std::to_string(i % 97);
    line += "#0" + std::to_string(i % 1000) + ",50";
    line += i % 7 == 0 ? "#01234567,89" : "#012,50";
    line += "#0#0K" + std::to_string(i % 1000) + "#0\r\n";
    out << line;
  }
  out << "<Notadrt>\r\n";
  return path.string();
}

// The base file of `records` records; returns its path.
std::string WriteBase(int records) {
  const fs::path path = g_dir / ("base" + std::to_string(records) + ".bdt");
  std::ofstream out(path, std::ios::binary);
  out << "TCTB,0,0,40,0,3,2,0,0,0,0,0,0,0,32000,32000\r\n";
  out << "1,10,19,30,39,48,59,70\r\n";
  out << "0,0,0,0,19,0,1,1#{7}#0\r\n";
  out << "0,0,0,0,1,0,0,3#0Group#0Item#0ItemName#0Qty#0Price#0Sum#0DTNow#0\r\n";
  out << "0,0,0,0,1,0,0,5#0C#0F#0C#0F#0$#0$#0D#0\r\n";
  std::string line;
  char group[16];
  for (int i = 0; i < records; ++i) {
    const bool root = i % 10 == 0;
    line = root ? "0,0,0,0,1,0,0," : "0,0,0,0,10,0,0,";
    line += std::to_string(7 + 2 * i);
    std::snprintf(group, sizeof group, "G%06d", i / 10);
    line += "#0";
    line += root ? group : "";
    line += "#0" + std::to_string(i % 10 + 1);
    line += "#0N" + std::to_string(i);
    line += "#0" + std::to_string(i % 97);
    line += "#01,50";
    line += i == 0 ? "#0Qty*Price" : "#0";
    line += "#001.12.2026#0\r\n";
    out << line;
  }
  out << "<Notadrt>\r\n";
  return path.string();
}

// The editor with one big table open.
struct Editor {
  platform::QtPlatform platform{true};  // message boxes take their default answer
  Session s{platform};
  std::unique_ptr<ui::TMainForm> form;
  ui::TMDIChild* w = nullptr;
  okno2* rec = nullptr;
  int rows = 0;
  bool base = false;

  explicit Editor(int n, bool asBase = false) : rows(n), base(asBase) {
    const std::string path = base ? WriteBase(n) : WriteTable(n);
    form = std::make_unique<ui::TMainForm>(s);
    if (!form->FormCreate()) throw std::runtime_error("VelkSys.cfg");
    form->show();
    Settle();
    if (!(base ? form->OpenBase(path) : form->OpenTable(path))) throw std::runtime_error("open " + path);
    w = form->ActiveTableWindow();
    QApplication::setActiveWindow(form.get());
    for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
      if (r->Handle == w->Handle()) rec = r;
    Settle();
    if (base) {
      // An opened base shows its names and condition rows: the general
      // input from the names row runs it, and the window shows every record.
      PutRecord(-2, 0);
      Tool(form->InputBut);
      if (NodeIndex(rec->LastRow) != n + 2) throw std::runtime_error("the base run shows no records");
    }
  }

  static void Settle() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }

  uzel* Row(int index) const {
    uzel* r = rec->FirstRow;
    for (int i = 0; i < index && r->Next; ++i) r = r->Next;
    return r;
  }
  uzel* Col(int index) const {
    uzel* c = rec->FirstCol;
    for (int i = 0; i < index && c->Next; ++i) c = c->Next;
    return c;
  }
  // The cursor on the body row `body` (0 the first) in column `col`, the view
  // scrolled so that it stands in the middle of the window where it can.
  void Put(int body, int col) {
    rec->CurRow = Row(body + 1);
    rec->CurCol = Col(col);
    rec->ScrollX = 0;
    rec->ScrollY = std::max(0, body - rec->ViewRows / 2);
    rec->CursorX = rec->CurCol->StartPos + 1;
    w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull);
    w->FldTbl->setCursorPosition(0);
    Settle();
  }
  // The caret after the last character of the cell's text (before the
  // blanks that fill the cell).
  void CaretAfterText() {
    const QString t = w->FldTbl->text();
    int n = static_cast<int>(t.size());
    while (n > 0 && t[n - 1] == QLatin1Char(' ')) --n;
    w->FldTbl->setCursorPosition(n);
  }
  // The cursor on record `record` (0 the first) of the base window, placed
  // as a click places it: the base's buttons and caption for that cell.
  void PutRecord(int record, int col) {
    Put(record + 2, col);
    w->SendMessage(ui::kMsgRepaint, ui::kRepaintAfterGate);
    form->SendMessage(ui::kMainButtonStates, 3, 0);
    Settle();
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w->FldTbl, key, mods);
    Settle();
  }
  void Type(char c) {
    const QString t(QChar::fromLatin1(c));
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, t);
    QApplication::sendEvent(w->FldTbl, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, t);
    QApplication::sendEvent(w->FldTbl, &release);
    Settle();
  }
  void Tool(QAction* a) {
    a->trigger();
    Settle();
  }
  // A click with the left button on the cell of screen line `line` (0 the
  // top one) in column `col`.
  void Click(int line, int col) {
    const int x = (Col(col)->StartPos + 1) * s.CharWidth;
    const int y = line * s.LineHeight + s.LineHeight / 2;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    Settle();
  }
  // One step of the vertical scroll bar by its arrow (down or up), the press
  // and the release.
  void ScrollStep(bool down) {
    QScrollBar* bar = w->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
    for (QScrollBar* b : w->findChildren<QScrollBar*>())
      if (b->orientation() == Qt::Vertical) bar = b;
    if (!bar || !bar->isVisible()) return;
    const QPoint at(bar->width() / 2, down ? bar->height() - 3 : 3);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
  }
};

std::map<int, std::unique_ptr<Editor>> g_editors;
std::map<int, std::unique_ptr<Editor>> g_bases;

// The process's resident memory in megabytes.
double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

Editor& EditorOf(int rows) {
  auto& e = g_editors[rows];
  if (!e) e = std::make_unique<Editor>(rows);
  return *e;
}

// One editor per size with the base open (the table editors are others).
Editor& BaseOf(int records) {
  auto& e = g_bases[records];
  if (!e) e = std::make_unique<Editor>(records, true);
  return *e;
}

enum Where { kTop, kMiddle, kEnd };
const char* const kWhereNames[] = {"top", "middle", "end"};

int BodyRow(const Editor& e, Where where) {
  switch (where) {
    case kTop: return 0;
    case kMiddle: return e.rows / 2 / 7 * 7;  // a full sum
    case kEnd: return (e.rows - 1) / 7 * 7;
  }
  return 0;
}

// One action timed, then `undo` (not timed) so the next run starts alike.
template <class Act, class Undo>
void Measure(benchmark::State& state, Act act, Undo undo) {
  for (auto _ : state) {
    const auto t0 = Clock::now();
    act();
    const auto t1 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    undo();
  }
}

void Register(int rows, Where where) {
  const std::string suffix = "/" + std::to_string(rows) + "/" + kWhereNames[where];
  auto add = [&](const char* name, auto body, int iterations = 0) {
    auto* b = benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(),
                                           [rows, where, body](benchmark::State& st) {
                                             Editor& e = EditorOf(rows);
                                             body(st, e, BodyRow(e, where));
                                           });
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    if (iterations > 0) b->Iterations(iterations);
  };

  add("Repaint", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kName);
    Measure(st, [&] { e.w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull); e.Settle(); }, [] {});
  });
  add("TypeCharacter", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kNote);
    Measure(st, [&] { e.Type('x'); }, [&] { e.Key(Qt::Key_Backspace); });
  });
  add("Backspace", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kNote);
    e.Type('x');
    Measure(st, [&] { e.Key(Qt::Key_Backspace); }, [&] { e.Type('x'); });
    e.Key(Qt::Key_Backspace);
  });
  // Backspace in a column wider than every line's text: the column narrows
  // in every line; Ctrl+Z takes it back.
  add("BackspaceNarrowing", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kQty);
    e.Type('x');
    Measure(st, [&] { e.Key(Qt::Key_Backspace); }, [&] { e.Key(Qt::Key_Z, Qt::ControlModifier); });
    e.Key(Qt::Key_Z, Qt::ControlModifier);
  }, 5);
  add("Down", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body == 0 ? 0 : body - 1, kName);
    Measure(st, [&] { e.Key(Qt::Key_Down); }, [&] { e.Key(Qt::Key_Up); });
  });
  add("Up", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body == 0 ? 1 : body, kName);
    Measure(st, [&] { e.Key(Qt::Key_Up); }, [&] { e.Key(Qt::Key_Down); });
  });
  add("Right", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kName);
    Measure(st, [&] { e.Key(Qt::Key_Right, Qt::ControlModifier); }, [&] { e.Key(Qt::Key_Left, Qt::ControlModifier); });
  });
  add("PageDown", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body == e.rows - 1 ? body - 40 : body, kName);
    Measure(st, [&] { e.Key(Qt::Key_PageDown); }, [&] { e.Key(Qt::Key_PageUp); });
  });
  add("Click", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kName);
    Measure(st, [&] { e.Click(3, kQty); }, [&] { e.Put(body, kName); });
  });
  add("ScrollStep", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kName);
    Measure(st, [&] { e.ScrollStep(body == 0 || body < e.rows / 2); }, [&] { e.Put(body, kName); });
  });
  add("InsertRow", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kName);
    Measure(st, [&] { e.Tool(e.form->NewRow); }, [&] { e.Tool(e.form->CutRow); e.Put(body, kName); });
  });
  add("DeleteRow", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kName);
    Measure(st, [&] { e.Tool(e.form->CutRow); }, [&] { e.Tool(e.form->NewRow); e.Put(body, kName); });
  }, 5);
  // Enter: a line break in the cell, a further line of its group; Ctrl+Z
  // takes it back.
  add("LineBreak", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kName);
    Measure(st, [&] { e.Key(Qt::Key_Return); }, [&] { e.Key(Qt::Key_Z, Qt::ControlModifier); e.Put(body, kName); });
  }, 5);
  add("InsertColumn", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kNote);
    Measure(st, [&] { e.Tool(e.form->NewCol); }, [&] { e.Tool(e.form->CutCol); e.Put(body, kNote); });
  }, 3);
  add("DeleteColumn", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kNote);
    Measure(st, [&] { e.Tool(e.form->CutCol); }, [&] { e.Tool(e.form->NewCol); e.Put(body, kNote); });
  }, 3);
  // The first keystroke after the table was opened: the undo history has no
  // image of the table yet (it is forgotten before each run, as after
  // opening). Reports the bytes the history then holds, the editor's heap in
  // use and its resident memory (which keeps the peak of the reading).
  add("FirstKeystroke", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kNote);
    // A key that edits nothing first: what the first key event costs the
    // window whatever it does is not the history's.
    e.Key(Qt::Key_Right, Qt::ControlModifier);
    e.Key(Qt::Key_Left, Qt::ControlModifier);
    for (auto _ : st) {
      UndoBarrier(*e.rec);
      const auto t0 = Clock::now();
      e.Type('x');
      const auto t1 = Clock::now();
      st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
      st.counters["history_MB"] = static_cast<double>(UndoMemory(*e.rec)) / 1e6;
      st.counters["rss_MB"] = ResidentMegabytes();
      const struct mallinfo2 heap = mallinfo2();
      st.counters["heap_MB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / 1e6;
      e.Key(Qt::Key_Backspace);
    }
  }, 5);
  // A turn of the recovery copies after a keystroke, the editor's part (the
  // copy is written outside the timing; the keystroke is not timed), and the
  // same turn as a snapshot of the table (RecoverySnapshot: what a turn costs
  // where no copy of the process can be made). Reports the editor's resident
  // memory before and after, the undo history it holds, and the peak of the
  // largest process that wrote a copy: a copy of the process costs the
  // editor in proportion to its resident memory.
  if (where == kTop)
    for (const bool snapshot : {false, true})
      add(snapshot ? "RecoverySnapshot" : "RecoveryTurn", [snapshot](benchmark::State& st, Editor& e, int body) {
        e.Put(body, kNote);
        if (!e.form->Recovery)
          e.form->Recovery = std::make_unique<RecoveryWriter>(RecoveryFolder(e.s.Platform().System()));
        RecoveryWriter& writer = *e.form->Recovery;
        st.counters["rss_before_MB"] = ResidentMegabytes();
        for (auto _ : st) {
          e.Type('x');
          e.form->RecoveryMarks.Changed.insert(e.w->Handle());
          const auto t0 = Clock::now();
          if (snapshot) writer.Write(e.w->Handle(), CaptureTable(*e.rec), "bench", 1);
          else e.form->RecoveryTurnNow();
          const auto t1 = Clock::now();
          st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
          writer.Flush();
          e.Key(Qt::Key_Backspace);
        }
        st.counters["rss_MB"] = ResidentMegabytes();
        st.counters["history_MB"] = static_cast<double>(UndoMemory(*e.rec)) / 1e6;
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        st.counters["child_peak_MB"] = static_cast<double>(children.ru_maxrss) / 1024.0;
        if (!writer.LastError().empty()) st.SkipWithError(writer.LastError().c_str());
      }, 8);
  // A character at the end of a full sum: the column widens in every row.
  add("TypeIntoFullCell", [](benchmark::State& st, Editor& e, int body) {
    e.Put(body, kSum);
    e.w->FldTbl->end(false);
    Measure(st, [&] { e.Type('1'); }, [&] { e.w->FldTbl->end(false); });
  }, 5);
}


enum BaseColumn { kGroup, kItem, kItemName, kItemQty, kItemPrice, kItemSum, kStamp };

// The record of the base at `where` (0 the first).
int RecordAt(const Editor& e, Where where) {
  switch (where) {
    case kTop: return 0;
    case kMiddle: return e.rows / 2;
    case kEnd: return e.rows - 1;
  }
  return 0;
}

void RegisterBase(int records, Where where) {
  const std::string suffix = "/" + std::to_string(records) + "/" + kWhereNames[where];
  auto add = [&](const char* name, auto body, int iterations = 0) {
    auto* b = benchmark::RegisterBenchmark((std::string("Base/") + name + suffix).c_str(),
                                           [records, where, body](benchmark::State& st) {
                                             Editor& e = BaseOf(records);
                                             body(st, e, RecordAt(e, where));
                                           });
    // A few runs each: what is undone between them is not timed, and in a
    // base it may cost much more than the action.
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations > 0 ? iterations : 20);
  };

  add("Repaint", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record, kItemName);
    Measure(st, [&] { e.w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull); e.Settle(); }, [] {});
  });
  add("TypeCharacter", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record, kItemName);
    Measure(st, [&] { e.Type('x'); }, [&] { e.Key(Qt::Key_Backspace); });
  });
  add("Backspace", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record, kItemName);
    e.Type('x');
    Measure(st, [&] { e.Key(Qt::Key_Backspace); }, [&] { e.Type('x'); });
    e.Key(Qt::Key_Backspace);
  });
  // A digit in a number column (a column a formula could make computed)
  // and in a key column (its old value goes into the column's notes).
  add("TypeNumber", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record, kItemQty);
    e.CaretAfterText();
    Measure(st, [&] { e.Type('1'); }, [&] { e.Key(Qt::Key_Backspace); });
  });
  add("TypeIntoKey", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record, kItem);
    e.CaretAfterText();
    Measure(st, [&] { e.Type('1'); }, [&] { e.Key(Qt::Key_Backspace); });
  });
  add("DownInKey", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record == 0 ? 0 : record - 1, kItem);
    Measure(st, [&] { e.Key(Qt::Key_Down); }, [&] { e.Key(Qt::Key_Up); });
  });
  add("Down", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record == 0 ? 0 : record - 1, kItemName);
    Measure(st, [&] { e.Key(Qt::Key_Down); }, [&] { e.Key(Qt::Key_Up); });
  });
  add("Up", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record == 0 ? 1 : record, kItemName);
    Measure(st, [&] { e.Key(Qt::Key_Up); }, [&] { e.Key(Qt::Key_Down); });
  });
  add("PageDown", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record == e.rows - 1 ? record - 40 : record, kItemName);
    Measure(st, [&] { e.Key(Qt::Key_PageDown); }, [&] { e.Key(Qt::Key_PageUp); });
  });
  add("Click", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record, kItemName);
    Measure(st, [&] { e.Click(4, kItemQty); }, [&] { e.PutRecord(record, kItemName); });
  });
  // A new record at the item level; deleting the inserted row (it is in the
  // window only) takes it back.
  add("InsertRow", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record, kItemName);
    Measure(st, [&] { e.Tool(e.form->NewRow); }, [&] { e.Tool(e.form->CutRow); e.PutRecord(record, kItemName); });
  });
  // A saved record deleted from the window and the stored base: each run
  // deletes the record then at the cursor's place.
  add("DeleteRow", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(std::min(record, e.rows - 12), kItemName);
    Measure(st, [&] { e.Tool(e.form->CutRow); }, [&] { e.PutRecord(std::min(record, e.rows - 12), kItemName); });
  }, 5);
  // Enter on a record breaks no line in a base.
  add("Enter", [](benchmark::State& st, Editor& e, int record) {
    e.PutRecord(record, kItemName);
    Measure(st, [&] { e.Key(Qt::Key_Return); }, [] {});
  });
}

}  // namespace

int main(int argc, char** argv) {
  char home[] = "/tmp/velk-window-bench-XXXXXX";
  if (!mkdtemp(home)) return 1;
  g_dir = home;
  for (const char* sub : {"/.local/share", "/.config", "/.cache", "/.run"}) fs::create_directories(g_dir.string() + sub);
  setenv("HOME", home, 1);
  setenv("XDG_DATA_HOME", (g_dir / ".local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_dir / ".config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (g_dir / ".cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (g_dir / ".run").c_str(), 1);
  fs::permissions(g_dir / ".run", fs::perms::owner_all);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  fs::copy_file(fs::path(VELK_EXAMPLES_DIR) / "VelkSys.cfg", g_dir / "VelkSys.cfg");
  fs::current_path(g_dir);

  int status = 0;
  {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    std::vector<int> sizes{100000, 1000000};
    if (const char* only = std::getenv("VELK_WINDOW_BENCH_ROWS")) sizes = {std::atoi(only)};
    for (int rows : sizes)
      for (Where where : {kTop, kMiddle, kEnd}) Register(rows, where);
    for (int rows : sizes)
      for (Where where : {kTop, kMiddle, kEnd}) RegisterBase(rows, where);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      status = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    g_editors.clear();
    g_bases.clear();
  }
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return status;
}
