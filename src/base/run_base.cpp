#include "base/run_base.h"

#include <memory>
#include <string>
#include <vector>

#include "base/base_layout.h"
#include "base/matching.h"
#include "base/table_copy.h"
#include "calc/column_writer.h"
#include "calc/formulas.h"
#include "calc/numbers.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

constexpr int kRunView = 32000;

// The condition row, found from the first row: the view's top row moves as
// the filter deletes rows.
uzel* ConditionRow(const Session& s) { return TypesRowOf(s.FirstRow); }

std::string Trimmed(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return std::string(t);
}

// The cells of a whole line: the stretches between border bytes, the
// line's first character skipped, trimmed.
std::vector<std::string> LineCells(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 1;
  while (i < line.size()) {
    const std::size_t j = line.find(kBorder, i);
    if (j == std::string::npos) {
      out.push_back(Trimmed(std::string_view(line).substr(i)));
      break;
    }
    out.push_back(Trimmed(std::string_view(line).substr(i, j - i)));
    i = j + 1;
  }
  return out;
}

// How the run writes its values and computes its formulas: literally (every
// value through SetCellText, every formula reading the table afresh), or
// through the column writer and one formula cache.
class Writer {
 public:
  Writer(Session& s, bool literal) : s_(s), literal_(literal) {}

  void Enter(uzel* col) {
    if (literal_) return;
    if (!columns_) columns_ = std::make_unique<ColumnWriter>(s_);
    columns_->EnterColumn(col);
  }
  void Write(uzel* row, int index, uzel* col, const std::string& text) {
    if (literal_) SetCellText(s_, text, row, col);
    else columns_->Write(row, index, col, text);
  }
  void Compute(uzel* row, uzel* col, std::string& text) {
    if (literal_) ComputeFormula(s_, row, col, text);
    else ComputeFormula(s_, row, col, text, cache_);
  }

 private:
  Session& s_;
  bool literal_;
  std::unique_ptr<ColumnWriter> columns_;
  FormulaCache cache_;
};

// The value a cell adds to a sum: 0 for an empty cell, "?" or no number.
double SumTerm(Session& s, const uzel* row, const uzel* col) {
  const std::string t = GetCellText(row, col);
  if (t.empty() || t == "?") return 0;
  double v = 0;
  return TextToFloat(s.Formats, NormalizeNumberText(s.Formats, t), v) ? v : 0;
}

