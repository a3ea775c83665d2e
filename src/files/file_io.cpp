#include "files/file_io.h"
#include "files/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

namespace velk {

namespace {

std::string SystemError(const std::string& path, int err) { return path + ": " + std::strerror(err); }
std::string TextError(const std::string& path, const char* text) { return path + ": " + text; }

// The file a path finally names: symbolic links are followed one by one (a
// relative link is taken from the link's own folder). A dangling link names
// the file it would point to. Fails with ELOOP on a cycle.
bool FollowLinks(const std::string& path, std::string& target, int& err) {
  namespace fs = std::filesystem;
  fs::path p(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = p.string();
      return true;
    }
    std::error_code ec;
    fs::path link = fs::read_symlink(p, ec);
    if (ec) {
      err = ec.value();
      return false;
    }
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  err = ELOOP;
  return false;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The refusal of something at a path that is not a regular file; empty for a
// regular file.
std::string NotRegular(const std::string& shown, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return SystemError(shown, EISDIR);
  return TextError(shown, kNotRegularFile);
}

// The temporary files of a target are hidden and named after it: the name
// with ".velk-" and six letters or digits after it. A very long name gets a
// short one with a digest of the name, so that the folder accepts it and the
// temporary files of different targets stay apart.
constexpr std::size_t kTempLetters = 6;

std::string TempPrefix(const std::string& name) {
  if (name.size() <= 200) return "." + name + ".velk-";
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  static const char hex[] = "0123456789abcdef";
  std::string digest;
  for (int i = 0; i < 16; ++i) digest += hex[(h >> (4 * i)) & 0xF];
  return ".velk-" + digest + "-";
}

bool IsTempLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string TempName(const std::string& prefix) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[kTempLetters];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // No random source: the time and the process are unique enough, and a
    // taken name is simply tried again.
    const auto t = static_cast<std::uint64_t>(std::time(nullptr)) * 2654435761u + static_cast<std::uint64_t>(::getpid()) +
                   static_cast<std::uint64_t>(std::clock());
    for (std::size_t i = 0; i < kTempLetters; ++i) random[i] = static_cast<unsigned char>(t >> (8 * i));
  }
  std::string out = prefix;
  for (const unsigned char r : random) out += letters[r % (sizeof letters - 1)];
  return out;
}

// A temporary file of an earlier save of this target that was killed before
// it could clean up: ours by its name, a regular file of this user, and not
// written to for a while (so that a save running at the same moment keeps its
// own).
void RemoveStaleTempFiles(int dirFd, const std::string& prefix) {
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;  // a folder that cannot be listed keeps what it holds
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  const std::time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry.size() != prefix.size() + kTempLetters || entry.compare(0, prefix.size(), prefix) != 0) continue;
    bool letters = true;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) letters = letters && IsTempLetter(entry[i]);
    struct stat st;
    if (!letters || ::fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime >= 60)
      ::unlinkat(dirFd, entry.c_str(), 0);
  }
  ::closedir(dir);
}

