#!/usr/bin/env bash
# Makes the pictures of the user guide with the editor's own --screenshot,
# on a small virtual screen, from the sample tables:
#
#   docs/guide/make_pictures.sh [BUILD_DIR]      # default: build
#
# BUILD_DIR holds velk and velk-cli. The editor runs in examples/ (it needs
# VelkSys.cfg there) with a home of its own, so that the desktop registration
# of its start touches nothing of the user's. The pictures are committed; run
# this only to change them. Besides the build it needs Xvfb, and for the
# pictures of a base worked in the editor xdotool and xwd (Debian: xvfb,
# xdotool, x11-apps; scripts/install-deps installs them).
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

# drive PICTURE WIDTH HEIGHT FILE ACTION...: the editor started on FILE ("-":
# on no file) on a
# virtual screen of that size and worked as a user works it, then the screen
# as it is (the pictures of a base after a general input, which --screenshot
# cannot show). The actions, one after the other:
#   key:KEYS    keys as xdotool names them ("Up", "ctrl+Right", "Return")
#   type:TEXT   text typed into the current cell
#   click:X,Y   a left click at that point of the screen
# A question of the editor is left unanswered: the editor is ended after the
# picture. Look at every picture made: a busy machine can drop a typed key.
drive() {
  local picture=$1 width=$2 height=$3 file=$4
  shift 4
  [[ $file == - ]] && file=
  local number=$home/display
  : >"$number"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${width}x${height}x24" 3>"$number" >/dev/null 2>&1 &
  local xvfb=$!
  for _ in $(seq 50); do [[ -s $number ]] && break; sleep 0.1; done
  [[ -s $number ]] || { echo "make_pictures: no virtual screen for $picture" >&2; kill "$xvfb"; return 1; }
  local display=:$(tr -d '\n' <"$number")
  (cd "$root/examples" &&
    exec env HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" \
      XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" \
      "$build/velk" ${file:+"$file"}) &
  local velk=$!
  local main
  if ! main=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --pid "$velk" | head -1); then
    echo "make_pictures: the editor did not show a window for $picture" >&2
    kill "$velk" "$xvfb"
    return 1
  fi
  sleep 1
  local action
  for action in "$@"; do
    case $action in
      key:*) DISPLAY=$display xdotool key --delay 60 ${action#key:} ;;
      type:*) DISPLAY=$display xdotool type --delay 120 "${action#type:}" ;;
      click:*) local at=${action#click:}
        DISPLAY=$display xdotool mousemove "${at%,*}" "${at#*,}" click 1 ;;
      *) echo "make_pictures: unknown action $action" >&2; kill "$velk" "$xvfb"; return 1 ;;
    esac
    sleep 0.3
  done
  sleep 1
  DISPLAY=$display xwd -root -silent >"$home/screen.xwd"
  # The editor's other windows (a question, a dialog), each laid over the
  # screen where it stands: without a window manager the screen shows them
  # black.
  local windows=() w n=0 X Y WIDTH HEIGHT SCREEN
  for w in $(DISPLAY=$display xdotool search --onlyvisible --pid "$velk" || true); do
    [[ $w == "$main" ]] && continue
    eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$w")"
    n=$((n + 1))
    DISPLAY=$display xwd -id "$w" -silent >"$home/window$n.xwd"
    windows+=("$home/window$n.xwd" "$X" "$Y")
  done
  kill "$velk"
  wait "$velk" 2>/dev/null || true
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  python3 "$guide/xwd_to_png.py" "$home/screen.xwd" "$guide/$picture" "${windows[@]}"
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

# The find bar after a search for a word of the store table (the click makes
# the window the active one first, so that its shortcut reaches it).
drive poisk.png 700 330 "$tables/store.orv" click:230,164 key:ctrl+f type:лопата key:Return

# The stock list as the open-base command leaves it: the names row and an
# empty condition row.
shot otkryta.png 720 200 "$tables/stock.bdt"

# The pictures below work on a copy of the stock list, so that nothing they
# do can reach the example itself.
cp "$tables/stock.bdt" "$home/stock.bdt"

# The tool buttons the pictures below press, by their place on the tool bar.
new_base=41,33
insert_row=146,31
delete_row=171,31
insert_column=196,31
show_formulas=279,31
table_copy=303,31

# A new base being defined: names, type letters, a record and a node under it.
define=(click:$new_base click:12,128 type:Склад key:ctrl+Right type:Код key:ctrl+Right type:Товар
  click:$insert_column key:ctrl+Right key:Home type:Кол click:$insert_column key:ctrl+Right key:Home type:Цена
  key:Down 'type:$' key:ctrl+Left type:F key:ctrl+Left type:C key:ctrl+Left type:F key:ctrl+Left type:C
  click:$insert_row type:Восток key:ctrl+Right type:1 key:ctrl+Right 'type:Болты М8' key:ctrl+Right type:120
  key:ctrl+Right type:2,50 key:ctrl+Left key:ctrl+Left key:ctrl+Left
  click:$insert_row type:2 key:ctrl+Right 'type:Гайки М8' key:ctrl+Right type:0 key:ctrl+Right type:1,20)
drive novaya.png 720 280 - "${define[@]}"
# ... and after its first general input, saved as novaya.bdt: DTNow added.
drive novaya_zapis.png 720 280 - "${define[@]}" key:Up key:Up key:Up key:Return "type:$home/novaya" key:Return
# The stock list after a general input with two conditions typed into the
# condition row (the same selection as the velk-cli run of the chapter).
drive baza.png 720 260 "$home/stock.bdt" 'type:<>Восток' key:ctrl+Right key:ctrl+Right key:ctrl+Right \
  'type:>=50' key:Up key:Return
# All of it after a general input, the formulas shown.
drive formuly_bazy.png 720 340 "$home/stock.bdt" key:Up key:Return click:$show_formulas
# The table copy of the stock list without the records of one store.
drive tablichnaya.png 720 260 "$home/stock.bdt" 'type:<>Восток' key:Up key:Return click:$table_copy
# The question before a row of the stock list goes from the base (left
# unanswered: the editor is ended, and nothing is deleted).
drive udalenie.png 720 320 "$home/stock.bdt" key:Up key:Return click:75,200 click:$delete_row
