#include "model/cp1251.h"

#include <array>
#include <cstdint>

namespace velk {

namespace {

// Unicode code points of the bytes 0x80..0xBF; 0 marks the unassigned 0x98.
// The bytes 0xC0..0xFF are А..я, U+0410..U+044F, in alphabetical order.
constexpr std::array<char32_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The cp1251 byte of code point `cp`, or -1 when the code page has none.
int ByteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(0xC0 + (cp - 0x0410));
  for (std::size_t i = 0; i < kHighHalf.size(); ++i)
    if (kHighHalf[i] == cp && cp != 0) return static_cast<int>(0x80 + i);
  return -1;
}

// Decodes one UTF-8 character at `i`, advancing `i`. False for an invalid
// sequence: a stray or missing continuation byte, an overlong form, a
// surrogate, or a value beyond U+10FFFF.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    min = 0x80;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    min = 0x800;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    min = 0x10000;
    cp = b0 & 0x07;
  } else {
    return false;
  }
  if (s.size() - i <= static_cast<std::size_t>(extra)) return false;  // truncated
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

}  // namespace

void AppendCp1251AsUtf8(std::string_view cp1251, std::string& out) {
  std::size_t i = 0;
  const std::size_t n = cp1251.size();
  while (i < n) {
    // A run of ASCII goes over as it is, in one append.
    std::size_t j = i;
    while (j < n && static_cast<unsigned char>(cp1251[j]) < 0x80) ++j;
    out.append(cp1251.data() + i, j - i);
    if (j == n) break;
    const auto b = static_cast<unsigned char>(cp1251[j]);
    if (b >= 0xC0) {
      AppendUtf8(out, 0x0410 + (b - 0xC0));
    } else {
      const char32_t cp = kHighHalf[b - 0x80];
      AppendUtf8(out, cp != 0 ? cp : kReplacement);
    }
    i = j + 1;
  }
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  AppendCp1251AsUtf8(cp1251, out);
  return out;
}

bool Utf8ToCp1251(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    // A run of ASCII is the same in both, in one append.
    std::size_t j = i;
    while (j < n && static_cast<unsigned char>(utf8[j]) < 0x80) ++j;
    out.append(utf8.data() + i, j - i);
    i = j;
    if (i == n) break;
    char32_t cp;
    if (!DecodeUtf8(utf8, i, cp)) return false;
    const int b = ByteOf(cp);
    if (b < 0) return false;
    out.push_back(static_cast<char>(b));
  }
  return true;
}

char Cp1251Upper(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
  if (b >= 0xE0) return static_cast<char>(b - 0x20);  // а..я -> А..Я
  switch (b) {
    case 0xB8: return static_cast<char>(0xA8);  // ё -> Ё
    case 0x90: return static_cast<char>(0x80);  // ђ -> Ђ
    case 0x83: return static_cast<char>(0x81);  // ѓ -> Ѓ
    case 0x9A: return static_cast<char>(0x8A);  // љ -> Љ
    case 0x9C: return static_cast<char>(0x8C);  // њ -> Њ
    case 0x9D: return static_cast<char>(0x8D);  // ќ -> Ќ
    case 0x9E: return static_cast<char>(0x8E);  // ћ -> Ћ
    case 0x9F: return static_cast<char>(0x8F);  // џ -> Џ
    case 0xA2: return static_cast<char>(0xA1);  // ў -> Ў
    case 0xBC: return static_cast<char>(0xA3);  // ј -> Ј
    case 0xB4: return static_cast<char>(0xA5);  // ґ -> Ґ
    case 0xBA: return static_cast<char>(0xAA);  // є -> Є
    case 0xBF: return static_cast<char>(0xAF);  // ї -> Ї
    case 0xBE: return static_cast<char>(0xBD);  // ѕ -> Ѕ
    default: return c;  // 0xB3 (і) included: it is the column border
  }
}

std::string Cp1251UpperText(std::string_view cp1251) {
  std::string out(cp1251);
  for (char& c : out) c = Cp1251Upper(c);
  return out;
}

}  // namespace velk
