// What the core and the desktop shell ask of the desktop. Each service is a
// small interface with a Qt implementation (src/ui/platform, part of the
// editor's library) and a scripted double for the tests (tests/support); the
// command-line front end and the unattended editor have plain ones here.
// Texts handed to these interfaces are UTF-8: the core converts its cp1251
// table text at this boundary.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_shell.h"

namespace velk::platform {

enum class MsgIcon { Information, Warning, Confirmation, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// The button a box answers with when nobody is there to press one: OK for
// the boxes that have it, Yes otherwise.
MsgAnswer DefaultAnswer(MsgButtons buttons);

// Modal message boxes with a fixed text.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows `text` and waits for the user's answer.
  virtual MsgAnswer Show(MsgIcon icon, MsgButtons buttons, const std::string& text) = 0;

  // An information box with OK.
  void Inform(const std::string& text) { Show(MsgIcon::Information, MsgButtons::Ok, text); }
  // The general error report: a box with the error's text.
  void ReportError(const std::string& text) { Show(MsgIcon::Error, MsgButtons::Ok, text); }
};

// Local calendar time.
struct DateTime {
  int year = 2000, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
  int weekday = 6;  // 0 Sunday .. 6 Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
};

// The system clock in local time.
class SystemClock final : public Clock {
 public:
  DateTime Now() override;
};

// A filter of the file dialogs as the commands write it, in the pipe form
// "Description|pattern|Description|pattern", for example
// "ORV Files (*.orv|*.ORV|*.bdt|*.BDT" or "BDT Files *.bdt|*.BDT". The dialog
// shows one choice, named by the first description, that lists every pattern
// the string names (in the descriptions or as patterns), each once.
struct DialogFilter {
  std::string Description;            // "ORV Files", without the patterns
  std::vector<std::string> Patterns;  // "*.orv", "*.ORV", "*.bdt", "*.BDT"
};
DialogFilter ParseDialogFilter(const std::string& filter);

// Open and save file dialogs. Each returns false when the user cancelled;
// otherwise `path` is the chosen path (file-system bytes). `path` holds the
// proposed file on entry.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual bool OpenFile(const std::string& filter, std::string& path) = 0;
  virtual bool SaveFile(const std::string& filter, std::string& path) = 0;
};

// File dialogs with nobody at the screen: every dialog counts as cancelled.
class CancelledFileDialogs final : public FileDialogs {
 public:
  bool OpenFile(const std::string&, std::string&) override { return false; }
  bool SaveFile(const std::string&, std::string&) override { return false; }
};

// A rectangle in screen pixels: Left and Top inclusive, Right and Bottom
// exclusive (Right - Left is the width).
struct Rect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The strip of the screen that panels and docks hold: the widest band between
// the screen's edge and its available area (the part windows may use). All
// zero when the available area is the whole screen. Of two bands of the same
// size the first of bottom, right, top, left is taken.
Rect TaskbarFromGeometry(const Rect& screen, const Rect& available);

// The screen and the application as a whole.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual void Beep() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // Where the taskbar lies; all zero when there is none.
  virtual Rect TaskbarRect() = 0;
  // `handler` runs whenever the application becomes the active one; an empty
  // function removes it.
  virtual void SetActivationHandler(std::function<void()> handler) = 0;
};

// A desktop with nobody at it: no sound, the screen size given, no taskbar,
// never activated.
class HeadlessDesktop final : public Desktop {
 public:
  void Beep() override {}
  int ScreenWidth() override { return width; }
  int ScreenHeight() override { return height; }
  Rect TaskbarRect() override { return {}; }
  void SetActivationHandler(std::function<void()>) override {}
  int width = 1024, height = 768;
};

// Every service the core and the shell may call.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual MessageBoxes& Messages() = 0;
  virtual Clock& Time() = 0;
  virtual FileDialogs& Dialogs() = 0;
  virtual Desktop& Screen() = 0;
  // The environment, the helper programs and the opener of the desktop.
  virtual SystemShell& System() = 0;
};

// `text` (UTF-8) as it may go to a terminal: a control character, a byte that
// is not part of a UTF-8 character and the backslash are written as escapes
// ("\x1b", "\\"), so that no text taken from a file or a file name can
// drive the terminal, and every output can be read back exactly. With
// `keepLineBreaks` a line feed stays what it is.
std::string TerminalText(std::string_view text, bool keepLineBreaks);

// Message boxes of a front end with nobody at the screen: every text goes to
// standard error, as TerminalText gives it, and is answered with the box's
// default button.
class StderrMessageBoxes final : public MessageBoxes {
 public:
  MsgAnswer Show(MsgIcon icon, MsgButtons buttons, const std::string& text) override;
};

class HeadlessPlatform final : public Platform {
 public:
  MessageBoxes& Messages() override { return messages_; }
  platform::Clock& Time() override { return clock_; }
  FileDialogs& Dialogs() override { return dialogs_; }
  Desktop& Screen() override { return desktop_; }
  SystemShell& System() override { return system_; }

 private:
  StderrMessageBoxes messages_;
  SystemClock clock_;
  CancelledFileDialogs dialogs_;
  HeadlessDesktop desktop_;
  PosixSystemShell system_;
};

}  // namespace velk::platform
