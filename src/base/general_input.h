// The general input of a table window (the tool button "Общий Ввод ", Enter on
// the names row of a base, the close request of a base window): the one
// command by which the user commits a base.
//
// - A new base being defined (Mode 10, or 110 from an open base): the column
//   definitions and the values are checked, the save dialog chooses the base
//   file, the first save adds the time-stamp column "DTNow" and lays the
//   definitions into the stored-base sheet, the records are written and the
//   base is run again from the stored base.
// - An open base: the values are checked, the question "Сохранить изменения? "
//   decides between saving (merge into the stored base, write, run again),
//   keeping the edits, and reloading the records from the stored base. A base
//   whose only change is its condition row is run again without a question.
// - An ordinary table: its address list gets the name "NameBl1".
//
// The questions and dialogs go through the platform; the messages to the
// window itself (formula display, the end of a base definition) and to the
// main window through TableWindows; the button, menu and caption states are
// set in s.Shell and s.Menu. The caller makes the window's record current
// before and repaints the window afterwards.
#pragma once

#include <string>

#include "model/session.h"
#include "platform/table_windows.h"

namespace velk {

// The private messages a general input sends (the numbers of the messages
// between the windows of the desktop shell).
inline constexpr int kInputMsgRepaint = 0x401;      // to the window: repaint
inline constexpr int kInputMsgFormulas = 0x409;     // to the window: formula display
inline constexpr int kInputMsgCreateBase = 0x413;   // to the window: 4 ends the definition of a new base
inline constexpr int kInputMainButtons = 0x403;     // to the main window: 3 the buttons of a base window

// wParam of the general input.
inline constexpr int kInputCommit = 0;    // the button or the Enter key
inline constexpr int kInputClosing = 11;  // the window is closing: write, no run

// What a general input did.
inline constexpr int kInputTable = 0;      // an ordinary table: its address list named
inline constexpr int kInputRefused = -1;   // a check or the save failed (its message shown); nothing more done
inline constexpr int kInputStopped = 1;    // dialog or question cancelled, the base active elsewhere: nothing written
inline constexpr int kInputSaved = 2;      // written (and run again unless the window is closing)
inline constexpr int kInputRun = 3;        // run with its conditions; nothing to write
inline constexpr int kInputKept = 4;       // "No" to the save question: the edits and marks stay
inline constexpr int kInputReloaded = 5;   // "Cancel": the edits discarded, the records reloaded
inline constexpr int kInputUnchanged = 6;  // nothing changed since the last input

// The texts of the general input (UTF-8).
inline constexpr const char* kBaseSaveFilter = "ORV Files (*.bdt)";
inline constexpr const char* kBaseIsActive = "           Эта база активирована         ";
inline constexpr const char* kBaseOverwriteQuestion = "Файл с таким именем есть.Переписать?";
inline constexpr const char* kBaseSaveQuestion = "Сохранить изменения? ";
inline constexpr const char* kFormulaFault = "Ошибка в формуле :  ";
inline constexpr const char* kNewTableAddress = "NameBl1";

// The base window's captions set by reading and saving a base.
inline constexpr const char* kCaptionReadBase = "Read DataBase";
inline constexpr const char* kCaptionBaseEmpty = "DB Empty.Input Dates";

// The path a base is written to for a name chosen in the save dialog: a
// name whose extension (blanks trimmed, any letter case) is ".bdt" stays as
// chosen; one without an extension gets ".bdt" appended; another extension
// is replaced by ".bdt". A dot in a folder name is no extension.
std::string BasePathFor(const std::string& chosen);

// The general input of the current record's window (CurWin, the record of
// the window that got the message). `wParam` is kInputCommit or
// kInputClosing. Returns what it did (kInput...).
int GeneralInput(Session& s, platform::TableWindows& windows, int wParam);

// The base window (current) after a base has been opened: filled from the
// stored-base sheet (FillBaseWindow), captioned "Read DataBase", or
// "DB Empty.Input Dates" for a base without records.
void ReadBaseIntoWindow(Session& s);

}  // namespace velk