// Gives the new file the owner and group of the file it replaces where the
// system allows it (root may give any; others their own groups), and the
// permission bits it should have. Setuid and setgid stay only where the owner
// and the group they belong to are kept.
bool SetOwnerAndMode(int fd, const struct stat* old, mode_t mode) {
  struct stat now;
  if (old) {
    if (::fstat(fd, &now) != 0) return false;
    if (now.st_uid != old->st_uid || now.st_gid != old->st_gid) {
      if (::fchown(fd, old->st_uid, old->st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
      if (::fstat(fd, &now) != 0) return false;
    }
    if (now.st_uid != old->st_uid) mode &= ~(S_ISUID | S_ISGID);
    if (now.st_gid != old->st_gid) mode &= ~S_ISGID;
  }
  return ::fchmod(fd, mode) == 0;
}

std::string ProcPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool CanLinkThroughProc(int fd) {
  struct stat st;
  return ::stat(ProcPathOf(fd).c_str(), &st) == 0;
}

// Gives the unnamed file `fd` the name `temp` in the folder.
bool LinkUnnamed(int fd, int dirFd, const std::string& temp) {
  const std::string self = ProcPathOf(fd);
  if (::linkat(AT_FDCWD, self.c_str(), dirFd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  const int err = errno;
  // Without /proc the file can be linked by its descriptor, where the
  // process may do so.
  if (::linkat(fd, "", dirFd, temp.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno != EEXIST) errno = err;
  return false;
}

}  // namespace

namespace {

// Opens a regular file for reading, looking at what the path names first:
// opening a FIFO would wait for a writer, and a device may do something of
// its own. `st` gets what the open file is.
bool OpenRegular(const std::string& path, Fd& fd, struct stat& st, std::string& error) {
  if (::stat(path.c_str(), &st) != 0) {
    error = SystemError(path, errno);
    return false;
  }
  if (std::string refusal = NotRegular(path, st); !refusal.empty()) {
    error = std::move(refusal);
    return false;
  }
  // Opened without waiting all the same, in case something else was put at
  // the path meanwhile; the open file is what counts.
  fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    error = SystemError(path, errno);
    return false;
  }
  if (::fstat(fd.get(), &st) != 0) {
    error = SystemError(path, errno);
    return false;
  }
  if (std::string refusal = NotRegular(path, st); !refusal.empty()) {
    error = std::move(refusal);
    return false;
  }
  return true;
}

}  // namespace

bool FileReader::Open(const std::string& path, std::string& error) {
  path_ = path;
  struct stat st;
  if (!OpenRegular(path, fd_, st, error)) {
    fd_.Reset(-1);
    return false;
  }
  size_ = st.st_size;
  mtime_ = st.st_mtim;
  return true;
}

long long FileReader::Read(char* into, std::size_t room, std::string& error) {
  for (;;) {
    const ssize_t n = ::read(fd_.get(), into, room);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error = SystemError(path_, errno);
    return -1;
  }
}

bool FileReader::Rewind(std::string& error) {
  if (::lseek(fd_.get(), 0, SEEK_SET) == 0) return true;
  error = SystemError(path_, errno);
  return false;
}

bool FileReader::Unchanged() const {
  struct stat st;
  return ::fstat(fd_.get(), &st) == 0 && st.st_size == size_ && st.st_mtim.tv_sec == mtime_.tv_sec &&
         st.st_mtim.tv_nsec == mtime_.tv_nsec;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  struct stat st;
  Fd fd(-1);
  if (!OpenRegular(path, fd, st, error)) return false;
  // One read for a regular file of known size. At the reported size a small
  // probe tells whether the file goes on (it grew meanwhile, or the system
  // reports no size), so that the buffer is not doubled for nothing. A file
  // too big for the memory is an error like any other, not the end of the
  // program.
  try {
    bytes.resize(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
    std::size_t have = 0;
    char probe[4096];
    for (;;) {
      const bool intoBytes = have < bytes.size();
      char* dst = intoBytes ? bytes.data() + have : probe;
      const std::size_t room = intoBytes ? bytes.size() - have : sizeof probe;
      const ssize_t n = ::read(fd.get(), dst, room);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = SystemError(path, errno);
        bytes.clear();
        return false;
      }
      if (n == 0) break;
      if (!intoBytes) bytes.append(probe, static_cast<std::size_t>(n));
      have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
  } catch (const std::bad_alloc&) {
    bytes = std::string();
    error = SystemError(path, ENOMEM);
    return false;
  } catch (const std::length_error&) {
    bytes = std::string();
    error = SystemError(path, ENOMEM);
    return false;
  }
  return true;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& error,
                         const ReplaceOptions& options) {
  return ReplaceFileContentsWith(
      path, [bytes](const ContentsSink& put, std::string&) { return put(bytes); }, error, options);
}

bool ReplaceFileContentsAt(int dirFd, const std::string& name, const std::string& shown, std::string_view bytes,
                           std::string& error, const ReplaceOptions& options) {
  return ReplaceFileContentsAtWith(
      dirFd, name, shown, [bytes](const ContentsSink& put, std::string&) { return put(bytes); }, error, options);
}

bool ReplaceFileContentsWith(const std::string& path, const ContentsProducer& produce, std::string& error,
                             const ReplaceOptions& options) {
  namespace fs = std::filesystem;
  std::string target = path;
  int err = 0;
  if (options.followLinks && !FollowLinks(path, target, err)) {
    error = SystemError(path, err);
    return false;
  }
  const fs::path t(target);
  const fs::path folder = t.parent_path();
  // The folder is only a place to work in: it needs no read permission.
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    error = SystemError(path, errno);
    return false;
  }
  const std::string name = t.filename().string();
  if (name.empty() || name == "." || name == "..") {
    error = SystemError(path, EISDIR);
    return false;
  }
  return ReplaceFileContentsAtWith(dir.get(), name, path, produce, error, options);
}

bool ReplaceFileContentsAtWith(int dirFd, const std::string& name, const std::string& shown,
                               const ContentsProducer& produce, std::string& error, const ReplaceOptions& options) {
  mode_t mode = NewFileMode();
  struct stat old;
  bool exists = false;
  if (::fstatat(dirFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    exists = true;
    // A link here was either not to be followed or was put here after it
    // was followed: it is left as it is.
    if (S_ISLNK(old.st_mode)) {
      error = SystemError(shown, ELOOP);
      return false;
    }
    if (std::string refusal = NotRegular(shown, old); !refusal.empty()) {
      error = std::move(refusal);
      return false;
    }
    // Renaming over a file needs only the folder's permission; the file's own
    // must be honoured as well, as an in-place write would.
    if (::faccessat(dirFd, name.c_str(), W_OK, 0) != 0) {
      error = SystemError(shown, errno);
      return false;
    }
    mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    error = SystemError(shown, errno);
    return false;
  }
  if (options.executable) {
    mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
  }

  const std::string prefix = TempPrefix(name);
  RemoveStaleTempFiles(dirFd, prefix);

  // The temporary file: unnamed where the file system can make one and the
  // system lets it be linked in, else a hidden name of our own.
  for (const bool unnamedWanted : {true, false}) {
    std::string temp;
    Fd fd(unnamedWanted ? ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1);
    const bool unnamed = fd.get() >= 0;
    // It is linked in through /proc; without that a named one is made from
    // the start, so that a killed save of that kind is cleaned up later.
    if (unnamed && !CanLinkThroughProc(fd.get())) continue;
    if (unnamedWanted && !unnamed) continue;
    if (!unnamed) {
      int named = -1;
      for (int tries = 0; tries < 100; ++tries) {
        temp = TempName(prefix);
        named = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (named >= 0 || errno != EEXIST) break;
      }
      if (named < 0) {
        error = SystemError(shown, errno);
        return false;
      }
      fd.Reset(named);
    }
    auto fail = [&](int e) {
      error = SystemError(shown, e);
      if (!temp.empty()) ::unlinkat(dirFd, temp.c_str(), 0);
      return false;
    };
    // The contents go straight into the file; a producer that gives up
    // leaves only the temporary file, which goes.
    int writeError = 0;
    const ContentsSink put = [&](std::string_view piece) {
      if (WriteAll(fd.get(), piece)) return true;
      writeError = errno;
      return false;
    };
    std::string why;
    if (!produce(put, why)) {
      if (writeError != 0) return fail(writeError);
      error = why.empty() ? SystemError(shown, EIO) : why;
      if (!temp.empty()) ::unlinkat(dirFd, temp.c_str(), 0);
      return false;
    }
    if (!SetOwnerAndMode(fd.get(), exists ? &old : nullptr, mode) || ::fsync(fd.get()) != 0) return fail(errno);
    if (unnamed) {
      // It gets its name only now, complete, just before the rename. Where
      // it cannot be linked in (no /proc) it goes, and a named one is made.
      bool linked = false;
      for (int tries = 0; tries < 100 && !linked; ++tries) {
        const std::string candidate = TempName(prefix);
        linked = LinkUnnamed(fd.get(), dirFd, candidate);
        if (linked) temp = candidate;
        else if (errno != EEXIST) break;
      }
      if (!linked) continue;
    }
    if (fd.Close() != 0) return fail(errno);
    if (::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) return fail(errno);
    // Make the rename itself durable; the new contents are in place already,
    // so a failure here is not reported.
    Fd sync(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (sync.get() >= 0) ::fsync(sync.get());
    return true;
  }
  error = SystemError(shown, EEXIST);
  return false;
}

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace velk
