/*
 * Keeps copies of unsaved tables and base windows on disk and finds those that ended runs left
 * behind. A copy is a text header of hex and decimal fields, followed by a body whose size and
 * checksum the header gives, so a torn or altered copy is recognised when it is decoded. A run
 * holds a flock on its own lock file while it lives, and that lock tells its copies from
 * leftovers. Writes and removals become jobs in one queue, which Loop takes in order and Do
 * carries out on the writer's thread; WriteForked lets a child process do the encoding and queues
 * a job that collects its report. The mutex m_ guards the queue, busy_, stop_ and lastError_,
 * while cv_ announces both new work and finished work.
 */
#include "files/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The two magics must keep the same length: DecodeRecoveryCopy compares with either but strips
// kMagic.size() bytes whichever one matched.
constexpr std::string_view kMagic = "VELK recovery 1\n";
constexpr std::string_view kBaseMagic = "VELK recovery 2\n";
// A copy is named "<run>-<handle>.rec" and the lock of its run "<run>.lock". The run is read back
// as what stands before the first '-', so a run's name must not contain one.
constexpr std::string_view kSuffix = ".rec";
constexpr std::string_view kLockSuffix = ".lock";

// Stands in where there is no more exact text: the child ended without a full report, threw, or
// failed with an empty error.
constexpr const char* kCopyNotWritten = "Копия несохранённых изменений не записана";

// The FNV-1a checksum of the bytes added, piece by piece.
struct Checksum {
  std::uint64_t h = 1469598103934665603ull;
  // Pieces added one after another give the same sum as the joined bytes. WriteOrder relies on
  // this: it sums piece by piece what DecodeRecoveryCopy later sums in one go.
  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      // Without the cast a byte from 0x80 up would be sign-extended where char is signed, and the
      // sum would differ between platforms.
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
  }
};

// Two lower-case digits per byte, so that a field can hold neither the blank nor the newline that
// separate fields and lines: "A b" becomes "412062". An empty text gives an empty field.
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

// Takes the lower-case digits that Hex writes; an upper-case one gives -1 like any foreign
// character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The reverse of Hex. An empty text decodes to an empty one and succeeds; an odd length or a
// foreign digit fails, and `out` may then hold the part decoded so far.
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
  // `rest` moves on even when the key turns out to be wrong, so after a false the caller has to
  // give up rather than try another key on the same line.
  rest.remove_prefix(nl + 1);
  if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
  value = line.substr(key.size() + 1);
  return true;
}

// Plain digits without a sign. The limit of 18 digits keeps the largest value, 999999999999999999,
// below the maximum of int64, so the multiplication cannot overflow.
bool ParseNumber(std::string_view t, std::int64_t& v) {
  if (t.empty() || t.size() > 18) return false;
  v = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

// One leading '-' is allowed, but "-" alone fails because ParseNumber refuses an empty text. The
// bound of 1000000000 on the magnitude makes the cast to int lossless for both signs.
bool ParseSigned(std::string_view t, int& v) {
  const bool minus = !t.empty() && t[0] == '-';
  std::int64_t n = 0;
  if (!ParseNumber(minus ? t.substr(1) : t, n) || n > 1000000000) return false;
  v = static_cast<int>(minus ? -n : n);
  return true;
}

// The blank-separated fields of a header value.
std::vector<std::string_view> Fields(std::string_view v) {
  // There is at least one field, since an empty value gives one empty field; DecodeBaseFacts reads
  // f[0] on the strength of this. Two blanks in a row give an empty field between them, so an
  // empty hex text keeps its place and the field count stays right.
  std::vector<std::string_view> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t blank = v.find(' ', at);
    out.push_back(v.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at));
    if (blank == std::string_view::npos) return out;
    at = blank + 1;
  }
}

std::string SumText(const Checksum& c) {
  // Sixteen digits and the closing 0. Leading zeros are kept, so that the sums can be compared as
  // texts.
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(c.h));
  return sum;
}

std::string SumText(std::string_view bytes) {
  Checksum c;
  c.Add(bytes);
  return SumText(c);
}

