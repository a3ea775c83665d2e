/*
 * Checks the linked columns and rows of the current table and returns a line for each broken rule,
 * or an empty string when none is found. The column pass also collects the border positions, the
 * row pass compares the characters of the rows with them, and the last pass checks the numbering
 * of row groups. Without a first row, first column or last column it stops at once, as the passes
 * rely on them.
 */
#include <sstream>

#include "model/nodes.h"
#include "support/tables.h"

namespace velk::test {

std::string TableViolations(const Session& s) {
  std::ostringstream out;
  const uzel* fc = s.FirstCol;
  const uzel* lc = s.LastCol;
  if (!s.FirstRow || !fc || !lc) return "no table";
  // Columns: contiguous from 1, at least one inner position, Seq 1..m then 0.
  if (fc->StartPos != 1) out << "first column starts at " << fc->StartPos << "\n";
  int seq = 0;
  bool scrolling = false;
  const uzel* lastFixed = nullptr;
  for (const uzel* c = fc; c; c = c->Next) {
    // Neighbours share a border: a column from 1 to 10 is followed by one that starts at 10.
    if (c->Next && c->Next->StartPos != c->EndPos) out << "column gap at " << c->EndPos << "\n";
    if (c->EndPos - c->StartPos < 2) out << "column " << c->StartPos << " has no inner position\n";
    if (c->Next && c->Next->Prev != c) out << "broken column links\n";
    if (NodeIndex(c) != CountNodesBefore(c)) out << "column " << c->StartPos << " has the index " << NodeIndex(c) << "\n";
    if (c->Seq != 0) {
      // Seq 1, 2, 0, 0 passes; in 1, 0, 2 the last is reported because a scrolling column came
      // before it.
      if (scrolling || c->Seq != seq + 1) out << "fixed column numbering at " << c->StartPos << "\n";
      seq = c->Seq;
      lastFixed = c;
    } else {
      scrolling = true;
    }
  }
  if (!lastFixed) out << "no fixed column\n";
  if (lastFixed && lastFixed->EndPos != s.FirstRow->NodePos)
    out << "fixed part ends at " << lastFixed->EndPos << " but FirstRow.NodePos is " << s.FirstRow->NodePos << "\n";
  // Borders of every line.
  std::vector<bool> colBorder(static_cast<std::size_t>(lc->EndPos) + 1, false);
  colBorder[1] = true;
  for (const uzel* c = fc; c; c = c->Next) colBorder[static_cast<std::size_t>(c->EndPos)] = true;
  int index = 0;
  bool body = false;
  int headNo = 0;
  const uzel* lastHead = nullptr;
  for (const uzel* r = s.FirstRow; r; r = r->Next, ++index) {
    if (r->Next && r->Next->Prev != r) out << "broken row links at " << index << "\n";
    if (NodeIndex(r) != index) out << "row " << index << " has the index " << NodeIndex(r) << "\n";
    if (static_cast<int>(r->Text.size()) != lc->EndPos) {
      out << "row " << index << " is " << r->Text.size() << " long, not " << lc->EndPos << "\n";
      // The positions of a row of the wrong length cannot be compared, so its remaining checks are
      // skipped.
      continue;
    }
    for (int p = 1; p <= lc->EndPos; ++p) {
      const bool isBorder = r->At(p) == kBorder;
      const bool want = colBorder[static_cast<std::size_t>(p)];
      // A body row has borders at exactly the column borders. A header row may lack inner ones,
      // but has none elsewhere and needs both outer ones.
      if (r->HeadNo == 0 ? isBorder != want : (isBorder && !want) || ((p == 1 || p == lc->EndPos) && !isBorder))
        out << "row " << index << " border mismatch at " << p << ": " << test::Readable(r->Text) << "\n";
    }
    if (r->HeadNo != 0) {
      if (body) out << "header row " << index << " after the body\n";
      if (r->HeadNo != headNo + 1) out << "row " << index << " HeadNo " << r->HeadNo << "\n";
      // Counting goes on from the number found, so HeadNo 1, 3, 4 is reported once, at 3.
      headNo = r->HeadNo;
      lastHead = r;
    } else {
      body = true;
    }
  }
  if (!body) out << "no body row\n";
  if (lastHead && fc->LineNo() != lastHead->LineNo() + 1)
    out << "FirstCol.LineNo " << fc->LineNo() << " after header line " << lastHead->LineNo() << "\n";
  // Row groups: LineNo steps 1 inside a group, 2 between groups; Seq 1..k or 0.
  for (const uzel* r = s.FirstRow; r;) {
    const uzel* g = r;
    int k = 1;
    while (g->Next && g->Next->HeadNo == 0 && r->HeadNo == 0 && g->Next->LineNo() == g->LineNo() + 1) {
      g = g->Next;
      ++k;
    }
    while (r->HeadNo != 0 && g->Next && g->Next->HeadNo != 0 && g->Next->LineNo() == g->LineNo() + 1) {
      g = g->Next;
      ++k;
    }
    int i = 1;
    for (const uzel* x = r;; x = x->Next, ++i) {
      const int want = k == 1 ? 0 : i;
      if (x->Seq != want) out << "row at line " << x->LineNo() << " Seq " << x->Seq << ", want " << want << "\n";
      if (x == g) break;
    }
    // Between body groups one line number is left out, as from 6 to 8 above.
    if (g->Next && g->Next->HeadNo == 0 && g->HeadNo == 0 && g->Next->LineNo() != g->LineNo() + 2)
      out << "groups at lines " << g->LineNo() << " and " << g->Next->LineNo() << " not 2 apart\n";
    r = g->Next;
  }
  return out.str();
}

}  // namespace velk::test
