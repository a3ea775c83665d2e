/*
 * Opens a document by decoding its path from the system's file name encoding into a local file URL
 * for the desktop.
 */
#include "ui/platform/qt_system_shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace velk::platform {

bool QtSystemShell::OpenDocument(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

}  // namespace velk::platform
