#!/usr/bin/env bash
# Drives the real wizard in tmux against hv82tl-sim over ptys, as a person at
# a terminal would: it reads the pages off the screen (UTF-8) and types.
#   tmux_wizard.sh MODE NORVANE HV82TL_SIM PACKAGE WORKDIR
# MODE:
#   happy       100 x 40: the whole happy path; the handset's report must show
#               both images byte for byte and the handset finalised; status 0;
#               no trace log without the start-up keys; the support log names
#               the package's version
#   pages80x24  80 x 24: on every page its texts and its buttons are on screen
#   interrupts  SIGINT, SIGHUP (the terminal closed) and SIGTERM in the middle
#               of the second transfer: the version-up still ends finalised
#   noupdate    a handset with a newer version: the no-update page shows both
#               versions; Escape ends the wizard at once, status 4
#   failure     a handset of another model: the failure page names the reason;
#               Finish ends the wizard with status 1
#   startkeys   Ctrl+Shift+Left and Ctrl+Shift+F5 typed while the program
#               starts: the check skips the model comparison and the trace log
#               is written; cancelled on the confirm page, status 2
#   bursts      two and three Next presses in one burst (Alt+N) on every page:
#               a press acts only on the page it was made on, so no page is
#               skipped (three on the agreed consent page leave the connection
#               page on screen), the check and the version-up start only from
#               their own pages, the confirm page shows real versions
#   clicks      the same with mouse clicks on the Next button, up to the
#               version-up page (the run is ended there)
#   ctrlc       time scale 20, a silent handset: Ctrl+C and Escape during the
#               check are refused with a note that names the check and are
#               forgotten; 1% shows within a second of
#               the check starting; the failure page with the remote-lock
#               reason stays until Finish, status 1
#   checkbar    real speed: 1% shows within a second of the check starting
#   upbar       time scale 20: 1% within a second of the check starting, and
#               the version-up page's bar moves on screen through the pauses
#               of the transfer (the run is ended there)
#   garbage     the happy path against a handset that sends noise before
#               every answer: the same success, images and status as happy
#
# NORVANE_E2E_SLOWDOWN (a whole number, 1 by default; the build sets it for
# its sanitizers) stretches every wait for the programs to get somewhere: a
# sanitized build starts and draws several times slower, and what it must
# show "within a second" it shows within that many seconds.
set -uo pipefail
mode=$1 norvane=$2 sim=$3 package=$4 work=$5
scale=${NORVANE_E2E_TIME_SCALE:-200}
slow=${NORVANE_E2E_SLOWDOWN:-1}
[[ $slow =~ ^[1-9][0-9]*$ ]] || slow=1
# Tenths of a second to wait for what takes `seconds` in a build at full speed.
tenths() { echo $(( $1 * 10 * slow )); }
sock=norvane-e2e-$$-$RANDOM
cols=100 rows=40 sim_args=() delay=
case $mode in
  pages80x24) cols=80 rows=24 ;;
  noupdate) sim_args=(--handset-version newer) ;;
  failure) sim_args=(--other-model) ;;
  startkeys) sim_args=(--other-model) delay="sleep 1;" ;;
  ctrlc) sim_args=(--silent-from start) scale=20 ;;
  checkbar) scale=1 ;;
  upbar) scale=20 ;;
  garbage) sim_args=(--garbage) ;;
esac

rm -rf "$work" && mkdir -p "$work/prefix" && chmod 700 "$work/prefix"
report=$work/report.json ready=$work/ready status=$work/status
trace=$work/prefix/drive_c/HV82TL.log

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
  # A wizard that a run leaves in the middle of its work (checkbar, upbar,
  # clicks) is ended; one that has ended has written its status.
  [ ! -s "$status" ] && [ -s "$work/pid" ] && kill -KILL "$(cat "$work/pid")" 2>/dev/null
  [ -n "${sim_pid:-}" ] && kill -TERM "$sim_pid" 2>/dev/null
  [ -n "${sim_pid:-}" ] && wait "$sim_pid" 2>/dev/null
}
trap cleanup EXIT

NORVANE_PREFIX=$work/prefix NORVANE_TIME_SCALE=$scale \
  "$sim" --package "$package" --report "$report" --ready-file "$ready" "${sim_args[@]}" \
  >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 1 "$(tenths 10)"); do [ -s "$ready" ] && break; sleep 0.1; done
[ -s "$ready" ] || fail "hv82tl-sim did not get ready"

# The wrapper keeps the wizard's status; it ignores SIGHUP itself so that the
# status is written even when the terminal was closed. The wizard's process id
# is noted by the shell that becomes it (other runs of the same program may be
# going on beside this one). Without a display, so that it is the terminal's
# wizard also on a desktop.
tmux -L "$sock" -f /dev/null new-session -d -s w -x "$cols" -y "$rows" \
  "trap '' HUP; $delay env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color LANG=C.UTF-8 NORVANE_PREFIX='$work/prefix' \
   NORVANE_TIME_SCALE=$scale sh -c 'echo \$\$ > \"\$1\"; exec \"\$0\"' '$norvane' '$work/pid'; \
   echo \$? > '$status'; sleep 600"

