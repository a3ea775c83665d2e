// RFC 4180 records: the writer quotes what must be quoted, the reader is a
// small state machine that walks the text once.
#include "files/csv.h"

namespace velk::csv {

bool IsValidSeparator(char c) { return c != '"' && c != '\r' && c != '\n' && c != '\0'; }

void AppendField(std::string& out, std::string_view field, char separator) {
  const bool quote = field.find_first_of(std::string{'"', '\r', '\n', separator}) != std::string_view::npos;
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
  fields.clear();
  if (done_) return errorText_.empty() ? Status::End : Status::Error;
  if (pos_ >= text_.size()) {
    done_ = true;
    return Status::End;
  }
  recordLine_ = line_;
  const std::size_t n = text_.size();
  // A line end at `pos_`: its length (CR LF, LF, CR), or 0.
  auto lineEnd = [&]() -> std::size_t {
    if (pos_ >= n) return 0;
    if (text_[pos_] == '\r') return pos_ + 1 < n && text_[pos_ + 1] == '\n' ? 2 : 1;
    return text_[pos_] == '\n' ? 1 : 0;
  };
  std::string field;
  while (true) {
    const int fieldNo = static_cast<int>(fields.size()) + 1;
    field.clear();
    if (pos_ < n && text_[pos_] == '"') {
      ++pos_;
      const int opened = line_;
      while (true) {
        if (pos_ >= n) return Fail(opened, fieldNo, "кавычки поля не закрыты до конца файла");
        const char c = text_[pos_];
        if (c == '"') {
          if (pos_ + 1 < n && text_[pos_ + 1] == '"') {
            field.push_back('"');
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        if (c == '\n' || (c == '\r' && !(pos_ + 1 < n && text_[pos_ + 1] == '\n'))) ++line_;
        field.push_back(c);
        ++pos_;
      }
      if (pos_ < n && text_[pos_] != sep_ && lineEnd() == 0)
        return Fail(line_, fieldNo, "после закрывающей кавычки стоит не разделитель");
    } else {
      const std::size_t start = pos_;
      while (pos_ < n && text_[pos_] != sep_ && text_[pos_] != '\r' && text_[pos_] != '\n') {
        if (text_[pos_] == '"') return Fail(line_, fieldNo, "кавычка внутри поля без кавычек");
        ++pos_;
      }
      field.assign(text_.substr(start, pos_ - start));
    }
    fields.push_back(field);
    if (pos_ < n && text_[pos_] == sep_) {
      ++pos_;
      continue;
    }
    pos_ += lineEnd();
    ++line_;
    return Status::Record;
  }
}

}  // namespace velk::csv
