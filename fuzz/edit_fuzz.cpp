// The reader, a sequence of editing commands and the writer. The input is a
// table file, then a zero byte, then the commands: each picks a cell as a
// click would and applies one command where the table window would apply
// it (the refusals of model/row_rules.h). After every command the table must be sound and
// painted; at the end it must write back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/row_rules.h"

namespace velk::fuzz {
namespace {

// Each step places the cursor, applies one command and passes the context through the window
// record. The commands share s_.CurRow, s_.CurCol and s_.CursorX, so Place must run first. The
// session and the input are held by reference and must outlive the editor.
class Editor {
 public:
  Editor(Harness& h, FuzzedDataProvider& in) : s_(h.s), in_(in) {}

  // With VELK_FUZZ_TRACE set, each command and the table after it go to
  // stderr (for reading a finding).
  void Step() {
    Place();
    // Once the input runs out, a range yields its lower bound, so a command cut short still runs,
    // with zeros for its missing choices.
    const int op = in_.ConsumeIntegralInRange<int>(0, 10);
    if (trace_)
      std::fprintf(stderr, "command %d at row %d col %d\n", op, NodeIndex(s_.CurRow), s_.CurCol->StartPos);
    switch (op) {
      case 0: Type(); break;
      case 1: Erase(kKeyBackspace); break;
      case 2: Erase(kKeyDelete); break;
      case 3: CloseUp(); break;
      case 4: Enter(); break;
      case 5: NewRow(); break;
      case 6: CutRow(); break;
      case 7: NewCol(); break;
      case 8: CutCol(); break;
      case 9: SetText(); break;
      default: Paste(); break;
    }
    // Storing and loading again makes the later checks and the next Place work on what the window
    // record holds, not on leftovers in the session.
    StoreContext(s_);
    LoadContext(s_);
    if (trace_)
      for (const uzel* r = s_.FirstRow; r; r = r->Next)
        std::fprintf(stderr, "  %d,%d,%d,%d %s\n", r->HeadNo, r->Seq, r->NodePos, r->LineNo(), Readable(r->Text).c_str());
  }

 private:
  Session& s_;
  FuzzedDataProvider& in_;
  const bool trace_ = std::getenv("VELK_FUZZ_TRACE") != nullptr;

  static std::string Readable(std::string_view t) {
    std::string out(t);
    for (char& c : out)
      if (c == kBorder) c = '|';
    return out;
  }

  char Letter() {
    const char c = in_.ConsumeIntegral<char>();
    // What the edit box lets through: no border byte, no line break.
    return c == kBorder || c == '\r' || c == '\n' || c == '\0' ? 'x' : c;
  }
  std::string Word(int maxLen) {
    std::string t;
    for (int n = in_.ConsumeIntegralInRange<int>(0, maxLen); n > 0; --n) t += Letter();
    return t;
  }
  static int Count(const uzel* r) {
    int n = 0;
    for (; r; r = r->Next) ++n;
    return n;
  }

  // The cursor on a cell, as a click would put it; in a header row CurCol is
  // the cell's first column.
  void Place() {
    // Needs at least one row and one column, which CheckSound guarantees before each step. With
    // the scroll at zero, CursorX equals the position in the line.
    okno2* w = s_.CurWin;
    w->ScrollX = w->ScrollY = 0;
    uzel* row = s_.FirstRow;
    for (int i = in_.ConsumeIntegralInRange<int>(0, Count(s_.FirstRow) - 1); i > 0; --i) row = row->Next;
    uzel* col = s_.FirstCol;
    for (int i = in_.ConsumeIntegralInRange<int>(0, 8); i > 0 && col->Next; --i) col = col->Next;
    if (row->HeadNo != 0) {
      uzel* last = col;
      // A header cell may span several columns. With columns starting at 1, 10 and 20 and a cell
      // over the last two, start is 11: the walk passes 1 (2 < 11) and stops at 10.
      const int start = HeadCellSpan(last, row);
      col = s_.FirstCol;
      while (col->StartPos + 1 < start && col->Next) col = col->Next;
    }
    w->CurRow = row;
    w->CurCol = col;
    w->CursorX = col->StartPos + 1;
    LoadContext(s_);
  }

  // Returns the 1-based position of the cell's first character and sets `last` to the column whose
  // EndPos closes the cell.
  int CellStart(uzel*& last) {
    last = s_.CurCol;
    if (s_.CurRow->HeadNo != 0) return HeadCellSpan(last, s_.CurRow);
    return s_.CurCol->StartPos + 1;
  }
  // The text between the borders, padding included: with StartPos 1 and EndPos 5, st is 2 and
  // substr(1, 3) takes positions 2 to 4.
  std::string RawCell() {
    uzel* last = nullptr;
    const int st = CellStart(last);
    if (last->EndPos <= st) return std::string();
    return s_.CurRow->Text.substr(static_cast<std::size_t>(st - 1), static_cast<std::size_t>(last->EndPos - st));
  }
  static int TrimmedLength(const std::string& t) {
    int n = static_cast<int>(t.size());
    while (n > 0 && t[static_cast<std::size_t>(n - 1)] == ' ') --n;
    return n;
  }
  // Turns an offset in the cell into a window position. Only columns with Seq 0 scroll: a cell
  // starting at 11 with caret 3 and ScrollX 4 gives 10, in a fixed column 14.
  void CaretToCursor(int caret) {
    uzel* last = nullptr;
    s_.CursorX = CellStart(last) + caret - (s_.CurCol->Seq == 0 ? s_.ScrollX : 0);
  }
  int Caret(int hi) { return in_.ConsumeIntegralInRange<int>(0, hi); }