// The lines after the two texts of a base copy.
std::string EncodeBaseFacts(const BaseRecovery& b) {
  // Each fact is one line of a key and its fields, and an absent fact simply has no line. The
  // order of columns, values and gone rows is kept, as DecodeBaseFacts appends them in the order
  // it meets them.
  std::string out;
  auto columns = [&](const char* key, const std::vector<std::pair<char, std::string>>& cols) {
    // The kind goes out as hex too, being any byte: kind 'A' with the text "x" gives "wcol 41 78".
    for (const auto& [kind, text] : cols) out += std::string(key) + " " + Hex(std::string(1, kind)) + " " + Hex(text) + "\n";
  };
  columns("wcol", b.WindowColumns);
  columns("scol", b.SheetColumns);
  // A negative place is written as 0, because the decoder refuses a negative one and would reject
  // the whole copy with it.
  for (const ComputedValue& v : b.ComputedValues)
    out += "value " + std::to_string(std::max(0, v.Place)) + " " + Hex(v.Name) + " " + Hex(v.Value) + "\n";
  // An empty origin gets no line; the decoder takes an empty one for an error.
  if (!b.Origin.empty()) out += "origin " + Hex(b.Origin) + "\n";
  for (const std::string& g : b.Gone) out += "gone " + Hex(g) + "\n";
  return out;
}

// Reads the lines of EncodeBaseFacts in whatever order they come. An unknown key, a wrong number
// of fields, a second origin or a last line without its newline fails the whole, and `b` is then
// left partly filled, so the caller must drop it.
bool DecodeBaseFacts(std::string_view rest, BaseRecovery& b) {
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) return false;
    const std::vector<std::string_view> f = Fields(rest.substr(0, nl));
    rest.remove_prefix(nl + 1);
    if ((f[0] == "wcol" || f[0] == "scol") && f.size() == 3) {
      std::string kind, text;
      if (!Unhex(f[1], kind) || kind.size() != 1 || !Unhex(f[2], text)) return false;
      (f[0] == "wcol" ? b.WindowColumns : b.SheetColumns).emplace_back(kind[0], std::move(text));
    } else if (f[0] == "value" && f.size() == 4) {
      ComputedValue v;
      if (!ParseSigned(f[1], v.Place) || v.Place < 0 || !Unhex(f[2], v.Name) || !Unhex(f[3], v.Value)) return false;
      b.ComputedValues.push_back(std::move(v));
    } else if (f[0] == "origin" && f.size() == 2 && b.Origin.empty()) {
      if (!Unhex(f[1], b.Origin) || b.Origin.empty()) return false;
    } else if (f[0] == "gone" && f.size() == 2) {
      std::string g;
      if (!Unhex(f[1], g)) return false;
      b.Gone.push_back(std::move(g));
    } else {
      return false;
    }
  }
  return true;
}

// Whether the run that named its lock file `lock` still holds it.
bool RunIsAlive(const std::string& lock) {
  // A lock file that cannot be opened, above all one that is gone, counts as the sign of an ended
  // run.
  const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // The kernel drops a flock when its holder ends, even a killed one, so being refused the lock
  // shows a living run. If the lock is obtained here, the close below gives it back.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// The type letters and notes of the columns of a table's image.
std::vector<std::pair<char, std::string>> ColumnFacts(const TableImage& im) {
  std::vector<std::pair<char, std::string>> out;
  out.reserve(im.Cols.size());
  // The column texts lie end to end in ColTexts, without separators; `at` is the sum of the sizes
  // before. Sizes 3, 0 and 5 start at 0, 3 and 3.
  std::size_t at = 0;
  for (const NodeImage& c : im.Cols) {
    out.emplace_back(c.Kind, im.ColTexts.substr(at, c.TextSize));
    at += c.TextSize;
  }
  return out;
}

// The row lines of a VELK text: those after its header and column lines,
// up to its trailer.
std::vector<std::string_view> RowLines(std::string_view text) {
  // The lines are views into `text`, which must outlive them.
  std::vector<std::string_view> out;
  std::size_t at = 0;
  for (int line = 0; at < text.size(); ++line) {
    std::size_t end = text.find("\r\n", at);
    // A last line without "\r\n" is taken as well; `at` then lands beyond the end and the loop
    // stops.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view l = text.substr(at, end - at);
    at = end + 2;
    if (line < 2) continue;
    if (l == "<adrt>" || l == "<Notadrt>") break;
    out.push_back(l);
  }
  return out;
}

// The cells part of a row line: from its first '#' on (the fields before it
// number the row, and a deletion renumbers the rows after it).
std::string_view CellsOf(std::string_view line) {
  // "3 x#0ab#0" gives "#0ab#0"; a line without '#' gives an empty view.
  const std::size_t hash = line.find('#');
  return hash == std::string_view::npos ? std::string_view() : line.substr(hash);
}

// The same of a record's columns.
std::vector<std::pair<char, std::string>> ColumnFacts(const okno2& w) {
  std::vector<std::pair<char, std::string>> out;
  for (const uzel* c = w.FirstCol; c; c = c->Next) out.emplace_back(c->Kind, std::string(c->Text));
  return out;
}

}  // namespace

