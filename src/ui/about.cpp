/*
 * Builds a modal dialog entirely in its constructor: the program icon beside the product name and
 * version, and below them an OK button that closes it through accept().
 */
#include "ui/about.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/icons.h"

namespace velk::ui {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  setModal(true);
  auto* picture = new QLabel(this);
  picture->setPixmap(MakeIcon(IconKind::Program).pixmap(48, 48));
  auto* product = new QLabel(QStringLiteral("VELK system"), this);
  product->setObjectName(QStringLiteral("ProductName"));
  auto* version = new QLabel(QStringLiteral("Version 1.0"), this);
  version->setObjectName(QStringLiteral("Version"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // Created without a parent, like the row below: addLayout passes each to its enclosing layout,
  // so the dialog ends up owning both.
  auto* texts = new QVBoxLayout;
  texts->addWidget(product);
  texts->addWidget(version);
  texts->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(texts);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // Keeps the dialog at its size hint: the user cannot resize it, and it follows its contents.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace velk::ui
