#!/usr/bin/env python3
"""Writes the fixture tables of the calculation run (calc_*.orv).

cp1251 text with CR LF line endings in the form the writer produces. The files
are committed; run this only to change them. The results the run must give are
written out in tests/calc/table_calc_test.cpp.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def header(kind, view_cols=77, view_rows=19):
    # Name, NewFlag, LevelLock, Kind, ScrollX, CurLineNo, CursorX, TabNo,
    # ScrollY, Reserved1..3, Left, Top, ViewCols, ViewRows
    return ",0,0,%d,0,3,2,0,0,0,0,0,0,0,%d,%d" % (kind, view_cols, view_rows)


def columns(*borders):
    return ",".join(str(b) for b in borders)


def row(seq, node_pos, line_no, cells, head_no=0):
    fields = "0,0,0,%d,%d,0,%d,%d" % (seq, node_pos, head_no, line_no)
    if head_no:
        return fields + "".join("#{%d}%s" % (n, t) for n, t in cells) + "#0"
    return fields + "#0" + "".join(t + "#0" for t in cells)


def write(name, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp1251"))


# An ordinary table: row sums (one written in lower case) in the last column
# and column sums in the last row, in columns too narrow for the totals.
write("calc_sums.orv", [
    header(4),
    columns(1, 8, 12, 16, 22),
    row(0, 8, 1, [(1, "Item"), (1, "Q1"), (1, "Q2"), (1, "Total")], head_no=1),
    row(0, 1, 3, ["a", "1", "2,5", "S<"]),
    row(0, 1, 5, ["b", "10", "20", "S<"]),
    row(0, 1, 7, ["c", "x", "100", "s<"]),
    row(0, 1, 9, ["Sum", "S^", "S^", "S^"]),
    "<Notadrt>",
])

# A sheet copied from a base (a work sheet: the column types come from its
# types row): formulas over the number columns, one that lacks a value and
# one that divides by zero, texts with a hyphen, and a formula in a text
# column, which is never computed.
write("calc_sheet.orv", [
    header(40, 32000, 32000),
    columns(1, 5, 14, 23, 27, 43, 57),
    row(0, 5, 1, [(6, "Склад")], head_no=1),
    row(0, 1, 3, ["Код", "Товар", "Price", "Qty", "Sum", "Note"]),
    row(0, 1, 5, ["C", "C", "F", "F", "$", "C"]),
    row(0, 1, 7, ["1", "Гвозди", "12,50", "4", "Price*Qty", "Цех-2"]),
    row(0, 1, 9, ["2", "Шурупы", "1 234,00", "2", "price * qty + 1", "north-south"]),
    row(0, 1, 11, ["3", "Болты", "", "3", "Price*Qty", "Иванов-Петров"]),
    row(0, 1, 13, ["4", "Гайки", "5", "0", "Price/Qty", "2+3*4"]),
    row(0, 1, 15, ["5", "Итого", "S^", "S^", "S^", ""]),
    "<Notadrt>",
])

# A tree: the rate of a group (an inner fixed column) applies to every item
# of the group.
write("calc_tree.orv", [
    header(40, 32000, 32000),
    columns(1, 8, 14, 18, 31),
    row(0, 14, 1, [(1, "Группа"), (1, "Изд."), (1, "Шт"), (1, "Сумма")], head_no=1),
    row(0, 1, 3, ["Rate", "Item", "Qty", "Cost"]),
    row(0, 1, 5, ["F", "C", "F", "F"]),
    row(0, 1, 7, ["2", "a", "3", "Rate*Qty"]),
    row(0, 8, 9, ["", "b", "4", "Rate*Qty"]),
    row(0, 1, 11, ["5", "c", "1", "Rate*Qty+Qty"]),
    row(0, 1, 13, ["", "Всего", "S^", "S^"]),
    "<Notadrt>",
])
