#!/usr/bin/env bash
# Makes the pictures of the user guide with the editor's own --screenshot,
# on a small virtual screen, from the sample tables:
#
#   docs/guide/make_pictures.sh [BUILD_DIR]      # default: build
#
# BUILD_DIR holds velk and velk-cli. The editor runs in examples/ (it needs
# VelkSys.cfg there) with a home of its own, so that the desktop registration
# of its start touches nothing of the user's. The pictures are committed; run
# this only to change them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-build}
[[ $build == /* ]] || build=$root/$build
guide=$root/docs/guide
tables=$root/examples

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run"
chmod 700 "$home/run"

# shot PICTURE WIDTH HEIGHT FILE...: the main window on a screen of that size.
shot() {
  local picture=$1 width=$2 height=$3
  shift 3
  (cd "$root/examples" &&
    env HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" \
      XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" \
      xvfb-run -a -s "-screen 0 ${width}x${height}x24" \
      "$build/velk" --screenshot="$guide/$picture" "$@")
  echo "make_pictures: $picture"
}

# The calculated copy of the sales table, as the calculate button leaves it.
"$build/velk-cli" calc "$tables/sales.orv" "$home/sales.orv"
# The table copy of the stock list with two conditions, as velk-cli run
# writes it (the chapter on bases shows the same command).
"$build/velk-cli" run "$tables/stock.bdt" "$home/kopiya.orv" 'Склад=<>Восток' 'Кол=>=50' >/dev/null

shot okno.png 700 360 "$tables/sample.orv" "$tables/store.orv" "$tables/sales.orv"
shot derevo.png 700 330 "$tables/store.orv"
shot formuly.png 720 300 "$tables/sales.orv"
shot raschet.png 720 300 "$home/sales.orv"
shot kopiya.png 720 260 "$home/kopiya.orv"
shot postavka.png 720 260 "$tables/postavka.orv"
