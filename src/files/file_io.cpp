#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace velk {

namespace {

std::string SystemError(const std::string& path, int err) { return path + ": " + std::strerror(err); }

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the result (a delayed write error shows here).
  int Close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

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

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    error = SystemError(path, errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    error = SystemError(path, errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = SystemError(path, EISDIR);
    return false;
  }
  // One read for a regular file of known size. At the reported size a small
  // probe tells whether the file goes on (it grew meanwhile, or the system
  // reports no size), so that the buffer is not doubled for nothing.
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
  return true;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::string target;
  int err = 0;
  if (!FollowLinks(path, target, err)) {
    error = SystemError(path, err);
    return false;
  }

  mode_t mode = NewFileMode();
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = SystemError(path, EISDIR);
      return false;
    }
    // Renaming over a file needs only the folder's permission; the file's own
    // must be honoured as well, as an in-place write would.
    if (::access(target.c_str(), W_OK) != 0) {
      error = SystemError(path, errno);
      return false;
    }
    mode = st.st_mode & 07777;
  }

  fs::path t(target);
  fs::path folder = t.parent_path();
  // The temporary file is hidden and named after the target; a very long
  // name gets a short one so that the folder accepts it.
  const std::string name = t.filename().string();
  std::string temp = (folder / (name.size() <= 200 ? "." + name + ".velk-XXXXXX" : std::string(".velk-XXXXXX"))).string();
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) {
    error = SystemError(path, errno);
    return false;
  }
  if (::fchmod(fd.get(), mode) != 0 || !WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
      fd.Close() != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    error = SystemError(path, errno);
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; the new contents are in place already, so
  // a failure here is not reported.
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

}  // namespace velk
