// CSV records: the quoting of the writer, the reader's records and its
// refusals of text that breaks the quoting rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/csv.h"

namespace velk::csv {
namespace {

using Records = std::vector<std::vector<std::string>>;

struct ReadCase {
  const char* name;
  std::string text;
  char sep;
  Records records;
  std::vector<int> lines;  // the line each record begins on
};

// Reading stops at the first status other than Record, so an error looks like the end of the text:
// the records before it are returned and nothing is reported. Line numbers are appended to
// `lines`, which the caller must pass in empty.
Records ReadAll(const std::string& text, char sep, std::vector<int>* lines = nullptr) {
  Reader r(text, sep);
  Records out;
  std::vector<std::string> f;
  while (r.Next(f) == Reader::Status::Record) {
    out.push_back(f);
    // RecordLine has to be asked before the following Next, while it still speaks of the record
    // just read.
    if (lines) lines->push_back(r.RecordLine());
  }
  return out;
}

TEST(CsvReader, ReadsTheRecordsOfEveryQuotingForm) {
  const std::vector<ReadCase> cases = {
      {"CR LF records", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"LF and no last line end", "a,b\nc,d", ',', {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"lone CR ends a record", "a\rb\r", ',', {{"a"}, {"b"}}, {1, 2}},
      {"separator and quote inside quotes", "\"a,b\",\"c\"\"d\"\r\n", ',', {{"a,b", "c\"d"}}, {1}},
      {"line break inside quotes", "\"one\r\ntwo\",x\r\ny,z\r\n", ',', {{"one\r\ntwo", "x"}, {"y", "z"}}, {1, 3}},
      {"LF inside quotes", "\"1\n2\n3\",x\nnext,", ',', {{"1\n2\n3", "x"}, {"next", ""}}, {1, 4}},
      {"empty fields", ",,\r\n\"\",x\r\n", ',', {{"", "", ""}, {"", "x"}}, {1, 2}},
      {"an empty line is one empty field", "a\r\n\r\nb\r\n", ',', {{"a"}, {""}, {"b"}}, {1, 2, 3}},
      {"semicolon: the comma is text", "1,5;\"x;y\"\r\n", ';', {{"1,5", "x;y"}}, {1}},
      {"tab separator", "a\tb c\t\r\n", '\t', {{"a", "b c", ""}}, {1}},
      {"Cyrillic bytes pass through", "Цех,\"Сборка, цех\"\n", ',', {{"Цех", "Сборка, цех"}}, {1}},
      {"blanks are kept", " a , b \n", ',', {{" a ", " b "}}, {1}},
      {"empty text", "", ',', {}, {}},
  };
  for (const ReadCase& c : cases) {
    std::vector<int> lines;
    EXPECT_EQ(ReadAll(c.text, c.sep, &lines), c.records) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(CsvReader, RefusesBrokenQuotingNamingTheLineAndTheField) {
  struct Bad {
    std::string text;
    int line, field;
  };
  const std::vector<Bad> cases = {
      {"a\"b,c\r\n", 1, 1},        // a quote inside an unquoted field
      {"x,y\r\n1,\"a\"x\r\n", 2, 2},  // text after the closing quote
      {"x,y\r\n1,\"open\r\nstill", 2, 2},  // the file ends inside quotes
      {"ok\r\n\"a\"\"\r\n", 2, 1},  // the doubled quote leaves the field open
  };
  for (const Bad& c : cases) {
    Reader r(c.text, ',');
    std::vector<std::string> f;
    Reader::Status st;
    // The loop body is empty on purpose: good records before the broken one are passed over, and
    // st keeps the status that ended the loop.
    while ((st = r.Next(f)) == Reader::Status::Record) {
    }
    EXPECT_EQ(st, Reader::Status::Error) << c.text;
    EXPECT_EQ(r.ErrorLine(), c.line) << c.text;
    EXPECT_EQ(r.ErrorField(), c.field) << c.text;
    EXPECT_FALSE(r.ErrorText().empty());
    // An error is final: another call must not pick up reading in the middle of the broken text.
    EXPECT_EQ(r.Next(f), Reader::Status::Error) << "stays failed";
  }
}

TEST(CsvWriter, QuotesExactlyWhatMustBeQuoted) {
  struct W {
    std::string field;
    char sep;
    std::string written;
  };
  // Quoting depends on the separator in use, so a,b is quoted for a comma and left plain for a
  // semicolon. Blanks at the ends are no reason to quote.
  const std::vector<W> cases = {
      {"plain", ',', "plain"},
      {"", ',', ""},
      {"a,b", ',', "\"a,b\""},
      {"a,b", ';', "a,b"},
      {"a;b", ';', "\"a;b\""},
      {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
      {"two\nlines", ',', "\"two\nlines\""},
      {"cr\r", ',', "\"cr\r\""},
      {" blanks ", ',', " blanks "},
      {"a\tb", '\t', "\"a\tb\""},
  };
  for (const W& c : cases) {
    std::string out;
    AppendField(out, c.field, c.sep);
    EXPECT_EQ(out, c.written) << c.field;
  }
  std::string rec;
  // Three fields make two separators, so the empty last field shows only as the comma before the
  // CR LF.
  AppendRecord(rec, {"a", "b,c", ""}, ',');
  EXPECT_EQ(rec, "a,\"b,c\",\r\n");
}

TEST(CsvWriter, WhatItWritesReadsBackFieldForField) {
  const Records records = {{"", "\"", "\"\"", ",", ";"},
                           {"multi\r\nline", "end\n", "\r", "Ёлка, ёжик", "x"},
                           {"", "", "", "", ""}};
  for (const char sep : {',', ';', '\t'}) {
    std::string text;
    // All records go into one text, so a CR or LF inside a field that lost its quotes would split
    // a record and break the comparison.
    for (const auto& r : records) AppendRecord(text, r, sep);
    // The separator is printed as a number because a tab would not be visible in the message.
    EXPECT_EQ(ReadAll(text, sep), records) << int{sep};
  }
}

}  // namespace
}  // namespace velk::csv
