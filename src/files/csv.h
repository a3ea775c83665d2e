// Comma-separated values as RFC 4180 describes them: records of fields
// separated by one separator character, records ended by CR LF (LF and CR
// alone are read too), a field that holds the separator, a quote, CR or LF
// written between quotes with every quote doubled. The separator may be any
// single character other than the quote, CR and LF (',' by default, ';' for
// spreadsheets that use the decimal comma, a tab).
//
// Bytes pass through unchanged: the encoding of the text is the caller's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velk::csv {

// Whether `c` may separate fields.
bool IsValidSeparator(char c);

// Appends `field`, quoted when it must be, to `out`.
void AppendField(std::string& out, std::string_view field, char separator);

// Appends the fields joined by the separator and ended by CR LF.
void AppendRecord(std::string& out, const std::vector<std::string>& fields, char separator);

// Reads the records of a text one after the other, in one pass over it.
class Reader {
 public:
  Reader(std::string_view text, char separator) : text_(text), sep_(separator) {}

  enum class Status { Record, End, Error };

  // The next record's fields. End when the text is used up (an empty last
  // line, or a text ending with a line end, gives no record). Error when the
  // text breaks the quoting rules: a quote inside a field that does not
  // start with one, something other than a separator or a line end after a
  // closing quote, a quoted field that the text ends in. Once it answered
  // Error or End it keeps answering so.
  Status Next(std::vector<std::string>& fields);

  // The line (1-based) on which the record last read begins.
  int RecordLine() const { return recordLine_; }
  // For an error: the line and the field number (1-based) where it is (for
  // quotes that are never closed, the line they open on), and what is wrong
  // (UTF-8).
  int ErrorLine() const { return errorLine_; }
  int ErrorField() const { return errorField_; }
  const std::string& ErrorText() const { return errorText_; }

 private:
  Status Fail(int line, int field, const char* text);

  std::string_view text_;
  char sep_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int recordLine_ = 0;
  int errorLine_ = 0;
  int errorField_ = 0;
  std::string errorText_;
  bool done_ = false;
};

}  // namespace velk::csv