bool IsOperatorChar(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

struct Node {
  uzel* head;
  int index;        // NodeIndex of the head
  std::size_t from;  // its rows in the row vector: [from, to)
  std::size_t to;
};

// The computed fixed columns, deepest first.
void SumOverNodesWith(Session& s, int& code, Writer& writer) {
  uzel* cond = ConditionRow(s);
  if (!cond || !cond->Next || !s.LastFixedCol) return;
  uzel* const first = cond->Next;
  std::vector<uzel*> rows;
  for (uzel* r = first; r; r = r->Next) rows.push_back(r);
  const int firstIndex = NodeIndex(first);

  for (uzel* c = s.LastFixedCol->Prev; c && c != s.FirstCol; c = c->Prev) {
    int check = -1;
    if (!CheckColumnFormula(s, s.TopRow, c, check)) {
      if (check < 0) {
        code = -1;
        return;
      }
      continue;
    }
    code = kRunBaseComputed;
    const std::string formula = Cp1251UpperText(GetCellText(first, c));

    // The nodes of the column's level.
    std::vector<Node> nodes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i == 0 || rows[i]->NodePos <= c->StartPos) {
        if (!nodes.empty()) nodes.back().to = i;
        nodes.push_back({rows[i], firstIndex + static_cast<int>(i), i, rows.size()});
      }
    }
    // The sum of `target` over the rows of a node: a fixed column other than
    // the last one counts each of its nodes once, at its head row.
    auto sum = [&](const Node& n, const uzel* target) {
      const bool perNode = target->Seq != 0 && target != s.LastFixedCol;
      double total = 0;
      for (std::size_t i = n.from; i < n.to; ++i)
        if (!perNode || i == n.from || rows[i]->NodePos <= target->StartPos) total += SumTerm(s, rows[i], target);
      return total;
    };

    writer.Enter(c);
    if (formula.size() == 2 && formula[0] == '+') {
      std::string name = formula.substr(1);
      uzel* target = c;
      if (!FindColumnByName(name, s.TopRow, target)) continue;
      for (const Node& n : nodes) {
        const double total = sum(n, target);
        writer.Write(n.head, n.index, c, total == 0 ? std::string("0") : MoneyText(s.Formats, total));
      }
      continue;
    }
    if (formula.empty() || IsOperatorChar(formula[0])) continue;

    // The formula's tokens: runs of characters other than the four signs and
    // the parentheses; those that name a column get the node's value.
    struct Token {
      std::size_t begin, end;
      uzel* col;
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < formula.size();) {
      const char ch = formula[i];
      if (IsOperatorChar(ch) || ch == '(' || ch == ')') {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < formula.size() && !IsOperatorChar(formula[j]) && formula[j] != '(' && formula[j] != ')') ++j;
      std::string name = Trimmed(std::string_view(formula).substr(i, j - i));
      uzel* target = c;
      if (!name.empty() && FindColumnByName(name, s.TopRow, target)) tokens.push_back({i, j, target});
      i = j;
    }
    // The ancestor of each node in every shallower fixed column named.
    std::vector<uzel*> ancestors(tokens.size(), nullptr);
    std::size_t walked = 0;
    for (const Node& n : nodes) {
      for (; walked <= n.from; ++walked)
        for (std::size_t k = 0; k < tokens.size(); ++k)
          if (walked == 0 || rows[walked]->NodePos <= tokens[k].col->StartPos) ancestors[k] = rows[walked];
      std::string text;
      std::size_t at = 0;
      for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        text.append(formula, at, t.begin - at);
        if (t.col->Seq != 0 && t.col->Seq < c->Seq) {
          text += GetCellText(ancestors[k], t.col);
        } else {
          const double total = sum(n, t.col);
          const std::string v = FloatToText(s.Formats, total);
          text += total < 0 ? "(" + v + ")" : v;
        }
        at = t.end;
      }
      text.append(formula, at, std::string::npos);
      writer.Compute(n.head, c, text);
      writer.Write(n.head, n.index, c, text.empty() ? std::string(" ") : text);
    }
  }
}

// The test of one condition on the rows' cells of one column.
class CellTest {
 public:
  CellTest(Session& s, const std::string& condition, const uzel* col)
      : condition_(condition), col_(col), matcher_(s, Cp1251UpperText(condition), col) {}
  bool Passes(const uzel* row) const {
    if (condition_ == "1") return !GetCellText(row, col_).empty();
    if (condition_ == "0") return GetCellText(row, col_).empty();
    return matcher_.Matches(row);
  }

 private:
  std::string condition_;
  const uzel* col_;
  ConditionMatcher matcher_;
};

// The filter with the delete-row operation of the editor.
void FilterRowByRow(Session& s) {
  uzel* cond = ConditionRow(s);
  if (!cond) return;
  for (uzel* c = s.FirstCol; c; c = c->Next) {
    const std::string condition = GetCellText(cond, c);
    if (condition.empty()) continue;
    const CellTest test(s, condition, c);
    uzel* r = cond->Next;
    while (r) {
      uzel* top = r;
      uzel* bottom = r;
      if (c->Seq != 0) CellExtent(s, bottom, top, c);
      if (test.Passes(top)) {
        r = bottom->Next;
        continue;
      }
      uzel* const after = bottom->Next;
      int count = 1;
      for (uzel* x = top; x != bottom && x; x = x->Next) ++count;
      uzel* cur = top;
      for (int i = 0; i < count && cur; ++i) {
        uzel* next = cur->Next;
        s.CurRow = cur;
        s.CurCol = s.FirstCol;
        DeleteRow(s);
        cur = next;
      }
      LoadContext(s);
      cond = ConditionRow(s);
      r = after;
      if (!cond || !cond->Next) return;
    }
  }
}

