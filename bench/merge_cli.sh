#!/bin/sh
# velk-cli merge of 100 000 records into a base of 1 000 000: time and peak
# memory. Usage: bench/merge_cli.sh BUILD_DIR [RECORDS] [EDITS]
set -eu
build=${1:-build}
records=${2:-1000000}
edits=${3:-100000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir" "$records" "$edits" <<'PY'
import sys
d, n, e = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def row(pos, line, cells):
    return "0,0,0,0,%d,0,0,%d#0" % (pos, line) + "".join(c + "#0" for c in cells) + "\r\n"
with open(d + "/base.bdt", "w", newline="") as f:
    f.write("TCTB,0,0,40,0,3,2,0,0,0,0,0,0,0,32000,32000\r\n1,10,19,30,39,48,59\r\n0,0,0,0,19,0,1,1#{6}#0\r\n")
    line = 3
    f.write(row(1, line, ["Group", "Item", "Name", "Qty", "Price", "DTNow"])); line += 2
    f.write(row(1, line, ["C", "F", "C", "F", "$", "D"]))
    for i in range(n):
        line += 2
        root = i % 10 == 0
        f.write(row(1 if root else 10, line, ["G%06d" % (i // 10) if root else "", str(i % 10 + 1), "N%d" % i, str(i % 1000), "1,50", "01.12.2026"]))
    f.write("<Notadrt>\r\n")
with open(d + "/edits.orv", "w", newline="") as f:
    f.write(",0,0,4,0,3,2,0,0,0,0,0,0,0,77,19\r\n1,10,19,30\r\n0,0,0,0,19,0,1,1#{3}#0\r\n")
    line = 3
    f.write(row(1, line, ["Group", "Item", "Qty"]))
    groups = n // 10
    step = max(1, groups * 2 // e)
    g = k = 0
    while k < e and g < groups:
        line += 2; f.write(row(1, line, ["G%06d" % g, "1", "7"]))
        line += 2; f.write(row(1, line, ["", "11", "8"]))
        k += 2; g += step
    f.write("<Notadrt>\r\n")
PY
/usr/bin/time -v "$build/velk-cli" merge "$dir/base.bdt" "$dir/edits.orv" "$dir/out.bdt" 2>&1 |
  grep -E "inserted|updated|Elapsed|Maximum resident"
