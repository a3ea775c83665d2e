// Recovery copies: while a table window has unsaved changes, its table is
// written in the background to a copy in the user's state folder
// ($XDG_STATE_HOME/velk/recovery, by default ~/.local/state/velk/recovery),
// so that a run of the editor that ends without closing its windows (a
// crash, a kill, a power cut) leaves the changes behind. The copy is never
// written over the user's own file; a save or a close removes it.
//
// A copy is one file "<run>-<window>.rec" (a run's name holds no "-"; the
// window is its handle, or minus its handle for an open base set aside while
// a new base is defined from it): a header of text lines, then the table in
// the VELK data format.
//
//   VELK recovery 1
//   file <the table's file, as hex bytes; empty for a table never saved>
//   caption <the window's caption, UTF-8 as hex bytes>
//   time <the time of the last change, seconds since 1970>
//   size <bytes of the table text> <their FNV-1a checksum, 16 hex digits>
//   <an empty line, then the table text>
//
// The copy of a base window (an open base, or a new base being defined) is
// of the second form: what the VELK data format keeps of its two records,
// and what it does not keep (the columns' type letters and notes, the
// window's state), so that the base comes back as the window had it.
//
//   VELK recovery 2
//   file <the base file, as hex bytes; empty for a new base never saved>
//   caption <the name the base went by (its tab), UTF-8 as hex bytes>
//   time <the time of the last change>
//   base <Mode> <SubMode> <FirstWin.BaseState> <the sheet's Modified> <the base file's stamp, hex>
//   parts <bytes of the window's text> <bytes of the sheet's text>
//   size <bytes of all that follows the empty line> <their checksum>
//   <an empty line, then the base window in the VELK data format, the
//    stored-base sheet in the VELK data format (nothing when there was
//    none), and one line per further fact:
//      wcol <type letter, 2 hex digits> <the notes, hex>   (per window column)
//      scol <type letter, 2 hex digits> <the notes, hex>   (per sheet column)
//      value <place> <name, hex> <value, hex>   (a kept computed value)
//      origin <the file of the open base, hex>   (of a new base being defined
//                                                from an open base)
//      gone <the cells of a row line, hex>   (per row deleted from the sheet
//                                            since the base file was written)>
//
// Every running editor holds a lock on its file "<run>.lock" in the folder;
// copies whose run holds no lock any more are the ones left over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "model/records.h"
#include "model/table_image.h"
#include "platform/system_shell.h"

