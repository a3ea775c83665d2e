#include "files/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "files/file_io.h"
#include "files/velk_format.h"

namespace velk {

namespace {

constexpr std::string_view kMagic = "VELK recovery 1\n";
constexpr std::string_view kSuffix = ".rec";
constexpr std::string_view kLockSuffix = ".lock";

std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unhex(std::string_view hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// The next header line after "<key> ", moving `rest` past it.
bool TakeLine(std::string_view& rest, std::string_view key, std::string_view& value) {
  const std::size_t nl = rest.find('\n');
  if (nl == std::string_view::npos) return false;
  const std::string_view line = rest.substr(0, nl);
  rest.remove_prefix(nl + 1);
  if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
  value = line.substr(key.size() + 1);
  return true;
}

bool ParseNumber(std::string_view t, std::int64_t& v) {
  if (t.empty() || t.size() > 18) return false;
  v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

// Whether the run that named its lock file `lock` still holds it.
bool RunIsAlive(const std::string& lock) {
  const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace

std::string RecoveryFolder(platform::SystemShell& system) {
  const std::optional<std::string> state = system.Env("XDG_STATE_HOME");
  if (state && !state->empty() && (*state)[0] == '/') return *state + "/velk/recovery";
  const std::optional<std::string> home = system.Env("HOME");
  if (home && !home->empty() && (*home)[0] == '/') return *home + "/.local/state/velk/recovery";
  return {};
}

std::string EncodeRecoveryCopy(const std::string& fileName, const std::string& caption, std::int64_t time,
                               std::string_view velkText) {
  std::string out(kMagic);
  out += "file " + Hex(fileName) + "\n";
  out += "caption " + Hex(caption) + "\n";
  out += "time " + std::to_string(std::max<std::int64_t>(0, time)) + "\n";
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(Checksum(velkText)));
  out += "size " + std::to_string(velkText.size()) + " " + sum + "\n\n";
  out += velkText;
  return out;
}

bool DecodeRecoveryCopy(std::string_view bytes, RecoveryCopy& copy) {
  copy.Damaged = true;
  if (bytes.substr(0, kMagic.size()) != kMagic) return false;
  std::string_view rest = bytes.substr(kMagic.size());
  std::string_view file, caption, time, size;
  if (!TakeLine(rest, "file", file) || !TakeLine(rest, "caption", caption) || !TakeLine(rest, "time", time) ||
      !TakeLine(rest, "size", size))
    return false;
  if (rest.empty() || rest[0] != '\n') return false;
  rest.remove_prefix(1);
  const std::size_t blank = size.find(' ');
  std::int64_t n = 0, t = 0;
  if (blank == std::string_view::npos || !ParseNumber(size.substr(0, blank), n) || !ParseNumber(time, t)) return false;
  if (static_cast<std::uint64_t>(n) != rest.size()) return false;
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(Checksum(rest)));
  if (size.substr(blank + 1) != sum) return false;
  if (!Unhex(file, copy.FileName) || !Unhex(caption, copy.Caption)) return false;
  copy.Time = t;
  copy.Text = std::string(rest);
  copy.Damaged = false;
  return true;
}

std::vector<RecoveryCopy> LeftoverCopies(const std::string& folder, const std::string& ownRun) {
  std::vector<RecoveryCopy> out;
  if (folder.empty()) return out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() <= kSuffix.size() || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
      continue;
    const std::size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0) continue;
    const std::string run = name.substr(0, dash);
    if (run == ownRun || RunIsAlive(folder + "/" + run + std::string(kLockSuffix))) continue;
    RecoveryCopy copy;
    copy.Path = e.path().string();
    std::string bytes, error;
    if (!ReadWholeFile(copy.Path, bytes, error) || !DecodeRecoveryCopy(bytes, copy)) {
      copy.Damaged = true;
      copy.Text.clear();
    }
    out.push_back(std::move(copy));
  }
  std::sort(out.begin(), out.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
    return a.Time != b.Time ? a.Time < b.Time : a.Path < b.Path;
  });
  return out;
}

RecoveryWriter::RecoveryWriter(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  ::chmod(folder_.c_str(), 0700);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  run_ = std::to_string(::getpid()) + "_" +
         std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  const std::string lock = folder_ + "/" + run_ + std::string(kLockSuffix);
  lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
  if (lockFd_ < 0) return;
  thread_ = std::thread([this] { Loop(); });
}

RecoveryWriter::~RecoveryWriter() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  if (lockFd_ >= 0) {
    ::unlink((folder_ + "/" + run_ + std::string(kLockSuffix)).c_str());
    ::close(lockFd_);
  }
}

std::string RecoveryWriter::PathFor(int handle) const {
  return folder_ + "/" + run_ + "-" + std::to_string(handle) + std::string(kSuffix);
}

void RecoveryWriter::Write(int handle, TableImage snapshot, std::string caption, std::int64_t time) {
  if (!Active()) return;
  Job job;
  job.handle = handle;
  job.snapshot = std::move(snapshot);
  job.caption = std::move(caption);
  job.time = time;
  {
    std::lock_guard<std::mutex> g(m_);
    // A newer state of the window replaces one still waiting.
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.handle == handle; }),
                jobs_.end());
    jobs_.push_back(std::move(job));
  }
  cv_.notify_all();
}

void RecoveryWriter::Remove(int handle) {
  if (!Active()) return;
  Job job;
  job.handle = handle;
  job.remove = true;
  {
    std::lock_guard<std::mutex> g(m_);
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.handle == handle; }),
                jobs_.end());
    jobs_.push_back(std::move(job));
  }
  cv_.notify_all();
}

void RecoveryWriter::Flush() {
  if (!Active()) return;
  std::unique_lock<std::mutex> g(m_);
  cv_.wait(g, [this] { return jobs_.empty() && !busy_; });
}

std::string RecoveryWriter::LastError() {
  std::lock_guard<std::mutex> g(m_);
  return lastError_;
}

void RecoveryWriter::Loop() {
  std::unique_lock<std::mutex> g(m_);
  for (;;) {
    cv_.wait(g, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping with nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    g.unlock();
    Do(job);
    job.snapshot = TableImage{};
    g.lock();
    busy_ = false;
    cv_.notify_all();
  }
}

void RecoveryWriter::Do(Job& job) {
  const std::string path = PathFor(job.handle);
  std::string error;
  if (job.remove) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) error = path + ": " + std::strerror(errno);
  } else {
    const std::unique_ptr<okno2> record = BuildRecord(job.snapshot);
    std::string text;
    if (EncodeVelkText(*record, text, error)) {
      ReplaceOptions o;
      o.followLinks = false;
      ReplaceFileContents(path, EncodeRecoveryCopy(record->FileName, job.caption, job.time, text), error, o);
    }
  }
  std::lock_guard<std::mutex> g(m_);
  if (!error.empty()) lastError_ = error;
}

}  // namespace velk