// The filter at once. The rows are in the shape a base keeps (every record
// row a group of its own, its node starting in a fixed column, the first at
// the root, key texts only where a node starts): deleting a row whose node
// goes on below hands the keys it carries, and its node's start, to the next
// row, as the delete-row operation does. False, with nothing changed, when
// the rows are not in that shape.
bool FilterDirectly(Session& s) {
  uzel* cond = ConditionRow(s);
  if (!cond) return true;
  std::vector<uzel*> fixed;
  for (uzel* c = s.FirstCol; c && c->Seq != 0; c = c->Next) fixed.push_back(c);
  if (fixed.empty() || !s.LastCol) return false;
  const int width = s.LastCol->EndPos;
  std::vector<uzel*> rows;
  std::vector<int> level;
  int lineNo = cond->LineNo();
  for (uzel* r = cond->Next; r; r = r->Next) {
    if (r->HeadNo != 0 || r->Seq != 0 || r->LineNo() != lineNo + 2 || static_cast<int>(r->Text.size()) != width)
      return false;
    lineNo = r->LineNo();
    int d = 0;
    for (std::size_t j = 0; j < fixed.size(); ++j)
      if (fixed[j]->StartPos == r->NodePos) d = static_cast<int>(j) + 1;
    if (d == 0 || (rows.empty() && d != 1)) return false;
    for (const uzel* c = s.FirstCol; c; c = c->Next)
      if (r->At(c->StartPos) != kBorder || r->At(c->EndPos) != kBorder) return false;
    for (int j = 0; j + 1 < d; ++j)
      if (!GetCellText(r, fixed[static_cast<std::size_t>(j)]).empty()) return false;
    rows.push_back(r);
    level.push_back(d);
  }
  if (rows.empty()) return true;

  const int end = static_cast<int>(rows.size());
  std::vector<int> next(rows.size());
  for (int i = 0; i < end; ++i) next[static_cast<std::size_t>(i)] = i + 1;
  std::vector<bool> alive(rows.size(), true);
  int head = 0;

  // Deleting row u while n is the next row left: n takes over the keys of the
  // columns from u's level to the one before its own, and u's level.
  auto deleteOne = [&](int u, int n) {
    alive[static_cast<std::size_t>(u)] = false;
    if (n == end) return;
    int& du = level[static_cast<std::size_t>(u)];
    int& dn = level[static_cast<std::size_t>(n)];
    if (du < dn) {
      const std::size_t from = static_cast<std::size_t>(fixed[static_cast<std::size_t>(du - 1)]->StartPos);
      const std::size_t to = static_cast<std::size_t>(fixed[static_cast<std::size_t>(dn - 2)]->EndPos - 1);
      rows[static_cast<std::size_t>(n)]->Text.replace(from, to - from,
                                                      std::string_view(rows[static_cast<std::size_t>(u)]->Text).substr(from, to - from));
    }
    if (du <= dn) dn = du;
  };

  for (uzel* c = s.FirstCol; c && head != end; c = c->Next) {
    const std::string condition = GetCellText(cond, c);
    if (condition.empty()) continue;
    const CellTest test(s, condition, c);
    const int ci = c->Seq;
    int prev = -1;  // the last row kept before the unit
    int i = head;
    while (i != end) {
      // The unit: row i and the deeper rows of its record after it, up to j.
      int j = next[static_cast<std::size_t>(i)];
      int unitLast = i;
      if (ci != 0)
        while (j != end && level[static_cast<std::size_t>(j)] > ci) {
          unitLast = j;
          j = next[static_cast<std::size_t>(j)];
        }
      if (test.Passes(rows[static_cast<std::size_t>(i)])) {
        // A deletion after the unit links on from its last row, so that the
        // unit's deeper rows stay in the chain the next conditions walk.
        prev = unitLast;
        i = j;
        continue;
      }
      for (int u = i; u != j;) {
        const int n = next[static_cast<std::size_t>(u)];
        deleteOne(u, n);
        u = n;
      }
      if (prev < 0) head = j;
      else next[static_cast<std::size_t>(prev)] = j;
      i = j;
    }
  }

  // The rows left, relinked and numbered as the deletions leave them. No
  // window's view starts at a row freed here.
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (!alive[i] && w->TopRowSeen == rows[i]) w->TopRowSeen = nullptr;
  uzel* last = cond;
  lineNo = cond->LineNo();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    uzel* r = rows[i];
    if (!alive[i]) {
      delete r;
      continue;
    }
    r->Prev = last;
    last->Next = r;
    lineNo += 2;
    r->SetLineNo(lineNo);
    r->NodePos = fixed[static_cast<std::size_t>(level[i] - 1)]->StartPos;
    last = r;
  }
  last->Next = nullptr;
  RenumberIndexFrom(cond);
  s.LastRow = last;
  s.CurRow = cond;
  if (s.CurWin) {
    s.CurWin->LastRow = last;
    s.CurWin->CurRow = cond;
  }
  return true;
}

