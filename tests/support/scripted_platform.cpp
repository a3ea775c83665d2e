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
  return platform::DefaultAnswer(buttons);
}

std::vector<std::string> ScriptedMessageBoxes::Texts() const {
  std::vector<std::string> out;
  for (const auto& m : shown) out.push_back(m.text);
  return out;
}

bool ScriptedFileDialogs::Answer(bool save, const std::string& filter, std::string& path) {
  shown.push_back({save, filter});
  if (answers.empty()) return false;
  std::optional<std::string> a = answers.front();
  answers.pop_front();
  if (!a) return false;
  path = *a;
  return true;
}

bool ScriptedFileDialogs::OpenFile(const std::string& filter, std::string& path) {
  return Answer(false, filter, path);
}

bool ScriptedFileDialogs::SaveFile(const std::string& filter, std::string& path) {
  return Answer(true, filter, path);
}

}  // namespace velk::test
