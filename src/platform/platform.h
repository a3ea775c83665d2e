// What the core asks of the desktop. Each service is a small interface with a
// Qt implementation (src/ui) and a scripted double for the tests
// (tests/support); the command-line front end has its own plain one.
// Texts handed to these interfaces are UTF-8: the core converts its cp1251
// table text at this boundary.
#pragma once

#include <ctime>
#include <string>

namespace velk::platform {

enum class MsgIcon { Information, Warning, Confirmation, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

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

// Every service the core may call. Later services (file dialogs, beep, the
// clock, the screen) join here.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual MessageBoxes& Messages() = 0;
  virtual Clock& Time() = 0;
};

// Message boxes of a front end with nobody at the screen: every text goes to
// standard error and is answered with the box's default button.
class StderrMessageBoxes final : public MessageBoxes {
 public:
  MsgAnswer Show(MsgIcon icon, MsgButtons buttons, const std::string& text) override;
};

class HeadlessPlatform final : public Platform {
 public:
  MessageBoxes& Messages() override { return messages_; }
  platform::Clock& Time() override { return clock_; }

 private:
  StderrMessageBoxes messages_;
  SystemClock clock_;
};

}  // namespace velk::platform
