#include "model/row_pass.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <latch>
#include <system_error>
#include <thread>
#include <vector>

namespace velk {

namespace {

// Threads a pass takes when the session leaves it to the machine.
constexpr unsigned kMostThreads = 8;
// Parts a thread takes in turn, at most.
constexpr int kPartsPerThread = 4;

int ThreadsFor(const Session& s) {
  if (s.RowPassThreads > 0) return s.RowPassThreads;
  const unsigned machine = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(machine, 1u, kMostThreads));
}

// The first node of the run of block `b` (null when the block knows none
// of its nodes).
uzel* BlockStart(const NodeBlock* b) {
  uzel* n = b->Member;
  if (!n || n->Block != b) return nullptr;
  while (n->Prev && n->Prev->Block == b) n = n->Prev;
  return n;
}

// Where the parts after the first begin, taken from the order index: the
// first node of a block for each, about count / parts rows apart. Empty
// when the index cannot tell (rows of no block, a block that knows none of
// its nodes): the parts are then found by walking.
std::vector<RowSpan> SpansFromIndex(uzel* first, int index, int count, int parts) {
  std::vector<RowSpan> spans{{first, index, 0}};
  const NodeBlock* b = first->Block;
  if (!b || b->Base > index || index >= b->Base + b->Count) return {};
  const long long each = count / parts;
  for (b = b->Next; b && static_cast<int>(spans.size()) < parts; b = b->Next) {
    const long long at = b->Base - index;
    if (at < each * static_cast<long long>(spans.size())) continue;
    if (at >= count) break;
    uzel* start = BlockStart(b);
    if (!start) return {};
    spans.push_back({start, b->Base, 0});
  }
  for (std::size_t k = 0; k + 1 < spans.size(); ++k) spans[k].Count = spans[k + 1].Index - spans[k].Index;
  spans.back().Count = -1;
  return spans;
}

// The parts found by walking the list from `first`.
std::vector<RowSpan> SpansByWalking(uzel* first, int index, int count, int parts) {
  std::vector<RowSpan> spans;
  const int each = count / parts;
  uzel* r = first;
  for (int part = 0; part < parts && r; ++part) {
    spans.push_back({r, index + part * each, part + 1 == parts ? -1 : each});
    if (part + 1 == parts) break;
    for (int k = 0; k < each && r; ++k) r = r->Next;
  }
  return spans;
}

}  // namespace

int RowPassParts(const Session& s, int count) {
  if (count <= 0) return 1;
  const int rows = std::max(s.RowPassRows, 1);
  const int threads = ThreadsFor(s);
  return std::clamp(count / rows, 1, threads == 1 ? 1 : threads * kPartsPerThread);
}

void ForRowSpans(const Session& s, uzel* first, int index, int count,
                 const std::function<void(const RowSpan& span, int part)>& work) {
  const int parts = RowPassParts(s, count);
  if (parts <= 1 || !first) {
    work(RowSpan{first, index, -1}, 0);
    return;
  }
  std::vector<RowSpan> spans = SpansFromIndex(first, index, count, parts);
  if (spans.empty()) spans = SpansByWalking(first, index, count, parts);
  const int n = static_cast<int>(spans.size());
  if (n <= 1) {
    work(RowSpan{first, index, -1}, 0);
    return;
  }
  // Each part first walks its rows and collects them: they must lead to
  // where the next part begins (the last to the end of the list). Only when
  // every part found its rows so does any row change; else the pass is
  // made in one part, here. The threads take the parts in turn as each is
  // done (a few parts a thread), so that a thread the machine holds back
  // leaves its parts to the others.
  std::vector<std::vector<uzel*>> rows(static_cast<std::size_t>(n));
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(n));
  std::atomic<bool> astray{false};
  std::atomic<int> toCollect{0}, toEdit{0};
  const int threadCount = std::min(ThreadsFor(s), n);
  std::latch found(threadCount);
  const auto collect = [&](int part) {
    const RowSpan& span = spans[static_cast<std::size_t>(part)];
    std::vector<uzel*>& mine = rows[static_cast<std::size_t>(part)];
    try {
      const uzel* next = part + 1 < n ? spans[static_cast<std::size_t>(part) + 1].First : nullptr;
      mine.reserve(span.Count >= 0 ? static_cast<std::size_t>(span.Count) : static_cast<std::size_t>(count / n + 1));
      uzel* r = span.First;
      for (int k = 0; r && r != next && (span.Count < 0 || k < span.Count); ++k, r = r->Next) mine.push_back(r);
      if (r != next || (span.Count >= 0 && static_cast<int>(mine.size()) != span.Count)) astray = true;
    } catch (...) {
      astray = true;
    }
  };
  const auto run = [&] {
    for (int part; (part = toCollect++) < n;) collect(part);
    found.arrive_and_wait();
    if (astray) return;
    for (int part; (part = toEdit++) < n;) {
      const RowSpan& span = spans[static_cast<std::size_t>(part)];
      const std::vector<uzel*>& mine = rows[static_cast<std::size_t>(part)];
      try {
        work(RowSpan{span.First, span.Index, static_cast<int>(mine.size()), mine.data()}, part);
      } catch (...) {
        errors[static_cast<std::size_t>(part)] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(threadCount));
  int started = 0;
  try {
    for (; started + 1 < threadCount; ++started) threads.emplace_back(run);
  } catch (const std::system_error&) {
    // No more threads to be had: those begun and this one take every part.
    found.count_down(threadCount - 1 - started);
  }
  run();
  for (std::thread& t : threads) t.join();
  if (astray) {
    // Nothing changed: the whole pass in one part.
    work(RowSpan{first, index, -1}, 0);
    return;
  }
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace velk
