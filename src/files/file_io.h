// Whole-file reading and the safe replacement of a file's contents, for the
// VELK reader and writer and the desktop files. Paths are file-system byte
// strings; error texts are the system's own (UTF-8), preceded by the path.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "files/unique_fd.h"

namespace velk {

// The error text of a path that names something other than a regular file (a
// FIFO, a device, a socket), after the path as the system's texts are.
inline constexpr const char* kNotRegularFile = "Not a regular file";

// Reads the whole file into `bytes`. False, with the system's error text in
// `error`, when it cannot be opened or read. Only a regular file (or a link to
// one) is read: a folder, a FIFO or a device is refused without opening it in
// a way that could wait for a writer or read without end.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// A regular file read in pieces, with the refusals of ReadWholeFile: what is
// held at a time is the caller's buffer, not the file.
class FileReader {
 public:
  // Opens `path`; false with the system's error text in `error`.
  bool Open(const std::string& path, std::string& error);
  // Reads up to `room` bytes at the current position: the count, 0 at the
  // end of the file, -1 with the system's error text in `error`.
  long long Read(char* into, std::size_t room, std::string& error);
  // Back to the start of the file, for a second pass over it.
  bool Rewind(std::string& error);
  // The file's size and modification time are still those it had when it
  // was opened (a second pass reads what the first read).
  bool Unchanged() const;
  // The size the file had when it was opened.
  long long Size() const { return size_; }

 private:
  Fd fd_{-1};
  std::string path_;
  long long size_ = 0;
  struct timespec mtime_ {};
};

// Gives the pieces of a file's contents in order; false when they could not
// be taken (the replacement then stops).
using ContentsSink = std::function<bool(std::string_view piece)>;
// Produces a file's contents through the sink, piece by piece; false with the
// reason in `error` to give up the replacement. It may be called more than
// once, each time from the start.
using ContentsProducer = std::function<bool(const ContentsSink& put, std::string& error)>;

struct ReplaceOptions {
  // A symbolic link at the path is followed, so that the file it points to is
  // replaced and the link stays; false: a link is refused and left as it is.
  bool followLinks = true;
  // The file gets execute permission wherever it has read permission.
  bool executable = false;
};

// Replaces the contents of `path` with `bytes` so that the old file is never
// destroyed: the bytes go to a temporary file in the same folder, which is
// flushed to the disk and then renamed over the target. Where the file system
// allows it the temporary file has no name until it is complete, so that a
// save that is killed leaves nothing behind; hidden temporary files of this
// target that such saves left earlier are removed.
//
// An existing target keeps its permission bits, its owner and its group
// (where the system lets this process give them; setuid and setgid are never
// kept on a file whose owner or group changed); a new one gets the usual
// 0666 less the umask. Only a regular file is replaced: a folder, a FIFO or a
// device node is refused. A target the user may not write is refused like an
// in-place write would be. On failure the old file is intact, no temporary
// file is left, and `error` holds the system's error text.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& error,
                         const ReplaceOptions& options = {});

// The same for the file `name` (one path component) in the open folder
// `dirFd`; `shown` is the path the error texts name.
bool ReplaceFileContentsAt(int dirFd, const std::string& name, const std::string& shown, std::string_view bytes,
                           std::string& error, const ReplaceOptions& options = {});

// The same with the contents produced piece by piece, so that they need never
// be held whole: a producer that gives up leaves the old file as it was.
bool ReplaceFileContentsWith(const std::string& path, const ContentsProducer& produce, std::string& error,
                             const ReplaceOptions& options = {});
bool ReplaceFileContentsAtWith(int dirFd, const std::string& name, const std::string& shown,
                               const ContentsProducer& produce, std::string& error, const ReplaceOptions& options = {});

// Makes a write beyond the process's file size limit fail with an error
// (EFBIG) instead of ending the process; the programs call it at their start.
void IgnoreFileSizeLimitSignal();

}  // namespace velk