// A cell opens with "#0" or with "#{...}" and runs to the next such mark; a '#' followed by
// something else is part of the text. "#0ab#0#{5}c#0" gives "ab", "" and "c". What stands inside
// the braces is dropped, and a text that does not begin with a mark gives no cells.
std::vector<std::string> SplitRowCells(std::string_view cells) {
  std::vector<std::string> out;
  const auto mark = [&](std::size_t i) {
    return cells[i] == '#' && i + 1 < cells.size() && (cells[i + 1] == '0' || cells[i + 1] == '{');
  };
  for (std::size_t at = 0; at < cells.size() && mark(at);) {
    std::size_t from = at + 2;
    if (cells[at + 1] == '{') {
      // An unclosed brace swallows the rest of the line: `from` lands at the end, no cell is added
      // and the loop ends.
      const std::size_t close = cells.find('}', at);
      from = close == std::string_view::npos ? cells.size() : close + 1;
    }
    std::size_t to = from;
    while (to < cells.size() && !mark(to)) ++to;
    // The "#0" that ends the line opens no cell.
    if (to < cells.size() || from < to) out.emplace_back(cells.substr(from, to - from));
    at = to;
  }
  return out;
}

// Builds a row with its leading blank cells filled from the rows above, so that it can be
// understood without them. With `above` {"A","B","5"} and cells {"","x",""} the result is
// "#0A#0x#0#0": the blank after "x" is no longer leading and stays blank. `above` then becomes
// {"A","x","5"}, so rows must be passed from top to bottom with the same `above`.
std::string FilledRowCells(const std::vector<std::string>& cells, std::vector<std::string>& above) {
  const auto blank = [](const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; };
  std::string g;
  bool leading = true;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    leading = leading && blank(cells[i]);
    g += "#0";
    g += leading && i < above.size() ? above[i] : cells[i];
  }
  g += "#0";
  // `above` grows but does not shrink, so a short row does not lose the later columns of the rows
  // before it.
  if (above.size() < cells.size()) above.resize(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (!blank(cells[i])) above[i] = cells[i];
  return g;
}

// Finds the rows of the file that the sheet no longer has, provided the sheet is the file with
// some rows taken out; otherwise the result is empty. An empty result therefore also stands for
// "cannot tell".
std::vector<std::string> GoneRows(const std::string& path, const std::string& stamp, std::string_view sheetText) {
  std::string file, error;
  // The stamp is compared before and after the read, so that the contents are those it was taken
  // for and not those of a save that came in between.
  if (path.empty() || stamp.empty() || BaseFileStamp(path) != stamp || !ReadWholeFile(path, file, error) ||
      BaseFileStamp(path) != stamp)
    return {};
  const std::vector<std::string_view> was = RowLines(file), is = RowLines(sheetText);
  std::vector<std::string> gone;
  std::vector<std::string> above;
  // Both lists are walked once, `j` being the next sheet row to be met. For a file of A, B, C, D
  // and a sheet of A, C, the rows B and D are gone and j ends at 2, the sheet's size. For a sheet
  // of A, X it stays at 1, and nothing is returned.
  std::size_t j = 0;
  for (const std::string_view line : was) {
    // Filled for a row that is still there too, since the rows below it may take their leading
    // cells from it.
    std::string filled = FilledRowCells(SplitRowCells(CellsOf(line)), above);
    if (j < is.size() && CellsOf(line) == CellsOf(is[j])) ++j;
    else gone.push_back(std::move(filled));
  }
  // Rows of the sheet left over: it is not the file less some rows.
  if (j != is.size()) return {};
  return gone;
}

// Relative paths are passed over, as they would depend on the current folder. An empty result
// switches recovery off: RecoveryWriter then starts no thread and LeftoverCopies finds nothing.
std::string RecoveryFolder(platform::SystemShell& system) {
  const std::optional<std::string> state = system.Env("XDG_STATE_HOME");
  if (state && !state->empty() && (*state)[0] == '/') return *state + "/velk/recovery";
  const std::optional<std::string> home = system.Env("HOME");
  if (home && !home->empty() && (*home)[0] == '/') return *home + "/.local/state/velk/recovery";
  return {};
}

