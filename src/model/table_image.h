// A table's image: the fields of its rows and columns in plain arrays and
// their texts in one block, taken from a record in one pass. It is cheap to
// take (no node is allocated) and shares nothing with the record, so that
// another thread may turn it back into a record of its own while the table
// goes on changing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"

namespace velk {

// The fields of one node and the length of its text.
struct NodeImage {
  std::uint8_t Reserved = 0;
  char Kind = 0;
  int StartPos = 0, EndPos = 0, Seq = 0, NodePos = 0, HeadNo = 0, LineNo = 0;
  std::size_t TextSize = 0;
};

struct TableImage {
  // The record's own fields (no nodes): the header line's fields, FileName,
  // AddrLines and Modified.
  std::unique_ptr<okno2> Header;
  std::vector<NodeImage> Rows, Cols;
  std::string RowTexts, ColTexts;
  int CurRow = -1, CurCol = -1;  // indexes of the current row and column
};

TableImage CaptureTable(const okno2& w);

// A record of its own built from the image: the fields, the rows and
// columns, the current row and column.
std::unique_ptr<okno2> BuildRecord(const TableImage& image);

// The record's fields and its columns, without rows (FirstRow is null).
std::unique_ptr<okno2> BuildRecordWithoutRows(const TableImage& image);

// Gives node `x` the fields of `m` and the text `text` (its links and its
// place in an order index stay as they are).
void PutNodeImage(const NodeImage& m, std::string_view text, uzel& x);

}  // namespace velk
