#!/usr/bin/env python3
"""Writes the sample tables of the user guide (examples/store.orv, examples/sales.orv).

They are installed with the editor beside its own sample, and the guide's
pictures show them (make_pictures.sh). Each file is cp1251 text with CR LF
line endings in the VELK data format. The files are committed; run this only
to change them.
"""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def header(cur_line_no, cursor_x, view_cols=77, view_rows=19):
    # Name, NewFlag, LevelLock, Kind, ScrollX, CurLineNo, CursorX, TabNo,
    # ScrollY, Reserved1..3, Left, Top, ViewCols, ViewRows.
    fields = [0, 0, 4, 0, cur_line_no, cursor_x, 0, 0, 0, 0, 0, 0, 0, view_cols, view_rows]
    return "," + ",".join(str(f) for f in fields)


def columns(*borders):
    assert borders[0] == 1
    return ",".join(str(b) for b in borders)


def row(seq, node_pos, line_no, cells, head_no=0):
    """A row line; `cells` is a list of texts (body) or of (span, text) pairs (header)."""
    fields = "0,0,0,%d,%d,0,%d,%d" % (seq, node_pos, head_no, line_no)
    if head_no:
        return fields + "".join("#{%d}%s" % (n, t) for n, t in cells) + "#0"
    return fields + "#0" + "".join(t + "#0" for t in cells)


def write(name, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp1251"))


# Sales of a chain of shops by quarter: two tree levels (branch, shop), a
# formula and row and column sums waiting for the calculate button.
write("sales.orv", [
    header(6, 44),
    columns(1, 10, 23, 33, 43, 53, 63, 75),
    row(0, 23, 1, [(2, "Сеть"), (5, "Выручка")], head_no=1),
    row(0, 0, 2, [(1, "Филиал"), (1, "Магазин"), (1, "I кв."), (1, "II кв."), (1, "III кв."),
                  (1, "IV кв."), (1, "Год")], head_no=2),
    row(0, 1, 4, ["Север", "Центральный", "120", "135", "128", "150", "S<"]),
    row(0, 10, 6, ["", "Вокзальный", "80", "95", "2*45", "101", "S<"]),
    row(0, 1, 8, ["Юг", "Морской", "210", "230", "260", "240", "S<"]),
    row(0, 10, 10, ["", "Рыночный", "60", "64", "70", "75", "S<"]),
    row(0, 10, 12, ["", "Новый", "", "", "15+12", "48", "S<"]),
    row(0, 1, 14, ["Итого", "", "S^", "S^", "S^", "S^", "S^"]),
    "<Notadrt>",
])

# A store: three tree levels (store, section, goods) and a row group of two
# lines whose note goes on in its second line.
write("store.orv", [
    header(10, 47),
    columns(1, 11, 23, 38, 46, 66),
    row(0, 38, 1, [(3, "Структура склада"), (2, "Остатки")], head_no=1),
    row(0, 0, 2, [(1, "Склад"), (1, "Раздел"), (1, "Товар"), (1, "Кол-во"), (1, "Примечание")], head_no=2),
    row(0, 1, 4, ["Главный", "Крепёж", "Гвозди 50 мм", "1200", ""]),
    row(0, 23, 6, ["", "", "Шурупы 4х40", "800", ""]),
    row(0, 11, 8, ["", "Краски", "Эмаль белая", "35", ""]),
    row(1, 23, 10, ["", "", "Грунт ГФ-021", "12", "годен"]),
    row(2, 23, 11, ["", "", "", "", "до 01.06.26"]),
    row(0, 1, 13, ["Северный", "Инструмент", "Молоток", "40", ""]),
    row(0, 23, 15, ["", "", "Ножовка", "25", ""]),
    row(0, 11, 17, ["", "Садовый", "Лопата", "18", "со склада Главный"]),
    "<Notadrt>",
])

# A delivery to the stock list of the examples (stock.bdt), to be merged into
# it with velk-cli merge: the first body row names columns of the base, both
# key columns among them; a key cell left empty belongs to the record above.
write("postavka.orv", [
    header(5, 10),
    columns(1, 9, 13, 22, 26, 31),
    row(0, 13, 1, [(2, "Ключ"), (3, "Поставка")], head_no=1),
    row(0, 1, 3, ["Склад", "Код", "Товар", "Кол", "Цена"]),
    row(0, 1, 5, ["Восток", "2", "", "40", ""]),
    row(0, 9, 7, ["", "8", "Шплинты", "300", "0,05"]),
    row(0, 1, 9, ["Юг", "1", "Саморезы", "500", "0,20"]),
    "<Notadrt>",
])
