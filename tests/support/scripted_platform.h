// The scripted platform double: records every message box shown and answers
// from a queue the test fills (the box's default button when the queue is
// empty); file dialogs answer from their own queue (cancelled when it is
// empty); the desktop reports the screen and taskbar the test sets, counts
// beeps and lets the test fire the application's activation.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace velk::test {

struct ShownMessage {
  platform::MsgIcon icon;
  platform::MsgButtons buttons;
  std::string text;  // UTF-8
};

class ScriptedMessageBoxes final : public platform::MessageBoxes {
 public:
  platform::MsgAnswer Show(platform::MsgIcon icon, platform::MsgButtons buttons,
                           const std::string& text) override;

  std::vector<ShownMessage> shown;
  std::deque<platform::MsgAnswer> answers;

  // The texts shown so far, in order.
  std::vector<std::string> Texts() const;
};

// A clock that stands still at `now` until the test moves it.
class FixedClock final : public platform::Clock {
 public:
  platform::DateTime Now() override { return now; }
  platform::DateTime now{2026, 12, 18, 12, 0, 0, 5};
};

struct ShownDialog {
  bool save;           // a save dialog (else an open dialog)
  std::string filter;  // as the command passed it
};

// Each dialog takes the next answer: a path, or nullopt for Cancel.
class ScriptedFileDialogs final : public platform::FileDialogs {
 public:
  bool OpenFile(const std::string& filter, std::string& path) override;
  bool SaveFile(const std::string& filter, std::string& path) override;

  std::vector<ShownDialog> shown;
  std::deque<std::optional<std::string>> answers;

 private:
  bool Answer(bool save, const std::string& filter, std::string& path);
};

class ScriptedDesktop final : public platform::Desktop {
 public:
  void Beep() override { ++beeps; }
  int ScreenWidth() override { return width; }
  int ScreenHeight() override { return height; }
  platform::Rect TaskbarRect() override { return taskbar; }
  void SetActivationHandler(std::function<void()> handler) override { onActivate = std::move(handler); }
  // The application becomes active.
  void Activate() {
    if (onActivate) onActivate();
  }

  int width = 1024, height = 768;
  platform::Rect taskbar;
  int beeps = 0;
  std::function<void()> onActivate;
};

class ScriptedPlatform final : public platform::Platform {
 public:
  platform::MessageBoxes& Messages() override { return messages; }
  platform::Clock& Time() override { return clock; }
  platform::FileDialogs& Dialogs() override { return dialogs; }
  platform::Desktop& Screen() override { return desktop; }
  ScriptedMessageBoxes messages;
  FixedClock clock;
  ScriptedFileDialogs dialogs;
  ScriptedDesktop desktop;
};

}  // namespace velk::test
