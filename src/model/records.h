// The two plain records of a table: the window record `okno2` (one per table,
// base window, stored-base sheet or work sheet) and the node record `uzel`
// (one per row line and one per column).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/line_text.h"

namespace velk {

// Column border byte in every row line (cp1251).
inline constexpr char kBorder = static_cast<char>(0xB3);

// No line of a table grows beyond this many characters: positions, and the
// sums and differences of positions, stay far from overflowing an int.
inline constexpr int kMaxLineLength = 1 << 28;

// Window creation codes read by a table window's creation.
inline constexpr int kCreateOwnRecord = 260;
inline constexpr int kAdoptRecord = 362;

// Record kinds.
inline constexpr int kKindFresh = 0;
inline constexpr int kKindTable = 4;
inline constexpr int kKindWorkSheet = 40;

// A run of consecutive nodes of one list, for the list's order index: a
// node's index is the block's Base plus the nodes before it in its run, and
// its line number the block's LineBase plus the number it keeps. A node
// inserted or deleted moves the Base of the blocks after it, and a row that
// moves the rows below it in line numbers moves their LineBase: the cost is
// the block and the number of blocks (a few thousand at a million rows), not
// the nodes below. The blocks of a list are chained in its order; a block
// lives as long as a node belongs to it (model/nodes.cpp).
struct uzel;
struct NodeBlock {
  int Base = 0;      // the nodes of the list before the block's first node
  int LineBase = 0;  // added to the line number each of its nodes keeps
  int Count = 0;     // the nodes that belong to it
  NodeBlock* Prev = nullptr;
  NodeBlock* Next = nullptr;
  // One of its nodes (null when none is known): a pass over many rows finds
  // where each block's run of nodes starts from it, without walking the
  // list to it.
  uzel* Member = nullptr;
};
// Node `node` leaves its block (freed with its last node).
void LeaveNodeBlock(NodeBlock* block, const uzel* node);

// One node of the row list or of the column list of a table. Field meanings
// differ between the two lists (see the comments); positions are 1-based
// character positions in a row's line.
struct uzel {
  uzel() = default;
  uzel(const uzel&) = delete;
  uzel& operator=(const uzel&) = delete;
  ~uzel() {
    if (Block) LeaveNodeBlock(Block, this);
  }
  // A node of a node chunk (NewNodeRun) goes back to its chunk, any other
  // to the heap: `delete` works on either.
  static void operator delete(uzel* node, std::destroying_delete_t);
  bool InNodeChunk() const { return Text.Tag(); }

  uzel* Next = nullptr;
  uzel* Prev = nullptr;
  // The block of the order index the node belongs to, kept by every list
  // operation (NodeListOp, AppendNode, the reader); null on a node linked by
  // other means, whose index NodeIndex then counts. Code that links or
  // unlinks nodes itself gives the list its blocks again with
  // RenumberIndexFrom.
  NodeBlock* Block = nullptr;
  int StartPos = 0;  // column: left border; base row: EditMark
  int EndPos = 0;    // column: right border; base row: InsertPos
  int Seq = 0;       // row: index in its group 1..k or 0; column: fixed column number or 0
  int NodePos = 0;   // row: position where the group's tree node starts; FirstRow: right edge of the fixed part
  int HeadNo = 0;    // row: header line number 1..h, 0 for body rows
  // The line number less the LineBase of the node's block (the line number
  // itself on a node of no block): read and set it through LineNo and
  // SetLineNo.
  int LineInBlock = 0;
  LineText Text;  // row: the line (borders are kBorder); column: notes in a base window
  char Kind = 0;  // row: 9 = inserted rows go before it; column: type letter
  std::uint8_t Reserved = 0;

  // row: line number; FirstCol: LineNo of the last header row + 1
  int LineNo() const { return LineInBlock + (Block ? Block->LineBase : 0); }
  void SetLineNo(int line) { LineInBlock = line - (Block ? Block->LineBase : 0); }

  bool IsHeader() const { return HeadNo != 0; }
  bool IsFixed() const { return Seq != 0; }  // for column nodes
  // Character at 1-based position p, or 0 outside the line.
  char At(int p) const {
    return p >= 1 && p <= static_cast<int>(Text.size()) ? Text[static_cast<std::size_t>(p - 1)] : '\0';
  }
};

// A row of a table costs its node and its line.
static_assert(sizeof(void*) != 8 || sizeof(uzel) == 64, "a node is 64 bytes");

// A node chunk holds this many nodes after its header.
inline constexpr std::size_t kNodeChunkHeader = 64;
inline constexpr std::size_t kNodesPerChunk = ((std::size_t{1} << 18) - kNodeChunkHeader) / sizeof(uzel);
// `n` nodes side by side in node chunks (aligned to their size and counting
// their nodes, so that a node may move to another record and be freed in any
// order), chained by Next; the reader's rows.
uzel* NewNodeRun(std::size_t n);

// Frees every node of a list from `first` along Next.
void FreeNodeList(uzel* first);

// The undo history of a table (model/undo.h).
struct UndoHistory;
struct UndoHistoryDeleter {
  void operator()(UndoHistory* h) const;
};

// A base window: the value one computed column shows in the first record,
// kept while the column's formula is shown there instead (the formula
// display of a base).
struct ComputedValue {
  int Place = 0;      // the column's place in the column list, 0 the first
  std::string Name;   // its names-row text (cp1251), checked before the value goes back
  std::string Value;  // cp1251, trimmed; empty when the formula could not be computed
};

// The window record. A record owns its row and column nodes (and so their
// texts) and its AddrLines list; deleting it frees them all.
struct okno2 {
  okno2() = default;
  okno2(const okno2&) = delete;
  okno2& operator=(const okno2&) = delete;
  ~okno2();

  // The header line of a table file keeps these fields, in this order.
  std::string Name;
  std::uint8_t NewFlag = 0;
  std::uint8_t LevelLock = 0;
  std::uint8_t Kind = 0;
  int ScrollX = 0;
  int CurLineNo = 0;
  int CursorX = 0;
  int TabNo = 0;
  int ScrollY = 0;
  std::uint8_t Reserved1 = 0;
  std::uint8_t Reserved2 = 0;
  std::uint8_t Reserved3 = 0;
  int Left = 0;
  int Top = 0;
  int ViewCols = 0;
  int ViewRows = 0;

  std::string FileName;  // full path, in the file system's own encoding
  uzel* FirstRow = nullptr;
  uzel* LastRow = nullptr;
  uzel* FirstCol = nullptr;
  uzel* LastCol = nullptr;
  uzel* CurRow = nullptr;
  uzel* CurCol = nullptr;
  // The first body row under the header at the last context load, where the
  // next one starts looking for the rows in view (null when not known). Every
  // operation that frees a row forgets it where it is that row.
  uzel* TopRowSeen = nullptr;
  // The lines after "<adrt>" in the file, or null for "<Notadrt>".
  std::unique_ptr<std::vector<std::string>> AddrLines;
  okno2* PrevWin = nullptr;
  okno2* NextWin = nullptr;
  int Handle = 0;
  int Mode = 0;
  int SubMode = 0;
  int BaseState = -1;
  int ClientW = 0;
  int ClientH = 0;
  int GridW = 0;
  int GridH = 0;
  std::uint8_t Modified = 0;
  // A base window: the values of its computed columns in the first record,
  // kept while their formulas are shown.
  std::vector<ComputedValue> ComputedValues;
  // The undo history, made by the first step.
  std::unique_ptr<UndoHistory, UndoHistoryDeleter> History;

  // Frees the rows and columns and clears the six node pointers.
  void FreeNodes();
};

}  // namespace velk
