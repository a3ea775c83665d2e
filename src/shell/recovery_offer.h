// The recovery copies as the editor uses them (files/recovery.h): which
// windows are written at the next turn of the background writer, and the
// question at start-up about the copies a run that ended left behind.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "files/recovery.h"
#include "model/session.h"

namespace velk::shell {

// The editor looks at its windows this often; it hands the changed ones to
// the writer once the user has paused for kRecoveryPauseMs (taking the
// snapshot costs a moment in a large table), or when changes have waited
// kRecoveryLongestWaitMs for a pause.
inline constexpr int kRecoveryIntervalMs = 500;
inline constexpr int kRecoveryPauseMs = 1000;
inline constexpr int kRecoveryLongestWaitMs = 20000;

inline constexpr const char* kRecoveryFound = "Найдены несохранённые изменения";
inline constexpr const char* kRecoveryAsk =
    "Восстановить?\n\"Да\" открывает их, \"Нет\" оставляет на потом, \"Отмена\" удаляет их.";
inline constexpr const char* kRecoveryDamaged = "Копия несохранённых изменений повреждена и не будет использована: ";

// What the editor knows about its windows' copies.
struct RecoveryState {
  std::set<int> Changed;  // windows that may have changed since their copy was written
  std::set<int> Written;  // windows that have a copy
};

// One turn: every table window with unsaved changes that changed since its
// copy was written (or has none yet) is handed to the writer as a snapshot,
// stamped with `now`; a window whose changes were saved loses its copy.
void RecoveryTurn(Session& s, RecoveryWriter& writer, RecoveryState& state, std::int64_t now);

// A window closed: its copy goes.
void RecoveryWindowClosed(RecoveryWriter& writer, RecoveryState& state, int handle);

// The question about the copies that can be used: their files (or captions)
// and times of the last change, in local time.
std::string RecoveryQuestion(const std::vector<RecoveryCopy>& copies);

}  // namespace velk::shell