namespace velk {

// The folder of the recovery copies; empty when neither XDG_STATE_HOME nor
// HOME tells where the user's state goes.
std::string RecoveryFolder(platform::SystemShell& system);

// What a base window's copy keeps beyond the window's table text.
struct BaseRecovery {
  int Mode = 0, SubMode = 0, BaseState = -1;
  int SheetModified = 0;  // records were deleted from the stored-base sheet since the base file was written
  // The base file as it was when the copy was written (BaseFileStamp);
  // empty when there was none.
  std::string FileStamp;
  std::string SheetText;  // the stored-base sheet in the VELK data format; empty: none
  // The type letter and the notes of every column node, in order.
  std::vector<std::pair<char, std::string>> WindowColumns, SheetColumns;
  std::vector<ComputedValue> ComputedValues;
  // Of a new base being defined from an open base: that base's file (empty
  // when not known; copies of earlier runs do not say).
  std::string Origin;
  // The rows deleted from the sheet since the base file was written, as the
  // cells part of their lines in the file (what follows the line's fields),
  // the empty cells before the first one that is not (the keys of the levels
  // above, written in the rows above) filled in from the file: known only
  // while the file is the one the sheet was read from or written to and the
  // sheet is that file's rows without them, else empty.
  std::vector<std::string> Gone;
};

// The rows of the base file at `path` that `sheetText` (the stored-base
// sheet in the VELK data format) no longer has, as BaseRecovery::Gone: the
// sheet's rows must be the file's, in order, less the ones gone, and the
// file must still have the stamp `stamp`; empty otherwise.
// The cells of the cells part of a row line ("#0" before a cell of one
// column, "#{k}" before a cell over k columns), their blanks kept.
std::vector<std::string> SplitRowCells(std::string_view cells);
// One row's cells as BaseRecovery::Gone names a row: "#0" before every cell
// and after the last, the blank cells before its first filled one taken from
// the rows before it (`above`: the last filled cell of every place, which
// the row then updates).
std::string FilledRowCells(const std::vector<std::string>& cells, std::vector<std::string>& above);

std::vector<std::string> GoneRows(const std::string& path, const std::string& stamp, std::string_view sheetText);

// What a copy says about itself.
struct RecoveryCopy {
  std::string Path;      // the copy itself
  std::string FileName;  // the table's own file (empty: never saved)
  std::string Caption;   // UTF-8
  std::int64_t Time = 0;
  std::string Text;      // the table (of a base: the base window) in the VELK data format
  bool Damaged = false;  // the copy cannot be trusted; it is kept and never used
  bool IsBase = false;   // the copy of a base window
  BaseRecovery Base;     // of a base window's copy
};

// The bytes of a copy, and the reverse. A copy whose header is not whole,
// whose size or checksum is wrong, is damaged.
std::string EncodeRecoveryCopy(const std::string& fileName, const std::string& caption, std::int64_t time,
                               std::string_view velkText);
std::string EncodeBaseRecoveryCopy(const std::string& fileName, const std::string& caption, std::int64_t time,
                                   std::string_view windowText, const BaseRecovery& base);
// Decodes both forms.
bool DecodeRecoveryCopy(std::string_view bytes, RecoveryCopy& copy);

// What tells whether the file at `path` was changed: its device, inode, size
// and time of last change; empty when there is no such file.
std::string BaseFileStamp(const std::string& path);

// A base window's state for its copy: the stored-base sheet (an empty image,
// Header null, when there is none) and the window's fields.
struct BaseSnapshot {
  TableImage Sheet;
  // BaseFileStamp of the sheet's file, taken with the snapshot: the file the
  // sheet was read from or last written to, as far as the stamp tells.
  std::string FileStamp;
  int Mode = 0, SubMode = 0, BaseState = -1;
  std::vector<ComputedValue> ComputedValues;
  std::string Origin;  // BaseRecovery::Origin
};

// One window's copy as a copy of the editor's own process writes it
// (RecoveryWriter::WriteForked): the records themselves, as that process
// sees them, frozen at the instant it was made.
struct RecoveryOrder {
  int Handle = 0;
  const okno2* Window = nullptr;  // the table, or the base window
  std::string Caption;
  std::int64_t Time = 0;
  bool IsBase = false;
  // Of a base window: its stored-base sheet (null when there is none) and
  // the facts of BaseSnapshot.
  const okno2* Sheet = nullptr;
  std::string FileStamp;
  int Mode = 0, SubMode = 0, BaseState = -1;
  std::string Origin;  // BaseRecovery::Origin
};

// The copies in `folder` left by runs of the editor that ended, oldest
// first; `ownRun` (this run's name) is never among them.
std::vector<RecoveryCopy> LeftoverCopies(const std::string& folder, const std::string& ownRun);

// Removes the lock files that runs which ended without closing (a crash, a
// kill) left in `folder` once none of their copies is left: a lock no run
// holds, at least `minAgeSeconds` old (a run that is starting creates its
// lock a moment before it takes it), with no copy of its run beside it.
void RemoveEndedRunLocks(const std::string& folder, const std::string& ownRun, int minAgeSeconds = 60);

// The background writer of one run of the editor: it takes this run's lock,
// and writes and removes copies on a thread of its own, so that the editor
// never waits for the disk. A snapshot handed over is encoded and written
// there; a newer snapshot of the same window replaces one still waiting. The
// editor's part is only CaptureTable (model/table_image.h).
//
// A snapshot of a large table costs the editor a walk over every row and
// line; WriteForked costs it only a copy of its process (fork), which holds
// every table as it is at that instant, shares its memory with the editor
// until the editor changes it, and encodes and writes the copies while the
// editor goes on.
class RecoveryWriter {
 public:
  // An empty folder makes a writer that writes nothing.
  explicit RecoveryWriter(std::string folder);
  ~RecoveryWriter();  // finishes what is waiting; the lock goes with it
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;

  const std::string& Folder() const { return folder_; }
  const std::string& Run() const { return run_; }
  bool Active() const { return lockFd_ >= 0; }
  // The copy of window `handle` (of a base set aside by window n: -n).
  std::string PathFor(int handle) const;

  void Write(int handle, TableImage snapshot, std::string caption, std::int64_t time);
  // The copy of a base window: `snapshot` the window, `base` its sheet and
  // state.
  void WriteBase(int handle, TableImage snapshot, BaseSnapshot base, std::string caption, std::int64_t time);
  void Remove(int handle);
  // The copies of `orders`, written by a copy of this process made now: the
  // records the orders point to are read there only, as they are at this
  // instant. Only while nothing is waiting or being written (Idle), so that
  // the copies keep the order in which they were handed over; false when no
  // such process could be made: nothing was handed over then.
  bool WriteForked(const std::vector<RecoveryOrder>& orders);
  // Nothing handed over is waiting or being written.
  bool Idle();
  // Waits until everything handed over is done.
  void Flush();
  // The error of the last write that failed (UTF-8), empty when none did.
  std::string LastError();

 private:
  struct Job {
    int handle = 0;
    bool remove = false;
    TableImage snapshot;
    bool isBase = false;
    BaseSnapshot base;
    std::string caption;
    std::int64_t time = 0;
    // The process of WriteForked writing the copies, and the reading end of
    // its report: its errors, then a 0 byte once it is done.
    int child = 0;
    int report = -1;
  };
  [[noreturn]] void ChildWrites(const std::vector<RecoveryOrder>& orders, int report);
  void Loop();
  void Queue(Job job);
  void Do(Job& job);

  std::string folder_;
  std::string run_;
  int lockFd_ = -1;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::string lastError_;
  std::thread thread_;
};

}  // namespace velk
