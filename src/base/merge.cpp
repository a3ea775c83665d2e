/*
 * Merges edited records into a stored base sheet. Load copies the sheet's rows into a map ordered
 * by key path, the merge functions check and change that copy, and Store rebuilds the record rows
 * from it, so a refused merge leaves the stored rows as they were. One merge takes a base window
 * with its edit marks and key notes, the other an ordinary table whose first row names the
 * columns. Load and Store work on the session's current record, so s.CurWin must be switched and
 * LoadContext called before either of them.
 */
#include "base/merge.h"

#include <algorithm>
#include <set>

#include "base/base_checks.h"
#include "base/base_file.h"
#include "base/base_layout.h"
#include "base/column_notes.h"
#include "calc/conditions.h"
#include "calc/formulas.h"
#include "calc/numbers.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/kept_view.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

okno2* RecordNamed(Session& s, const std::string& name) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->Name == name) return w;
  return nullptr;
}

// The cell text of `row` under `col`, untrimmed at neither end but for the
// padding: the text as the cell holds it, trimmed.
std::string Cell(const uzel* row, const uzel* col) { return GetCellText(row, col); }

bool IsRecordLineContinuation(const uzel* r) {
  return r->Prev && r->Prev->HeadNo == 0 && r->LineNo() - r->Prev->LineNo() == 1;
}

// The head row of the node that covers `row` in column `col`.
uzel* HeadOf(uzel* row, const uzel* col, const uzel* firstRecord) {
  // The climb also ends at the first record, so it never runs on into the type and names rows
  // above it.
  uzel* r = row;
  while (r && r != firstRecord && !IsNodeHead(r, col)) r = r->Prev;
  return r;
}

