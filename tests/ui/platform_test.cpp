// The platform services of the shell: the dialogs' filters as the commands
// write them, and where the taskbar lies on a desktop.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "ui/platform/qt_platform.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace velk::platform {
namespace {

TEST(DialogFilterTest, EveryPatternTheStringNamesIsShownOnce) {
  struct Case {
    const char* filter;
    const char* description;
    std::vector<std::string> patterns;
    const char* qt;
  } cases[] = {
      {"ORV Files (*.orv|*.ORV|*.bdt|*.BDT", "ORV Files", {"*.orv", "*.ORV", "*.bdt", "*.BDT"},
       "ORV Files (*.orv *.ORV *.bdt *.BDT)"},
      {"BDT Files *.bdt|*.BDT", "BDT Files", {"*.bdt", "*.BDT"}, "BDT Files (*.bdt *.BDT)"},
      {"ORV Files (*.orv)", "ORV Files", {"*.orv"}, "ORV Files (*.orv)"},
      {"ORV Files (*.orv|*.ORV", "ORV Files", {"*.orv", "*.ORV"}, "ORV Files (*.orv *.ORV)"},
      // The same pattern in the description and as the pattern is one choice.
      {"Tables (*.orv)|*.orv", "Tables", {"*.orv"}, "Tables (*.orv)"},
      {"All files", "All files", {"*"}, "All files (*)"},
      {"", "*", {"*"}, "* (*)"},
  };
  for (const Case& c : cases) {
    const DialogFilter f = ParseDialogFilter(c.filter);
    EXPECT_EQ(f.Description, c.description) << c.filter;
    EXPECT_EQ(f.Patterns, c.patterns) << c.filter;
    EXPECT_EQ(QtDialogFilter(c.filter), c.qt) << c.filter;
  }
}

TEST(TaskbarTest, TheWidestBandOutsideTheAvailableAreaIsTheTaskbar) {
  const Rect screen{0, 0, 1024, 768};
  struct Case {
    Rect available;
    Rect taskbar;
  } cases[] = {
      {{0, 0, 1024, 768}, {}},                        // no panel at all
      {{0, 0, 1024, 738}, {0, 738, 1024, 768}},       // bottom, 30 pixels
      {{0, 0, 964, 768}, {964, 0, 1024, 768}},        // right
      {{0, 27, 1024, 768}, {0, 0, 1024, 27}},         // top
      {{48, 0, 1024, 768}, {0, 0, 48, 768}},          // left
      {{48, 27, 1024, 768}, {0, 0, 48, 768}},         // a top bar and a wider dock at the left
      {{0, 30, 1024, 738}, {0, 738, 1024, 768}},      // the same size at the top and bottom: bottom first
      {{}, {}},                                       // a screen reported without an available area
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TaskbarFromGeometry(screen, c.available), c.taskbar)
        << c.available.Left << "," << c.available.Top << "," << c.available.Right << "," << c.available.Bottom;
  }
}

TEST(HeadlessPlatformTest, BoxesTakeTheirDefaultAnswerAndDialogsAreCancelled) {
  HeadlessPlatform p;
  EXPECT_EQ(p.Messages().Show(MsgIcon::Confirmation, MsgButtons::OkCancel, "q"), MsgAnswer::Ok);
  EXPECT_EQ(p.Messages().Show(MsgIcon::Warning, MsgButtons::YesNoCancel, "q"), MsgAnswer::Yes);
  std::string path = "kept";
  EXPECT_FALSE(p.Dialogs().OpenFile("ORV Files (*.orv)", path));
  EXPECT_FALSE(p.Dialogs().SaveFile("ORV Files (*.orv)", path));
  EXPECT_EQ(path, "kept");
  EXPECT_EQ(p.Screen().TaskbarRect(), Rect{});
}

}  // namespace
}  // namespace velk::platform

namespace velk::test {
namespace {

// Qt's standard texts come in Russian: the buttons of every question the
// program asks and the file dialogs.
TEST(RussianQtTextsTest, StandardButtonsAndTheFileDialogAreRussian) {
  QTranslator* russian = platform::InstallRussianQtTexts(*QCoreApplication::instance());
  ASSERT_NE(russian, nullptr) << "the qtbase catalogue for ru is not installed";
  const auto texts = [](QMessageBox::StandardButtons set) {
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"), set);
    QStringList out;
    for (QAbstractButton* b : box.buttons()) out << b->text().remove(QLatin1Char('&'));
    out.sort();
    return out;
  };
  EXPECT_EQ(texts(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
            (QStringList{QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));
  EXPECT_EQ(texts(QMessageBox::Ok | QMessageBox::Cancel),
            (QStringList{QStringLiteral("ОК"), QStringLiteral("Отмена")}));
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QStringList labels;
  for (const QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
  for (const QPushButton* b : dialog.findChildren<QPushButton*>()) labels << b->text();
  EXPECT_TRUE(labels.contains(QStringLiteral("Отмена"))) << labels.join(QLatin1Char('/')).toStdString();
  QCoreApplication::removeTranslator(russian);
  delete russian;
}

}  // namespace
}  // namespace velk::test
