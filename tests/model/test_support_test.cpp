// The test support the other tests lean on: strict message boxes fail a test
// on a box nobody expected or an answer nobody used, and temporary folders
// go away with everything in them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk::test {
namespace {

namespace fs = std::filesystem;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

TEST(StrictMessageBoxesTest, AnUnexpectedBoxFailsAndStillGetsItsDefaultButton) {
  ScriptedMessageBoxes boxes;
  boxes.strict = true;
  MsgAnswer a = MsgAnswer::Cancel;
  EXPECT_NONFATAL_FAILURE(a = boxes.Show(MsgIcon::Warning, MsgButtons::OkCancel, "Удалять строку?"),
                          "a message box nobody expected: \"Удалять строку?\"");
  EXPECT_EQ(a, MsgAnswer::Ok);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Удалять строку?"});
}

// Two answers, one box: the one left over fails the test when the boxes go.
void ShowOneOfTwoAnswers() {
  ScriptedMessageBoxes boxes;
  boxes.strict = true;
  boxes.answers = {MsgAnswer::Yes, MsgAnswer::No};
  EXPECT_EQ(boxes.Show(MsgIcon::Confirmation, MsgButtons::YesNo, "?"), MsgAnswer::Yes);
}

TEST(StrictMessageBoxesTest, AnAnswerLeftUnusedFailsWhenTheBoxesGo) {
  EXPECT_NONFATAL_FAILURE(ShowOneOfTwoAnswers(), "1 scripted answer(s) to message boxes never shown");
}

TEST(StrictMessageBoxesTest, ScriptedBoxesThatMatchPassAndLooseBoxesNeverFail) {
  {
    ScriptedMessageBoxes boxes;
    boxes.strict = true;
    boxes.answers = {MsgAnswer::Cancel};
    EXPECT_EQ(boxes.Show(MsgIcon::Warning, MsgButtons::OkCancel, "?"), MsgAnswer::Cancel);
  }
  ScriptedMessageBoxes loose;
  loose.answers = {MsgAnswer::No};
  EXPECT_EQ(loose.Show(MsgIcon::Information, MsgButtons::Ok, "a"), MsgAnswer::No);
  EXPECT_EQ(loose.Show(MsgIcon::Confirmation, MsgButtons::YesNo, "b"), MsgAnswer::Yes);
}

TEST(TempFolderTest, TheFolderGoesWithAllItHoldsEvenWithoutPermissions) {
  std::string path;
  {
    TempFolder folder;
    path = folder.Path();
    ASSERT_TRUE(fs::is_directory(path));
    fs::create_directories(path + "/a/b");
    WriteBytes(path + "/a/b/file.orv", "x");
    fs::create_symlink("/", path + "/a/root");
    // A folder the test locked, as the tests of failed writes do.
    ASSERT_EQ(::chmod((path + "/a").c_str(), 0500), 0);
  }
  EXPECT_FALSE(fs::exists(path));
  // The link was not followed: what it pointed at is still there.
  EXPECT_TRUE(fs::exists("/"));
}

TEST(TempFolderTest, EachFolderIsNewAndEmpty) {
  const std::string a = TempDir(), b = TempDir();
  EXPECT_NE(a, b);
  EXPECT_TRUE(fs::is_empty(a));
  EXPECT_TRUE(fs::is_empty(b));
}

}  // namespace
}  // namespace velk::test