// Used together with lower_bound: paths that share their first n parts lie side by side in the
// ordered map, so a whole node is walked by going on while this holds.
bool SamePrefix(const KeyPath& a, const KeyPath& b, std::size_t n) {
  if (a.size() < n || b.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace

// Turns a key text into the value by which records are ordered and found, so that different
// spellings of one key meet. Texts that do not read as the column's kind are kept upper-cased
// under a cls of their own and cannot be confused with a number or a date.
KeyPart MakeKeyPart(Session& s, char kind, const std::string& text) {
  KeyPart k;
  if (kind == 'F' || kind == '4') {
    double v = 0;
    if (text.empty() || text == "?" || TextToFloat(s.Formats, NormalizeNumberText(s.Formats, text), v)) {
      // An empty text and "?" leave v at 0, so they are the same key as the number 0. The test
      // also turns a negative zero into a plain one.
      k.num = v == 0 ? 0.0 : v;
      return k;
    }
    k.cls = 1;
    k.text = Cp1251UpperText(text);
    return k;
  }
  if (kind == 'D') {
    // Empty, "?" and "0" all give the same untouched part, one common key for an unknown date.
    if (text.empty() || text == "?" || text == "0") return k;
    DateValue d;
    if (TextToDateTime(s, text, d)) {
      k.cls = 1;
      // Whole seconds, so two times on one day are different keys: 01:02:03 adds 3600 + 120 + 3 =
      // 3723 to the day's value.
      k.num = DayNumber(d) * 86400.0 + d.hour * 3600 + d.minute * 60 + d.second;
      return k;
    }
    k.cls = 2;
    k.text = Cp1251UpperText(text);
    return k;
  }
  k.text = Cp1251UpperText(text);
  return k;
}

int StoredRecords::ColumnNamed(const std::string& upperName) const {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == upperName) return static_cast<int>(i);
  return -1;
}

// With count below the number of key columns the result is a prefix that stands for a whole node:
// count 2 covers the records under the first two key values.
KeyPath StoredRecords::PathOf(Session& s, const std::vector<std::string>& keys, std::size_t count) const {
  KeyPath p;
  for (std::size_t i = 0; i < count && i < keys.size() && i < keyColumns.size(); ++i)
    p.push_back(MakeKeyPart(s, columns[static_cast<std::size_t>(keyColumns[i])]->Kind, keys[i]));
  return p;
}

// Reads through s.TopRow and s.FirstCol, so the sheet must already be the loaded record. The
// columns are kept as pointers into its column list and stay usable only while those columns live.
void StoredRecords::Load(Session& s, okno2* sheet) {
  (void)sheet;
  columns.clear();
  names.clear();
  keyColumns.clear();
  computed.clear();
  formulas.clear();
  records.clear();
  uzel* namesRow = s.TopRow;
  uzel* types = namesRow ? namesRow->Next : nullptr;
  uzel* first = types ? types->Next : nullptr;
  for (uzel* c = s.FirstCol; c; c = c->Next) {
    columns.push_back(c);
    names.push_back(Cp1251UpperText(Cell(namesRow, c)));
    const char kind = KindFromTypeLetter(Cp1251UpperText(Cell(types, c)));
    // A column counts as computed by its Kind, by its type letter, or by a formula in the first
    // record row. The first, last fixed and last columns are not examined for a formula.
    bool comp = c->Kind == 'P' || kind == 'P';
    if (!comp && first && c != s.FirstCol && c != s.LastFixedCol && c != s.LastCol) {
      int code = -1;
      comp = CheckColumnFormula(s, namesRow, c, code);
    }
    computed.push_back(comp);
    formulas.push_back(comp && first ? Cell(first, c) : std::string());
    // Columns are visited from left to right, so an index into keyColumns is also the level of the
    // key, 0 being the outermost.
    if (c->Seq != 0 && !comp) keyColumns.push_back(static_cast<int>(columns.size() - 1));
  }
  if (!first) return;
  std::vector<std::string> keys(keyColumns.size());
  // A std::map does not move its elements on insertion, so this pointer stays good while further
  // records are added.
  StoredRecord* current = nullptr;
  for (uzel* r = first; r; r = r->Next) {
    std::vector<std::string> cells;
    cells.reserve(columns.size());
    for (uzel* c : columns) cells.push_back(Cell(r, c));
    if (current && IsRecordLineContinuation(r)) {
      current->lines.push_back(std::move(cells));
      continue;
    }
    for (std::size_t k = 0; k < keyColumns.size(); ++k) {
      const uzel* c = columns[static_cast<std::size_t>(keyColumns[k])];
      // A row shows its keys only from the level where its node starts; those to the left carry
      // over from the rows above. With key columns starting at 1, 10 and 20, a row with NodePos 10
      // keeps keys[0] and reads keys[1] and keys[2].
      if (r == first || r->NodePos <= c->StartPos) keys[k] = cells[static_cast<std::size_t>(keyColumns[k])];
    }
    KeyPath path = PathOf(s, keys, keys.size());
    auto [it, fresh] = records.try_emplace(std::move(path));
    if (fresh) it->second.keys = keys;
    // A key path twice (a damaged base): the lines stay with the first.
    it->second.lines.push_back(std::move(cells));
    current = &it->second;
  }
}

// The inverse of Load, under the same precondition that the sheet is the loaded record. The names
// and type rows stay; the rows below them are replaced. The order matters: lay out the cells,
// widen the columns, and only then build rows with the final positions.
void StoredRecords::Store(Session& s, okno2* sheet) const {
  uzel* namesRow = s.TopRow;
  uzel* types = namesRow ? namesRow->Next : nullptr;
  if (!types) return;
  const std::size_t n = columns.size();

  // The cells of every row, laid out.
  struct Line {
    int level;  // key column index where the node starts; -1 a further line
    std::vector<std::string> cells;
  };
  std::vector<Line> lines;
  lines.reserve(records.size());
  const KeyPath* prev = nullptr;
  for (const auto& [path, rec] : records) {
    std::size_t level = 0;
    // Counts the leading key parts shared with the previous record. After (A, 1) the record (A, 2)
    // gets level 1: its first key cell is left blank and the second is written.
    if (prev)
      while (level < path.size() && level < prev->size() && path[level] == (*prev)[level]) ++level;
    if (level >= keyColumns.size() && !keyColumns.empty()) level = keyColumns.size() - 1;
    for (std::size_t li = 0; li < rec.lines.size(); ++li) {
      std::vector<std::string> cells = rec.lines[li];
      cells.resize(n);
      for (std::size_t k = 0; k < keyColumns.size(); ++k) {
        // Only the first line of a record gets its key texts; further lines keep the cells they
        // had.
        const std::size_t c = static_cast<std::size_t>(keyColumns[k]);
        if (li > 0) continue;
        cells[c] = k < level ? std::string() : rec.keys[k];
      }
      // A formula stands once, in the first record row, which is where Load looks for it.
      // Elsewhere a computed column is written blank, so old results are not carried along.
      for (std::size_t c = 0; c < n; ++c)
        if (computed[c]) cells[c] = lines.empty() && li == 0 ? formulas[c] : std::string();
      // A fixed cell left of the node belongs to the node above.
      if (li == 0)
        for (std::size_t c = 0; c < n; ++c)
          if (columns[c]->Seq != 0 && !keyColumns.empty() && level > 0 &&
              columns[c]->StartPos < columns[static_cast<std::size_t>(keyColumns[level])]->StartPos)
            cells[c].clear();
      lines.push_back({li == 0 ? static_cast<int>(level) : -1, std::move(cells)});
    }
    prev = &path;
  }

  // Widen the columns a text needs.
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.cells[c].size());
    uzel* col = columns[c];
    // One position of the column belongs to the border. StartPos 10 and EndPos 21 leave room for
    // 10 characters, so a text of 14 widens the column by 4. Without this the text would overwrite
    // the border when the row is built.
    const int width = col->EndPos - col->StartPos - 1;
    if (static_cast<int>(widest) > width) {
      // InsertColumnText is given only a count, so the place to widen is set through the current
      // column and row.
      s.CurCol = col;
      s.CurRow = types;
      InsertColumnText(s, 1, static_cast<int>(widest) - width);
    }
  }

  // Replace the record rows.
  if (types->Next) {
    uzel* old = types->Next;
    // The record rows are cut off in both directions before they are freed, which keeps the names
    // and type rows out of the freed list.
    old->Prev = nullptr;
    types->Next = nullptr;
    FreeNodeList(old);
  }
  // Must not keep pointing at a row that has just been freed.
  sheet->TopRowSeen = nullptr;
  // Taken after the widening, which moves the end of the last column.
  const int length = s.LastCol->EndPos;
  uzel* last = types;
  int lineNo = types->LineNo();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    uzel* r = new uzel;
    r->Text.assign(static_cast<std::size_t>(length), ' ');
    r->Text[static_cast<std::size_t>(s.FirstCol->StartPos - 1)] = kBorder;
    for (std::size_t c = 0; c < n; ++c) {
      const uzel* col = columns[c];
      r->Text[static_cast<std::size_t>(col->EndPos - 1)] = kBorder;
      r->Text.replace(static_cast<std::size_t>(col->StartPos), l.cells[c].size(), l.cells[c]);
    }
    if (l.level >= 0) {
      lineNo += 2;
      r->NodePos = keyColumns.empty() ? s.FirstCol->StartPos
                                      : columns[static_cast<std::size_t>(keyColumns[static_cast<std::size_t>(l.level)])]->StartPos;
      // A new outermost node starts at the left edge even if its key column lies further right, so
      // Load takes the whole key from this row.
      if (l.level == 0) r->NodePos = s.FirstCol->StartPos;
    } else {
      lineNo += 1;
      r->NodePos = last->NodePos;
    }
    r->SetLineNo(lineNo);
    r->Prev = last;
    last->Next = r;
    last = r;
  }
  // Group numbers of records of several lines.
  for (uzel* r = types->Next; r;) {
    // Finds the last line e of the record starting at r by the steps between line numbers. The
    // lines of a longer record are numbered 1, 2 and so on in Seq; a record of one line gets 0.
    uzel* e = r;
    int k = 1;
    while (e->Next && e->Next->LineNo() - e->LineNo() == 1) e = e->Next, ++k;
    int seq = 1;
    for (uzel* x = r;; x = x->Next) {
      x->Seq = k > 1 ? seq++ : 0;
      if (x == e) break;
    }
    r = e->Next;
  }
  RenumberIndexFrom(types);
  sheet->LastRow = last;
  sheet->CurRow = types->Next ? types->Next : types;
  sheet->CurCol = sheet->FirstCol;
  s.LastRow = last;
  // The session still held its old row position, which may be among the freed rows; it is replaced
  // before StoreContext writes the session's state into the record.
  s.CurRow = sheet->CurRow;
  s.CurCol = s.FirstCol;
  s.ScrollX = s.ScrollY = 0;
  s.CursorX = s.FirstCol->StartPos + 1;
  s.CursorY = NodeIndex(s.CurRow) + 1;
  StoreContext(s);
  LoadContext(s);
}

