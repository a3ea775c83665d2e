// The table windows of the main window's MDI area behind TableWindows, the
// front one first in line. A window that has closed no longer counts, even
// while its frame waits to be deleted.
#pragma once

#include <QMdiSubWindow>
#include <algorithm>
#include <vector>

#include "platform/table_windows.h"
#include "ui/childwin.h"
#include "ui/main_form.h"

namespace velk::ui {

class FormWindows final : public platform::TableWindows {
 public:
  explicit FormWindows(TMainForm& form) : form_(form) {}

  int Create(const std::string& caption) override { return form_.CreateTableWindow(caption)->Handle(); }
  int FrontHandle() const override {
    const TMDIChild* w = Front();
    return w ? w->Handle() : 0;
  }
  int Count() const override { return static_cast<int>(form_.TableWindows().size()); }
  bool IsOpen(int handle) const override { return Find(handle) != nullptr; }
  void BringToFront(int handle) override {
    if (TMDIChild* w = Find(handle))
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget())) form_.MdiArea->setActiveSubWindow(frame);
  }
  // The widgets show the state the command has reached before the window
  // handles the message.
  void Send(int handle, int msg, int wParam) override {
    TMDIChild* w = Find(handle);
    if (!w) return;
    form_.Mirror();
    w->SendMessage(msg, wParam);
  }
  void SendToFront(int msg, int wParam) override {
    if (TMDIChild* w = Front()) w->SendMessage(msg, wParam);
  }
  void SendToMain(int msg, int wParam, int lParam) override { form_.SendMessage(msg, wParam, lParam); }
  void CloseFront() override {
    TMDIChild* w = Front();
    if (!w) return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget())) frame->close();
    else w->close();
  }

 private:
  TMDIChild* Find(int handle) const {
    for (TMDIChild* w : form_.TableWindows())
      if (w->Handle() == handle) return w;
    return nullptr;
  }
  TMDIChild* Front() const {
    const std::vector<TMDIChild*> open = form_.TableWindows();
    auto isOpen = [&](const TMDIChild* w) { return w && std::find(open.begin(), open.end(), w) != open.end(); };
    if (TMDIChild* w = form_.ActiveTableWindow(); isOpen(w)) return w;
    const QList<QMdiSubWindow*> order = form_.MdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = order.crbegin(); it != order.crend(); ++it)
      if (auto* w = qobject_cast<TMDIChild*>((*it)->widget()); isOpen(w)) return w;
    return nullptr;
  }

  TMainForm& form_;
};

}  // namespace velk::ui
