#include "model/line_text.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include <sys/mman.h>

namespace velk {

namespace {

// The start of every chunk: the lines it holds, and one more while it is
// being filled. A pass over the rows on several threads moves lines out of
// one chunk from more than one of them: the count is kept atomically.
struct ChunkHeader {
  std::atomic<std::size_t> Lines;
  bool Large;
};
static_assert(std::atomic<std::size_t>::is_always_lock_free);
constexpr std::size_t kHeader = 16;
static_assert(sizeof(ChunkHeader) <= kHeader);

constexpr std::size_t ChunkBytes(std::size_t cls) { return cls == 1 ? LineChunks::kSmall : LineChunks::kLarge; }
// A line longer than this takes storage of its own even from a filler: a
// chunk holds many lines.
constexpr std::size_t kLongestInChunk = LineChunks::kLarge / 16;

ChunkHeader* HeaderOf(const char* p, std::size_t cls) {
  const auto a = reinterpret_cast<std::uintptr_t>(p) & ~(static_cast<std::uintptr_t>(ChunkBytes(cls)) - 1);
  return reinterpret_cast<ChunkHeader*>(a);
}

// A small chunk comes from the heap. A large one is mapped on its own, so
// that its memory goes back to the system the moment its last line leaves:
// a pass that lays every line afresh frees chunk after chunk while it fills
// new ones, and freed blocks of the heap could not take them (they need
// twice their size to be aligned).
// A table of many large chunks has them in huge pages where the system
// allows: a pass over every line then takes few page faults and misses.
void* NewChunk(std::size_t cls, bool huge) {
  const std::size_t bytes = ChunkBytes(cls);
  if (cls == 1) {
    void* p = std::aligned_alloc(bytes, bytes);
    if (!p) throw std::bad_alloc();
    return p;
  }
  void* m = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const auto a = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t aligned = (a + bytes - 1) & ~(static_cast<std::uintptr_t>(bytes) - 1);
  if (aligned > a) munmap(m, aligned - a);
  if (aligned + bytes < a + 2 * bytes) munmap(reinterpret_cast<void*>(aligned + bytes), a + 2 * bytes - (aligned + bytes));
  if (huge) madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void Drop(ChunkHeader* h) {
  if (h->Lines.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // The header says how the chunk was taken.
  if (h->Large) munmap(h, LineChunks::kLarge);
  else std::free(h);
}

char* OwnStorage(std::size_t n) {
  void* p = std::malloc(n);
  if (!p) throw std::bad_alloc();
  return static_cast<char*>(p);
}

// memcpy and memmove of nothing may be given a null address.
void Copy(char* to, const char* from, std::size_t n) {
  if (n) std::memcpy(to, from, n);
}
void Move(char* to, const char* from, std::size_t n) {
  if (n) std::memmove(to, from, n);
}

void CheckSize(std::size_t n) {
  if (n > LineText::kMaxSize) throw std::length_error("LineText: line too long");
}

}  // namespace

std::string_view LineText::Sub(std::string_view t, size_type pos, size_type n) {
  if (pos > t.size()) throw std::out_of_range("LineText: position beyond the line");
  return t.substr(pos, n);
}

void LineText::Release() noexcept {
  if (!data_) return;
  const std::uint32_t cls = (bits_ & kChunkMask) >> kChunkShift;
  if (cls != 0) Drop(HeaderOf(data_, cls));
  else std::free(data_);
  data_ = nullptr;
  bits_ &= kTagBit;
  room_ = 0;
}

LineText& LineText::operator=(LineText&& o) noexcept {
  if (this == &o) return *this;
  Release();
  data_ = o.data_;
  bits_ = (bits_ & kTagBit) | (o.bits_ & ~kTagBit);
  room_ = o.room_;
  o.data_ = nullptr;
  o.bits_ &= kTagBit;
  o.room_ = 0;
  return *this;
}

void LineText::Grow(size_type n, size_type keep) {
  CheckSize(n);
  if (n <= capacity()) {
    room_ = static_cast<std::uint16_t>(capacity() - n);
    SetSize(n);
    return;
  }
  const size_type cap = n + kLineRoom;
  char* p = OwnStorage(cap);
  if (keep) Copy(p, data_, keep);
  Release();
  data_ = p;
  SetSize(n);
  SetRoom(cap - n);
}

LineText& LineText::assign(std::string_view t) {
  if (t.empty()) {
    clear();
    return *this;
  }
  // A text of this line itself (a part of it) is copied with memmove.
  if (data_ && t.data() >= data_ && t.data() < data_ + capacity()) {
    const size_type off = static_cast<size_type>(t.data() - data_);
    Move(data_, data_ + off, t.size());
    room_ = static_cast<std::uint16_t>(capacity() - t.size() > 0xFFFF ? 0xFFFF : capacity() - t.size());
    SetSize(t.size());
    return *this;
  }
  CheckSize(t.size());
  if (t.size() > capacity()) {
    // Exactly the text: a line assigned whole is as a line read.
    char* p = OwnStorage(t.size());
    Release();
    data_ = p;
    room_ = 0;
  } else {
    SetRoom(capacity() - t.size());
  }
  Copy(data_, t.data(), t.size());
  SetSize(t.size());
  return *this;
}

LineText& LineText::assign(size_type n, char c) {
  clear();
  return insert(0, n, c);
}

void LineText::clear() noexcept {
  // A line of its own keeps its storage for what comes next; a line of a
  // chunk leaves the chunk.
  if (InChunk()) {
    Release();
    return;
  }
  SetRoom(capacity());
  SetSize(0);
}

void LineText::resize(size_type n, char c) {
  const size_type old = size();
  if (n <= old) {
    erase(n);
    return;
  }
  insert(old, n - old, c);
}

void LineText::reserve(size_type n) {
  if (n > capacity()) {
    const size_type old = size();
    Grow(n, old);
    SetSize(old);
    SetRoom(n + kLineRoom - old);
  }
}

void LineText::OpenGap(size_type pos, size_type n) {
  const size_type old = size();
  if (old + n > capacity()) {
    char* p = OwnStorage(old + n + kLineRoom);
    Copy(p, data_, pos);
    Copy(p + pos + n, data_ + pos, old - pos);
    Release();
    data_ = p;
    SetRoom(kLineRoom);
  } else {
    Move(data_ + pos + n, data_ + pos, old - pos);
    room_ = static_cast<std::uint16_t>(room_ - n);
  }
  SetSize(old + n);
}

LineText& LineText::InsertSlow(size_type pos, size_type n, char c) {
  const size_type old = size();
  if (pos > old) throw std::out_of_range("LineText: position beyond the line");
  if (n == 0) return *this;
  if (n > kMaxSize - old) CheckSize(kMaxSize + 1);
  OpenGap(pos, n);
  std::memset(data_ + pos, c, n);
  return *this;
}

LineText& LineText::InsertSlow(size_type pos, std::string_view t) {
  const size_type old = size();
  if (pos > old) throw std::out_of_range("LineText: position beyond the line");
  if (t.empty()) return *this;
  if (data_ && t.data() < data_ + capacity() && t.data() + t.size() > data_) {
    // A part of this line itself.
    const std::string copy(t);
    return insert(pos, std::string_view(copy));
  }
  const size_type n = t.size();
  if (n > kMaxSize - old) CheckSize(kMaxSize + 1);
  OpenGap(pos, n);
  Copy(data_ + pos, t.data(), n);
  return *this;
}

LineText& LineText::erase(size_type pos, size_type n) {
  const size_type old = size();
  if (pos > old) throw std::out_of_range("LineText: position beyond the line");
  if (n > old - pos) n = old - pos;
  if (n == 0) return *this;
  Move(data_ + pos, data_ + pos + n, old - pos - n);
  SetRoom(size_type{room_} + n);
  SetSize(old - n);
  return *this;
}

LineText& LineText::replace(size_type pos, size_type n, std::string_view t) {
  const size_type old = size();
  if (pos > old) throw std::out_of_range("LineText: position beyond the line");
  if (n > old - pos) n = old - pos;
  if (data_ && t.data() < data_ + capacity() && t.data() + t.size() > data_) {
    const std::string copy(t);
    return replace(pos, n, std::string_view(copy));
  }
  if (t.size() == n) {
    if (n) Copy(data_ + pos, t.data(), n);
    return *this;
  }
  if (t.size() < n) {
    if (!t.empty()) Copy(data_ + pos, t.data(), t.size());
    return erase(pos + t.size(), n - t.size());
  }
  if (n) Copy(data_ + pos, t.data(), n);
  return insert(pos + n, t.substr(n));
}

LineChunks::~LineChunks() {
  if (chunk_) Drop(reinterpret_cast<ChunkHeader*>(chunk_));
}

void LineChunks::Put(LineText& line, std::string_view text, std::size_t room) {
  CheckSize(text.size());
  const std::size_t need = text.size() + (room > 0xFFFF ? 0xFFFF : room);
  if (need == 0) {
    line.clear();
    return;
  }
  if (need > kLongestInChunk) {
    LineText own;
    own.reserve(need);
    own.assign(text);
    line = std::move(own);
    return;
  }
  if (!chunk_ || used_ + need > ChunkBytes(class_)) {
    // Two small chunks first, so that a small table takes little; then
    // large ones.
    const std::size_t cls = chunks_ < 2 && need <= LineChunks::kSmall - kHeader ? 1 : 2;
    // The third large chunk and those after it: the table is a large one.
    void* p = NewChunk(cls, chunks_ >= 4);
    auto* header = ::new (p) ChunkHeader;
    header->Lines.store(1, std::memory_order_relaxed);
    header->Large = cls == 2;
    if (chunk_) Drop(reinterpret_cast<ChunkHeader*>(chunk_));
    chunk_ = static_cast<char*>(p);
    class_ = cls;
    used_ = kHeader;
    ++chunks_;
  }
  char* at = chunk_ + used_;
  if (!text.empty()) Copy(at, text.data(), text.size());
  used_ += need;
  reinterpret_cast<ChunkHeader*>(chunk_)->Lines.fetch_add(1, std::memory_order_relaxed);
  // The line may be one of this chunk already: its new place is counted
  // before its old one is let go.
  line.Release();
  line.data_ = at;
  line.bits_ = (line.bits_ & LineText::kTagBit) | static_cast<std::uint32_t>(text.size()) |
               (static_cast<std::uint32_t>(class_) << LineText::kChunkShift);
  line.SetRoom(need - text.size());
}

}  // namespace velk
