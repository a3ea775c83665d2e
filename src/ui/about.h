// The about box of the help menu.
#pragma once

#include <QDialog>

namespace velk::ui {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace velk::ui
