// Recovery copies: while a table window has unsaved changes, its table is
// written in the background to a copy in the user's state folder
// ($XDG_STATE_HOME/velk/recovery, by default ~/.local/state/velk/recovery),
// so that a run of the editor that ends without closing its windows (a
// crash, a kill, a power cut) leaves the changes behind. The copy is never
// written over the user's own file; a save or a close removes it.
//
// A copy is one file "<run>-<window>.rec": a header of text lines, then the
// table in the VELK data format.
//
//   VELK recovery 1
//   file <the table's file, as hex bytes; empty for a table never saved>
//   caption <the window's caption, UTF-8 as hex bytes>
//   time <the time of the last change, seconds since 1970>
//   size <bytes of the table text> <their FNV-1a checksum, 16 hex digits>
//   <an empty line, then the table text>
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
#include <vector>

#include "model/records.h"
#include "model/table_image.h"
#include "platform/system_shell.h"

namespace velk {

// The folder of the recovery copies; empty when neither XDG_STATE_HOME nor
// HOME tells where the user's state goes.
std::string RecoveryFolder(platform::SystemShell& system);

// What a copy says about itself.
struct RecoveryCopy {
  std::string Path;      // the copy itself
  std::string FileName;  // the table's own file (empty: never saved)
  std::string Caption;   // UTF-8
  std::int64_t Time = 0;
  std::string Text;      // the table in the VELK data format
  bool Damaged = false;  // the copy cannot be trusted; it is kept and never used
};

// The bytes of a copy, and the reverse. A copy whose header is not whole,
// whose size or checksum is wrong, is damaged.
std::string EncodeRecoveryCopy(const std::string& fileName, const std::string& caption, std::int64_t time,
                               std::string_view velkText);
bool DecodeRecoveryCopy(std::string_view bytes, RecoveryCopy& copy);

// The copies in `folder` left by runs of the editor that ended, oldest
// first; `ownRun` (this run's name) is never among them.
std::vector<RecoveryCopy> LeftoverCopies(const std::string& folder, const std::string& ownRun);

// The background writer of one run of the editor: it takes this run's lock,
// and writes and removes copies on a thread of its own, so that the editor
// never waits for the disk. A snapshot handed over is encoded and written
// there; a newer snapshot of the same window replaces one still waiting. The
// editor's part is only CaptureTable (model/table_image.h).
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
  // The copy of window `handle`.
  std::string PathFor(int handle) const;

  void Write(int handle, TableImage snapshot, std::string caption, std::int64_t time);
  void Remove(int handle);
  // Waits until everything handed over is done.
  void Flush();
  // The error of the last write that failed (UTF-8), empty when none did.
  std::string LastError();

 private:
  struct Job {
    int handle = 0;
    bool remove = false;
    TableImage snapshot;
    std::string caption;
    std::int64_t time = 0;
  };
  void Loop();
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
