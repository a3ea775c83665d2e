/*
 * Builds the bar's row of controls and passes its signals on to the OnFind and OnClose callbacks,
 * skipping a callback that is not set. The bar starts hidden; Open fills, places and shows it, and
 * Avoid moves it afterwards. Escape and the close button both hide the bar first and then call
 * OnClose.
 */
#include "ui/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace velk::ui {

namespace {
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

FindBar::FindBar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FindBar"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  Text = new QLineEdit(this);
  Text->setObjectName(QStringLiteral("FindText"));
  Text->setMinimumWidth(160);
  Next = new QPushButton(Q("Найти далее"), this);
  Next->setObjectName(QStringLiteral("FindNext"));
  Prev = new QPushButton(Q("Найти ранее"), this);
  Prev->setObjectName(QStringLiteral("FindPrev"));
  MatchCase = new QCheckBox(Q("Учитывать регистр"), this);
  MatchCase->setObjectName(QStringLiteral("FindMatchCase"));
  Close = new QToolButton(this);
  Close->setObjectName(QStringLiteral("FindClose"));
  Close->setText(QStringLiteral("\u00d7"));
  // A click leaves the focus in the text field, so Enter and typing go on working there.
  for (QWidget* w : std::initializer_list<QWidget*>{Next, Prev, MatchCase, Close}) w->setFocusPolicy(Qt::NoFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(4);
  row->addWidget(Text);
  row->addWidget(Next);
  row->addWidget(Prev);
  row->addWidget(MatchCase);
  row->addWidget(Close);
  connect(Next, &QPushButton::clicked, this, [this] { if (OnFind) OnFind(false); });
  connect(Prev, &QPushButton::clicked, this, [this] { if (OnFind) OnFind(true); });
  connect(Text, &QLineEdit::returnPressed, this, [this] { if (OnFind) OnFind(false); });
  connect(Close, &QToolButton::clicked, this, [this] {
    hide();
    if (OnClose) OnClose();
  });
  hide();
}

void FindBar::Open(const QString& text, bool matchCase) {
  // An empty `text` keeps an earlier entry: with "abc" in the field, Open("") leaves "abc".
  if (!text.isEmpty() || Text->text().isEmpty()) Text->setText(text);
  MatchCase->setChecked(matchCase);
  adjustSize();
  // Needs the width adjustSize has just set: a parent 600 wide and a bar 420 wide give x = 180.
  if (QWidget* p = parentWidget()) move(std::max(0, p->width() - width()), 0);
  show();
  raise();
  Text->setFocus();
  Text->selectAll();
}

void FindBar::Avoid(const QRect& cell, int bottomMargin) {
  QWidget* p = parentWidget();
  if (!p) return;
  const int x = std::max(0, p->width() - width());
  const QRect top(x, 0, width(), height());
  // The test uses the top position, not the present one, so the bar returns to the top once the
  // cell is clear. Parent height 400, margin 20 and bar height 30 give y = 350.
  move(x, top.intersects(cell) ? std::max(0, p->height() - bottomMargin - height()) : 0);
}

void FindBar::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    hide();
    if (OnClose) OnClose();
    return;
  }
  QFrame::keyPressEvent(e);
}

}  // namespace velk::ui
