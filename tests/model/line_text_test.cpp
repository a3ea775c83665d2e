// The compact line: every operation the engine uses against std::string as
// the reference, on lines of a chunk and of their own, and the lifetime of
// the chunks when lines move between holders and are freed in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/line_text.h"
#include "model/nodes.h"
#include "model/records.h"

namespace velk {
namespace {

// One random operation on both, the same; returns its name for a failure.
std::string RandomStep(std::mt19937& rng, LineText& line, std::string& ref) {
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
  const std::size_t pos = pick(ref.size());
  const std::size_t n = pick(24);
  const std::string piece(pick(20), static_cast<char>('a' + pick(25)));
  switch (pick(9)) {
    case 0:
      line.insert(pos, n, 'x');
      ref.insert(pos, n, 'x');
      return "insert n c";
    case 1:
      line.insert(pos, piece);
      ref.insert(pos, piece);
      return "insert text";
    case 2:
      line.erase(pos, n);
      ref.erase(pos, n);
      return "erase";
    case 3:
      line.replace(pos, n, piece);
      ref.replace(pos, n, piece);
      return "replace";
    case 4:
      line.append(piece);
      ref.append(piece);
      return "append";
    case 5:
      line += 'q';
      ref += 'q';
      return "+= char";
    case 6:
      line.resize(pos + n, ' ');
      ref.resize(pos + n, ' ');
      return "resize";
    case 7:
      if (pick(8) == 0) {
        line.clear();
        ref.clear();
        return "clear";
      }
      line = piece;
      ref = piece;
      return "assign";
    case 8:
      if (!ref.empty()) {
        line[pos % ref.size()] = '#';
        ref[pos % ref.size()] = '#';
      }
      return "operator[]";
    default:
      RoomFor(line, n);
      line.insert(std::min(pos, line.size()), n, ' ');
      ref.insert(pos, n, ' ');
      return "room and insert";
  }
}

TEST(LineText, EveryOperationAsAString) {
  for (const bool chunk : {false, true}) {
    std::mt19937 rng(chunk ? 7u : 11u);
    LineChunks chunks;
    for (int round = 0; round < 200; ++round) {
      LineText line;
      std::string ref(static_cast<std::size_t>(round % 90), 'a' + static_cast<char>(round % 26));
      if (chunk) chunks.Put(line, ref, static_cast<std::size_t>(round % 3));
      else line = ref;
      for (int step = 0; step < 40; ++step) {
        std::string name;
        if (step % 13 == 9) {
          // Inserting a part of the line itself, done on the reference by copy.
          const std::size_t at = ref.size() / 2;
          const std::string part = ref.substr(at / 2, 7);
          line.insert(at, std::string_view(line).substr(at / 2, 7));
          ref.insert(at, part);
          name = "insert own part";
        } else {
          name = RandomStep(rng, line, ref);
        }
        ASSERT_EQ(std::string_view(line), ref) << name << " round " << round << " step " << step;
        ASSERT_LE(line.size(), line.capacity());
      }
      EXPECT_TRUE(line == ref);
      EXPECT_TRUE(line != ref + "x");
      EXPECT_EQ(line.substr(std::min<std::size_t>(1, ref.size())), ref.substr(std::min<std::size_t>(1, ref.size())));
      EXPECT_EQ(std::string(line), ref);
    }
  }
}

TEST(LineText, CompareAndConvert) {
  LineText a("abc");
  const std::string s = "abc";
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE("abc" == a);
  EXPECT_TRUE(s == a);
  EXPECT_TRUE(a == LineText("abc"));
  EXPECT_TRUE(a != "abd");
  EXPECT_EQ(a.find('c'), 2u);
  EXPECT_EQ(a.find("bc"), 1u);
  EXPECT_EQ(a.find('z'), LineText::npos);
  a.assign(std::string("xxabcxx"), 2, 3);
  EXPECT_EQ(a, "abc");
  LineText e;
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(std::string_view(e), "");
  EXPECT_THROW(a.insert(4, 1, 'x'), std::out_of_range);
}

// A widening keeps a line of a chunk in place while its room lasts and then
// moves it to storage of its own with kLineRoom to spare.
TEST(LineText, GrowsInPlaceThenMoves) {
  LineChunks chunks;
  LineText line;
  chunks.Put(line, "0123456789", 3);
  const char* at = line.data();
  for (int i = 0; i < 3; ++i) {
    RoomFor(line, 1);
    line.insert(5, 1, ' ');
    EXPECT_EQ(line.data(), at) << i;
    EXPECT_TRUE(line.InChunk());
  }
  RoomFor(line, 1);
  line.insert(5, 1, ' ');
  EXPECT_FALSE(line.InChunk());
  EXPECT_EQ(line.room(), kLineRoom);
  EXPECT_EQ(line, "01234    56789");
}

// The holder's bit stays with the holder: no operation on the text, nor a
// move of a text into or out of the line, changes it.
TEST(LineText, TheHoldersBitStays) {
  LineChunks chunks;
  LineText a, b;
  a.SetTag(true);
  chunks.Put(a, "abc");
  a.insert(1, 40, 'x');
  a.erase(0, 2);
  a = std::string("def");
  a.clear();
  EXPECT_TRUE(a.Tag());
  b = std::move(a);
  EXPECT_TRUE(a.Tag());
  EXPECT_FALSE(b.Tag());
  LineText c(std::move(a));
  EXPECT_FALSE(c.Tag());
  EXPECT_TRUE(a.Tag());
}

// Lines of many chunks move between holders and are freed in a random order
// while the filler is still filling; every text stays intact to the last
// (the sanitizer build sees any chunk freed too early or never).
TEST(LineText, ChunksLiveAsLongAsTheirLines) {
  std::mt19937 rng(3);
  std::vector<std::unique_ptr<LineText>> lines;
  std::vector<std::string> refs;
  {
    LineChunks chunks;
    for (int i = 0; i < 30000; ++i) {
      lines.push_back(std::make_unique<LineText>());
      refs.push_back(std::string(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26)) + std::to_string(i));
      chunks.Put(*lines.back(), refs.back(), static_cast<std::size_t>(i % 2));
    }
    // Half the lines go, in a random order, while the filler holds its chunk.
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (std::size_t k = 0; k < order.size() / 2; ++k) {
      lines[order[k]].reset();
      refs[order[k]].clear();
    }
    // Some move to other holders, some grow out of their chunk.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 7) {
      if (!lines[i] || !lines[i + 1]) continue;
      *lines[i] = std::move(*lines[i + 1]);
      refs[i] = refs[i + 1];
      refs[i + 1].clear();
      lines[i + 1]->insert(0, "grown");
      refs[i + 1] = "grown";
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i]) {
      ASSERT_EQ(std::string_view(*lines[i]), refs[i]) << i;
    }
  std::shuffle(lines.begin(), lines.end(), rng);
  lines.clear();
}