namespace {

// What a table's copy holds before the table's text.
// `bytes` and `sum`: the size and checksum of the text.
std::string RecoveryCopyHead(const std::string& fileName, const std::string& caption, std::int64_t time,
                             std::size_t bytes, const std::string& sum) {
  std::string out(kMagic);
  out += "file " + Hex(fileName) + "\n";
  out += "caption " + Hex(caption) + "\n";
  // A time before the epoch becomes 0, because ParseNumber accepts no minus sign. The empty line
  // after the size ends the header.
  out += "time " + std::to_string(std::max<std::int64_t>(0, time)) + "\n";
  out += "size " + std::to_string(bytes) + " " + sum + "\n\n";
  return out;
}

std::string RecoveryCopyHead(const std::string& fileName, const std::string& caption, std::int64_t time,
                             std::string_view velkText) {
  return RecoveryCopyHead(fileName, caption, time, velkText.size(), SumText(velkText));
}

// What a base window's copy holds before its body: `windowBytes` and
// `sheetBytes` the sizes of its two texts, `bodyBytes` and `sum` of all of it.
std::string BaseCopyHead(const std::string& fileName, const std::string& caption, std::int64_t time,
                         const BaseRecovery& base, std::size_t windowBytes, std::size_t sheetBytes,
                         std::size_t bodyBytes, const std::string& sum) {
  std::string out(kBaseMagic);
  out += "file " + Hex(fileName) + "\n";
  out += "caption " + Hex(caption) + "\n";
  out += "time " + std::to_string(std::max<std::int64_t>(0, time)) + "\n";
  // DecodeRecoveryCopy reads these five fields by position. The stamp is the last one and may be
  // empty; the blank before it still makes it a fifth field.
  out += "base " + std::to_string(base.Mode) + " " + std::to_string(base.SubMode) + " " +
         std::to_string(base.BaseState) + " " + std::to_string(base.SheetModified) + " " + Hex(base.FileStamp) + "\n";
  // The facts need no size of their own: they are what the body holds after the two texts.
  out += "parts " + std::to_string(windowBytes) + " " + std::to_string(sheetBytes) + "\n";
  out += "size " + std::to_string(bodyBytes) + " " + sum + "\n\n";
  return out;
}

// The pieces the copies are encoded in by the process of WriteForked.
constexpr std::size_t kCopyPiece = std::size_t{1} << 20;

// The copy of `o` at `path`, written without putting its text together
// whole: the texts are encoded once for their sizes and checksum, which the
// head gives first, and once more behind the head into the file.
bool WriteOrder(const std::string& path, const RecoveryOrder& o, std::string& error) {
  ReplaceOptions options;
  options.followLinks = false;
  Checksum sum;
  std::size_t bytes = 0;
  // Sums and counts the pieces without keeping them, and returns true so that the encoding runs to
  // its end.
  const auto count = [&](std::string_view piece) {
    sum.Add(piece);
    bytes += piece.size();
    return true;
  };
  if (!o.IsBase) {
    if (!EncodeVelkPieces(*o.Window, kCopyPiece, count, error)) return false;
    const std::string head = RecoveryCopyHead(o.Window->FileName, o.Caption, o.Time, bytes, SumText(sum));
    // The head promises the size and sum of the first encoding, so the second must give the same
    // bytes or the copy is refused on reading. The producer changes nothing outside itself and
    // starts again from the head when it is called again.
    return ReplaceFileContentsWith(
        path,
        [&](const ContentsSink& put, std::string& why) {
          return put(head) && EncodeVelkPieces(*o.Window, kCopyPiece, put, why);
        },
        error, options);
  }
  BaseRecovery b;
  b.Mode = o.Mode;
  b.SubMode = o.SubMode;
  b.BaseState = o.BaseState;
  b.ComputedValues = o.Window->ComputedValues;
  b.Origin = o.Origin;
  b.WindowColumns = ColumnFacts(*o.Window);
  std::string file;
  if (o.Sheet) {
    b.SheetColumns = ColumnFacts(*o.Sheet);
    file = o.Sheet->FileName;
    b.SheetModified = o.Sheet->Modified;
    b.FileStamp = o.FileStamp;
    // The rows deleted since the file was written, for a restore over a file
    // changed meanwhile.
    if (b.SheetModified && !b.FileStamp.empty()) {
      // Here the sheet's text has to be held whole, as GoneRows compares it line by line with the
      // file.
      std::string sheetText;
      if (!EncodeVelkText(*o.Sheet, sheetText, error)) return false;
      b.Gone = GoneRows(file, b.FileStamp, sheetText);
    }
  }
  const std::string facts = EncodeBaseFacts(b);
  if (!EncodeVelkPieces(*o.Window, kCopyPiece, count, error)) return false;
  // `bytes` is a running total. With 100 after the window, 140 after the sheet and 10 bytes of
  // facts, the parts are 100 and 40 and the body is 150.
  const std::size_t windowBytes = bytes;
  if (o.Sheet && !EncodeVelkPieces(*o.Sheet, kCopyPiece, count, error)) return false;
  const std::size_t sheetBytes = bytes - windowBytes;
  // The facts are summed last because they are written last; the checksum depends on the order of
  // the bytes.
  count(facts);
  const std::string head = BaseCopyHead(file, o.Caption, o.Time, b, windowBytes, sheetBytes, bytes, SumText(sum));
  return ReplaceFileContentsWith(
      path,
      [&](const ContentsSink& put, std::string& why) {
        return put(head) && EncodeVelkPieces(*o.Window, kCopyPiece, put, why) &&
               (!o.Sheet || EncodeVelkPieces(*o.Sheet, kCopyPiece, put, why)) && put(facts);
      },
      error, options);
}

// A write may take less than it was given, so the rest is offered again. An interrupted call is
// repeated; a count of 0 is a failure, which keeps the loop from turning forever.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string EncodeRecoveryCopy(const std::string& fileName, const std::string& caption, std::int64_t time,
                               std::string_view velkText) {
  std::string out = RecoveryCopyHead(fileName, caption, time, velkText);
  out += velkText;
  return out;
}

