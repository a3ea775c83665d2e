// Whole-file reading and the safe replacement of a file's contents, for the
// VELK reader and writer and the desktop files. Paths are file-system byte
// strings; error texts are the system's own (UTF-8), preceded by the path.
#pragma once

#include <string>
#include <string_view>

namespace velk {

// The error text of a path that names something other than a regular file (a
// FIFO, a device, a socket), after the path as the system's texts are.
inline constexpr const char* kNotRegularFile = "Not a regular file";

// Reads the whole file into `bytes`. False, with the system's error text in
// `error`, when it cannot be opened or read. Only a regular file (or a link to
// one) is read: a folder, a FIFO or a device is refused without opening it in
// a way that could wait for a writer or read without end.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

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

// Makes a write beyond the process's file size limit fail with an error
// (EFBIG) instead of ending the process; the programs call it at their start.
void IgnoreFileSizeLimitSignal();

}  // namespace velk
