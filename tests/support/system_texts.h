// The system's own texts (messages, questions, notes) as the tests expect
// them, written out here once. A test compares what the program showed with
// these literals, never with the program's own constant: a constant compared
// with itself would pass whatever it says.
#pragma once

namespace velk::test::text {

// Reading and writing files.
inline constexpr const char* kNotVelk = "   Ошибка. Это не формат данных VELK   ";
inline constexpr const char* kCannotOpen = "Ошибка открытия файла\n";
inline constexpr const char* kNotRegularFile = "Not a regular file";
inline constexpr const char* kOverwrite = "Файл с таким именем есть.Переписать?";

// The start-up.
inline constexpr const char* kNoConfig = "  НЕ найден файл :VelkSys.cfg  ";

// Windows and tabs.
inline constexpr const char* kCloseForm = "   Закрыть форму   ?";

// The row and column commands and the keys.
inline constexpr const char* kRowQuestion = "Удалять строку?";
inline constexpr const char* kNodeQuestion = "Будет удален весь узел(группа строк).Удалять?";
inline constexpr const char* kColumnQuestion = "Удалять колонку?";
inline constexpr const char* kWidthLimit = "  Ширина логической части Ограничена шириной экрана ";

// Finding.
inline constexpr const char* kFindWrappedToTop = "Поиск продолжен с начала таблицы";
inline constexpr const char* kFindWrappedToBottom = "Поиск продолжен с конца таблицы";
inline constexpr const char* kFindNotFound = "Текст не найден";

// Recovery of unsaved changes.
inline constexpr const char* kRecoveryFound = "Найдены несохранённые изменения";
inline constexpr const char* kRecoveryDamaged = "Копия несохранённых изменений повреждена и не будет использована: ";

}  // namespace velk::test::text