screen() { tmux -L "$sock" capture-pane -p -t w 2>/dev/null; }
wait_for() {  # text [seconds]
  local limit=$(tenths "${2:-30}")
  for _ in $(seq 1 "$limit"); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "'$1' did not appear"
}
keys() { tmux -L "$sock" send-keys -t w "$@"; }
expect_buttons() {  # labels... (the page's own setting may be a frame behind its texts)
  for label in "$@"; do wait_for "$label" 5; done
}
percent() { screen | grep -oE '[0-9]+%' | head -n 1 | tr -d '%'; }
expect_status() {  # status
  for _ in $(seq 1 "$(tenths 10)"); do [ -s "$status" ] && break; sleep 0.1; done
  [ "$(cat "$status" 2>/dev/null)" = "$1" ] ||
    fail "exit status $(cat "$status" 2>/dev/null), not $1"
}

# Next pressed `count` times in one burst: Alt+N, or clicks on the Next
# button where the screen shows it.
next_burst() {  # count
  local n=$1 seq='' i
  if [ "$mode" = clicks ]; then
    local line row col prefix
    line=$(screen | grep -n -F '次へ(N)' | tail -n 1)
    [ -n "$line" ] || fail "no Next button on screen"
    row=${line%%:*} line=${line#*:}
    prefix=${line%%次へ(N)*}
    col=$(( $(printf '%s' "$prefix" | LC_ALL=C.UTF-8 wc -L) + 1 ))
    for ((i = 0; i < n; i++)); do seq+=$'\e'"[<0;$col;${row}M"$'\e'"[<0;$col;${row}m"; done
    keys -l "$seq"
  else
    local all=()
    for ((i = 0; i < n; i++)); do all+=(M-n); done
    keys "${all[@]}"
  fi
}
stays_on() {  # text, for a while after a burst
  sleep 1
  screen | grep -qF -- "$1" || fail "left the page showing '$1'"
}
run_bursts() {
  next_burst 2
  wait_for "同意する"
  stays_on "同意する"  # Next is off until the agreement is accepted
  next_burst 3
  stays_on "同意する"
  keys Up
  wait_for "(*) 同意する"
  next_burst 3  # in one write: the first press moves on, the page it shows stays
  wait_for "HV82TLのバージョンアップを開始します。"
  stays_on "HV82TLのバージョンアップを開始します。"
  next_burst 3
  wait_for "バージョンを確認中です。" 30
  wait_for "次のバージョンへ書換えを行います。" 120
  screen | grep -qE '\[ +0-0 +\]' && fail "the confirm page shows 0-0"
  screen | grep -qE '\[ +[0-9]+-[0-9]+ +\].*\[ +[0-9]+-[0-9]+ +\]' || fail "no versions shown"
  stays_on "次のバージョンへ書換えを行います。"  # no version-up unasked
  next_burst 3
  wait_for "バージョンアップ中です。" 30
  stays_on "バージョンアップ中です。"  # the success page does not come before the work
  if [ "$mode" = clicks ]; then
    echo "PASS: $mode"  # the rest is the same as with keys (bursts)
    exit 0
  fi
  wait_for "バージョンアップが成功しました。" 300
  keys M-n M-n  # no Next here: nothing happens (a click there would be Finish)
  stays_on "バージョンアップが成功しました。"
  keys Enter
  wait_for "ご注意" 10
  keys Enter
  expect_status 0
}

# The check sets 1% as it starts, half a second after its page appears, and
# then pauses: the screen shows it all the same.
expect_one_percent_soon() {
  wait_for "バージョンを確認中です。" 30
  for _ in $(seq 1 $(( 15 * slow ))); do
    [ "$(percent)" = 1 ] && return 0
    sleep 0.1
  done
  fail "1% was not shown within a second of the check starting"
}
run_check_modes() {
  keys M-n
  wait_for "同意する"
  keys Up
  wait_for "(*) 同意する"
  keys M-n
  wait_for "HV82TLのバージョンアップを開始します。"
  keys M-n
  expect_one_percent_soon
  if [ "$mode" = checkbar ]; then
    echo "PASS: $mode"
    exit 0
  fi
  if [ "$mode" = upbar ]; then
    wait_for "次のバージョンへ書換えを行います。" 120
    keys M-n
    wait_for "バージョンアップ中です。" 30
    local seen='' p
    for _ in $(seq 1 "$(tenths 30)"); do
      p=$(percent)
      [ -n "$p" ] && [[ " $seen " != *" $p "* ]] && seen+=" $p"
      [ "$(wc -w <<<"$seen")" -ge 4 ] && break
      sleep 0.1
    done
    [ "$(wc -w <<<"$seen")" -ge 4 ] || fail "the bar did not move: $seen"
    echo "PASS: $mode"
    exit 0
  fi
  keys C-c
  wait_for "バージョン確認中は中断できません" 5
  keys Escape
  wait_for "リモートロックされている可能性があります。" 120
  screen | grep -qF "中断できません" && fail "the note outlived the check page"
  stays_on "リモートロックされている可能性があります。"
  sleep 1
  stays_on "リモートロックされている可能性があります。"  # neither key is replayed
  expect_buttons "完了"
  keys Enter
  expect_status 1
  echo "PASS: $mode"
  exit 0
}

if [ "$mode" = startkeys ]; then
  # Typed while the program starts: the terminal holds them until it reads them.
  keys C-S-Left C-S-F5
fi
wait_for "HV82TLバージョンアップウィザードへようこそ"
case $mode in
  bursts | clicks) run_bursts ;;
  ctrlc | checkbar | upbar) run_check_modes ;;
