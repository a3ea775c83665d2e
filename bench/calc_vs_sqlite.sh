#!/usr/bin/env bash
# velk-cli calc against sqlite3 doing the same sums from the same data, in the
# same run: a table of N rows (a name and five numbers each, a row sum in every
# row, a column sum under every number column and under the row sums) for
# velk-cli, the same rows as CSV for sqlite3, which imports them, adds up the
# same sums and exports the table with them. Prints the wall time and the peak
# memory (/usr/bin/time) of each, the best of RUNS runs, and the sizes of the
# inputs.
#
#   bench/calc_vs_sqlite.sh [BUILD_DIR] [ROWS...]     (default: build 100000 1000000)
#   RUNS=3 (default) KEEP=1 (keep the generated files in the temporary folder)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
[[ $build == /* ]] || build=$root/$build
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(100000 1000000)
runs=${RUNS:-3}
cli=$build/velk-cli
[[ -x $cli ]] || { echo "calc_vs_sqlite: no $cli (build first)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "calc_vs_sqlite: sqlite3 is not installed (Debian package sqlite3)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "calc_vs_sqlite: /usr/bin/time is not installed (Debian package time)" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/velk-calc-vs-sqlite.XXXXXX")
[[ -n ${KEEP:-} ]] || trap 'rm -rf "$dir"' EXIT

# The table: a fixed level column, Name, A..E and Sum.
make_table() {
  awk -v n="$1" 'BEGIN {
    printf ",0,0,4,0,3,9,0,0,0,0,0,0,0,77,19\r\n1,4,15,26,37,48,59,70,83\r\n"
    printf "0,0,0,0,4,0,1,1#{1}L#{1}Name#{1}A#{1}B#{1}C#{1}D#{1}E#{1}Sum#0\r\n"
    line = 1
    for (i = 0; i < n; i++) {
      line += 2
      printf "0,0,0,0,1,0,0,%d#0#0N%d#0%d#0%d#0%d#0%d#0%d#0S<#0\r\n", line, i, i % 1000, i % 97, (i * 7) % 100, i % 13, (i * 3) % 1000
    }
    printf "0,0,0,0,1,0,0,%d#0#0Total#0S^#0S^#0S^#0S^#0S^#0S^#0\r\n<Notadrt>\r\n", line + 2
  }'
}

make_csv() {
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; i++) printf "N%d,%d,%d,%d,%d,%d\n", i, i % 1000, i % 97, (i * 7) % 100, i % 13, (i * 3) % 1000
  }'
}

# Best wall time (s) and the peak memory (KiB) of that run, of `runs` runs.
best_of() {
  local best="" mem="" t m
  for ((r = 0; r < runs; r++)); do
    /usr/bin/time -f "%e %M" -o "$dir/time" "$@" >/dev/null
    read -r t m <"$dir/time"
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; mem=$m; fi
  done
  echo "$best $mem"
}

printf "%-9s %-20s %8s %10s %12s\n" rows program seconds "peak KiB" "input bytes"
for n in "${sizes[@]}"; do
  make_table "$n" >"$dir/t$n.orv"
  make_csv "$n" >"$dir/t$n.csv"
  cat >"$dir/t$n.sql" <<EOF
CREATE TABLE t(name TEXT, a REAL, b REAL, c REAL, d REAL, e REAL);
.mode csv
.import $dir/t$n.csv t
.once $dir/t$n.out.csv
SELECT name, a, b, c, d, e, a + b + c + d + e FROM t
UNION ALL SELECT 'Total', sum(a), sum(b), sum(c), sum(d), sum(e), sum(a + b + c + d + e) FROM t;
EOF
  read -r vt vm < <(best_of "$cli" calc "$dir/t$n.orv" "$dir/t$n.out.orv")
  read -r qt qm < <(best_of sqlite3 :memory: ".read $dir/t$n.sql")
  printf "%-9s %-20s %8s %10s %12s\n" "$n" "velk-cli calc" "$vt" "$vm" "$(stat -c %s "$dir/t$n.orv")"
  printf "%-9s %-20s %8s %10s %12s\n" "$n" "sqlite3" "$qt" "$qm" "$(stat -c %s "$dir/t$n.csv")"
  # The sums agree: velk's last row against sqlite3's.
  tail -n 2 "$dir/t$n.out.orv" | head -n 1 | tr -d '\r' | sed 's/^[^#]*//' >"$dir/velk-total"
  tail -n 1 "$dir/t$n.out.csv" >"$dir/sqlite-total"
  echo "          velk total: $(cat "$dir/velk-total")"
  echo "          sqlite total: $(cat "$dir/sqlite-total")"
done
