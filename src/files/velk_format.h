// The VELK data format: the text form of one window record (header line,
// column line, one line per row, trailer) shared by table files (.orv), base
// files (.bdt) and VelkSys.cfg. Files are cp1251 text with CR LF line endings.
//
//   <Name>,NewFlag,LevelLock,Kind,ScrollX,CurLineNo,CursorX,TabNo,ScrollY,
//          Reserved1,Reserved2,Reserved3,Left,Top,ViewCols,ViewRows
//   1,<EndPos of every column>
//   Reserved,StartPos,EndPos,Seq,NodePos,Kind,HeadNo,LineNo<row cells>   (per row)
//   <Notadrt>  |  <adrt> followed by every AddrLines line
//
// Row cells: a body row is "#0" then every cell's text followed by "#0"; a
// header row is "#{n}text" per cell spanning n columns, then "#0". Cell texts
// are stored without trailing blanks and carry no escape.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/records.h"
#include "model/table_image.h"
#include "model/session.h"

namespace velk {

// Results of ReadVelkFile.
inline constexpr std::uint8_t kReadOk = 0;
inline constexpr std::uint8_t kReadCannotOpen = 2;
inline constexpr std::uint8_t kReadNotVelk = 3;

// Reads the file at `path` into CurWin (the caller creates the record and
// makes it current, and loads the context afterwards). Sets the header fields,
// the row and column lists, CurRow, CurCol, AddrLines and FileName; TabNo
// becomes 0. The context is not loaded.
//
// A file that cannot be opened shows "Ошибка открытия файла" and the system's
// error text and gives 2; a file that is not a well-formed VELK file shows the
// not-VELK message and gives 3. In both cases CurWin is left exactly as it
// was: the new nodes are built apart and linked in only when the whole file
// was read. A record that held a table before a successful read gets the new
// one instead, and the context no longer points into the old nodes.
std::uint8_t ReadVelkFile(Session& s, const std::string& path);

// The same for the text of a file already loaded (`path` becomes FileName):
// 0 read, 3 not a well-formed VELK file.
std::uint8_t ReadVelkBytes(Session& s, std::string_view bytes, const std::string& path);

struct WriteResult {
  bool ok = true;
  std::string error;  // UTF-8; for system failures the system's error text
};

// Writes CurWin with its lists and AddrLines to `path` (see ReplaceFileContents
// for how the old file is kept safe). The caller stores the context first and
// sets the fields to be saved. Shows no message: the caller shows `error`.
// A record the reader could not read back is refused with nothing written: a
// row whose borders are not the column borders, a cell text holding "#0",
// "#{" or a line break, a Name holding "," or a line break, an AddrLines line
// holding a line break, columns that do not follow each other from position 1,
// a table without a body row, a first row whose NodePos (the end of the fixed
// part) is not the end of a column, or a one-column table whose first row is
// a body row (the file test wants three '#' in the first row line).
WriteResult WriteVelkFile(Session& s, const std::string& path);

// The whole file text of `win`, appended to `out`. False with the reason in
// `error` (and `out` unchanged) when the record cannot be written.
bool EncodeVelkText(const okno2& win, std::string& out, std::string& error);

// The same text for a table's image (model/table_image.h), as EncodeVelkText
// gives for BuildRecord(image), without building the rows: another thread
// can write the copy of a large table while holding its image only.
bool EncodeVelkImage(const TableImage& image, std::string& out, std::string& error);
// The same text as EncodeVelkText, handed to `put` in pieces of about
// `piece` bytes instead of being put together whole (`put` false stops it);
// false with the reason in `error`.
bool EncodeVelkPieces(const okno2& win, std::size_t piece, const std::function<bool(std::string_view)>& put,
                      std::string& error);

// Appends the row-cells text of `row` in the columns of `win` to `out`. False,
// with `out` unchanged and the reason in `error` when given, when the row's
// borders are not the column borders or a cell holds what the format cannot
// carry ("#0", "#{", CR, LF, or in a body row the border byte).
bool EncodeRowCells(const okno2& win, const uzel& row, std::string& out, std::string* error = nullptr);

}  // namespace velk
