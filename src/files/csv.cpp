// RFC 4180 records: the writer quotes what must be quoted, the reader is a
// small state machine that walks the text once.
#include "files/csv.h"

namespace velk::csv {

bool IsValidSeparator(char c) { return c != '"' && c != '\r' && c != '\n' && c != '\0'; }

void AppendField(std::string& out, std::string_view field, char separator) {
  bool quote = false;
  for (const char c : field) quote = quote || c == '"' || c == '\r' || c == '\n' || c == separator;
  if (!quote) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendRecord(std::string& out, const std::vector<std::string>& fields, char separator) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out.push_back(separator);
    AppendField(out, fields[i], separator);
  }
  out.append("\r\n");
}

Reader::Status Reader::Fail(int line, int field, const char* text) {
  errorLine_ = line;
  errorField_ = field;
  errorText_ = text;
  done_ = true;
  return Status::Error;
}

Reader::Status Reader::Next(std::vector<std::string>& fields) {
  // The strings of `fields` are used again from record to record: a record
  // of short fields then costs no allocation.
  std::size_t count = 0;
  auto done = [&](Status st) {
    fields.resize(count);
    return st;
  };
  if (done_) return done(errorText_.empty() ? Status::End : Status::Error);
  if (pos_ >= text_.size()) {
    done_ = true;
    return done(Status::End);
  }
  recordLine_ = line_;
  // The text and the place in it are held in locals while the record is
  // read: the fields written are then known not to touch them.
  const char* const t = text_.data();
  const std::size_t n = text_.size();
  std::size_t pos = pos_;
  int line = line_;
  const char sep = sep_;
  auto stop = [&](Status st) {
    pos_ = pos;
    line_ = line;
    return done(st);
  };
  // A line end at `pos`: its length (CR LF, LF, CR), or 0.
  auto lineEnd = [&]() -> std::size_t {
    if (pos >= n) return 0;
    if (t[pos] == '\r') return pos + 1 < n && t[pos + 1] == '\n' ? 2 : 1;
    return t[pos] == '\n' ? 1 : 0;
  };
  while (true) {
    const int fieldNo = static_cast<int>(count) + 1;
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count];
    field.clear();
    if (pos < n && t[pos] == '"') {
      ++pos;
      const int opened = line;
      while (true) {
        if (pos >= n) return stop(Fail(opened, fieldNo, "кавычки поля не закрыты до конца файла"));
        // The text up to the next quote goes over in one append.
        std::size_t q = pos;
        while (q < n && t[q] != '"') {
          if (t[q] == '\n' || (t[q] == '\r' && !(q + 1 < n && t[q + 1] == '\n'))) ++line;
          ++q;
        }
        field.append(t + pos, q - pos);
        pos = q;
        if (pos >= n) continue;
        if (pos + 1 < n && t[pos + 1] == '"') {
          field.push_back('"');
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      if (pos < n && t[pos] != sep && lineEnd() == 0)
        return stop(Fail(line, fieldNo, "после закрывающей кавычки стоит не разделитель"));
    } else {
      const std::size_t start = pos;
      while (pos < n && t[pos] != sep && t[pos] != '\r' && t[pos] != '\n') {
        if (t[pos] == '"') return stop(Fail(line, fieldNo, "кавычка внутри поля без кавычек"));
        ++pos;
      }
      field.assign(t + start, pos - start);
    }
    ++count;
    if (pos < n && t[pos] == sep) {
      ++pos;
      continue;
    }
    pos += lineEnd();
    ++line;
    return stop(Status::Record);
  }
}

}  // namespace velk::csv
