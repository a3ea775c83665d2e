#include "model/registry.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <limits>

#include "model/base_marks.h"
#include "model/nodes.h"

namespace velk {

namespace {

// A node chunk: its header, then nodes. The header counts the nodes that
// live in it.
constexpr std::size_t kNodeChunkBytes = kNodeChunkHeader + kNodesPerChunk * sizeof(uzel);
static_assert(kNodeChunkBytes <= std::size_t{1} << 18 && kNodeChunkHeader % alignof(uzel) == 0);

struct NodeChunkHeader {
  std::size_t Nodes;
};

NodeChunkHeader* NodeChunkOf(uzel* node) {
  const auto a = reinterpret_cast<std::uintptr_t>(node) & ~((std::uintptr_t{1} << 18) - 1);
  return reinterpret_cast<NodeChunkHeader*>(a);
}

}  // namespace

void uzel::operator delete(uzel* node, std::destroying_delete_t) {
  const bool inChunk = node->InNodeChunk();
  node->~uzel();
  if (!inChunk) {
    ::operator delete(static_cast<void*>(node));
    return;
  }
  NodeChunkHeader* h = NodeChunkOf(node);
  if (--h->Nodes == 0) std::free(h);
}

uzel* NewNodeRun(std::size_t n) {
  uzel* first = nullptr;
  uzel* tail = nullptr;
  while (n > 0) {
    const std::size_t k = std::min(n, kNodesPerChunk);
    void* p = std::aligned_alloc(std::size_t{1} << 18, std::size_t{1} << 18);
    if (!p) throw std::bad_alloc();
    auto* h = static_cast<NodeChunkHeader*>(p);
    h->Nodes = k;
    char* at = static_cast<char*>(p) + kNodeChunkHeader;
    for (std::size_t i = 0; i < k; ++i, at += sizeof(uzel)) {
      auto* node = new (at) uzel;
      node->Text.SetTag(true);
      if (tail) tail->Next = node;
      else first = node;
      tail = node;
    }
    n -= k;
  }
  return first;
}

void FreeNodeList(uzel* first) {
  while (first) {
    uzel* next = first->Next;
    delete first;
    first = next;
  }
}

void okno2::FreeNodes() {
  FreeNodeList(FirstRow);
  FreeNodeList(FirstCol);
  FirstRow = LastRow = CurRow = TopRowSeen = nullptr;
  FirstCol = LastCol = CurCol = nullptr;
}

okno2::~okno2() { FreeNodes(); }

Session::~Session() {
  okno2* w = FirstWin;
  while (w) {
    okno2* next = w->NextWin;
    delete w;
    w = next;
  }
}

namespace {

void ClearContextNodes(Session& s) {
  s.FirstRow = s.LastRow = s.CurRow = nullptr;
  s.FirstCol = s.LastCol = s.CurCol = nullptr;
  s.LastHeadRow = s.LastFixedCol = s.TopRow = s.BottomRow = nullptr;
  s.FirstScrollCol = s.LastVisCol = nullptr;
  s.SplitRow = nullptr;
}

// Unlinks CurWin from the registry and frees it with everything it owns.
void DeleteCurrentRecord(Session& s) {
  okno2* w = s.CurWin;
  FreeRecordNodes(s, *w);
  w->AddrLines.reset();
  if (w == s.FirstWin && w == s.LastWin) {
    s.FirstWin = s.LastWin = s.CurWin = nullptr;
  } else if (w == s.LastWin) {
    s.LastWin = w->PrevWin;
    s.LastWin->NextWin = nullptr;
    s.CurWin = s.LastWin;
  } else if (w == s.FirstWin) {
    s.FirstWin = w->NextWin;
    s.FirstWin->PrevWin = nullptr;
    s.CurWin = s.FirstWin;
  } else {
    w->PrevWin->NextWin = w->NextWin;
    w->NextWin->PrevWin = w->PrevWin;
    s.CurWin = w->NextWin;
  }
  delete w;  // frees its rows and columns
}

}  // namespace

void FreeRecordNodes(Session& s, okno2& w) {
  if ((w.FirstRow && w.FirstRow == s.FirstRow) || (w.FirstCol && w.FirstCol == s.FirstCol)) ClearContextNodes(s);
  w.FreeNodes();
}

void ResetRegistry(Session& s) {
  while (s.FirstWin) {
    s.CurWin = s.FirstWin;
    DeleteCurrentRecord(s);
  }
  s.FirstWin = s.CurWin = s.LastWin = nullptr;
  s.FirstRow = nullptr;
  s.FirstCol = nullptr;
  s.ScrollX = s.ScrollY = 0;
  s.VisCols = s.VisRows = 0;
  CreateWindowRecord(s, 5);
}

void CreateWindowRecord(Session& s, std::uint8_t code) {
  if (code == 0) {
    if (s.CurWin) s.CurWin->AddrLines.reset();
    return;
  }
  s.FirstRow = s.LastRow = s.CurRow = nullptr;
  s.FirstCol = s.LastCol = s.CurCol = nullptr;
  auto* w = new okno2;
  if (code == 40) {
    w->Name = "0000";
    w->Kind = kKindWorkSheet;
    w->ViewCols = w->ViewRows = w->GridW = w->GridH = kWorkSheetView;
  } else {
    w->Name = code == 1 ? "0000" : code == 5 ? "KMND" : "";
    w->Kind = kKindFresh;
    w->ViewCols = 77;
    w->ViewRows = 19;
    w->GridW = 77 * s.CharWidth;
    w->GridH = 19 * s.LineHeight;
  }
  char op = 'I';
  WinListOp(s, op, std::string(), w);
}

void WinListOp(Session& s, char& op, const std::string& name, okno2* rec) {
  if (op == 'I') {
    rec->PrevWin = s.LastWin;
    rec->NextWin = nullptr;
    if (s.LastWin) s.LastWin->NextWin = rec; else s.FirstWin = rec;
    s.LastWin = rec;
    s.CurWin = rec;
    return;
  }
  if (op != 'S' && op != 'O') return;
  const bool del = op == 'O';
  for (okno2* w = s.FirstWin; w; w = w->NextWin) {
    if (w->Name == name) {
      s.CurWin = w;
      op = 'Y';
      if (del) DeleteCurrentRecord(s);
      return;
    }
  }
  op = 'N';
  s.CurWin = s.LastWin;
}

okno2* RecordNamed(const Session& s, const std::string& name) {
  for (okno2* r = s.FirstWin; r; r = r->NextWin)
    if (r->Name == name) return r;
  return nullptr;
}

okno2* RecordWithHandle(const Session& s, int handle) {
  if (handle == 0 || !s.FirstWin) return nullptr;
  for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
    if (r->Handle == handle) return r;
  return nullptr;
}

bool FindWindow(Session& s, const std::string& name) {
  char op = 'S';
  WinListOp(s, op, name, nullptr);
  return op == 'N';
}

bool FindWindowByFile(Session& s, const std::string& path) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin) {
    if (w->FileName == path) {
      s.CurWin = w;
      return true;
    }
  }
  return false;
}