std::string EncodeBaseRecoveryCopy(const std::string& fileName, const std::string& caption, std::int64_t time,
                                   std::string_view windowText, const BaseRecovery& base) {
  // The body is put together first, since the head before it states its size and checksum.
  std::string body(windowText);
  body += base.SheetText;
  body += EncodeBaseFacts(base);
  std::string out =
      BaseCopyHead(fileName, caption, time, base, windowText.size(), base.SheetText.size(), body.size(), SumText(body));
  out += body;
  return out;
}

// Checks the frame from the outside in: magic, header lines in their fixed order, size, checksum,
// and after that the fields. Damaged stays set until the last step, so any early return leaves it
// true. A failed copy may still carry IsBase, the file name, the caption and the time read before
// the failure.
bool DecodeRecoveryCopy(std::string_view bytes, RecoveryCopy& copy) {
  copy.Damaged = true;
  copy.IsBase = bytes.substr(0, kBaseMagic.size()) == kBaseMagic;
  if (!copy.IsBase && bytes.substr(0, kMagic.size()) != kMagic) return false;
  std::string_view rest = bytes.substr(kMagic.size());
  std::string_view file, caption, time, base, parts, size;
  if (!TakeLine(rest, "file", file) || !TakeLine(rest, "caption", caption) || !TakeLine(rest, "time", time))
    return false;
  if (copy.IsBase && (!TakeLine(rest, "base", base) || !TakeLine(rest, "parts", parts))) return false;
  if (!TakeLine(rest, "size", size)) return false;
  if (rest.empty() || rest[0] != '\n') return false;
  rest.remove_prefix(1);
  const std::size_t blank = size.find(' ');
  std::int64_t n = 0, t = 0;
  if (blank == std::string_view::npos || !ParseNumber(size.substr(0, blank), n) || !ParseNumber(time, t)) return false;
  // The size must match exactly, so both a cut-off body and one with something after it are
  // refused.
  if (static_cast<std::uint64_t>(n) != rest.size()) return false;
  if (size.substr(blank + 1) != SumText(rest)) return false;
  if (!Unhex(file, copy.FileName) || !Unhex(caption, copy.Caption)) return false;
  copy.Time = t;
  if (copy.IsBase) {
    BaseRecovery b;
    const std::vector<std::string_view> bf = Fields(base), pf = Fields(parts);
    std::int64_t windowBytes = 0, sheetBytes = 0;
    if (bf.size() != 5 || !ParseSigned(bf[0], b.Mode) || !ParseSigned(bf[1], b.SubMode) ||
        !ParseSigned(bf[2], b.BaseState) || !ParseSigned(bf[3], b.SheetModified) || !Unhex(bf[4], b.FileStamp))
      return false;
    // Two numbers of at most 18 digits cannot overflow the unsigned sum. The bound makes the cuts
    // below stay inside the body.
    if (pf.size() != 2 || !ParseNumber(pf[0], windowBytes) || !ParseNumber(pf[1], sheetBytes) ||
        static_cast<std::uint64_t>(windowBytes) + static_cast<std::uint64_t>(sheetBytes) > rest.size())
      return false;
    const std::size_t w = static_cast<std::size_t>(windowBytes), sh = static_cast<std::size_t>(sheetBytes);
    b.SheetText = std::string(rest.substr(w, sh));
    if (!DecodeBaseFacts(rest.substr(w + sh), b)) return false;
    copy.Text = std::string(rest.substr(0, w));
    copy.Base = std::move(b);
  } else {
    copy.Text = std::string(rest);
  }
  copy.Damaged = false;
  return true;
}

