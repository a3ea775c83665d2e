/*
 * Tests whether a cell text can be written to a file, converting it from UTF-8 first where needed,
 * since the forbidden bytes are cp1251 ones.
 */
#include "model/storable.h"

#include "model/cp1251.h"
#include "model/records.h"

namespace velk {

bool IsStorableCellText(std::string_view t, bool headerRow) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == kBorder || c == '\r' || c == '\n') return false;
    // A '#' at the very end passes: "a#" is storable, "a#0" is not.
    if (c == '#' && i + 1 < t.size() && (t[i + 1] == '0' || t[i + 1] == '{')) return false;
    if (headerRow && (c == '{' || c == '}')) return false;
  }
  return true;
}

bool ToStorableCellText(std::string_view utf8, bool headerRow, std::string& cp1251) {
  std::string out;
  if (!Utf8ToCp1251(utf8, out) || !IsStorableCellText(out, headerRow)) return false;
  // Assigned only after both tests, so a refusal leaves the caller's string unchanged.
  cp1251 = std::move(out);
  return true;
}

}  // namespace velk