namespace {

// The row at `to`, walked to from the row `from` at index `fromIndex`.
uzel* WalkTo(uzel* from, int fromIndex, int to) {
  for (; fromIndex < to && from->Next; ++fromIndex) from = from->Next;
  for (; fromIndex > to && from->Prev; --fromIndex) from = from->Prev;
  return from;
}

// The row at `to`, walked to from the nearest of the given rows with their
// indices (null rows are skipped; `from` is the fallback).
uzel* WalkFromNearest(std::initializer_list<std::pair<uzel*, int>> known, uzel* from, int fromIndex, int to) {
  for (const auto& [r, i] : known)
    if (r && std::abs(static_cast<long long>(to) - i) < std::abs(static_cast<long long>(to) - fromIndex)) {
      from = r;
      fromIndex = i;
    }
  return WalkTo(from, fromIndex, to);
}

}  // namespace

uzel* ContextRowAt(const Session& s, long long index) {
  if (!s.FirstRow) return nullptr;
  const int last = NodeIndex(s.LastRow);
  const int to = static_cast<int>(std::clamp<long long>(index, 0, last));
  return WalkFromNearest({{s.CurRow, NodeIndex(s.CurRow)}, {s.TopRow, NodeIndex(s.TopRow)}, {s.LastRow, last}},
                         s.FirstRow, 0, to);
}

