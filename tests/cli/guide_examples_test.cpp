// The velk-cli examples of the user guide's chapter on bases, run as the
// reader would type them: every "$ velk-cli ..." line of its listings gives
// the output printed under it, and every row of its table of conditions on
// the stock list the records and rows it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;

const std::string kChapter = velk::test::ExamplePath("../docs/guide/bazy.htm");

std::string Unescaped(std::string t) {
  for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (std::size_t at = t.find(entity); at != std::string::npos; at = t.find(entity, at + c.size()))
      t.replace(at, entity.size(), c);
  }
  return t;
}

// A command line split as the shell splits it: at blanks, a part in single
// quotes taken as it stands.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '\'') quoted = false;
      else word += c;
    } else if (c == '\'') {
      quoted = inWord = true;
    } else if (c == ' ') {
      if (inWord) out.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(word);
  return out;
}

class GuideExamplesTest : public ::testing::Test {
 protected:
  GuideExamplesTest() : dir(velk::test::TempDir()) {}
  ~GuideExamplesTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A file the guide names: one of the examples folder, or one of the reader's
  // own (in the scratch folder).
  std::string PathOf(const std::string& name) const {
    if (name.rfind("examples/", 0) == 0) return velk::test::ExamplePath(name.substr(9));
    return dir + "/" + name;
  }
  velk::test::CliRun Cli(std::vector<std::string> args) {
    for (std::size_t i = 1; i < args.size(); ++i)
      if (args[i].find('=') == std::string::npos) args[i] = PathOf(args[i]);
    return velk::test::RunCli(args, dir);
  }
  std::string chapter = velk::test::ReadBytes(kChapter);
  std::string dir;
};

TEST_F(GuideExamplesTest, EveryListedCommandPrintsWhatTheGuideShows) {
  ASSERT_FALSE(chapter.empty());
  int commands = 0;
  const std::regex pre(R"re(<pre>([\s\S]*?)</pre>)re");
  for (auto it = std::sregex_iterator(chapter.begin(), chapter.end(), pre); it != std::sregex_iterator(); ++it) {
    // The listing as lines; a command and the lines printed under it.
    std::vector<std::string> lines;
    const std::string text = Unescaped((*it)[1].str());
    for (std::size_t at = 0; at <= text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("$ ", 0) != 0) continue;
      const std::vector<std::string> words = Words(lines[i].substr(2));
      std::string shown;
      for (std::size_t j = i + 1; j < lines.size() && lines[j].rfind("$ ", 0) != 0; ++j) shown += lines[j] + "\n";
      SCOPED_TRACE(lines[i]);
      ASSERT_GE(words.size(), 2u);
      if (words[0] == "cp") {
        ASSERT_EQ(words.size(), 3u);
        fs::copy_file(PathOf(words[1]), PathOf(words[2]), fs::copy_options::overwrite_existing);
        continue;
      }
      ASSERT_EQ(words[0], "velk-cli");
      const velk::test::CliRun r = Cli({words.begin() + 1, words.end()});
      // What it prints, on either stream, trailing blanks of a line aside.
      std::string printed = r.out + r.err;
      printed = std::regex_replace(printed, std::regex(" +\n"), "\n");
      EXPECT_EQ(printed, shown);
      EXPECT_EQ(r.code == 0, r.err.empty()) << r.code;
      ++commands;
    }
  }
  EXPECT_GE(commands, 4);
}

TEST_F(GuideExamplesTest, EveryRowOfTheTableOfConditionsSelectsWhatItSays) {
  // Rows "conditions | records | rows | ...": "—" for none. A day count (R)
  // depends on the day the table was written for, and is left out here.
  const std::regex row(R"re(<tr><td>(?:<code>([^<]*)</code>|—)</td><td>(\d+)</td><td>(\d+)</td>)re");
  int rows = 0;
  for (auto it = std::sregex_iterator(chapter.begin(), chapter.end(), row); it != std::sregex_iterator(); ++it) {
    const std::vector<std::string> conditions = Words(Unescaped((*it)[1].str()));
    SCOPED_TRACE((*it)[0].str());
    bool dayCount = false;
    for (const std::string& c : conditions) dayCount |= c.find("=R") != std::string::npos;
    if (dayCount) continue;
    std::vector<std::string> args{"run", "examples/stock.bdt", "copy.orv"};
    args.insert(args.end(), conditions.begin(), conditions.end());
    const velk::test::CliRun r = Cli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "records: " + (*it)[2].str() + "\nrows: " + (*it)[3].str() + "\n");
    ++rows;
  }
  EXPECT_GE(rows, 8);
}

}  // namespace
