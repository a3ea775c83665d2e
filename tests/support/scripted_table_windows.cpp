/*
 * Keeps the open windows as a stack of handles with the front one at the end, and logs messages
 * before passing them to the test's handlers. The stack and the logs are changed before a handler
 * runs, so a handler that asks for the front window sees the new state.
 */
#include "support/scripted_table_windows.h"

#include <algorithm>

namespace velk::test {

int ScriptedTableWindows::Create(const std::string& caption) {
  const int handle = nextHandle++;
  s_.Shell.Windows[handle].Caption = caption;
  order.push_back(handle);
  made.push_back({handle, caption});
  if (onCreate) {
    onCreate(handle);
  } else if (s_.CurWin) {
    s_.CurWin->Handle = handle;
    if (s_.FirstWin) s_.FirstWin->Handle = handle;
  }
  return handle;
}

bool ScriptedTableWindows::IsOpen(int handle) const {
  return std::find(order.begin(), order.end(), handle) != order.end();
}

void ScriptedTableWindows::BringToFront(int handle) {
  const auto it = std::find(order.begin(), order.end(), handle);
  if (it == order.end()) return;
  order.erase(it);
  order.push_back(handle);
}

void ScriptedTableWindows::Send(int handle, int msg, int wParam) {
  // A message to a window that is not open is dropped without being recorded.
  if (!IsOpen(handle)) return;
  sent.push_back({handle, msg, wParam, 0});
  if (onMessage) onMessage(handle, msg, wParam);
}

void ScriptedTableWindows::SendToFront(int msg, int wParam) {
  if (!order.empty()) Send(order.back(), msg, wParam);
}

void ScriptedTableWindows::SendToMain(int msg, int wParam, int lParam) {
  toMain.push_back({0, msg, wParam, lParam});
  if (onMain) onMain(msg, wParam, lParam);
}

void ScriptedTableWindows::CloseFront() {
  if (order.empty()) return;
  const int handle = order.back();
  // Removed before onClose runs, so the handler already finds the window below in front, or 0 when
  // none is left.
  order.pop_back();
  if (onClose) onClose(handle);
}

}  // namespace velk::test