void LoadContext(Session& s) {
  okno2* w = s.CurWin;
  if (!w || !w->FirstRow) return;
  s.FirstRow = w->FirstRow;
  s.LastRow = w->LastRow;
  s.FirstCol = w->FirstCol;
  s.LastCol = w->LastCol;
  s.CurRow = w->CurRow;
  s.CurCol = w->CurCol;
  // This runs on every keystroke and every repaint, so nothing here walks
  // the rows further than the header and the rows in view: the number of
  // rows and the current row's place come from the rows' Index.
  const int n = NodeIndex(s.LastRow) + 1;
  int firstBody = -1;
  uzel* lastHead = s.LastRow;  // when every row is a header row
  {
    int i = 0;
    for (uzel* r = s.FirstRow; r; r = r->Next, ++i)
      if (r->HeadNo == 0) {
        firstBody = i;
        lastHead = r->Prev;
        break;
      }
  }
  const int headIndex = firstBody >= 0 ? firstBody - 1 : n - 1;
  const int curIndex = NodeIndex(s.CurRow);

  if (s.LastCol->EndPos < w->ViewCols) w->ScrollX = 0;
  if (n < w->ViewRows) w->ScrollY = 0;
  // A negative offset would put the scrollable part under the fixed part and
  // the body under the header, where the walks over the view never end; one
  // beyond every line would overflow the positions it is added to.
  constexpr int kFarOut = std::numeric_limits<int>::max() / 4;
  w->ScrollX = std::clamp(w->ScrollX, 0, kFarOut);
  w->ScrollY = std::clamp(w->ScrollY, 0, kFarOut);
  s.ScrollX = w->ScrollX;
  s.ScrollY = w->ScrollY;
  s.VisCols = std::min(s.LastCol->EndPos, w->ViewCols);
  s.VisRows = std::min(n, w->ViewRows);
  s.CursorY = s.CurRow->HeadNo == 0 ? curIndex + 1 - s.ScrollY : curIndex + 1;
  s.CursorX = w->CursorX;

  // a. The leftmost scrollable column that is (partly) shown: walk the borders
  // of the last row leftwards while they stay right of the fixed part.
  {
    uzel* c = s.LastCol;
    const std::string_view t = s.LastRow->Text;
    for (int p = s.LastCol->EndPos - 1; p >= 1 && c; --p) {
      if (p > static_cast<int>(t.size()) || t[static_cast<std::size_t>(p - 1)] != kBorder) continue;
      if (p - s.ScrollX > s.FirstRow->NodePos && c->Prev) c = c->Prev;
      else break;
    }
    s.FirstScrollCol = c;
  }
  // b. The last header row (null when the table has none).
  s.LastHeadRow = lastHead;
  // c. The first body row shown below the header: the last row whose index
  // is at most the header's last index + ScrollY + 1.
  const long long lastIndex = n - 1;
  const int top = static_cast<int>(std::clamp<long long>(static_cast<long long>(headIndex) + s.ScrollY + 1, 0, lastIndex));
  // From the nearest row whose index is known: the first, the current, the
  // last, or the one at the top of the view last time (scrolling moves the
  // view away from the current row).
  uzel* const seen = w->TopRowSeen;
  s.TopRow = WalkFromNearest({{s.FirstRow, 0}, {s.LastRow, n - 1}, {seen, seen ? NodeIndex(seen) : 0}}, s.CurRow,
                             curIndex, top);
  w->TopRowSeen = s.TopRow;
  // d. The last fixed column (null when there is none).
  {
    uzel* c = s.FirstCol;
    while (c && c->Seq != 0) c = c->Next;
    s.LastFixedCol = c ? c->Prev : s.LastCol;
  }
  // e. The last column whose left border lies inside the view.
  {
    uzel* c = s.LastCol;
    while (c->Prev && c->StartPos - s.ScrollX > w->ViewCols) c = c->Prev;
    s.LastVisCol = c;
  }
  // f. The last row shown: the last row whose index is at most
  // ViewRows + ScrollY - 1, walked to from the nearest known row.
  {
    const int b = static_cast<int>(
        std::clamp<long long>(static_cast<long long>(w->ViewRows) + s.ScrollY - 1, 0, lastIndex));
    s.BottomRow = WalkFromNearest({{s.FirstRow, 0}, {s.CurRow, curIndex}, {s.LastRow, n - 1}}, s.TopRow, top, b);
  }
  w->GridW = s.VisCols * s.CharWidth - s.CharWidth / 2;
  if (w->GridW + s.CharWidth > w->ClientW && s.CharWidth > 0)
    w->GridW = ((w->ClientW - 16) / s.CharWidth) * s.CharWidth;
  w->GridH = s.VisRows * s.LineHeight;
}

void StoreContext(Session& s) {
  okno2* w = s.CurWin;
  if (!w) return;
  w->FirstRow = s.FirstRow;
  w->LastRow = s.LastRow;
  w->FirstCol = s.FirstCol;
  w->LastCol = s.LastCol;
  w->CurRow = s.CurRow;
  w->CurCol = s.CurCol;
  w->ScrollX = s.ScrollX;
  if (s.CurRow) w->CurLineNo = s.CurRow->LineNo();
  w->ScrollY = s.ScrollY;
  w->CursorX = s.CursorX;
}

}  // namespace velk
