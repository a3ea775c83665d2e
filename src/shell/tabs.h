// The tab strip of the main window and the switching between table windows:
// which window a tab selects, the parking and activating of bases (only one
// base at a time carries the names "GNRL" and "TCTB", the others are parked
// as "GNRL." + n and "TCTB." + n, n the handle of the base window), the
// base-related tool buttons after a switch, the close button of the strip
// with the renumbering of the tabs, the main window's close question, and
// the update of the tool buttons whenever the application is idle.
//
// Plain computations over the session: the tab sheets, the tab numbers and
// the button states are data in s.Shell. What they need of the table
// windows themselves (which one is in front, bringing one forward, sending it
// a message, closing it) goes through TableWindows.
#pragma once

#include <string>

#include "model/session.h"
#include "platform/table_windows.h"

namespace velk::shell {

using platform::TableWindows;

// The main window's close question, asked once for each open table window.
inline constexpr const char* kCloseFormQuestion = "   Закрыть форму   ?";
// Tab captions of a base while it is being defined.
inline constexpr const char* kNewBaseFromOpenCaption = "AS NewBD";
inline constexpr const char* kNewBaseCaption = "New DataBase";
// Tab numbers 1..24 are given out (of the 25 sheets).
inline constexpr int kMaxTabNo = 24;

// The lowest tab number 1..24 not in TabSet, now added to it; -1 when all
// are taken.
int NextFreeTab(Session& s);
// Gives CurWin a tab: the next free number, the registry brought in line
// with the front window, the sheet shown with `image` and `caption` (UTF-8)
// and made active. Nothing for the stored-base sheet "TCTB" or when every
// number is taken.
void AssignTab(Session& s, TableWindows& w, int image, const std::string& caption);

// Makes CurWin the record of the active tab, brings its window to the front
// and makes it the current window of the first record, its context loaded
// and stored. Without such a record CurWin ends at the last record.
void FrontWindowOfActiveTab(Session& s, TableWindows& w);
// Makes CurWin the record of the front window (the last record when none has
// its handle), releases the formula button, and either activates the base
// when that record is "GNRL", or sets New base by whether a base is active,
// turns off the table copy and loads the window's context.
void SyncToTopWindow(Session& s, TableWindows& w);
// Parks the active base: "GNRL" and "TCTB" become "GNRL." + n and
// "TCTB." + n (n the base window's handle), the formula button's state kept
// in the base window's SubMode. -1 when there is no active base or its
// stored-base sheet is missing.
int ParkActiveBase(Session& s);
// Makes the base window `name` the active one: a parked pair ("GNRL." + n)
// gets the names "GNRL" and "TCTB" back; then its context, the base buttons
// and the formula button from its SubMode. -1 when the parked pair's sheet
// is missing (nothing is renamed then).
int ActivateBase(Session& s, TableWindows& w, const std::string& name);
// The base-related buttons after a switch, from the current context.
void UpdateBaseButtons(Session& s);
// Code 1: FrontWindowOfActiveTab; 22: ParkActiveBase (status its result);
// 123: the switch to the window of the active tab, coming from the window
// named `previous`. status is 0, or -1 when a base pair was incomplete (the
// switch then stops before the tab-change message).
void SwitchToWindow(Session& s, TableWindows& w, int code, int& status, const std::string& previous);
// The user selected the tab s.Shell.ActiveTab.
void TabChange(Session& s, TableWindows& w);

// The window whose tab stands for a record, and the tab's caption (UTF-8).
// Window is null when the record's tab would belong to a window that does
// not exist.
struct TabLabel {
  okno2* Window = nullptr;
  std::string Caption;
};
TabLabel TabCaption(const Session& s, okno2& r);
// The name of the window to show after CurWin (the closing window) closed;
// may be empty.
std::string NameAfterClose(Session& s);
// Gives the remaining windows the tabs 1..k in registry order, hides the
// other sheets, and makes "GNRL" current, else the record named `after`, else
// the last record; its tab becomes the active one.
void RebuildTabs(Session& s, const std::string& after);

// The close button of the tab strip: the front window's close request asks
// about saving; unless the user kept the window, it closes and the tabs are
// renumbered; then the window of the active tab comes to the front.
void CloseButton(Session& s, TableWindows& w);
// The main window is asked to close: the close question for each window open
// at the start, OK closing one through the close button. True when the main
// window may close: every window closed. Cancel, or a window that stayed
// open (its save question cancelled), keeps the main window open.
bool CloseQuery(Session& s, TableWindows& w);

// The update whenever the application is idle, `windows` table windows open:
// save, print and calculate follow whether a table window is current, the
// tab strip is shown only while a window is open, and without windows only
// the new and open commands stay enabled.
void IdleUpdate(Session& s, int windows);

}  // namespace velk::shell
