#!/usr/bin/env bash
# Drives the real wizard in tmux against hv82tl-sim over ptys, as a person at
# a terminal would: it reads the pages off the screen (UTF-8) and types. One
# function per scenario, built of the steps in wizard_steps.sh.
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
#               forgotten; 1% shows within a second of the check starting; the failure page with the remote-lock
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
mode=$1
# shellcheck source=tests/e2e/wizard_steps.sh
. "$(dirname "$0")/wizard_steps.sh"
setup "$2" "$3" "$4" "$5"

scenario_happy() {
  start_sim "$@"
  start_wizard
  to_version_up
  finish_success
  expect_no_trace_log
  expect_support_log_names_package
  expect_handset_finalised
  pass
}

scenario_garbage() { scenario_happy --garbage; }

scenario_pages80x24() {
  start_sim
  start_wizard 80 24
  welcome
  expect_buttons "戻る" "次へ" "キャンセル"
  keys M-n
  wait_for "同意する"
  expect_buttons "同意しない" "戻る" "次へ" "キャンセル"
  keys Up
  wait_for "(*) 同意する"
  to_start_page
  wait_for "５．「次へ」をクリックして先に進んでください。"
  start_check
  to_confirm_page
  wait_for "よろしければ「次へ」を押してください。"
  start_version_up
  expect_buttons "キャンセル"
  wait_percent_above 0 60 || true
  grep -qE 'ダウンロード中|プリローダー転送中|FFS転送中' <<<"$(screen)" || fail "no status line"
  finish_success buttons
  expect_no_trace_log
  expect_handset_finalised
  pass
}

scenario_interrupts() {
  start_sim
  start_wizard
  to_version_up
  local pid
  pid=$(cat "$work/pid" 2>/dev/null)
  [ -n "$pid" ] || fail "the wizard's process was not found"
  # The second transfer owns the bar from 53 to 98.
  wait_percent_above 54 120 || fail "the second transfer did not start"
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
  expect_handset_finalised
  pass
}

scenario_noupdate() {
  start_sim --handset-version newer
  start_wizard
  welcome
  agree
  to_start_page
  start_check
  wait_for "バージョンアップの必要はありません。" 120
  wait_for "現在のバージョン"
  wait_for "新しいバージョン"
  expect_two_versions "the two versions are not shown"
  keys Escape  # closes at once, without a question
  expect_status 4
  pass
}

scenario_failure() {
  start_sim --other-model
  start_wizard
  welcome
  agree
  to_start_page
  start_check
  wait_for "バージョンアップに失敗しました。" 120
  wait_for "電話機がHV82TLではありません。"
  expect_buttons "完了"
  keys Enter  # Finish
  expect_status 1
  pass
}

scenario_startkeys() {
  start_sim --other-model
  start_wizard 100 40 "sleep 1;"
  # Typed while the program starts: the terminal holds them until it reads them.
  keys C-S-Left C-S-F5
  welcome
  agree
  to_start_page
  start_check
  # Another model, and still the confirm page: the comparison was skipped.
  to_confirm_page
  keys Escape
  wait_for "バージョンアップを中断しますか？"
  keys y
  expect_status 2
  [ -s "$trace" ] || fail "no trace log at $trace"
  pass
}

# Bursts of Next on every page (keys, or clicks up to the version-up page).
scenario_bursts() {
  start_sim
  start_wizard
  welcome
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
  to_confirm_page
  grep -qE '\[ +0-0 +\]' <<<"$(screen)" && fail "the confirm page shows 0-0"
  expect_two_versions "no versions shown"
  stays_on "次のバージョンへ書換えを行います。"  # no version-up unasked
  next_burst 3
  wait_for "バージョンアップ中です。" 30
  stays_on "バージョンアップ中です。"  # the success page does not come before the work
  [ "$next_by" = clicks ] && pass  # the rest is the same as with keys
  wait_for "バージョンアップが成功しました。" 300
  keys M-n M-n  # no Next here: nothing happens (a click there would be Finish)
  stays_on "バージョンアップが成功しました。"
  keys Enter
  wait_for "ご注意" 10
  keys Enter
  expect_status 0
  expect_no_trace_log
  expect_handset_finalised
  pass
}

scenario_clicks() {
  next_by=clicks
  scenario_bursts
}

# From the start to the check, whose bar shows 1% within a second.
to_check_with_one_percent() {
  start_wizard
  welcome
  agree
  to_start_page
  start_check
  expect_one_percent_soon
}

scenario_checkbar() {
  scale=1
  start_sim
  to_check_with_one_percent
  pass
}

scenario_upbar() {
  scale=20
  start_sim
  to_check_with_one_percent
  to_confirm_page
  start_version_up
  local seen='' p
  for _ in $(seq 1 "$(tenths 30)"); do
    p=$(percent)
    [ -n "$p" ] && [[ " $seen " != *" $p "* ]] && seen+=" $p"
    [ "$(wc -w <<<"$seen")" -ge 4 ] && break
    sleep 0.1
  done
  [ "$(wc -w <<<"$seen")" -ge 4 ] || fail "the bar did not move: $seen"
  pass
}

scenario_ctrlc() {
  scale=20
  start_sim --silent-from start
  to_check_with_one_percent
  keys C-c
  wait_for "バージョン確認中は中断できません" 5
  keys Escape
  wait_for "リモートロックされている可能性があります。" 120
  grep -qF "中断できません" <<<"$(screen)" && fail "the note outlived the check page"
  stays_on "リモートロックされている可能性があります。"
  sleep 1
  stays_on "リモートロックされている可能性があります。"  # neither key is replayed
  expect_buttons "完了"
  keys Enter
  expect_status 1
  pass
}

declare -F "scenario_$mode" >/dev/null || { echo "FAIL: no scenario '$mode'"; exit 2; }
"scenario_$mode"
