// The user guide against what it points to: on every page of it, every
// picture and page it links, every file of the examples folder it names, and
// the texts its captions quote from the example tables are there; every page
// is reached from the first one, and every picture is one the picture script
// makes (by --screenshot, or working the editor first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

const std::string kGuideDir = test::ExamplePath("../docs/guide");

std::vector<std::string> Matches(const std::string& text, const std::regex& re) {
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str());
  return out;
}

std::string Unescaped(std::string t) {
  for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (std::size_t at = t.find(entity); at != std::string::npos; at = t.find(entity, at + c.size()))
      t.replace(at, entity.size(), c);
  }
  return t;
}

// The pages of the guide: start.htm first, then the others by name.
std::vector<std::string> GuidePages() {
  std::vector<std::string> pages;
  for (const auto& e : std::filesystem::directory_iterator(kGuideDir))
    if (e.path().extension() == ".htm" && e.path().filename() != "start.htm") pages.push_back(e.path().filename());
  std::sort(pages.begin(), pages.end());
  pages.insert(pages.begin(), "start.htm");
  return pages;
}

class GuideTest : public ::testing::TestWithParam<std::string> {
 protected:
  std::string guide = test::ReadBytes(kGuideDir + "/" + GetParam());
};

TEST_P(GuideTest, EveryPictureAndLinkedPageIsBesideTheGuide) {
  ASSERT_FALSE(guide.empty());
  std::vector<std::string> named = Matches(guide, std::regex(R"re(<img[^>]*\bsrc="([^"]+)")re"));
  for (const std::string& href : Matches(guide, std::regex(R"re(<a[^>]*\bhref="([^"#][^"]*)")re")))
    if (href.find("://") == std::string::npos) named.push_back(href.substr(0, href.find('#')));
  ASSERT_FALSE(named.empty());
  for (const std::string& name : named)
    EXPECT_TRUE(std::filesystem::is_regular_file(kGuideDir + "/" + name)) << name;
  // Every in-page link has its target, and so has every link into another page.
  for (const std::string& id : Matches(guide, std::regex(R"re(href="#([^"]+)")re")))
    EXPECT_NE(guide.find("id=\"" + id + "\""), std::string::npos) << id;
  for (const std::string& href : Matches(guide, std::regex(R"re(href="([^"#:]+#[^"]+)")re"))) {
    const std::size_t hash = href.find('#');
    const std::string other = test::ReadBytes(kGuideDir + "/" + href.substr(0, hash));
    EXPECT_NE(other.find("id=\"" + href.substr(hash + 1) + "\""), std::string::npos) << href;
  }
}

TEST_P(GuideTest, EveryPictureIsOneThePictureScriptMakes) {
  const std::string script = test::ReadBytes(kGuideDir + "/make_pictures.sh");
  ASSERT_FALSE(script.empty());
  for (const std::string& picture : Matches(guide, std::regex(R"re(<img[^>]*\bsrc="([^"]+)")re")))
    EXPECT_TRUE(std::regex_search(script, std::regex("\n(shot|drive) " + picture + " "))) << picture;
}

TEST_P(GuideTest, EveryExampleItNamesIsATableOfTheExamplesFolder) {
  const std::vector<std::string> named = Matches(guide, std::regex(R"re(examples/([A-Za-z0-9_.-]+))re"));
  for (const std::string& name : std::set<std::string>(named.begin(), named.end())) {
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    CreateWindowRecord(s, 1);
    EXPECT_EQ(ReadVelkFile(s, test::ExamplePath(name)), kReadOk) << name;
  }
  if (GetParam() != "start.htm") return;
  ASSERT_FALSE(named.empty());
  // The configuration file the guide says the program needs beside it.
  ASSERT_NE(guide.find("<code>VelkSys.cfg</code>"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(test::ExamplePath("VelkSys.cfg")));
}

TEST_P(GuideTest, WhatACaptionQuotesFromAnExampleIsInIt) {
  // A caption naming examples/X quotes texts of X: «...» and cells.
  const std::vector<std::string> captions = Matches(guide, std::regex(R"re(<p class="caption">([\s\S]*?)</p>)re"));
  int checked = 0;
  for (const std::string& caption : captions) {
    std::smatch file;
    if (!std::regex_search(caption, file, std::regex(R"re(examples/([A-Za-z0-9_.-]+))re"))) continue;
    const std::string table = Cp1251ToUtf8(test::ReadBytes(test::ExamplePath(file[1].str())));
    std::vector<std::string> quoted = Matches(caption, std::regex("«([\\s\\S]*?)»"));
    for (const std::string& cell : Matches(caption, std::regex(R"re(<span class="cell">([^<]+)</span>)re")))
      quoted.push_back(Unescaped(cell));
    ASSERT_FALSE(quoted.empty()) << caption;
    for (const std::string& q : quoted) {
      EXPECT_NE(table.find(q), std::string::npos) << file[1] << ": " << q;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0) << "no caption of " << GetParam() << " quotes an example";
}

INSTANTIATE_TEST_SUITE_P(Pages, GuideTest, ::testing::ValuesIn(GuidePages()), [](const auto& info) {
  std::string name = info.param.substr(0, info.param.find('.'));
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// Every page of the guide is reached from its first page, which the guide
// command opens, by the links of the pages.
TEST(GuidePagesTest, EveryPageIsReachedFromTheFirst) {
  std::set<std::string> reached{"start.htm"};
  std::vector<std::string> todo{"start.htm"};
  while (!todo.empty()) {
    const std::string page = test::ReadBytes(kGuideDir + "/" + todo.back());
    todo.pop_back();
    for (std::string href : Matches(page, std::regex(R"re(<a[^>]*\bhref="([^"#:]+)[#"])re")))
      if (reached.insert(href).second) todo.push_back(href);
  }
  for (const std::string& page : GuidePages()) EXPECT_TRUE(reached.count(page)) << page;
}

}  // namespace
}  // namespace velk