namespace {

// The window's view kept while the merge works in a view where nothing
// scrolls.
KeptView KeepWindowView(Session& s) {
  // Taken before EnterWideView changes the view, so that RestoreView can bring back what the user
  // saw.
  const KeptView v = KeepView(s);
  EnterWideView(s);
  StoreContext(s);
  LoadContext(s);
  return v;
}

// The key texts of a window row: per key column of the store, the cell of the
// node covering the row (`old`: the note's text where the head has one).
std::vector<std::string> WindowKeys(const std::vector<uzel*>& winKeyCols, uzel* row, uzel* first, bool old) {
  std::vector<std::string> keys;
  for (uzel* c : winKeyCols) {
    // Only the head row of a node carries the key text, so a row with a blank key cell gets its
    // value from the head above it.
    uzel* head = HeadOf(row, c, first);
    std::string text = Cell(head, c);
    if (old) {
      const std::size_t at = FindNote(head, c, 0);
      if (at != std::string::npos) text = NoteText(c->Text, at);
    }
    keys.push_back(text);
  }
  return keys;
}

}  // namespace

// Works in stages on a copy of the stored records: match the columns by name, settle the formulas,
// apply changed keys, copy marked rows, then write the sheet. A negative code means the merge was
// refused, with rep.fault and rep.faultRow set where this function found the fault itself. On
// success code is 0 and the stored sheet, not the window, is left as the current record.
void MergeIntoStoredBase(Session& s, int& code, MergeReport* report) {
  MergeReport local;
  MergeReport& rep = report ? *report : local;
  code = 0;
  okno2* const win = s.CurWin;
  const KeptView view = KeepWindowView(s);
  uzel* winNames = s.TopRow;
  uzel* winFirst = winNames && winNames->Next ? winNames->Next->Next : nullptr;
  if (!winFirst) return;

  // Restores the view before the message appears. An empty message shows nothing: the formula
  // fault is handed to the caller through formulaError and faultCol instead.
  auto fail = [&](int c, const std::string& message, uzel* row) {
    RestoreView(s, view);
    code = c;
    rep.fault = message;
    rep.faultRow = row;
    if (!message.empty()) s.Messages().Show(platform::MsgIcon::Information, platform::MsgButtons::Ok, message);
  };

  okno2* sheet = RecordNamed(s, kStoredBaseName);
  if (!sheet) {
    ReadBaseFile(s, code);
    if (code < 0) {
      RestoreView(s, view);
      return;
    }
    sheet = s.CurWin;
  }

  // The window's columns by name in the store.
  std::vector<uzel*> winCols;
  std::vector<int> storedOf;
  for (uzel* c = s.FirstCol; c; c = c->Next) winCols.push_back(c);
  std::vector<std::string> winNamesText;
  for (uzel* c : winCols) winNamesText.push_back(Cp1251UpperText(Cell(winNames, c)));
  std::vector<std::string> winFormula;
  std::vector<bool> winComputed, winChanged;
  for (uzel* c : winCols) {
    // The value -1 is accepted both as the start value and as a result; only codes below it stop
    // the merge.
    int fc = -1;
    const bool comp = c != s.FirstCol && c != s.LastFixedCol && c != s.LastCol && CheckColumnFormula(s, winNames, c, fc);
    if (fc < 0 && fc != -1) {
      fail(-1, "", winFirst);
      rep.formulaError = true;
      rep.faultCol = c;
      return;
    }
    winComputed.push_back(comp);
    winFormula.push_back(comp ? Cell(winFirst, c) : std::string());
    // NodePos equal to StartPos on a column that is not fixed marks a changed formula;
    // ClearSaveMarks takes the mark away again.
    winChanged.push_back(c->NodePos == c->StartPos && c->Seq == 0);
  }

  s.CurWin = sheet;
  const int keptRows = sheet->ViewRows, keptCols = sheet->ViewCols;
  // The working size is set before LoadContext reads the record, and the sheet's own size is put
  // back once the copy has been made.
  sheet->ViewRows = sheet->ViewCols = kWorkSheetView;
  LoadContext(s);
  StoredRecords store;
  store.Load(s, sheet);
  sheet->ViewRows = keptRows;
  sheet->ViewCols = keptCols;
  s.CurWin = win;
  LoadContext(s);

  for (std::size_t i = 0; i < winCols.size(); ++i) {
    // The match is by upper-cased name, so the order of the columns may differ between window and
    // store. Every window column needs a stored one, whereas a stored column absent from the
    // window is refused only if it is a key.
    const int j = store.ColumnNamed(winNamesText[i]);
    if (j < 0) {
      fail(-77, kStoredBaseLacksColumn + Cp1251ToUtf8(Cell(winNames, winCols[i])), winFirst);
      return;
    }
    storedOf.push_back(j);
  }
  // The window column of each stored key column.
  std::vector<uzel*> winKeyCols;
  for (int kc : store.keyColumns) {
    uzel* found = nullptr;
    for (std::size_t i = 0; i < winCols.size(); ++i)
      if (storedOf[i] == kc) found = winCols[i];
    if (!found) {
      fail(-77, kStoredBaseLacksColumn + Cp1251ToUtf8(store.names[static_cast<std::size_t>(kc)]), winFirst);
      return;
    }
    winKeyCols.push_back(found);
  }
  const std::size_t keyCount = winKeyCols.size();

  // Formulas: the window's where it changed or is new, the store's otherwise.
  // A formula removed in the window leaves the stored values of its column
  // unknown ("?") until the rows of the window supply them again.
  std::vector<std::string> formulas = store.formulas;
  std::vector<bool> computed = store.computed;
  std::vector<std::size_t> unknownAgain;
  for (std::size_t i = 0; i + 1 < winCols.size(); ++i) {
    // storedOf translates a window column index into a stored one. The last column on either side,
    // the fixed columns and those of Kind C or D keep their stored formula state.
    const std::size_t j = static_cast<std::size_t>(storedOf[i]);
    if (j + 1 == store.columns.size() || winCols[i]->Seq != 0 || winCols[i]->Kind == 'C' || winCols[i]->Kind == 'D')
      continue;
    if (winComputed[i] && (!store.computed[j] || winChanged[i])) {
      formulas[j] = winFormula[i];
      computed[j] = true;
    } else if (!winComputed[i] && store.computed[j] && winChanged[i]) {
      formulas[j].clear();
      computed[j] = false;
      unknownAgain.push_back(j);
    }
  }

  // Key changes, row by row from the top, level by level: every one checked
  // on the records before anything is applied.
  // The records are a copy of the sheet's: a fault leaves the sheet as it was.
  std::map<KeyPath, StoredRecord>& records = store.records;
  for (uzel* r = winFirst; r; r = r->Next) {
    // An inserted row has no stored record whose key could change; it is dealt with in the later
    // pass over the marked rows.
    if (EditMark(r) == kRowUnchanged || EditMark(r) == kRowInserted) continue;
    for (std::size_t k = 0; k < keyCount; ++k) {
      uzel* c = winKeyCols[k];
      // A changed key belongs to the whole node, so it is handled once, at the node's head row,
      // and moves the records below it together.
      if (!IsNodeHead(r, c)) continue;
      const std::size_t at = FindNote(r, c, 0);
      if (at == std::string::npos) continue;
      std::vector<std::string> keys = WindowKeys(winKeyCols, r, winFirst, false);
      // Only level k is set back to its old text, because the levels above it have already been
      // moved. For (A, 1) changed to (B, 2), level 0 turns A into B, and level 1 then looks for
      // (B, 1) and makes it (B, 2).
      std::vector<std::string> oldKeys = keys;
      oldKeys[k] = NoteText(c->Text, at);
      const KeyPath oldPrefix = store.PathOf(s, oldKeys, k + 1);
      const KeyPath newPrefix = store.PathOf(s, keys, k + 1);
      auto from = records.lower_bound(oldPrefix);
      if (from == records.end() || !SamePrefix(from->first, oldPrefix, k + 1)) {
        fail(-1, "  В хранимой базе нет записи  " + Cp1251ToUtf8(KeyPathText(s, r)), r);
        return;
      }
      // Has to come before the clash test, which would otherwise find the node itself and report
      // it as a duplicate.
      if (oldPrefix == newPrefix) {
        // The same key in another spelling: the texts follow.
        for (auto it = from; it != records.end() && SamePrefix(it->first, oldPrefix, k + 1); ++it)
          it->second.keys[k] = keys[k];
        continue;
      }
      // Moving onto an existing node would mix the records of both, so it is refused. Rows are
      // taken from the top, so a key that only a lower row gives up still counts as taken:
      // exchanging A and B directly is refused at the first of them.
      auto clash = records.lower_bound(newPrefix);
      if (clash != records.end() && SamePrefix(clash->first, newPrefix, k + 1)) {
        fail(-1, kDuplicateKey + Cp1251ToUtf8(Cp1251UpperText(keys[k])), r);
        return;
      }
      // The whole node is taken out before anything goes back in, so records with their new keys
      // cannot turn up in the range still being walked. Extracted map nodes let the key be changed
      // without copying the record's lines.
      std::vector<std::map<KeyPath, StoredRecord>::node_type> moved;
      while (from != records.end() && SamePrefix(from->first, oldPrefix, k + 1)) {
        auto next = std::next(from);
        moved.push_back(records.extract(from));
        from = next;
      }
      for (auto& node : moved) {
        node.key()[k] = newPrefix[k];
        node.mapped().keys[k] = keys[k];
        records.insert(std::move(node));
      }
    }
  }

  // Placed after the key changes and before the rows are copied, so that values present in the
  // window can replace the "?". Further lines of a record get an empty text instead.
  for (auto& [path, rec] : records)
    for (std::size_t li = 0; li < rec.lines.size(); ++li)
      for (std::size_t j : unknownAgain) {
        rec.lines[li].resize(store.columns.size());
        rec.lines[li][j] = li == 0 ? "?" : "";
      }

  // Inserted and edited records.
  std::set<const StoredRecord*> touched;
  for (uzel* r = winFirst; r; r = r->Next) {
    const int mark = EditMark(r);
    if (mark == kRowUnchanged) continue;
    // The line of its record this row is.
    uzel* head = r;
    // The number of steps up to the record's first line: a third line climbs twice and gets
    // lineIndex 2, its place in rec.lines.
    std::size_t lineIndex = 0;
    while (IsRecordLineContinuation(head) && head != winFirst) head = head->Prev, ++lineIndex;
    const std::vector<std::string> keys = WindowKeys(winKeyCols, head, winFirst, false);
    const KeyPath path = store.PathOf(s, keys, keyCount);
    auto it = records.find(path);
    bool present = it != records.end();
    // An inserted row whose key is already stored does not fail; it is merged into that record and
    // counted as an update.
    if (mark == kRowInserted && !present) {
      it = records.try_emplace(path).first;
      it->second.keys = keys;
      ++rep.inserted;
    } else if (!present) {
      fail(-1, "  В хранимой базе нет записи  " + Cp1251ToUtf8(KeyPathText(s, r)), r);
      return;
    } else if (!touched.count(&it->second)) {
      ++rep.updated;
    }
    touched.insert(&it->second);
    StoredRecord& rec = it->second;
    while (rec.lines.size() <= lineIndex) rec.lines.emplace_back(store.columns.size());
    std::vector<std::string>& cells = rec.lines[lineIndex];
    cells.resize(store.columns.size());
    // Normally an emptied cell erases the stored value. When an inserted row meets a record that
    // exists already, its blanks leave the stored values alone.
    const bool blankEmpty = !(mark == kRowInserted && present);
    for (std::size_t i = 0; i < winCols.size(); ++i) {
      const std::size_t j = static_cast<std::size_t>(storedOf[i]);
      // Key texts live in rec.keys and formulas in their own list, and Store writes both, so
      // neither is copied from the row.
      if (winCols[i]->Seq != 0 || computed[j]) continue;
      const std::string text = Cell(r, winCols[i]);
      if (!text.empty() || blankEmpty) cells[j] = text;
    }
  }

  // All checked: the store takes the merged records.
  store.formulas = formulas;
  store.computed = computed;
  s.CurWin = sheet;
  sheet->ViewRows = sheet->ViewCols = kWorkSheetView;
  LoadContext(s);
  store.Store(s, sheet);
  uzel* types = s.TopRow ? s.TopRow->Next : nullptr;
  for (std::size_t j = 0; j < store.columns.size(); ++j) {
    uzel* c = store.columns[j];
    const char kind = KindFromTypeLetter(Cp1251UpperText(Cell(types, c)));
    // Kinds are set anew from the type letters, with F for a letter that gives none. Column notes
    // and formula marks are cleared with them, as the merged rows no longer refer to old keys.
    c->Kind = kind ? kind : 'F';
    c->Text.clear();
    c->NodePos = 0;
  }
  sheet->ViewRows = keptRows;
  sheet->ViewCols = keptCols;
  StoreContext(s);
  RestoreView(s, view);
  s.CurWin = sheet;
  LoadContext(s);
}

