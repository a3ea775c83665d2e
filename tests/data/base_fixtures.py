#!/usr/bin/env python3
"""Writes the base files (.bdt) of the tests and the examples.

A base file is a VELK file whose record is named TCTB (a work sheet, kind 40):
one header row, the names row, the types row, then the records, each row a
node of its own whose NodePos is the start of the fixed column its node
starts in. Run from anywhere; the files are committed.
"""
import os

from make_fixtures import HERE, EXAMPLES, header, columns, row, write


def base(path, names, types, fixed, records):
    """records: (level, cells) with level the 1-based fixed column the node starts in."""
    table = [names, types] + [cells for _, cells in records]
    widths = [max(1, max(len(r[j]) for r in table)) for j in range(len(names))]
    borders = [1]
    for w in widths:
        borders.append(borders[-1] + w + 1)
    lines = [header("TCTB", 0, 0, 40, 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 32000, 32000),
             columns(*borders),
             row(0, borders[fixed], 1, [(len(names), "")], head_no=1),
             row(0, 1, 3, names),
             row(0, 1, 5, types)]
    line = 5
    for level, cells in records:
        line += 2
        lines.append(row(0, borders[level - 1], line, cells))
    lines.append("<Notadrt>")
    write(path, lines)


STOCK_NAMES = ["Склад", "Код", "Товар", "Кол", "Цена", "Сумма", "DTNow"]
STOCK_TYPES = ["C", "F", "C", "F", "$", "F", "D"]
STOCK = [
    (1, ["Восток", "1", "Болты М8", "120", "2,50", "Кол*Цена", "01.02.2025"]),
    (2, ["", "2", "Гайки М8", "0", "1,20", "", "15.03.2025"]),
    (2, ["", "7", "Шайбы", "", "0,40", "", "?"]),
    (1, ["Запад", "1", "Винты", "75", "4,00", "", "20.11.2026"]),
    (2, ["", "3", "Дюбели", "1 000", "0,10", "", "07.12.2026"]),
    (1, ["Центр", "4", "Клей", "12", "99,90", "", "05.05.2024"]),
]

# Three levels: a group, its subtotal computed over the group's items ("+A"
# sums column A), and the item.
TOTALS_NAMES = ["Группа", "Итог", "Ном", "A", "Прим", "DTNow"]
TOTALS_TYPES = ["C", "F", "F", "F", "C", "D"]
TOTALS = [
    (1, ["Краски", "+A", "1", "10,00", "белая", "01.03.2026"]),
    (3, ["", "", "2", "5,50", "", "01.03.2026"]),
    (2, ["", "", "3", "7", "синяя", "02.03.2026"]),
    (1, ["Лаки", "", "4", "3", "", "02.03.2026"]),
]

if __name__ == "__main__":
    for folder in (HERE, EXAMPLES):
        base(os.path.join(folder, "stock.bdt"), STOCK_NAMES, STOCK_TYPES, 2, STOCK)
    base(os.path.join(HERE, "totals.bdt"), TOTALS_NAMES, TOTALS_TYPES, 3, TOTALS)
    base(os.path.join(HERE, "empty.bdt"), STOCK_NAMES, STOCK_TYPES, 2, [])
