// The system shell of the editor: that of the process, with the desktop's
// own way of opening a document (Qt's desktop services, which hand the file
// to the desktop's opener as one argument).
#pragma once

#include "platform/system_shell.h"

namespace velk::platform {

class QtSystemShell final : public PosixSystemShell {
 public:
  bool OpenDocument(const std::string& path) override;
};

}  // namespace velk::platform
