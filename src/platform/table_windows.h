// The table windows of the desktop shell as the commands see them: an ordered
// stack with a front window, each window known by its Handle (the record it
// shows has the same Handle). The commands of the main window and of the
// bases create table windows, send them their private messages, bring one
// forward and close them only through this interface, so that they run
// without a window in the tests. The editor's form stands behind it in
// src/ui; tests/support has a scripted double.
#pragma once

#include <string>

namespace velk::platform {

class TableWindows {
 public:
  virtual ~TableWindows() = default;

  // Creates a table window with the caption and makes it the front one. The
  // session's CreateMode tells it whether it builds a record of its own (260)
  // or adopts the current record (362); either way the record is current
  // afterwards and carries the window's handle, which is returned.
  virtual int Create(const std::string& caption) = 0;
  // The handle of the front table window; 0 when none is open.
  virtual int FrontHandle() const = 0;
  // The number of open table windows.
  virtual int Count() const = 0;
  // A table window with this handle is open.
  virtual bool IsOpen(int handle) const = 0;
  // Brings the window with this handle to the front; nothing when none has it.
  virtual void BringToFront(int handle) = 0;
  // Sends a private message to the window with this handle, handled at once;
  // nothing when none has it.
  virtual void Send(int handle, int msg, int wParam) = 0;
  // Sends a private message to the front table window; nothing when none is open.
  virtual void SendToFront(int msg, int wParam) = 0;
  // Sends a private message to the main window, handled at once.
  virtual void SendToMain(int msg, int wParam, int lParam) = 0;
  // Closes the front table window; its closing removes its record.
  virtual void CloseFront() = 0;
};

}  // namespace velk::platform
