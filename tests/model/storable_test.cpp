#include <gtest/gtest.h>

#include "model/storable.h"

namespace velk {
namespace {

TEST(StorableCellText, RefusesWhatTheFileCannotCarry) {
  struct Case { const char* utf8; bool header; bool ok; };
  const Case cases[] = {
      {"Цена 1 234,50", false, true},
      {"#1 и #", false, true},        // a lone '#' is plain text
      {"a#0b", false, false},         // the body cell marker
      {"x#{2}", false, false},        // the header cell marker
      {"{1}", false, true},           // braces are fine in the body
      {"{1}", true, false},           // but not in a header cell
      {"Кіт", false, false},          // "і" is the border byte in cp1251
      {"Київ", false, true},         // "ї" is not
      {"Ёлка №5", false, true},
      {"日本", false, false},         // no cp1251 form
      {"two\nlines", false, false},
      {"", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string out = "unchanged";
    EXPECT_EQ(ToStorableCellText(c.utf8, c.header, out), c.ok);
    if (!c.ok) {
      EXPECT_EQ(out, "unchanged");
    }
  }
}

}  // namespace
}  // namespace velk