// Returns 0 when the records are written and -1 on the first fault, whose message has then been
// shown. Store runs only after every row has been accepted. The counts in rep grow while rows are
// read, so they describe the stored base only after a return of 0.
int MergeTableIntoBase(Session& s, okno2* stored, okno2* edits, MergeReport& rep) {
  auto say = [&](const std::string& text) {
    rep.fault = text;
    s.Messages().Show(platform::MsgIcon::Information, platform::MsgButtons::Ok, text);
    return -1;
  };
  s.CurWin = stored;
  stored->ViewRows = stored->ViewCols = kWorkSheetView;
  LoadContext(s);
  if (!s.TopRow || !s.TopRow->Next) return say("Это не база данных.");
  StoredRecords store;
  store.Load(s, stored);

  s.CurWin = edits;
  edits->ViewRows = edits->ViewCols = kWorkSheetView;
  LoadContext(s);
  uzel* names = s.TopRow;
  if (!names) return say(std::string(kStoredBaseLacksColumn));
  std::vector<uzel*> cols;
  std::vector<int> storedOf;
  for (uzel* c = s.FirstCol; c; c = c->Next) {
    const std::string name = GetCellText(names, c);
    // A column without a name takes no part in the merge.
    if (name.empty()) continue;
    const int j = store.ColumnNamed(Cp1251UpperText(name));
    if (j < 0) return say(kStoredBaseLacksColumn + Cp1251ToUtf8(name));
    cols.push_back(c);
    storedOf.push_back(j);
    // The table's column takes over the stored Kind, by which its texts are then checked and
    // converted.
    c->Kind = store.columns[static_cast<std::size_t>(j)]->Kind;
  }
  std::vector<uzel*> keyCols;
  for (int kc : store.keyColumns) {
    uzel* found = nullptr;
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (storedOf[i] == kc) found = cols[i];
    if (!found) return say("  В таблице нет колонки  " + Cp1251ToUtf8(store.names[static_cast<std::size_t>(kc)]));
    keyCols.push_back(found);
  }
  uzel* firstData = names->Next;
  const std::size_t lastStored = store.columns.size() - 1;

  // The records, their key paths as a tree.
  // A value read as its column's kind: numbers rewritten in money form.
  auto reads = [&](std::size_t i, uzel* r, std::string& text) {
    const std::size_t j = static_cast<std::size_t>(storedOf[i]);
    const char kind = cols[i]->Kind;
    // Unknown values pass unread, and so do computed columns and the last stored column, whose
    // table content is not used.
    if (text.empty() || text == "?" || store.computed[j] || j == lastStored) return true;
    if (kind == 'F' || kind == '4') {
      const std::string normal = NormalizeNumberText(s.Formats, text);
      double v = 0;
      std::string money;
      // A number that cannot be converted, or has no money form, leaves money empty, and both are
      // reported as the same fault.
      if (TextToFloat(s.Formats, normal, v)) money = MoneyText(s.Formats, v);
      if (money.empty()) {
        rep.faultRow = r;
        say(" Не цифра в числе :" + Cp1251ToUtf8(normal));
        return false;
      }
      text = money;
    } else if (kind == 'D') {
      DateValue d;
      if (!TextToDateTime(s, text, d)) {
        rep.faultRow = r;
        say(std::string(kDateErrorKind) + "\r\n" + DateErrorText(text) + "\r\n" + Cp1251ToUtf8(KeyPathText(s, r)));
        return false;
      }
    }
    return true;
  };
  // Gives for each key level the position of its column in cols, the index that reads expects.
  std::vector<std::size_t> keyIndex;  // into cols
  for (uzel* kc : keyCols)
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (cols[i] == kc) keyIndex.push_back(i);

  // Lives across the rows, so a row with blank outer keys goes on under the node of the row before
  // it.
  std::vector<std::string> keys(keyCols.size());
  bool any = false;
  std::set<KeyPath> seen;
  DateValue today;
  const platform::DateTime now = s.Platform().Time().Now();
  today.year = now.year;
  today.month = now.month;
  today.day = now.day;
  const std::string todayText = DateToText(s.Formats, today);
  std::map<KeyPath, StoredRecord>& records = store.records;
  for (uzel* r = firstData; r; r = r->Next) {
    if (r->HeadNo != 0) continue;
    bool blank = true;
    for (uzel* c : cols) blank = blank && GetCellText(r, c).empty();
    if (blank) continue;
    // Finds the outermost key filled in on this row. After keys (A, 12), a row with a blank first
    // key and 15 in the second has from = 1 and becomes (A, 15).
    std::size_t from = keyCols.size();
    for (std::size_t k = 0; k < keyCols.size() && from == keyCols.size(); ++k)
      if (!GetCellText(r, keyCols[k]).empty()) from = k;
    // Refuses a row without a key text, and a first row that leaves the outermost key blank, since
    // there is nothing above to inherit.
    if (from == keyCols.size() || (!any && from != 0)) {
      rep.faultRow = r;
      return say(kRootValueRequired);
    }
    for (std::size_t k = from; k < keyCols.size(); ++k) {
      keys[k] = GetCellText(r, keyCols[k]);
      // Below the level where the row starts a node, a blank becomes unknown rather than
      // inherited, or the new node would take an inner key from the previous one.
      if (keys[k].empty()) keys[k] = "?";
      if (!reads(keyIndex[k], r, keys[k])) return -1;
    }
    any = true;
    const KeyPath path = store.PathOf(s, keys, keys.size());
    // Guards against one record being given twice in the table; meeting a key of the stored base
    // is an ordinary update.
    if (!seen.insert(path).second) {
      rep.faultRow = r;
      return say(kDuplicateKey + Cp1251ToUtf8(Cp1251UpperText(keys.back())));
    }
    auto it = records.find(path);
    if (it == records.end()) {
      it = records.try_emplace(path).first;
      it->second.keys = keys;
      it->second.lines.emplace_back(store.columns.size());
      ++rep.inserted;
    } else {
      ++rep.updated;
    }
    // The table supplies the first line only; further lines of a stored record stay as they are.
    std::vector<std::string>& cells = it->second.lines.front();
    cells.resize(store.columns.size());
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const std::size_t j = static_cast<std::size_t>(storedOf[i]);
      if (store.computed[j] || store.columns[j]->Seq != 0) continue;
      std::string text = GetCellText(r, cols[i]);
      if (!reads(i, r, text)) return -1;
      // An empty table cell keeps the stored value, so this merge can fill or replace a value but
      // not erase one.
      if (!text.empty()) cells[j] = text;
    }
    // Each record taken from the table is stamped with today's date, whatever the table holds in
    // that column.
    cells[lastStored] = todayText;
  }

  s.CurWin = stored;
  // The table was current while its rows were read; Store needs the stored sheet loaded again.
  LoadContext(s);
  store.Store(s, stored);
  return 0;
}

// Brings the current window back to the unedited state: row marks, insert positions, the notes in
// the columns' Text and the changed-formula marks. A window without a record row is left alone.
void ClearSaveMarks(Session& s) {
  uzel* first = s.TopRow && s.TopRow->Next ? s.TopRow->Next->Next : nullptr;
  if (!first) return;
  for (uzel* r = s.TopRow; r; r = r->Next) {
    SetEditMark(r, kRowUnchanged);
    SetInsertPos(r, 0);
  }
  for (uzel* c = s.FirstCol; c; c = c->Next) {
    c->Text.clear();
    // Only the value that serves as the change mark is reset; another NodePos is kept.
    if (c->NodePos == c->StartPos) c->NodePos = 0;
  }
  StoreContext(s);
}

}  // namespace velk
