// The private messages between the main window and the table windows. They
// are handled at once by the receiver (never queued); the numbers follow the
// system's message base 0x400.
#pragma once

namespace velk::shell {

inline constexpr int kUserBase = 0x400;

// To a table window.
inline constexpr int kMsgRepaint = 0x401;       // wParam: repaint code (101: after the base action gate)
inline constexpr int kMsgInsertRow = 0x403;     // insert a row
inline constexpr int kMsgDeleteRow = 0x404;     // delete the current row or node
inline constexpr int kMsgInsertColumn = 0x405;  // insert a column
inline constexpr int kMsgDeleteColumn = 0x406;  // delete the current column
inline constexpr int kMsgBaseInput = 0x408;     // 0 general input of a base, 11 write it while closing
inline constexpr int kMsgFormulas = 0x409;      // formula display of a base
inline constexpr int kMsgReadBase = 0x412;      // read the opened base into the window
inline constexpr int kMsgCreateBase = 0x413;    // 2 a new base is defined, 4 the definition ends
inline constexpr int kMsgCalculate = 0x414;     // calculate the table
inline constexpr int kMsgCloseRequest = 0x415;  // ask whether to save, tell the main window
inline constexpr int kMsgTabChanged = 0x416;    // popup menu state after a tab change or switch

// To the main window.
inline constexpr int kMainCycleWindows = 0x401;  // lParam 77 nothing, 1 next window, else previous
inline constexpr int kMainButtonStates = 0x403;  // wParam 1 new table, 2 table window, 3 base window

// Repaint codes the system sends; all but kRepaintAfterGate re-decide the
// scroll bars.
inline constexpr int kRepaintFull = 1;
inline constexpr int kRepaintAfterInsert = 2;
inline constexpr int kRepaintAfterUpDown = 3;
inline constexpr int kRepaintAfterDelete = 6;
inline constexpr int kRepaintAfterOpen = 7;
inline constexpr int kRepaintAfterGate = 101;

}  // namespace velk::shell
