// The scripted platform double: records every message box shown and answers
// from a queue the test fills (the box's default button when the queue is
// empty).
#pragma once

#include <deque>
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

class ScriptedPlatform final : public platform::Platform {
 public:
  platform::MessageBoxes& Messages() override { return messages; }
  platform::Clock& Time() override { return clock; }
  ScriptedMessageBoxes messages;
  FixedClock clock;
};

}  // namespace velk::test
