#!/usr/bin/env bash
# Drives the real wizard in tmux against hv82tl-sim over ptys, as a person at
# a terminal would: it reads the pages off the screen (UTF-8) and types.
#   tmux_wizard.sh MODE NORVANE HV82TL_SIM PACKAGE WORKDIR
# MODE:
#   happy       100 x 40: the whole happy path; the handset's report must show
#               both images byte for byte and the handset finalised; status 0
#   pages80x24  80 x 24: on every page its texts and its buttons are on screen
#   interrupts  SIGINT, SIGHUP (the terminal closed) and SIGTERM in the middle
#               of the second transfer: the version-up still ends finalised
set -uo pipefail
mode=$1 norvane=$2 sim=$3 package=$4 work=$5
scale=${NORVANE_E2E_TIME_SCALE:-200}
sock=norvane-e2e-$$-$RANDOM
case $mode in
  pages80x24) cols=80 rows=24 ;;
  *) cols=100 rows=40 ;;
esac

rm -rf "$work" && mkdir -p "$work/prefix" && chmod 700 "$work/prefix"
report=$work/report.json ready=$work/ready status=$work/status

fail() {
  echo "FAIL: $*"
  echo "--- screen"
  tmux -L "$sock" capture-pane -p -t w 2>/dev/null || true
  echo "--- hv82tl-sim"
  cat "$work/sim.log" 2>/dev/null
  exit 1
}
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  [ -n "${sim_pid:-}" ] && kill -TERM "$sim_pid" 2>/dev/null
  [ -n "${sim_pid:-}" ] && wait "$sim_pid" 2>/dev/null
}
trap cleanup EXIT

NORVANE_PREFIX=$work/prefix NORVANE_TIME_SCALE=$scale \
  "$sim" --package "$package" --report "$report" --ready-file "$ready" >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 1 100); do [ -s "$ready" ] && break; sleep 0.1; done
[ -s "$ready" ] || fail "hv82tl-sim did not get ready"

# The wrapper keeps the wizard's status; it ignores SIGHUP itself so that the
# status is written even when the terminal was closed.
tmux -L "$sock" -f /dev/null new-session -d -s w -x "$cols" -y "$rows" \
  "trap '' HUP; env TERM=xterm-256color LANG=C.UTF-8 NORVANE_PREFIX='$work/prefix' \
   NORVANE_TIME_SCALE=$scale '$norvane'; echo \$? > '$status'; sleep 600"

screen() { tmux -L "$sock" capture-pane -p -t w 2>/dev/null; }
wait_for() {  # text [seconds]
  local limit=$(( ${2:-30} * 10 ))
  for _ in $(seq 1 "$limit"); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "'$1' did not appear"
}
keys() { tmux -L "$sock" send-keys -t w "$@"; }
expect_buttons() {  # labels...
  local shot
  shot=$(screen)
  for label in "$@"; do
    grep -qF -- "$label" <<<"$shot" || fail "button '$label' not on screen"
  done
}
percent() { screen | grep -oE '[0-9]+%' | head -n 1 | tr -d '%'; }

wait_for "HV82TLバージョンアップウィザードへようこそ"
[ "$mode" = pages80x24 ] && expect_buttons "戻る" "次へ" "キャンセル"
keys M-n
wait_for "同意する"
[ "$mode" = pages80x24 ] && expect_buttons "同意しない" "戻る" "次へ" "キャンセル"
# Tab reaches the radio group; the arrow moves within it and checks "同意する".
keys Tab Up
wait_for "(*) 同意する"
keys M-n
wait_for "HV82TLのバージョンアップを開始します。"
[ "$mode" = pages80x24 ] && wait_for "５．「次へ」をクリックして先に進んでください。"
keys M-n
wait_for "バージョンを確認中です。" 30
wait_for "次のバージョンへ書換えを行います。" 120
[ "$mode" = pages80x24 ] && wait_for "よろしければ「次へ」を押してください。"
keys M-n
wait_for "バージョンアップ中です。" 30
[ "$mode" = pages80x24 ] && expect_buttons "キャンセル"

if [ "$mode" = interrupts ]; then
  pid=$(pgrep -nf -- "^$norvane\$" || true)
  [ -n "$pid" ] || pid=$(pgrep -n -x norvane)
  [ -n "$pid" ] || fail "the wizard's process was not found"
  # The second transfer owns the bar from 53 to 98.
  for _ in $(seq 1 1200); do
    p=$(percent); [ -n "$p" ] && [ "$p" -gt 54 ] && break
    sleep 0.1
  done
  [ -n "$p" ] && [ "$p" -gt 54 ] || fail "the second transfer did not start"
  keys C-c
  kill -INT "$pid"
  kill -TERM "$pid"
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "the wizard ended in the middle of the version-up"
  tmux -L "$sock" kill-server  # the terminal is closed: SIGHUP
  for _ in $(seq 1 1200); do [ -s "$status" ] && break; sleep 0.1; done
  [ -s "$status" ] || fail "the wizard did not end after the version-up"
else
  wait_for "バージョンアップが成功しました。" 120
  [ "$mode" = pages80x24 ] && expect_buttons "完了"
  keys Enter  # Finish, then the notice
  wait_for "ご注意" 10
  keys Enter
  for _ in $(seq 1 100); do [ -s "$status" ] && break; sleep 0.1; done
  [ "$(cat "$status" 2>/dev/null)" = 0 ] || fail "exit status $(cat "$status" 2>/dev/null), not 0"
fi

for _ in $(seq 1 100); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
kill -TERM "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
sim_pid=
[ -s "$report" ] || fail "hv82tl-sim wrote no report"
grep -q '"outcome": "finalized"' "$report" || fail "the handset was not finalised: $(cat "$report")"
[ "$(grep -o '"matches_package": true' "$report" | wc -l)" -eq 2 ] ||
  fail "the images did not arrive byte for byte: $(cat "$report")"
echo "PASS: $mode"