  // The caret may stand after the last padding blank, so the text can be one longer than the cell.
  // The cast keeps bytes above 127 from becoming negative keys.
  void Type() {
    std::string text = RawCell();
    const int caret = Caret(static_cast<int>(text.size()));
    text.insert(static_cast<std::size_t>(caret), 1, Letter());
    CaretToCursor(caret);
    WriteCellText(s_, text, s_.CurRow, s_.CurCol, caret + 1, static_cast<unsigned char>(text[caret]));
  }

  // Backspace takes the character before the caret, Delete the one after it. With a trimmed length
  // of 3 the caret is 1 to 3 for Backspace and 0 to 2 for Delete, so both erase index 0 to 2.
  void Erase(int key) {
    if (CloseUpApplies()) return CloseUp();
    std::string text = RawCell();
    const int len = TrimmedLength(text);
    if (len == 0) return;
    if (key == kKeyBackspace) {
      const int caret = 1 + Caret(len - 1);
      text.erase(static_cast<std::size_t>(caret - 1), 1);
      CaretToCursor(caret - 1);
      WriteCellText(s_, text, s_.CurRow, s_.CurCol, caret - 1, kKeyBackspace);
    } else {
      const int caret = Caret(len - 1);
      text.erase(static_cast<std::size_t>(caret), 1);
      CaretToCursor(caret);
      WriteCellText(s_, text, s_.CurRow, s_.CurCol, caret, kKeyDelete);
    }
  }

  // True on an empty cell of a numbered line when the next row has a higher Seq; a last row does
  // not qualify.
  bool CloseUpApplies() {
    const uzel* r = s_.CurRow;
    return r->Seq != 0 && r->Next && r->Seq < r->Next->Seq && GetCellText(r, s_.CurCol).empty();
  }
  void CloseUp() {
    if (!CloseUpApplies()) return;
    CaretToCursor(0);
    CloseUpLine(s_, s_.CurRow);
  }

  // The caret goes into CursorX first, because in a header row the current column is then taken
  // from the cursor.
  void Enter() {
    CaretToCursor(Caret(TrimmedLength(RawCell())));
    if (s_.CurRow->HeadNo != 0) SnapCurColToCursor(s_);
    LineBreak(s_);
  }

  // InsertRowAllowed may change x, which reaches the session only when the insertion is allowed.
  // In a body row with a scrolling column current, the last fixed column stands in during the
  // insertion, and the old column is put back afterwards.
  void NewRow() {
    int x = s_.CursorX;
    if (!InsertRowAllowed(s_, x)) return;
    s_.CursorX = x;
    uzel* kept = nullptr;
    if (s_.CurCol->Seq == 0 && s_.CurRow->HeadNo == 0) {
      kept = s_.CurCol;
      s_.CurCol = s_.LastFixedCol;
    }
    InsertRow(s_, in_.ConsumeBool() ? kInsertNode : kInsertLine);
    if (kept) s_.CurCol = kept;
  }

  void CutRow() {
    if (!DeleteRowAllowed(s_)) return;
    if (DeletesWholeNode(s_)) {
      DeleteNodeRows(s_, NodeOfCurrentRow(s_));
      return;
    }
    s_.CursorX = s_.CurCol->StartPos + 1;
    DeleteRow(s_);
  }

  void NewCol() {
    if (!InsertColumnAllowed(s_)) return;
    int result = 0;
    InsertColumn(s_, result);
  }

  void CutCol() {
    if (DeleteColumnAllowed(s_)) DeleteColumn(s_);
  }

  void SetText() {
    if (s_.CurRow->HeadNo != 0) return;
    SetCellText(s_, Word(12), s_.CurRow, s_.CurCol);
  }

  // Unlike Type and Erase, this hands over only the pasted word, not the whole text of the cell.
  void Paste() {
    const int caret = Caret(TrimmedLength(RawCell()));
    s_.CellClipboard = Word(6);
    CaretToCursor(caret);
    WriteCellText(s_, s_.CellClipboard, s_.CurRow, s_.CurCol, caret, kKeyPaste);
  }
};

}  // namespace
}  // namespace velk::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  velk::fuzz::Harness h;
  if (!h.Read(input.substr(0, zero))) return 0;
  h.Show();
  h.CheckSound("read");
  if (zero == std::string_view::npos) return 0;
  const std::string_view commands = input.substr(zero + 1);
  FuzzedDataProvider in(reinterpret_cast<const std::uint8_t*>(commands.data()), commands.size());
  velk::fuzz::Editor editor(h, in);
  // The cap bounds the time one input can take. Soundness is checked before painting, so a broken
  // table is reported as such and not as a failure in the painter.
  for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
    editor.Step();
    h.CheckSound("edited");
    h.Paint();
  }
  h.CheckWritesBack("edited");
  return 0;
}
