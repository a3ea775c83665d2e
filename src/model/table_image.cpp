/*
 * Turns a record into flat arrays and back into a new record. CaptureTable copies the fields and
 * walks both lists; the Build functions allocate fresh nodes and link them in array order. Current
 * row and column travel as indexes, since pointers into the old lists would mean nothing in the
 * new record.
 */
#include "model/table_image.h"

namespace velk {

namespace {

// Leaves out the node pointers, which the callers set themselves. AddrLines is copied in depth so
// that the two records share no lines; a null one leaves the target's as it is.
void CopyFields(const okno2& w, okno2& c) {
  c.Name = w.Name;
  c.NewFlag = w.NewFlag;
  c.LevelLock = w.LevelLock;
  c.Kind = w.Kind;
  c.ScrollX = w.ScrollX;
  c.CurLineNo = w.CurLineNo;
  c.CursorX = w.CursorX;
  c.TabNo = w.TabNo;
  c.ScrollY = w.ScrollY;
  c.Reserved1 = w.Reserved1;
  c.Reserved2 = w.Reserved2;
  c.Reserved3 = w.Reserved3;
  c.Left = w.Left;
  c.Top = w.Top;
  c.ViewCols = w.ViewCols;
  c.ViewRows = w.ViewRows;
  c.FileName = w.FileName;
  if (w.AddrLines) c.AddrLines = std::make_unique<std::vector<std::string>>(*w.AddrLines);
  c.Modified = w.Modified;
}

// The first walk only counts, so that the second fills both buffers without reallocating. Returns
// the index of `mark`, or -1 when it is null or not in the list.
int Capture(const uzel* first, const uzel* mark, std::vector<NodeImage>& out, std::string& texts) {
  std::size_t n = 0, bytes = 0;
  for (const uzel* x = first; x; x = x->Next) {
    ++n;
    bytes += x->Text.size();
  }
  out.reserve(n);
  texts.reserve(bytes);
  int markIndex = -1;
  for (const uzel* x = first; x; x = x->Next) {
    if (x == mark) markIndex = static_cast<int>(out.size());
    NodeImage m;
    m.Reserved = x->Reserved;
    m.Kind = x->Kind;
    m.StartPos = x->StartPos;
    m.EndPos = x->EndPos;
    m.Seq = x->Seq;
    m.NodePos = x->NodePos;
    m.HeadNo = x->HeadNo;
    m.LineNo = x->LineNo();
    m.TextSize = x->Text.size();
    out.push_back(m);
    texts += x->Text;
  }
  return markIndex;
}

// An empty array gives null for the first, last and marked node; a `markIndex` of -1 matches no
// node, so `mark` stays null.
uzel* Build(const std::vector<NodeImage>& nodes, const std::string& texts, uzel*& last, int markIndex,
            uzel*& mark) {
  uzel* first = nullptr;
  last = mark = nullptr;
  std::size_t at = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const NodeImage& m = nodes[i];
    auto* x = new uzel;
    PutNodeImage(m, std::string_view(texts).substr(at, m.TextSize), *x);
    // The texts are joined without separators, so the sizes alone find them: "ab", "" and "cde"
    // have sizes 2, 0, 3 and start at 0, 2, 2.
    at += m.TextSize;
    x->Prev = last;
    if (last) last->Next = x;
    else first = x;
    last = x;
    if (static_cast<int>(i) == markIndex) mark = x;
  }
  return first;
}

}  // namespace

void PutNodeImage(const NodeImage& m, std::string_view text, uzel& x) {
  x.Reserved = m.Reserved;
  x.Kind = m.Kind;
  x.StartPos = m.StartPos;
  x.EndPos = m.EndPos;
  x.Seq = m.Seq;
  x.NodePos = m.NodePos;
  x.HeadNo = m.HeadNo;
  x.SetLineNo(m.LineNo);
  // Copies the characters, so the node does not depend on the image's text block afterwards.
  x.Text.assign(text);
}

TableImage CaptureTable(const okno2& w) {
  TableImage im;
  im.Header = std::make_unique<okno2>();
  CopyFields(w, *im.Header);
  im.CurRow = Capture(w.FirstRow, w.CurRow, im.Rows, im.RowTexts);
  im.CurCol = Capture(w.FirstCol, w.CurCol, im.Cols, im.ColTexts);
  return im;
}

std::unique_ptr<okno2> BuildRecord(const TableImage& im) {
  auto c = std::make_unique<okno2>();
  // An image that was never captured has no Header; the record then keeps its default fields.
  if (im.Header) CopyFields(*im.Header, *c);
  c->FirstRow = Build(im.Rows, im.RowTexts, c->LastRow, im.CurRow, c->CurRow);
  c->FirstCol = Build(im.Cols, im.ColTexts, c->LastCol, im.CurCol, c->CurCol);
  return c;
}

std::unique_ptr<okno2> BuildRecordWithoutRows(const TableImage& im) {
  auto c = std::make_unique<okno2>();
  if (im.Header) CopyFields(*im.Header, *c);
  c->FirstCol = Build(im.Cols, im.ColTexts, c->LastCol, im.CurCol, c->CurCol);
  return c;
}

}  // namespace velk
