// The platform services of the editor, realised with Qt: message boxes, file
// dialogs, the screen, the beep and the application's activation. An
// unattended editor (nobody at the screen) writes its message boxes to
// standard error, answering each with its default button, and lets every file
// dialog count as cancelled, so that it never waits.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QRect>
#include <QTranslator>
#include <functional>

#include "platform/platform.h"
#include "ui/platform/qt_system_shell.h"

namespace velk::platform {

Rect FromQRect(const QRect& r);

// Qt's own Russian texts (the standard buttons "Да", "Нет", "Отмена", "ОК",
// the file dialogs), from the catalogue of the Qt installation; the
// system's own texts are Russian already. Returns the catalogue's translator,
// installed into the application, which owns it (deleting it uninstalls it
// with the one that writes "ОК"), or nullptr when the catalogue is not there:
// the standard texts then stay as Qt has them.
QTranslator* InstallRussianQtTexts(QCoreApplication& app);

class QtMessageBoxes final : public MessageBoxes {
 public:
  MsgAnswer Show(MsgIcon icon, MsgButtons buttons, const std::string& text) override;
};

class QtFileDialogs final : public FileDialogs {
 public:
  bool OpenFile(const std::string& filter, std::string& path) override;
  bool SaveFile(const std::string& filter, std::string& path) override;
};

// The filter of a Qt file dialog for one of the commands' filters:
// "ORV Files (*.orv *.ORV *.bdt *.BDT)".
std::string QtDialogFilter(const std::string& filter);

class QtDesktop final : public Desktop {
 public:
  explicit QtDesktop(bool silent) : silent_(silent) {}
  ~QtDesktop() override;
  void Beep() override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  Rect TaskbarRect() override;
  void SetActivationHandler(std::function<void()> handler) override;

 private:
  bool silent_;
  std::function<void()> handler_;
  QMetaObject::Connection connection_;
};

class QtPlatform final : public Platform {
 public:
  explicit QtPlatform(bool unattended) : unattended_(unattended), desktop_(unattended) {}
  MessageBoxes& Messages() override {
    return unattended_ ? static_cast<MessageBoxes&>(stderrBoxes_) : boxes_;
  }
  Clock& Time() override { return clock_; }
  FileDialogs& Dialogs() override {
    return unattended_ ? static_cast<FileDialogs&>(cancelled_) : dialogs_;
  }
  Desktop& Screen() override { return desktop_; }
  SystemShell& System() override { return system_; }
  bool Unattended() const { return unattended_; }

 private:
  bool unattended_;
  QtMessageBoxes boxes_;
  StderrMessageBoxes stderrBoxes_;
  QtFileDialogs dialogs_;
  CancelledFileDialogs cancelled_;
  SystemClock clock_;
  QtDesktop desktop_;
  QtSystemShell system_;
};

}  // namespace velk::platform
