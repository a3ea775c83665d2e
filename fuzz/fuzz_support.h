// What the fuzz targets share: a session over the scripted platform, reading
// a file text into a fresh record, the soundness of the table in the
// context, painting it onto a canvas that keeps nothing, and writing it out
// and reading it back. A broken promise stops the run (Fail), so that
// libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/velk_format.h"
#include "model/registry.h"
#include "model/session.h"
#include "platform/canvas.h"
#include "support/scripted_platform.h"
#include "shell/display.h"
#include "shell/layout.h"

namespace velk::fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "broken: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

class NullCanvas final : public platform::Canvas {
 public:
  void FillRect(int, int, int, int, platform::Colour) override {}
  void Line(int, int, int, int, platform::Colour, int) override {}
  void Text(int, int, const std::string&, platform::Colour) override {}
};

// One session of its own per input.
struct Harness {
  test::ScriptedPlatform platform;
  Session s{platform};

  Harness() {
    ResetRegistry(s);
    s.CharWidth = 8;
    s.LineHeight = 18;
  }

  // Reads `text` into a new record; true when it is a VELK table.
  bool Read(std::string_view text) {
    CreateWindowRecord(s, 1);
    const std::uint8_t result = ReadVelkBytes(s, text, "/fuzz/input.orv");
    Check(result == kReadOk || result == kReadNotVelk, "reader result");
    return result == kReadOk;
  }

  // The window of the table: a small one, so that most tables scroll.
  void Show() {
    shell::SetUpWindowGeometry(s, 16 + 30 * s.CharWidth, 16 + 8 * s.LineHeight);
    Paint();
  }

  void Paint() {
    LoadContext(s);
    NullCanvas canvas;
    shell::DecideScrollBars(s);
    shell::PaintTable(s, canvas, s.CurWin->ClientW, s.CurWin->ClientH);
    shell::PlaceEditBox(s);
    shell::EditBoxVisible(s);
  }

  // The grid of the loaded table is a table: contiguous columns from 1 with
  // an inner position each, the fixed ones numbered first and ending at the
  // first row's NodePos; every line as long as the table, with the border
  // byte at every column border in a body row and only there (and at both
  // ends) in a header row; header rows first, numbered from 1; a body row;
  // node positions inside the line; line numbers increasing.
  void CheckSound(const char* when) const {
    const std::string at = std::string(" (") + when + ")";
    Check(s.FirstRow && s.FirstCol && s.LastCol && s.CurRow && s.CurCol, "no table" + at);
    const int length = s.LastCol->EndPos;
    Check(s.FirstCol->StartPos == 1, "first column start" + at);
    int seq = 0;
    bool scrolling = false;
    const uzel* lastFixed = nullptr;
    std::string isBorder(static_cast<std::size_t>(length) + 1, 0);
    isBorder[1] = 1;
    for (const uzel* c = s.FirstCol; c; c = c->Next) {
      Check(c->EndPos - c->StartPos >= 2 && c->EndPos <= length, "column width" + at);
      Check(!c->Next || (c->Next->StartPos == c->EndPos && c->Next->Prev == c), "column links" + at);
      isBorder[static_cast<std::size_t>(c->EndPos)] = 1;
      if (c->Seq != 0) {
        Check(!scrolling && c->Seq == seq + 1, "fixed column numbers" + at);
        seq = c->Seq;
        lastFixed = c;
      } else {
        scrolling = true;
      }
    }
    Check(lastFixed && lastFixed->EndPos == s.FirstRow->NodePos, "fixed part edge" + at);
    bool body = false;
    int headNo = 0;
    bool curRowSeen = false;
    for (const uzel* r = s.FirstRow; r; r = r->Next) {
      curRowSeen = curRowSeen || r == s.CurRow;
      Check(!r->Next || r->Next->Prev == r, "row links" + at);
      Check(static_cast<int>(r->Text.size()) == length, "line length" + at);
      for (int p = 1; p <= length; ++p) {
        const bool border = r->At(p) == kBorder;
        const bool want = isBorder[static_cast<std::size_t>(p)] != 0;
        if (r->HeadNo == 0) Check(border == want, "body border at " + std::to_string(p) + at);
        else Check(!border || want, "header border at " + std::to_string(p) + at);
      }
      if (r->HeadNo != 0) {
        Check(r->At(1) == kBorder && r->At(length) == kBorder, "header ends" + at);
        Check(!body && r->HeadNo == headNo + 1, "header rows" + at);
        headNo = r->HeadNo;
      } else {
        body = true;
      }
      Check(r->NodePos >= 0 && r->NodePos <= length, "node position" + at);
      Check(!r->Prev || r->LineNo() > r->Prev->LineNo(), "line numbers" + at);
    }
    Check(body, "no body row" + at);
    Check(curRowSeen, "current row outside the table" + at);
    bool curColSeen = false;
    for (const uzel* c = s.FirstCol; c; c = c->Next) curColSeen = curColSeen || c == s.CurCol;
    Check(curColSeen, "current column outside the table" + at);
  }

  // Writes the current record and reads the text back: a table the engine
  // left must be one the writer writes and the reader reads, with the same
  // lines and borders.
  void CheckWritesBack(const char* when) {
    StoreContext(s);
    std::string text;
    std::string error;
    if (!EncodeVelkText(*s.CurWin, text, error)) Fail(std::string("writer refused (") + when + "): " + error);
    std::string lines;
    for (const uzel* r = s.CurWin->FirstRow; r; r = r->Next) lines += r->Text + "\n";
    std::string borders;
    for (const uzel* c = s.CurWin->FirstCol; c; c = c->Next) borders += std::to_string(c->EndPos) + ",";
    Harness again;
    Check(again.Read(text), std::string("written table not read back (") + when + ")");
    std::string linesAgain;
    for (const uzel* r = again.s.CurWin->FirstRow; r; r = r->Next) linesAgain += r->Text + "\n";
    std::string bordersAgain;
    for (const uzel* c = again.s.CurWin->FirstCol; c; c = c->Next) bordersAgain += std::to_string(c->EndPos) + ",";
    Check(lines == linesAgain && borders == bordersAgain, std::string("table changed by writing back (") + when + ")");
  }
};

}  // namespace velk::fuzz
