#include "model/cp1251.h"

#include <gtest/gtest.h>

#include <string>

#include "model/records.h"

namespace velk {
namespace {

TEST(Cp1251, EveryAssignedByteComesBackFromUtf8) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;
    const std::string one(1, static_cast<char>(b));
    std::string back;
    ASSERT_TRUE(Utf8ToCp1251(Cp1251ToUtf8(one), back)) << std::hex << b;
    EXPECT_EQ(back, one) << std::hex << b;
  }
}

TEST(Cp1251, KnownCharacters) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0xC0, "А"}, {0xDF, "Я"}, {0xE0, "а"}, {0xFF, "я"}, {0xA8, "Ё"}, {0xB8, "ё"}, {0xB9, "№"},
      {0x88, "€"}, {0x96, "–"}, {0xAB, "«"}, {0xA0, "\u00A0"}, {0xB3, "і"}, {0xB2, "І"}, {0xA5, "Ґ"},
      {0x80, "Ђ"}, {0x9F, "џ"}, {0x41, "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1251ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << std::hex << int{c.byte};
  }
  EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2, 1"), "Привет, 1");
}

TEST(Cp1251, UnassignedByteBecomesReplacementCharacter) {
  EXPECT_EQ(Cp1251ToUtf8("a\x98z"), "a\uFFFDz");
}

TEST(Cp1251, Utf8ThatCp1251CannotHoldIsRefused) {
  const char* cases[] = {
      "\uFFFD",             // what the unassigned byte shows as
      "中",                 // a character outside the code page
      "\xF0\x9F\x98\x80",   // outside the basic plane
      "\x80",               // stray continuation byte
      "\xD0",               // truncated sequence
      "\xD0\x41",           // missing continuation byte
      "\xC0\xAF",           // overlong form of '/'
      "\xE0\x80\xAF",       // overlong three-byte form
      "\xED\xA0\x80",       // surrogate
      "\xF4\x90\x80\x80",   // beyond U+10FFFF
      "\xFF",
  };
  for (const char* c : cases) {
    std::string out;
    EXPECT_FALSE(Utf8ToCp1251(std::string("ok") + c, out)) << c;
  }
}

TEST(Cp1251, UpperCase) {
  struct Case {
    unsigned char in, out;
  };
  const Case cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'1', '1'},   {'$', '$'},   {0xE0, 0xC0},  // а
      {0xFF, 0xDF},  // я
      {0xF1, 0xD1},  // с
      {0xC0, 0xC0},  // А stays
      {0xB8, 0xA8},  // ё
      {0xA2, 0xA1},  // ў
      {0xBF, 0xAF},  // ї
      {0xBA, 0xAA},  // є
      {0xB4, 0xA5},  // ґ
      {0x9A, 0x8A},  // љ
      {0x90, 0x80},  // ђ
      {0xB3, 0xB3},  // the border byte is never changed
      {0xB5, 0xB5},  // µ is no Cyrillic letter
      {0x98, 0x98},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<unsigned char>(Cp1251Upper(static_cast<char>(c.in))), c.out) << std::hex << int{c.in};
  EXPECT_EQ(Cp1251UpperText("\xE4\xE0\xF2\xE0 d\xB3"), "\xC4\xC0\xD2\xC0 D\xB3");
}

}  // namespace
}  // namespace velk
