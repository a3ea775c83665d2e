/*
 * Supplies the pieces of the desktop services that need no window: default answers, escaped
 * terminal text, the local time, parsed dialog filters and the taskbar's place.
 * StderrMessageBoxes::Show joins two of them, printing its text through TerminalText and returning
 * what DefaultAnswer picks, without reading any input. The other functions work from their
 * arguments or the system clock and keep no state between calls, so their order does not matter.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace velk::platform {

MsgAnswer DefaultAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
      return MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      return MsgAnswer::Yes;
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return MsgAnswer::Ok;
}

std::string TerminalText(std::string_view text, bool keepLineBreaks) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  // Two digits are written even for small values, so a hex digit that follows in the text is not
  // taken for part of the escape.
  auto escape = [&](unsigned char c) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 0xF];
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Doubling keeps a literal "\x1b" in the input distinct from an escaped control byte.
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c == '\n' && keepLineBreaks) {
      out += '\n';
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      escape(c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // A UTF-8 character passes whole unless it is one of the C1 controls
      // (U+0080 to U+009F); anything else is escaped byte by byte.
      const std::size_t n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
      // C0 and C1 could only begin overlong forms, and bytes above F4 lie beyond U+10FFFF. The
      // length test comes before the loop so that a character cut off at the end is not read past
      // the text.
      bool valid = n != 0 && c >= 0xC2 && c <= 0xF4 && i + n <= text.size();
      for (std::size_t k = 1; valid && k < n; ++k)
        valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      if (valid && n == 3) {
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong; surrogates
      }
      if (valid && n == 4) {
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);  // overlong; beyond U+10FFFF
      }
      const bool c1Control = valid && n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
      if (!valid || c1Control) {
        // A bad byte advances by one only, so the text after it is decoded afresh: E2 41 gives
        // "\xe2A". The control C2 9B is consumed whole as "\xc2\x9b".
        const std::size_t count = c1Control ? 2 : 1;
        for (std::size_t k = 0; k < count; ++k) escape(static_cast<unsigned char>(text[i + k]));
        i += count;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
    }
  }
  return out;
}

MsgAnswer StderrMessageBoxes::Show(MsgIcon, MsgButtons buttons, const std::string& text) {
  std::fputs(TerminalText(text, true).c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  return DefaultAnswer(buttons);
}

DateTime SystemClock::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  DateTime d;
  // A tm counts years from 1900 and months from 0.
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.weekday = tm.tm_wday;
  return d;
}

namespace {

bool EndsPattern(char c) { return c == ' ' || c == '|' || c == ';' || c == '(' || c == ')' || c == ','; }

std::string_view Trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

}  // namespace

DialogFilter ParseDialogFilter(const std::string& filter) {
  DialogFilter f;
  // The description is the first piece up to its first pattern or bracket.
  std::string_view first = std::string_view(filter).substr(0, filter.find('|'));
  // A missing mark gives npos, the largest value, so min picks the one present: "BDT Files *.bdt"
  // is cut at 10 and trimmed to "BDT Files".
  f.Description = std::string(Trim(first.substr(0, std::min(first.find('('), first.find('*')))));
  // Every "*..." token anywhere in the string is a pattern.
  for (std::size_t i = 0; i < filter.size(); ++i) {
    if (filter[i] != '*') continue;
    std::size_t j = i;
    while (j < filter.size() && !EndsPattern(filter[j])) ++j;
    std::string p = filter.substr(i, j - i);
    if (std::find(f.Patterns.begin(), f.Patterns.end(), p) == f.Patterns.end()) f.Patterns.push_back(p);
    // j is on a separator or at the end; the loop's own increment steps past it.
    i = j;
  }
  // This must come before the description's fallback, which needs a first pattern.
  if (f.Patterns.empty()) f.Patterns.push_back("*");
  if (f.Description.empty()) f.Description = f.Patterns.front();
  return f;
}

Rect TaskbarFromGeometry(const Rect& screen, const Rect& available) {
  if (available.Empty()) return {};
  const Rect bands[] = {
      {screen.Left, available.Bottom, screen.Right, screen.Bottom},  // bottom
      {available.Right, screen.Top, screen.Right, screen.Bottom},    // right
      {screen.Left, screen.Top, screen.Right, available.Top},        // top
      {screen.Left, screen.Top, available.Left, screen.Bottom},      // left
  };
  // Same order as `bands`, since one index serves both. A 1920 by 1080 screen with rows 30 to 1040
  // available gives 40, 0, 30, 0, so the bottom band wins.
  const int sizes[] = {screen.Bottom - available.Bottom, screen.Right - available.Right,
                       available.Top - screen.Top, available.Left - screen.Left};
  int best = -1;
  for (int i = 0; i < 4; ++i)
    if (sizes[i] > 0 && (best < 0 || sizes[i] > sizes[best])) best = i;
  return best < 0 ? Rect{} : bands[best];
}

}  // namespace velk::platform