// Identifies a state of the file by device, inode, size and the times of modification and change.
// Replacement by rename shows in the inode, a write in place in the times. The nanoseconds are not
// padded (5 gives ".5"), so a stamp is for comparing as a whole, not for reading. Empty when the
// file cannot be examined.
std::string BaseFileStamp(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
         std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

// Lists the copies of ended runs, oldest first. A folder that cannot be read gives an empty list.
std::vector<RecoveryCopy> LeftoverCopies(const std::string& folder, const std::string& ownRun) {
  std::vector<RecoveryCopy> out;
  if (folder.empty()) return out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() <= kSuffix.size() || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
      continue;
    // The name must have a run before its first '-': "4711_99-3.rec" belongs to the run "4711_99".
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos || dash == 0) continue;
    const std::string run = name.substr(0, dash);
    if (run == ownRun || RunIsAlive(folder + "/" + run + std::string(kLockSuffix))) continue;
    RecoveryCopy copy;
    copy.Path = e.path().string();
    std::string bytes, error;
    if (!ReadWholeFile(copy.Path, bytes, error) || !DecodeRecoveryCopy(bytes, copy)) {
      // An unreadable copy is listed all the same, with its path, but without text that could be
      // taken for good.
      copy.Damaged = true;
      copy.Text.clear();
    }
    out.push_back(std::move(copy));
  }
  std::sort(out.begin(), out.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
    // The path decides between equal times, so the result does not depend on the order in which
    // the folder lists its files.
    return a.Time != b.Time ? a.Time < b.Time : a.Path < b.Path;
  });
  return out;
}

// Removes the lock files of ended runs that have no copies left. The folder is read to its end
// first, because a run's copy may be listed after its lock.
void RemoveEndedRunLocks(const std::string& folder, const std::string& ownRun, int minAgeSeconds) {
  if (folder.empty()) return;
  std::vector<std::string> locks, copyRuns;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > kLockSuffix.size() &&
        name.compare(name.size() - kLockSuffix.size(), kLockSuffix.size(), kLockSuffix) == 0)
      locks.push_back(name.substr(0, name.size() - kLockSuffix.size()));
    else if (const std::size_t dash = name.find('-'); dash != std::string::npos && dash > 0)
      copyRuns.push_back(name.substr(0, dash));
  }
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  for (const std::string& run : locks) {
    if (run == ownRun || std::find(copyRuns.begin(), copyRuns.end(), run) != copyRuns.end()) continue;
    const std::string lock = folder + "/" + run + std::string(kLockSuffix);
    struct stat st {};
    // The constructor opens its lock file and locks it in two steps, and between them the file
    // looks like that of an ended run. The age protects it: with a minimum of 60, a file 59
    // seconds old is left alone. A link or other special file is skipped as well.
    if (::lstat(lock.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || now - st.st_mtime < minAgeSeconds) continue;
    if (!RunIsAlive(lock)) ::unlink(lock.c_str());
  }
}

// Without a folder or without the lock the writer stays inactive, with no thread. The thread
// starts last, as Loop uses the folder and the run's name set before it.
RecoveryWriter::RecoveryWriter(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  ::chmod(folder_.c_str(), 0700);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Process ids are reused, so the start time in microseconds is added. The '_' between them keeps
  // the name free of '-', at which the readers cut it.
  run_ = std::to_string(::getpid()) + "_" +
         std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  const std::string lock = folder_ + "/" + run_ + std::string(kLockSuffix);
  lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    // Copies written without a held lock would look to other processes like those of an ended run,
    // so no thread is started.
    lockFd_ = -1;
  }
  if (lockFd_ < 0) return;
  thread_ = std::thread([this] { Loop(); });
}