void Run(Session& s, int& code, bool literal) {
  if (code < 0 || !s.CurWin || !s.TopRow || !ConditionRow(s)) return;
  okno2* const w = s.CurWin;
  const std::string name = w->Name;

  // 1. A view in which nothing scrolls; the names and conditions kept.
  const int keptViewRows = w->ViewRows;
  w->ViewRows = kRunView;
  s.ScrollX = s.ScrollY = 0;
  StoreContext(s);
  LoadContext(s);
  s.CurRow = ConditionRow(s);
  s.CurCol = s.FirstCol;
  const std::string keptNames(s.TopRow->Text);
  const std::string keptConditions(ConditionRow(s)->Text);

  // 2. The records again from the stored base.
  int copy = 0;
  if (literal) TableCopyRowByRow(s, kStoredBaseName, name, 3, copy);
  else TableCopy(s, kStoredBaseName, name, 3, copy);
  // The insert-row operation scrolls a base of more rows than the view holds
  // to its last row; the run goes on unscrolled, with the names row on top.
  s.CurWin = w;
  w->ScrollX = w->ScrollY = 0;
  LoadContext(s);
  uzel* cond = ConditionRow(s);

  if (cond && cond->Next && copy == 0) {
    // 4. The conditions back under their columns, found by name.
    for (uzel* c = s.FirstCol; c; c = c->Next) SetCellText(s, "", cond, c);
    const std::vector<std::string> names = LineCells(keptNames);
    const std::vector<std::string> conditions = LineCells(keptConditions);
    for (std::size_t i = 0; i < conditions.size() && i < names.size(); ++i) {
      if (conditions[i].empty()) continue;
      std::string n = names[i];
      uzel* col = s.FirstCol;
      if (FindColumnByName(n, s.TopRow, col)) SetCellText(s, conditions[i], cond, col);
    }

    // 5. The computed scrollable columns, row by row.
    uzel* const first = cond->Next;
    Writer writer(s, literal);
    bool fixedComputed = false;
    for (uzel* c = s.FirstCol; c && c != s.LastCol && code >= 0; c = c->Next) {
      if (c->Kind != 'F' && c->Kind != '4') continue;
      int check = -1;
      if (!CheckColumnFormula(s, s.TopRow, c, check)) {
        if (check < 0) code = -1;
        continue;
      }
      if (c->Seq != 0) {
        fixedComputed = true;
        if (s.LastFixedCol) c = s.LastFixedCol;
        continue;
      }
      code = kRunBaseComputed;
      const std::string formula = Cp1251UpperText(GetCellText(first, c));
      writer.Enter(c);
      int index = NodeIndex(first);
      for (uzel* r = first; r; r = r->Next, ++index) {
        std::string value = formula;
        writer.Compute(r, c, value);
        writer.Write(r, index, c, value.empty() ? std::string(" ") : value);
      }
    }
    // 6. The computed fixed columns, over the nodes.
    if (fixedComputed && code >= 0) SumOverNodesWith(s, code, writer);

    // 7. The filter.
    if (code >= 0) {
      w->ViewRows = keptViewRows;
      StoreContext(s);
      LoadContext(s);
      if (literal || !FilterDirectly(s)) FilterRowByRow(s);
    }
  }

  // 8. The cursor on the condition row, nothing scrolled.
  s.CurWin = w;
  w->ViewRows = keptViewRows;
  w->ScrollX = w->ScrollY = 0;
  LoadContext(s);
  s.CurRow = ConditionRow(s) ? ConditionRow(s) : s.LastRow;
  s.CurCol = s.FirstCol;
  s.ScrollX = s.ScrollY = 0;
  s.CursorX = s.FirstCol->StartPos + 1;
  s.CursorY = NodeIndex(s.CurRow) + 1;
  StoreContext(s);
  LoadContext(s);
}

}  // namespace

void RunBase(Session& s, int& code) { Run(s, code, false); }

void RunBaseRowByRow(Session& s, int& code) { Run(s, code, true); }

void SumOverNodes(Session& s, int& code) {
  Writer writer(s, false);
  SumOverNodesWith(s, code, writer);
}

}  // namespace velk
