#!/usr/bin/env python3
"""Writes the VELK fixture files of the tests and the examples.

Each file is cp1251 text with CR LF line endings, in the exact form the writer
produces, so that reading and writing one back gives the same bytes. Run from
anywhere; the files are committed, run this only to change them.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")


def header(name, new_flag, level_lock, kind, scroll_x, cur_line_no, cursor_x, tab_no, scroll_y,
           r1, r2, r3, left, top, view_cols, view_rows):
    fields = [new_flag, level_lock, kind, scroll_x, cur_line_no, cursor_x, tab_no, scroll_y,
              r1, r2, r3, left, top, view_cols, view_rows]
    return name + "," + ",".join(str(f) for f in fields)


def columns(*borders):
    assert borders[0] == 1
    return ",".join(str(b) for b in borders)


def row(seq, node_pos, line_no, cells, head_no=0, kind=0):
    """A row line; `cells` is a list of texts (body) or of (span, text) pairs (header)."""
    fields = "0,0,0,%d,%d,%d,%d,%d" % (seq, node_pos, kind, head_no, line_no)
    if head_no:
        return fields + "".join("#{%d}%s" % (n, t) for n, t in cells) + "#0"
    return fields + "#0" + "".join(t + "#0" for t in cells)


def write(path, lines):
    with open(path, "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp1251"))


# A two-level tree under two header rows whose first row has cells spanning
# two columns; a group of two rows (one of Kind 9), a cell with a leading
# blank, an empty Name.
write(os.path.join(HERE, "tree.orv"), [
    header("", 0, 0, 4, 0, 6, 12, 0, 0, 0, 0, 0, 10, 20, 74, 19),
    columns(1, 11, 21, 29, 37),
    row(0, 21, 1, [(2, "Структура"), (2, "Показатели")], head_no=1),
    row(0, 0, 2, [(1, "Цех"), (1, "Участок"), (1, "Кол-во"), (1, "Цена")], head_no=2),
    row(0, 1, 4, ["Цех 1", "Токарный", "5", "100"]),
    row(1, 11, 6, ["", "Сборка", "3", "120,50"]),
    row(2, 11, 7, ["", "", "2", "80"], kind=9),
    row(0, 1, 9, ["Цех 2", "Сварка", "4", " 150"]),
    "<Notadrt>",
])

# A stored base: a work sheet (Kind 40) named TCTB whose first row is a header
# row of one cell over every column, a names row and a types row (C, c, $, and
# an empty cell), then records.
write(os.path.join(HERE, "base.bdt"), [
    header("TCTB", 0, 0, 40, 0, 7, 10, 0, 0, 0, 0, 0, 0, 0, 32000, 32000),
    columns(1, 8, 20, 30, 40),
    row(0, 8, 1, [(4, "Склад")], head_no=1),
    row(0, 1, 3, ["Код", "Товар", "Цена", "Дата"]),
    row(0, 1, 5, ["C", "c", "$", ""]),
    row(0, 1, 7, ["1", "Гвозди", "12,50", "01.02.25"]),
    row(0, 1, 9, ["2", "Шурупы", "1 234,00", "15.03.25"]),
    "<Notadrt>",
])

# Every header field away from zero (negative positions too), a Cyrillic Name
# with ё, and AddrLines with an empty line among them.
write(os.path.join(HERE, "addr.orv"), [
    header("Отчёт", 26, 100, 4, 3, 5, 8, 0, 1, 7, 8, 9, -4, -12, 60, 15),
    columns(1, 6, 16),
    row(0, 6, 1, [(1, "Ном"), (1, "Имя")], head_no=1),
    row(0, 1, 3, ["1", "Ёлка"]),
    row(0, 1, 5, ["2", "ёжик"]),
    "<adrt>",
    "C:\\Данные\\склад.bdt",
    "",
    "Итого;12",
])

# "<adrt>" as the last line: an empty AddrLines.
write(os.path.join(HERE, "empty_adrt.orv"), [
    header("Sys", 0, 0, 0, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 77, 19),
    columns(1, 3, 6),
    row(0, 3, 1, [(1, "A"), (1, "B")], head_no=1),
    row(0, 1, 3, ["x", "y"]),
    "<adrt>",
])

# The examples: a small staff table and the configuration file.
write(os.path.join(EXAMPLES, "sample.orv"), [
    header("", 0, 0, 4, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 77, 19),
    columns(1, 14, 28, 42, 52),
    row(0, 28, 1, [(2, "Штат"), (2, "Сведения")], head_no=1),
    row(0, 0, 2, [(1, "Отдел"), (1, "Сотрудник"), (1, "Должность"), (1, "Оклад")], head_no=2),
    row(0, 1, 4, ["Бухгалтерия", "Иванова А.", "Главбух", "85 000"]),
    row(0, 14, 6, ["", "Петров Б.", "Кассир", "52 000"]),
    row(0, 1, 8, ["Склад", "Сидоров В.", "Кладовщик", "48 500"]),
    row(1, 14, 10, ["", "Орлова Г.", "Учётчица", "44 000"]),
    row(2, 14, 11, ["", "", "(полставки)", ""]),
    "<Notadrt>",
])

write(os.path.join(EXAMPLES, "VelkSys.cfg"), [
    header("", 0, 0, 0, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 77, 19),
    columns(1, 3, 6),
    row(0, 3, 1, [(1, ""), (1, "")], head_no=1),
    row(0, 1, 3, ["", ""]),
    "<Notadrt>",
])
