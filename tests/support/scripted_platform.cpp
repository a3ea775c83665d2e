/*
 * Answers message boxes and file dialogs from queues filled by the test, and records each request
 * before looking for an answer. With an empty queue a box gets its default button and a dialog
 * counts as cancelled.
 */
#include "support/scripted_platform.h"

#include <gtest/gtest.h>

namespace velk::test {

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
  if (strict) ExpectAllAnswersUsed();
}

platform::MsgAnswer ScriptedMessageBoxes::Show(platform::MsgIcon icon, platform::MsgButtons buttons,
                                               const std::string& text) {
  shown.push_back({icon, buttons, text});
  if (!answers.empty()) {
    platform::MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  if (strict) ADD_FAILURE() << "a message box nobody expected: \"" << text << "\"";
  return platform::DefaultAnswer(buttons);
}

void ScriptedMessageBoxes::ExpectAllAnswersUsed() {
  if (!answers.empty())
    ADD_FAILURE() << answers.size() << " scripted answer(s) to message boxes never shown; the boxes shown: "
                  << shown.size();
  // Emptying the queue keeps a later call, such as the destructor's in strict mode, from reporting
  // the same answers again.
  answers.clear();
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
  // A scripted Cancel is used up like a path, but leaves the caller's `path` as it was.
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
