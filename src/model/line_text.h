// The text of a row line: a compact string of cp1251 bytes. A table's lines
// live in large chunks filled back to back (LineChunks), without an
// allocation or slack of their own; a line that grows beyond its room moves
// to storage of its own, with kLineRoom to spare. The handle is 14 bytes: the
// address of the text, its length with where it is kept, and the room left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace velk {

// Room a line keeps for widenings when it has to grow: a column that widens
// in every line moves a line once per this many positions, and a line never
// holds more than this beyond its length (not twice its length, as growing a
// string by itself would leave it).
inline constexpr std::size_t kLineRoom = 16;

// Room every line of a table read from a file keeps: a column inserted (a
// border and a blank in every line) or a character typed into a full cell
// then finds its room in place, so the first such command after opening a
// large table moves no line. Two bytes a row.
inline constexpr std::size_t kReadLineRoom = 2;

// A line of a chunk: the chunk is found from the line's address (chunks are
// aligned to their size) and counts the lines it holds, so that a line may
// move to another record or be freed in any order; the last line out frees
// it.
class LineChunks;

class __attribute__((packed, aligned(2))) LineText {
 public:
  using size_type = std::size_t;
  using iterator = char*;
  using const_iterator = const char*;
  static constexpr size_type npos = std::string::npos;
  // The longest line a LineText holds.
  static constexpr size_type kMaxSize = (size_type{1} << 29) - 1;

  LineText() noexcept : data_(nullptr), bits_(0), room_(0) {}
  explicit LineText(std::string_view t) : LineText() { assign(t); }
  LineText(const LineText& o) : LineText() { assign(std::string_view(o)); }
  LineText(LineText&& o) noexcept : data_(o.data_), bits_(o.bits_), room_(o.room_) {
    o.data_ = nullptr;
    o.bits_ &= kTagBit;
    o.room_ = 0;
    bits_ &= ~kTagBit;
  }
  ~LineText() { Release(); }

  LineText& operator=(const LineText& o) {
    if (this != &o) assign(std::string_view(o));
    return *this;
  }
  LineText& operator=(LineText&& o) noexcept;
  LineText& operator=(std::string_view t) { return assign(t); }
  LineText& operator=(const std::string& t) { return assign(std::string_view(t)); }
  LineText& operator=(const char* t) { return assign(std::string_view(t)); }
  LineText& operator=(std::initializer_list<char> t) { return assign(std::string_view(t.begin(), t.size())); }