// A row of a chunk that moves to another record lives on there after the
// record it came from is gone.
TEST(LineText, RowsMoveBetweenRecords) {
  auto from = std::make_unique<okno2>();
  LineChunks chunks;
  for (int i = 0; i < 5; ++i) {
    auto* r = new uzel;
    chunks.Put(r->Text, std::string(10, static_cast<char>('a' + i)));
    r->Prev = from->LastRow;
    if (from->LastRow) from->LastRow->Next = r;
    else from->FirstRow = r;
    from->LastRow = r;
  }
  uzel* moved = from->FirstRow->Next;
  from->FirstRow->Next = moved->Next;
  moved->Next->Prev = from->FirstRow;
  moved->Next = moved->Prev = nullptr;
  from.reset();
  EXPECT_EQ(moved->Text, "bbbbbbbbbb");
  FreeNodeList(moved);
}

// Nodes of node chunks, with lines of line chunks, freed in a random order
// with heap nodes among them: each goes back where it came from, and a chunk
// with nodes left keeps them intact (the sanitizer build sees the rest).
TEST(LineText, NodesOfNodeChunksGoInAnyOrder) {
  std::mt19937 rng(5);
  std::vector<uzel*> nodes;
  LineChunks chunks;
  for (uzel* n = NewNodeRun(2 * kNodesPerChunk + 10); n;) {
    uzel* next = n->Next;
    n->Next = nullptr;
    EXPECT_TRUE(n->InNodeChunk());
    nodes.push_back(n);
    n = next;
  }
  for (int i = 0; i < 100; ++i) nodes.push_back(new uzel);
  EXPECT_FALSE(nodes.back()->InNodeChunk());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    chunks.Put(nodes[i]->Text, std::to_string(i));
    nodes[i]->Seq = static_cast<int>(i);
  }
  std::shuffle(nodes.begin(), nodes.end(), rng);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    ASSERT_EQ(nodes[i]->Text, std::to_string(nodes[i]->Seq));
    // A line written whole keeps the node's mark.
    nodes[i]->Text = std::string("again");
    ASSERT_EQ(nodes[i]->InNodeChunk(), nodes[i]->Seq < static_cast<int>(2 * kNodesPerChunk + 10));
    delete nodes[i];
  }
}

}  // namespace
}  // namespace velk
