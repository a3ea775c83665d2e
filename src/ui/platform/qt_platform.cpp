/*
 * Answers the editor's platform requests with Qt and converts between the two sides: button sets
 * and answers, UTF-8 texts, file names in the system's encoding, and rectangles. Message boxes and
 * file dialogs run modally over the active window and return only when the user has answered. The
 * desktop part holds a single signal connection, which a new handler and the destructor both cut
 * first.
 */
#include "ui/platform/qt_platform.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>

namespace velk::platform {

// Uses the width and height because QRect::right() is x + width - 1: x 10 and width 5 give the
// right edge 15 here, not 14.
Rect FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

namespace {

// Qt's catalogue keeps the button "OK" in Latin letters; a Russian desktop
// writes it "ОК". Asked before the catalogue, this answers that one text and
// leaves every other to it.
class RussianOk final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // Without a loaded catalogue the base class reports itself empty, and installTranslator does not
  // count an empty translator as installed.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QPlatformTheme") == 0 && (qstrcmp(source, "OK") == 0 || qstrcmp(source, "&OK") == 0))
      return QStringLiteral("ОК");
    // A null string, unlike an empty one, sends Qt on to the next translator.
    return QString();
  }
};

}  // namespace

QTranslator* InstallRussianQtTexts(QCoreApplication& app) {
  auto* catalogue = new QTranslator(&app);
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  if (!catalogue->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(catalogue)) {
    // As a child of the application it would otherwise stay in memory until the program ends.
    delete catalogue;
    return nullptr;
  }
  // The translator installed last is asked first.
  auto* ok = new RussianOk(catalogue);
  QCoreApplication::installTranslator(ok);
  return catalogue;
}

MsgAnswer QtMessageBoxes::Show(MsgIcon icon, MsgButtons buttons, const std::string& text) {
  QMessageBox::Icon qIcon = QMessageBox::Information;
  switch (icon) {
    case MsgIcon::Information: qIcon = QMessageBox::Information; break;
    case MsgIcon::Warning: qIcon = QMessageBox::Warning; break;
    case MsgIcon::Confirmation: qIcon = QMessageBox::Question; break;
    case MsgIcon::Error: qIcon = QMessageBox::Critical; break;
  }
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  // The answer for Escape and for closing the box: Cancel where there is one, otherwise No, and Ok
  // when it is the only button.
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  switch (buttons) {
    case MsgButtons::Ok: set = QMessageBox::Ok; escape = QMessageBox::Ok; break;
    case MsgButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
    case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
    case MsgButtons::YesNoCancel:
      set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
  }
  QMessageBox box(qIcon, QGuiApplication::applicationDisplayName(), QString::fromStdString(text), set,
                  QApplication::activeWindow());
  // Any default other than Ok is taken as Yes, which fits the sets above: each holds one of the
  // two.
  box.setDefaultButton(DefaultAnswer(buttons) == MsgAnswer::Ok ? QMessageBox::Ok : QMessageBox::Yes);
  box.setEscapeButton(escape);
  switch (box.exec()) {
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: return MsgAnswer::Ok;
  }
}

std::string QtDialogFilter(const std::string& filter) {
  const DialogFilter f = ParseDialogFilter(filter);
  std::string out = f.Description + " (";
  // Qt separates the patterns inside the parentheses by blanks, so the first gets none in front.
  for (std::size_t i = 0; i < f.Patterns.size(); ++i) out += (i ? " " : "") + f.Patterns[i];
  return out + ")";
}

namespace {

QString StartFolder(const std::string& path) {
  if (path.empty()) return QString();
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// An empty name means the dialog was cancelled; path then keeps the value that served as the
// starting folder.
bool Chosen(const QString& name, std::string& path) {
  if (name.isEmpty()) return false;
  path = QFile::encodeName(QFileInfo(name).absoluteFilePath()).toStdString();
  return true;
}

}  // namespace

bool QtFileDialogs::OpenFile(const std::string& filter, std::string& path) {
  return Chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), StartFolder(path),
                                             QString::fromStdString(QtDialogFilter(filter))),
                path);
}

bool QtFileDialogs::SaveFile(const std::string& filter, std::string& path) {
  // The commands ask about an existing file themselves.
  return Chosen(QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), StartFolder(path),
                                             QString::fromStdString(QtDialogFilter(filter)), nullptr,
                                             QFileDialog::DontConfirmOverwrite),
                path);
}

// The connected lambda holds this and has no context object that would end the connection, so it
// must be cut before the object goes.
QtDesktop::~QtDesktop() { QObject::disconnect(connection_); }

void QtDesktop::Beep() {
  if (!silent_) QApplication::beep();
}

int QtDesktop::ScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

int QtDesktop::ScreenHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

Rect QtDesktop::TaskbarRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen there is nothing to derive the taskbar from, and the caller gets a
  // default rectangle.
  if (!screen) return {};
  return TaskbarFromGeometry(FromQRect(screen->geometry()), FromQRect(screen->availableGeometry()));
}

void QtDesktop::SetActivationHandler(std::function<void()> handler) {
  // Cutting the old connection first keeps a second call from running the handler twice per
  // activation; an empty handler simply switches the notice off.
  QObject::disconnect(connection_);
  handler_ = std::move(handler);
  if (!handler_) return;
  connection_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState st) {
    if (st == Qt::ApplicationActive && handler_) handler_();
  });
}

}  // namespace velk::platform
