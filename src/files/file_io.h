// Whole-file reading and the safe replacement of a file's contents, for the
// VELK reader and writer. Paths are file-system byte strings; error texts are
// the system's own (UTF-8), preceded by the path.
#pragma once

#include <string>
#include <string_view>

namespace velk {

// Reads the whole file into `bytes`. False, with the system's error text in
// `error`, when it cannot be opened or read (a folder cannot be read either).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// Replaces the contents of `path` with `bytes` so that the old file is never
// destroyed: the bytes go to a temporary file in the same folder, which is
// flushed to the disk and then renamed over the target. An existing target
// keeps its permission bits (a new one gets the usual 0666 less the umask); a
// symbolic link is followed, so that the file it points to is replaced and the
// link stays. A target the user may not write is refused like an in-place
// write would be. On failure the old file is intact, no temporary file is
// left, and `error` holds the system's error text.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace velk
