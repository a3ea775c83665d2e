// Helpers of the editor's tests: a started main window in a folder of its
// own, and reading the picture of a table window.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <memory>
#include <string>

#include "model/registry.h"
#include "model/session.h"
#include "platform/canvas.h"
#include "support/scripted_platform.h"
#include "support/tables.h"
#include "ui/childwin.h"
#include "ui/main_form.h"

namespace velk::test {

inline QColor ColourOf(platform::Colour c) { return QColor(c.R, c.G, c.B); }

inline bool PixelIs(const QImage& im, int x, int y, platform::Colour c) {
  return im.pixelColor(x, y).rgb() == ColourOf(c).rgb();
}

// Some pixel of the rectangle is dark (text was drawn there).
inline bool DarkPixelIn(const QImage& im, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (QColor(im.pixel(x, y)).lightness() < 100) return true;
  return false;
}

// A main window started in a fresh folder that holds VelkSys.cfg, on a
// scripted desktop of 1024 x 768 without a taskbar.
class StartedShell : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempDir();
    WriteBytes(dir + "/VelkSys.cfg", ReadBytes(ExamplePath("VelkSys.cfg")));
    folder = std::make_unique<InFolder>(dir);
    form = std::make_unique<ui::TMainForm>(s);
    ASSERT_TRUE(form->FormCreate());
    form->show();
  }
  void TearDown() override {
    form.reset();
    folder.reset();
  }

  // Opens a file of the examples or of tests/data and returns its window.
  ui::TMDIChild* OpenFile(const std::string& path) {
    EXPECT_TRUE(form->OpenTable(path)) << path;
    return form->ActiveTableWindow();
  }

  // Lets the events the last action queued run.
  void Idle() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // A click on the tool button of `a`, which must be enabled.
  void ClickButton(QAction* a) {
    QWidget* b = form->ToolBar1->widgetForAction(a);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << a->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    Idle();
  }

  ScriptedPlatform p;
  Session s{p};
  std::string dir;
  std::unique_ptr<InFolder> folder;
  std::unique_ptr<ui::TMainForm> form;
};

}  // namespace velk::test
