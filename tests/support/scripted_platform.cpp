#include "support/scripted_platform.h"

namespace velk::test {

platform::MsgAnswer ScriptedMessageBoxes::Show(platform::MsgIcon icon, platform::MsgButtons buttons,
                                               const std::string& text) {
  shown.push_back({icon, buttons, text});
  if (!answers.empty()) {
    platform::MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  return buttons == platform::MsgButtons::Ok || buttons == platform::MsgButtons::OkCancel
             ? platform::MsgAnswer::Ok
             : platform::MsgAnswer::Yes;
}

std::vector<std::string> ScriptedMessageBoxes::Texts() const {
  std::vector<std::string> out;
  for (const auto& m : shown) out.push_back(m.text);
  return out;
}

}  // namespace velk::test
