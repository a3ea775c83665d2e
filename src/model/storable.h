// What a cell of our files can hold. The format has no escape: a cell text
// must not contain the border byte (cp1251 puts the letter "і" there), the
// row markers "#0" and "#{", a line break, and in a header row neither "{"
// nor "}". The editor refuses such text when it is typed or pasted, so that
// what is saved can always be read back.
#pragma once

#include <string>
#include <string_view>

namespace velk {

// True when the cp1251 cell text can be stored in a row of the kind given.
bool IsStorableCellText(std::string_view cp1251, bool headerRow);

// Converts edit-box text (UTF-8) to cp1251 for a cell; false when a character
// has no cp1251 form or the result is not storable (see IsStorableCellText).
bool ToStorableCellText(std::string_view utf8, bool headerRow, std::string& cp1251);

}  // namespace velk