RecoveryWriter::~RecoveryWriter() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> g(m_);
      // Set under the mutex, so that Loop cannot miss it between testing its condition and going
      // to sleep. Loop still finishes the jobs waiting before it returns.
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // After the join no job is under way. The lock file is unlinked while the lock is still held;
  // the copies themselves stay unless they were removed by a job.
  if (lockFd_ >= 0) {
    ::unlink((folder_ + "/" + run_ + std::string(kLockSuffix)).c_str());
    ::close(lockFd_);
  }
}

std::string RecoveryWriter::PathFor(int handle) const {
  return folder_ + "/" + run_ + "-" + std::to_string(handle) + std::string(kSuffix);
}

void RecoveryWriter::Queue(Job job) {
  if (!Active()) return;
  // Taken before the job is moved away. A waiting removal is replaced in the same way as a waiting
  // write, but jobs of a child process stay, as their pipe and process have to be collected.
  const int handle = job.handle;
  {
    std::lock_guard<std::mutex> g(m_);
    // A newer state of the window replaces one still waiting.
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.child == 0 && j.handle == handle; }),
                jobs_.end());
    jobs_.push_back(std::move(job));
  }
  cv_.notify_all();
}

void RecoveryWriter::Write(int handle, TableImage snapshot, std::string caption, std::int64_t time) {
  Job job;
  job.handle = handle;
  job.snapshot = std::move(snapshot);
  job.caption = std::move(caption);
  job.time = time;
  Queue(std::move(job));
}

void RecoveryWriter::WriteBase(int handle, TableImage snapshot, BaseSnapshot base, std::string caption,
                               std::int64_t time) {
  Job job;
  job.handle = handle;
  job.snapshot = std::move(snapshot);
  job.isBase = true;
  job.base = std::move(base);
  job.caption = std::move(caption);
  job.time = time;
  Queue(std::move(job));
}

// An empty queue is not enough: Loop takes a job out before it carries it out, and busy_ covers
// that time.
bool RecoveryWriter::Idle() {
  std::lock_guard<std::mutex> g(m_);
  return jobs_.empty() && !busy_;
}

// True means that the child was started, not that the copies were written; its errors reach
// LastError later. It starts only when no job is waiting or running, so it does not meet the
// thread at the same files. Jobs queued behind the child's wait until Do has its report, so their
// newer state is written after the child's.
bool RecoveryWriter::WriteForked(const std::vector<RecoveryOrder>& orders) {
  if (!Active() || !Idle()) return false;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    // The process dies with the editor: an editor killed leaves the copies
    // it had, never a process that goes on writing behind it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Had the editor ended before the prctl, its death would bring no signal any more; a changed
    // parent shows that case.
    if (::getppid() != parent) ::_exit(1);
    // The run's lock is the editor's alone: it goes when the editor goes.
    ::close(lockFd_);
    ::signal(SIGPIPE, SIG_IGN);
    // The editor's own work goes first.
    ::setpriority(PRIO_PROCESS, 0, 10);
    // Does not return: it ends the process, so the child does not reach the queueing below.
    ChildWrites(orders, fds[1]);
  }
  ::close(fds[1]);
  // The editor's copy of the write end is closed by now, so Do meets the end of the pipe if the
  // child dies without a report.
  Job job;
  job.child = pid;
  job.report = fds[0];
  {
    std::lock_guard<std::mutex> g(m_);
    jobs_.push_back(std::move(job));
  }
  cv_.notify_all();
  return true;
}

// A copy that fails adds a line to the report and the next one is tried. An exception ends the
// loop, but the errors gathered before it are still sent.
void RecoveryWriter::ChildWrites(const std::vector<RecoveryOrder>& orders, int report) {
  // Only this thread of the editor is here; nothing else of it is touched,
  // and its end runs no handler of the editor's (_exit).
  std::string errors;
  try {
    for (const RecoveryOrder& o : orders) {
      std::string error;
      if (!o.Window || !WriteOrder(PathFor(o.Handle), o, error)) errors += (error.empty() ? kCopyNotWritten : error) + "\n";
    }
  } catch (...) {
    errors += std::string(kCopyNotWritten) + "\n";
  }
  // Sent even when there are no errors: a lone 0 byte means that all went well, while an empty
  // report means that the child was cut short.
  errors.push_back('\0');
  WriteAll(report, errors);
  ::_exit(0);
}

// Goes through the queue, so that it follows a write already under way instead of being undone by
// it.
void RecoveryWriter::Remove(int handle) {
  Job job;
  job.handle = handle;
  job.remove = true;
  Queue(std::move(job));
}

