// A scripted stand-in for the editor's table windows: an ordered stack of
// handles, the front one last, recording every message sent to a window or
// to the main window. What a real window does with the records when it is
// made, when it handles a message and when it closes is given by the test
// (usually the shell's own calls), so that the commands run without Qt.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/session.h"
#include "platform/table_windows.h"

namespace velk::test {

class ScriptedTableWindows final : public platform::TableWindows {
 public:
  explicit ScriptedTableWindows(Session& s) : s_(s) {}

  // A message as it was sent; handle 0 for the main window.
  struct Sent {
    int handle = 0, msg = 0, wParam = 0, lParam = 0;
    friend bool operator==(const Sent&, const Sent&) = default;
  };
  struct Made {
    int handle = 0;
    std::string caption;
    friend bool operator==(const Made&, const Made&) = default;
  };

  int Create(const std::string& caption) override;
  int FrontHandle() const override { return order.empty() ? 0 : order.back(); }
  int Count() const override { return static_cast<int>(order.size()); }
  bool IsOpen(int handle) const override;
  void BringToFront(int handle) override;
  void Send(int handle, int msg, int wParam) override;
  void SendToFront(int msg, int wParam) override;
  void SendToMain(int msg, int wParam, int lParam) override;
  void CloseFront() override;

  // What a window made with this handle does with the records; without it
  // the window adopts the current record (its Handle, and the first record's).
  std::function<void(int handle)> onCreate;
  // A table window handling a message sent to it.
  std::function<void(int handle, int msg, int wParam)> onMessage;
  // The main window handling a message sent to it.
  std::function<void(int msg, int wParam, int lParam)> onMain;
  // What the closing of the window with this handle does with the records;
  // without it nothing but the stack changes.
  std::function<void(int handle)> onClose;

  std::vector<int> order;      // the open windows, the front one last
  std::vector<Made> made;      // every window made, in order
  std::vector<Sent> sent;      // messages to table windows
  std::vector<Sent> toMain;    // messages to the main window
  int nextHandle = 1001;

 private:
  Session& s_;
};

}  // namespace velk::test
