// The checks a save of a base runs over the base window before anything is
// written: unknown values of the fixed columns made explicit, then the root
// values, the formulas, the uniqueness of keys among siblings and the values
// of the number and date columns.
#pragma once

#include "model/records.h"
#include "model/session.h"

namespace velk {

// The messages of the checks (UTF-8).
inline constexpr const char* kRootValueRequired = "    Значение в корне надо задавать обязательно     ";
inline constexpr const char* kRootFormulaRefused =
    "    В корне задавать формулы нельзя.Восстанавливаю предыдущее значение     ";
inline constexpr const char* kColumnFormulaRefused =
    "  В этой колонке нельзя использовать формулы.Восстанавливаю прежнее значение   ";
inline constexpr const char* kKeyNotANumber = "  В данном есть не цифра   ";
inline constexpr const char* kDuplicateKey = "Дублирование имени:  ";

// Whether `row` is the head of a node in fixed column `col`: the first row of
// a group whose node starts at `col` or left of it.
bool IsNodeHead(const uzel* row, const uzel* col);

// In every fixed column after the root column that is not computed, an empty
// cell of a node (from the first record on) becomes "?": a value not known.
// code is always 0. Works on the current context (the base window).
void FillMissingValues(Session& s, int& code);

// Checks the current base window (context loaded) before a save. True when it
// may be saved: the cursor on the first column of the condition row. False
// after the first fault's message, with the cursor on the cell concerned;
// formulas refused in the root column and in the inner fixed columns were
// replaced by their previous values from the column notes.
bool CheckBaseValues(Session& s);

// The equality form of a key value of a column of kind `kind`: two values
// are the same key exactly when their forms are equal. Numbers by value
// (" " and "?" as 0), dates by their moment ("?", "0" and empty missing),
// other kinds upper-cased. False for a number or date that does not read;
// `form` then holds the upper-cased text.
bool KeyForm(Session& s, char kind, const std::string& text, std::string& form);

}  // namespace velk
