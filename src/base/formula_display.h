// The formula display of a base: the first record of the base window "GNRL"
// shows, in its computed columns, either the values the run of the base
// computed or the formulas the stored-base sheet "TCTB" keeps for them. The
// main window's tool button "Показать формулы" (RadBut) is down while the
// formulas are shown, up while the values are, and disabled when the base
// has no computed column (SubMode 0).
//
// The values a formula hides are kept in the base window's record
// (okno2::ComputedValues), one entry per computed column, so that they come
// back as they were, an empty value (a formula that could not be computed)
// included.
#pragma once

#include "model/session.h"

namespace velk {

// What the display is asked for.
inline constexpr int kShowByButton = 0;    // formulas when RadBut is down, else values
inline constexpr int kShowValues = 1;      // the values
inline constexpr int kShowFormulas = 12;   // the formulas
inline constexpr int kRebuildValues = 777;  // keep the values the run has just shown

// The formula display of the base window "GNRL". It acts only while an
// opened base is the active one ("Открыть базу" checked) and the base window
// has a first record; otherwise nothing changes and the answer is false.
// - kShowFormulas: each computed column's formula (the stored-base sheet's
//   first-record cell, when it is a formula) goes into the first record; the
//   value it replaces is kept. A cell that already holds a formula keeps it
//   (it may be one the user is changing).
// - kShowValues: each kept value goes back over its column's formula. A
//   cell that shows a value already, or a formula the user has changed
//   since (it differs from the stored one), is left as it is.
// - kRebuildValues (after a run): the values now in the first record are
//   kept afresh; RadBut goes up, enabled when the stored base has a computed
//   column (every column but its last), and SubMode becomes 1, or 0 when it
//   has none. No formula error is shown: the run has checked them.
// - kShowByButton: formulas or values by RadBut.
// While the base has computed columns (SubMode 1 or 12), SubMode and RadBut
// follow what is shown (12 and down for the formulas, 1 and up for the
// values). The cursor keeps its cell; a scrolled view goes back to the top
// with the cursor on the first record. The base window ends current, its
// context stored; true: repaint it (code 1).
bool ShowFormulas(Session& s, int what);

}  // namespace velk
