// The images of the tool bar, the tabs and the program: small pictures drawn
// here, or the desktop theme's icon where it has a fitting one.
#pragma once

#include <QIcon>

namespace velk::ui {

enum class IconKind {
  NewTable, NewBase, OpenTable, OpenBase, Save, InsertRow, DeleteRow, InsertColumn, DeleteColumn,
  GeneralInput, Formulas, TableCopy, Calculate, Print, Close, TableTab, BaseTab, Program
};

QIcon MakeIcon(IconKind kind);

}  // namespace velk::ui
