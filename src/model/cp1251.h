// Code page 1251, the encoding of every text in the model and in VELK files,
// and its conversion to and from UTF-8 (the encoding of the user interface and
// of messages).
#pragma once

#include <string>
#include <string_view>

namespace velk {

// UTF-8 form of cp1251 text. The one unassigned byte (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);
// The same, appended to `out`.
void AppendCp1251AsUtf8(std::string_view cp1251, std::string& out);

// cp1251 form of UTF-8 text, appended to a cleared `out`. False when the UTF-8
// is invalid or holds a character that cp1251 cannot hold; `out` is then
// unspecified. Note that U+0456 (і) is the byte 0xB3, which the table text
// uses as its column border: callers that put text into cells must refuse it.
bool Utf8ToCp1251(std::string_view utf8, std::string& out);

// Upper case of one cp1251 character: Latin a-z and the Cyrillic letters
// (Russian а-я and ё, and the other Cyrillic letters of the code page). The
// byte 0xB3 stays as it is: it is the column border of every row line, never
// a letter of table text. Every other byte is returned unchanged.
char Cp1251Upper(char c);

// Cp1251Upper of every character.
std::string Cp1251UpperText(std::string_view cp1251);

}  // namespace velk
