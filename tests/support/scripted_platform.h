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

#include "platform/canvas.h"
#include "platform/platform.h"
#include "support/scripted_system_shell.h"

namespace velk::test {

struct ShownMessage {
  platform::MsgIcon icon;
  platform::MsgButtons buttons;
  std::string text;  // UTF-8
};

class ScriptedMessageBoxes final : public platform::MessageBoxes {
 public:
  ~ScriptedMessageBoxes() override;
  platform::MsgAnswer Show(platform::MsgIcon icon, platform::MsgButtons buttons,
                           const std::string& text) override;

  std::vector<ShownMessage> shown;
  std::deque<platform::MsgAnswer> answers;
  // Strict: a box shown while no answer is queued fails the test (it still
  // gets its default button), and so do answers left unused when the boxes
  // go. Off, every box without an answer gets its default button.
  bool strict = false;

  // Fails the test for every answer still queued, and empties the queue.
  void ExpectAllAnswersUsed();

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

// A canvas that records what is drawn on it, in order.
class RecordingCanvas final : public platform::Canvas {
 public:
  struct Call {
    enum Kind { Fill, Line, Text } kind;
    int x1, y1, x2, y2;  // Fill: left, top, right, bottom; Line: from, to; Text: x, y
    platform::Colour colour;
    int width;         // Line
    std::string text;  // Text (UTF-8)
  };
  void FillRect(int left, int top, int right, int bottom, platform::Colour c) override {
    calls.push_back({Call::Fill, left, top, right, bottom, c, 0, {}});
  }
  void Line(int x1, int y1, int x2, int y2, platform::Colour c, int width) override {
    calls.push_back({Call::Line, x1, y1, x2, y2, c, width, {}});
  }
  void Text(int x, int y, const std::string& utf8, platform::Colour c) override {
    calls.push_back({Call::Text, x, y, 0, 0, c, 0, utf8});
  }
  std::vector<Call> Of(Call::Kind kind) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  std::vector<Call> calls;
};

class ScriptedPlatform final : public platform::Platform {
 public:
  platform::MessageBoxes& Messages() override { return messages; }
  platform::Clock& Time() override { return clock; }
  platform::FileDialogs& Dialogs() override { return dialogs; }
  platform::Desktop& Screen() override { return desktop; }
  platform::SystemShell& System() override { return system; }
  ScriptedMessageBoxes messages;
  FixedClock clock;
  ScriptedFileDialogs dialogs;
  ScriptedDesktop desktop;
  // An empty environment and no helpers unless the test sets them.
  ScriptedSystemShell system;
};

}  // namespace velk::test