  size_type size() const noexcept { return bits_ & kSizeMask; }
  size_type length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  // The length the line may reach in place.
  size_type capacity() const noexcept { return size() + room_; }
  size_type room() const noexcept { return room_; }

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  char& operator[](size_type i) noexcept { return data_[i]; }
  const char& operator[](size_type i) const noexcept { return data_[i]; }
  char& front() noexcept { return data_[0]; }
  char& back() noexcept { return data_[size() - 1]; }
  char back() const noexcept { return data_[size() - 1]; }
  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + size(); }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size(); }

  operator std::string_view() const noexcept { return {data_, size()}; }
  explicit operator std::string() const { return std::string(data_, size()); }
  std::string str() const { return std::string(data_, size()); }

  LineText& assign(std::string_view t);
  LineText& assign(std::string_view t, size_type pos, size_type n = npos) { return assign(Sub(t, pos, n)); }
  LineText& assign(size_type n, char c);
  void clear() noexcept;
  void resize(size_type n, char c = '\0');
  // Room for a line of `n` characters in place.
  void reserve(size_type n);
  void shrink_to_fit() {}

  LineText& insert(size_type pos, size_type n, char c) {
    // In place, the common case of a widening, without a call.
    if (pos <= size() && n <= room_ && n > 0) {
      __builtin_memmove(data_ + pos + n, data_ + pos, size() - pos);
      __builtin_memset(data_ + pos, c, n);
      room_ = static_cast<std::uint16_t>(room_ - n);
      SetSize(size() + n);
      return *this;
    }
    return InsertSlow(pos, n, c);
  }
  LineText& insert(size_type pos, std::string_view t) {
    if (pos <= size() && t.size() <= room_ && !t.empty() &&
        (t.data() >= data_ + capacity() || t.data() + t.size() <= data_)) {
      __builtin_memmove(data_ + pos + t.size(), data_ + pos, size() - pos);
      __builtin_memcpy(data_ + pos, t.data(), t.size());
      room_ = static_cast<std::uint16_t>(room_ - t.size());
      SetSize(size() + t.size());
      return *this;
    }
    return InsertSlow(pos, t);
  }
  LineText& erase(size_type pos = 0, size_type n = npos);
  LineText& replace(size_type pos, size_type n, std::string_view t);
  LineText& append(std::string_view t) { return insert(size(), t); }
  LineText& append(size_type n, char c) { return insert(size(), n, c); }
  void push_back(char c) { insert(size(), 1, c); }
  void pop_back() noexcept { erase(size() - 1, 1); }
  LineText& operator+=(std::string_view t) { return append(t); }
  LineText& operator+=(char c) { return append(1, c); }

  std::string substr(size_type pos = 0, size_type n = npos) const { return std::string(Sub(*this, pos, n)); }
  size_type find(char c, size_type pos = 0) const noexcept { return std::string_view(*this).find(c, pos); }
  size_type find(std::string_view t, size_type pos = 0) const noexcept { return std::string_view(*this).find(t, pos); }
  int compare(std::string_view t) const noexcept { return std::string_view(*this).compare(t); }

  friend bool operator==(const LineText& a, const LineText& b) noexcept {
    return std::string_view(a) == std::string_view(b);
  }
  friend bool operator==(const LineText& a, std::string_view b) noexcept { return std::string_view(a) == b; }
  friend bool operator==(const LineText& a, const std::string& b) noexcept { return std::string_view(a) == b; }
  friend bool operator==(const LineText& a, const char* b) noexcept { return std::string_view(a) == b; }

  friend std::string operator+(std::string a, const LineText& b) { return a.append(b.data_, b.size()); }
  friend std::string operator+(const LineText& a, std::string_view b) {
    std::string r(a);
    return r.append(b);
  }

  // Whether the line lies in a chunk (the rest in storage of its own).
  bool InChunk() const noexcept { return (bits_ & kChunkMask) != 0; }

  // One bit the holder of the line keeps in its handle, untouched by every
  // operation on the text (a node keeps there whether it lives in a node
  // chunk: model/records.h).
  bool Tag() const noexcept { return (bits_ & kTagBit) != 0; }
  void SetTag(bool on) noexcept { bits_ = on ? (bits_ | kTagBit) : (bits_ & ~kTagBit); }

 private:
  friend class LineChunks;
  static constexpr std::uint32_t kSizeMask = (std::uint32_t{1} << 29) - 1;
  static constexpr std::uint32_t kChunkShift = 29;
  static constexpr std::uint32_t kChunkMask = std::uint32_t{3} << kChunkShift;
  static constexpr std::uint32_t kTagBit = std::uint32_t{1} << 31;

  static std::string_view Sub(std::string_view t, size_type pos, size_type n);
  LineText& InsertSlow(size_type pos, size_type n, char c);
  LineText& InsertSlow(size_type pos, std::string_view t);
  // Makes a gap of n characters at pos (pos <= size(), n > 0), in place when
  // the room allows, else in storage of its own with kLineRoom to spare.
  void OpenGap(size_type pos, size_type n);
  void SetSize(size_type n) noexcept { bits_ = (bits_ & ~kSizeMask) | static_cast<std::uint32_t>(n); }
  void SetRoom(size_type r) noexcept { room_ = static_cast<std::uint16_t>(r > 0xFFFF ? 0xFFFF : r); }
  // Gives up the storage (the line is then empty).
  void Release() noexcept;
  // Makes the line `n` characters long, moving it to storage of its own
  // with kLineRoom to spare when it does not fit in place; the first `keep`
  // characters stay.
  void Grow(size_type n, size_type keep);

  char* data_;
  std::uint32_t bits_;  // the length, the chunk class (0: own storage or none) and the holder's bit
  std::uint16_t room_;  // characters the line may grow by in place (at most 65535 known)
};

// Lays lines back to back in chunks: a table read from a file, or every line
// of a table laid out afresh (RelayLines).
class LineChunks {
 public:
  LineChunks() = default;
  LineChunks(const LineChunks&) = delete;
  LineChunks& operator=(const LineChunks&) = delete;
  ~LineChunks();

  // `line` becomes `text` with `room` characters to spare, right after the
  // line put before it (a line too long for a chunk gets storage of its own).
  void Put(LineText& line, std::string_view text, std::size_t room = 0);

  // Room for `more` characters in `line`: a line that has not moves here,
  // with kLineRoom beyond them. A pass that widens every line in order
  // through one LineChunks lays the lines it moves back to back, and the
  // chunks they leave go as their last lines leave them.
  void MakeRoom(LineText& line, std::size_t more) {
    if (line.room() < more) Put(line, line, more + kLineRoom);
  }

  // The bytes the chunks take (a chunk is aligned to its size).
  static constexpr std::size_t kSmall = std::size_t{1} << 14;
  static constexpr std::size_t kLarge = std::size_t{1} << 21;

 private:
  char* chunk_ = nullptr;  // the chunk being filled, held by one count of its own
  std::size_t class_ = 0;  // its class: 1 small, 2 large
  std::size_t used_ = 0;   // bytes of it filled, header included
  std::size_t chunks_ = 0;  // chunks begun so far
};

// Makes room for widening `line` by `more` characters in place (moving it
// to storage of its own, with kLineRoom to spare, when it has not).
inline void RoomFor(LineText& line, std::size_t more) { line.reserve(line.size() + more); }
inline void RoomFor(std::string& line, std::size_t more) {
  if (line.capacity() < line.size() + more) line.reserve(line.size() + more + kLineRoom);
}

}  // namespace velk