// Waits for the report of a child process too, since that is a job like the others.
void RecoveryWriter::Flush() {
  if (!Active()) return;
  std::unique_lock<std::mutex> g(m_);
  cv_.wait(g, [this] { return jobs_.empty() && !busy_; });
}

// The last failure stays here until another replaces it; a later success does not clear it.
std::string RecoveryWriter::LastError() {
  std::lock_guard<std::mutex> g(m_);
  return lastError_;
}

// The mutex is held except while Do runs, so that callers can queue jobs during a slow write.
void RecoveryWriter::Loop() {
  std::unique_lock<std::mutex> g(m_);
  for (;;) {
    cv_.wait(g, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping with nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set before the mutex is released; otherwise Idle and Flush could see an empty queue while
    // the job is still to be done.
    busy_ = true;
    g.unlock();
    Do(job);
    // The images are freed before the mutex is taken again, so that giving back a large table does
    // not hold up the callers.
    job.snapshot = TableImage{};
    job.base = BaseSnapshot{};
    g.lock();
    busy_ = false;
    // Wakes Flush, which waits on the same condition variable as this loop.
    cv_.notify_all();
  }
}

void RecoveryWriter::Do(Job& job) {
  const std::string path = PathFor(job.handle);
  std::string error;
  if (job.child > 0) {
    // The report of the process writing the copies: its errors, then a 0
    // byte; it ends without one only when the process was ended before.
    std::string report;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(job.report, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      report.append(buf, static_cast<std::size_t>(n));
      if (report.back() == '\0') break;
    }
    ::close(job.report);
    int status = 0;
    // Collects the ended child so that it does not remain as a zombie; the outcome is judged by
    // the report, not by the status.
    while (::waitpid(job.child, &status, 0) < 0 && errno == EINTR) {
    }
    if (report.empty() || report.back() != '\0') {
      error = kCopyNotWritten;
    } else {
      // Takes off the 0 byte and the newlines at the end. A report of the 0 byte alone leaves
      // `error` empty, and lastError_ is not touched.
      report.pop_back();
      while (!report.empty() && report.back() == '\n') report.pop_back();
      error = std::move(report);
    }
  } else if (job.remove) {
    // A copy that does not exist counts as removed: the window may not have had one written yet.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) error = path + ": " + std::strerror(errno);
  } else if (job.isBase) {
    std::string text;
    BaseRecovery b;
    b.Mode = job.base.Mode;
    b.SubMode = job.base.SubMode;
    b.BaseState = job.base.BaseState;
    b.ComputedValues = std::move(job.base.ComputedValues);
    b.Origin = std::move(job.base.Origin);
    b.WindowColumns = ColumnFacts(job.snapshot);
    std::string file;
    // The images are written as they are: no record is built of them.
    bool ok = EncodeVelkImage(job.snapshot, text, error);
    // An image without a header means that the window has no sheet; its file name, columns and
    // stamp then stay empty.
    if (ok && job.base.Sheet.Header) {
      ok = EncodeVelkImage(job.base.Sheet, b.SheetText, error);
      b.SheetColumns = ColumnFacts(job.base.Sheet);
      file = job.base.Sheet.Header->FileName;
      b.SheetModified = job.base.Sheet.Header->Modified;
      b.FileStamp = job.base.FileStamp;
      // An empty stamp needs no test here, as GoneRows returns nothing for it.
      if (ok && b.SheetModified) b.Gone = GoneRows(file, b.FileStamp, b.SheetText);
    }
    if (ok) {
      ReplaceOptions o;
      o.followLinks = false;
      // The result is not tested because a failure leaves its text in `error`, which is recorded
      // at the end.
      ReplaceFileContents(path, EncodeBaseRecoveryCopy(file, job.caption, job.time, text, b), error, o);
    }
  } else {
    std::string text;
    if (EncodeVelkImage(job.snapshot, text, error)) {
      ReplaceOptions o;
      o.followLinks = false;
      // The head, then the text as it is: a copy of a large table is not
      // put together in memory a second time.
      const std::string head = RecoveryCopyHead(job.snapshot.Header->FileName, job.caption, job.time, text);
      ReplaceFileContentsWith(
          path, [&](const ContentsSink& put, std::string&) { return put(head) && put(text); }, error, o);
    }
  }
  // Loop has released the mutex before calling Do, so taking it here does not block on itself.
  std::lock_guard<std::mutex> g(m_);
  if (!error.empty()) lastError_ = error;
}

}  // namespace velk