esac
# The other modes walk the pages themselves (this block is not indented).
if [ "$mode" != bursts ] && [ "$mode" != clicks ]; then
[ "$mode" = pages80x24 ] && expect_buttons "戻る" "次へ" "キャンセル"
keys M-n
wait_for "同意する"
[ "$mode" = pages80x24 ] && expect_buttons "同意しない" "戻る" "次へ" "キャンセル"
# The focus starts on "同意しない"; the arrow moves within the group and checks "同意する".
keys Up
wait_for "(*) 同意する"
keys M-n
wait_for "HV82TLのバージョンアップを開始します。"
[ "$mode" = pages80x24 ] && wait_for "５．「次へ」をクリックして先に進んでください。"
keys M-n
wait_for "バージョンを確認中です。" 30

case $mode in
  noupdate)
    wait_for "バージョンアップの必要はありません。" 120
    wait_for "現在のバージョン"
    wait_for "新しいバージョン"
    screen | grep -qE '\[ +[0-9]+-[0-9]+ +\].*\[ +[0-9]+-[0-9]+ +\]' || fail "the two versions are not shown"
    keys Escape  # closes at once, without a question
    expect_status 4
    echo "PASS: $mode"
    exit 0
    ;;
  failure)
    wait_for "バージョンアップに失敗しました。" 120
    wait_for "電話機がHV82TLではありません。"
    expect_buttons "完了"
    keys Enter  # Finish
    expect_status 1
    echo "PASS: $mode"
    exit 0
    ;;
esac

wait_for "次のバージョンへ書換えを行います。" 120
[ "$mode" = pages80x24 ] && wait_for "よろしければ「次へ」を押してください。"
if [ "$mode" = startkeys ]; then
  # Another model, and still the confirm page: the comparison was skipped.
  keys Escape
  wait_for "バージョンアップを中断しますか？"
  keys y
  expect_status 2
  [ -s "$trace" ] || fail "no trace log at $trace"
  echo "PASS: $mode"
  exit 0
fi
keys M-n
wait_for "バージョンアップ中です。" 30
[ "$mode" = pages80x24 ] && expect_buttons "キャンセル"

if [ "$mode" = interrupts ]; then
  pid=$(cat "$work/pid" 2>/dev/null)
  [ -n "$pid" ] || fail "the wizard's process was not found"
  # The second transfer owns the bar from 53 to 98.
  for _ in $(seq 1 "$(tenths 120)"); do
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
  for _ in $(seq 1 "$(tenths 120)"); do [ -s "$status" ] && break; sleep 0.1; done
  [ -s "$status" ] || fail "the wizard did not end after the version-up"
  # It ended on the page the version-up ended on: the success page.
  [ "$(cat "$status")" = 0 ] || fail "exit status $(cat "$status"), not 0"
else
  if [ "$mode" = pages80x24 ]; then
    for _ in $(seq 1 "$(tenths 60)"); do
      p=$(percent); [ -n "$p" ] && [ "$p" -gt 0 ] && break
      sleep 0.1
    done
    screen | grep -qE 'ダウンロード中|プリローダー転送中|FFS転送中' || fail "no status line"
  fi
  wait_for "バージョンアップが成功しました。" 120
  [ "$mode" = pages80x24 ] && expect_buttons "完了"
  keys Enter  # Finish, then the notice
  wait_for "ご注意" 10
  [ "$mode" = pages80x24 ] && expect_buttons "OK"
  keys Enter
  expect_status 0
  [ -e "$trace" ] && fail "a trace log without the start-up keys"
  # The support log's header names the built-in package's version.
  grep -qs '^.* package: HV82TL Version' "$work"/prefix/logs/norvane-*.log ||
    fail "the support log does not name the package's version"
fi
fi

for _ in $(seq 1 "$(tenths 10)"); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
kill -TERM "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null
sim_pid=
[ -s "$report" ] || fail "hv82tl-sim wrote no report"
grep -q '"outcome": "finalized"' "$report" || fail "the handset was not finalised: $(cat "$report")"
[ "$(grep -o '"matches_package": true' "$report" | wc -l)" -eq 2 ] ||
  fail "the images did not arrive byte for byte: $(cat "$report")"
echo "PASS: $mode"
