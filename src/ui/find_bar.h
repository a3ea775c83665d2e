// The find bar of a table window: a text field, "Найти далее", "Найти ранее"
// and the match-case box, laid over the window's top right corner, or over
// its bottom right corner while the cell found would be under it. It only
// collects what to look for; the table window runs the search.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace velk::ui {

class FindBar : public QFrame {
 public:
  explicit FindBar(QWidget* parent);

  // Shows the bar over the parent's top right corner with `text` selected
  // in the field, which takes the focus.
  void Open(const QString& text, bool matchCase);

  // Puts the bar in the top right corner, or in the bottom right one (above
  // `bottomMargin` pixels of the parent) when the top would cover `cell`.
  void Avoid(const QRect& cell, int bottomMargin);

  QLineEdit* Text = nullptr;
  QPushButton* Next = nullptr;
  QPushButton* Prev = nullptr;
  QCheckBox* MatchCase = nullptr;
  QToolButton* Close = nullptr;

  // A search forward (false) or backward (true) with the bar's text.
  std::function<void(bool backward)> OnFind;
  // The bar was closed (Escape or its close button).
  std::function<void()> OnClose;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace velk::ui
