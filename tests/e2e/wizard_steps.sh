# The steps of the tmux runs of the wizard (sourced by tmux_wizard.sh): start
# hv82tl-sim and the wizard in tmux, read the screen (UTF-8), type, and walk
# the pages as a person would. Each step fails the run, with the screen and
# the simulator's log, when what it waits for does not come.

# setup NORVANE HV82TL_SIM PACKAGE WORKDIR: the programs and a fresh work folder.
setup() {
  norvane=$1 sim=$2 package=$3 work=$4
  scale=${NORVANE_E2E_TIME_SCALE:-200}
  slow=${NORVANE_E2E_SLOWDOWN:-1}
  [[ $slow =~ ^[1-9][0-9]*$ ]] || slow=1
  sock=norvane-e2e-$$-$RANDOM
  rm -rf "$work" && mkdir -p "$work/prefix" && chmod 700 "$work/prefix"
  report=$work/report.json ready=$work/ready status=$work/status
  trace=$work/prefix/drive_c/HV82TL.log
  trap cleanup EXIT
}

# Tenths of a second to wait for what takes `seconds` in a build at full speed.
tenths() { echo $(($1 * 10 * slow)); }

fail() {
  echo "FAIL: $*"
  echo "--- screen"
  tmux -L "$sock" capture-pane -p -t w 2>/dev/null || true
  echo "--- hv82tl-sim"
  cat "$work/sim.log" 2>/dev/null
  exit 1
}
pass() {
  echo "PASS: $mode"
  exit 0
}
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  # A wizard that a run leaves in the middle of its work (checkbar, upbar,
  # clicks) is ended; one that has ended has written its status.
  [ ! -s "$status" ] && [ -s "$work/pid" ] && kill -KILL "$(cat "$work/pid")" 2>/dev/null
  [ -n "${sim_pid:-}" ] && kill -TERM "$sim_pid" 2>/dev/null
  [ -n "${sim_pid:-}" ] && wait "$sim_pid" 2>/dev/null
}

# start_sim [hv82tl-sim options...]: the simulated handset, ready.
start_sim() {
  NORVANE_PREFIX=$work/prefix NORVANE_TIME_SCALE=$scale \
    "$sim" --package "$package" --report "$report" --ready-file "$ready" "$@" \
    >"$work/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 "$(tenths 10)"); do [ -s "$ready" ] && break; sleep 0.1; done
  [ -s "$ready" ] || fail "hv82tl-sim did not get ready"
}

# start_wizard [COLS ROWS [DELAY]]: the wizard in a tmux window, 100 x 40 by
# default, started DELAY (a shell command) later. The wrapper keeps the
# wizard's status; it ignores SIGHUP itself so that the status is written even
# when the terminal was closed. The wizard's process id is noted by the shell
# that becomes it (other runs of the same program may be going on beside this
# one). Without a display, so that it is the terminal's wizard also on a
# desktop.
start_wizard() {
  local cols=${1:-100} rows=${2:-40} delay=${3:-}
  tmux -L "$sock" -f /dev/null new-session -d -s w -x "$cols" -y "$rows" \
    "trap '' HUP; $delay env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color LANG=C.UTF-8 NORVANE_PREFIX='$work/prefix' \
     NORVANE_TIME_SCALE=$scale sh -c 'echo \$\$ > \"\$1\"; exec \"\$0\"' '$norvane' '$work/pid'; \
     echo \$? > '$status'; sleep 600"
}

screen() { tmux -L "$sock" capture-pane -p -t w 2>/dev/null; }
wait_for() {  # text [seconds]
  local limit
  limit=$(tenths "${2:-30}")
  for _ in $(seq 1 "$limit"); do
    grep -qF -- "$1" <<<"$(screen)" && return 0
    sleep 0.1
  done
  fail "'$1' did not appear"
}
keys() { tmux -L "$sock" send-keys -t w "$@"; }
expect_buttons() {  # labels... (the page's own setting may be a frame behind its texts)
  for label in "$@"; do wait_for "$label" 5; done
}
percent() { screen | grep -oE '[0-9]+%' | head -n 1 | tr -d '%'; }
wait_percent_above() {  # N seconds: the bar shows more than N% within the time
  local above=$1 p=
  for _ in $(seq 1 "$(tenths "$2")"); do
    p=$(percent)
    [ -n "$p" ] && [ "$p" -gt "$above" ] && return 0
    sleep 0.1
  done
  return 1
}
expect_status() {  # status
  for _ in $(seq 1 "$(tenths 10)"); do [ -s "$status" ] && break; sleep 0.1; done
  [ "$(cat "$status" 2>/dev/null)" = "$1" ] ||
    fail "exit status $(cat "$status" 2>/dev/null), not $1"
}
stays_on() {  # text, for a while after a burst
  sleep 1
  grep -qF -- "$1" <<<"$(screen)" || fail "left the page showing '$1'"
}
expect_two_versions() {
  grep -qE '\[ +[0-9]+-[0-9]+ +\].*\[ +[0-9]+-[0-9]+ +\]' <<<"$(screen)" || fail "$1"
}

# Next pressed COUNT times in one burst: Alt+N, or (next_by=clicks) clicks on
# the Next button where the screen shows it.
next_by=keys
next_burst() {  # count
  local n=$1 seq='' i
  if [ "$next_by" = clicks ]; then
    local line row col prefix
    line=$(screen | grep -n -F '次へ(N)' | tail -n 1)
    [ -n "$line" ] || fail "no Next button on screen"
    row=${line%%:*} line=${line#*:}
    prefix=${line%%次へ(N)*}
    col=$(($(printf '%s' "$prefix" | LC_ALL=C.UTF-8 wc -L) + 1))
    for ((i = 0; i < n; i++)); do seq+=$'\e'"[<0;$col;${row}M"$'\e'"[<0;$col;${row}m"; done
    keys -l "$seq"
  else
    local all=()
    for ((i = 0; i < n; i++)); do all+=(M-n); done
    keys "${all[@]}"
  fi
}

# --- The pages, one step each ----------------------------------------------
welcome() { wait_for "HV82TLバージョンアップウィザードへようこそ"; }
# Next to the agreement; the focus starts on "同意しない", the arrow moves
# within the group and checks "同意する".
agree() {
  keys M-n
  wait_for "同意する"
  keys Up
  wait_for "(*) 同意する"
}
to_start_page() {
  keys M-n
  wait_for "HV82TLのバージョンアップを開始します。"
}
start_check() {
  keys M-n
  wait_for "バージョンを確認中です。" 30
}
# The check sets 1% as it starts, half a second after its page appears, and
# then pauses: the screen shows it all the same.
expect_one_percent_soon() {
  for _ in $(seq 1 $((15 * slow))); do
    [ "$(percent)" = 1 ] && return 0
    sleep 0.1
  done
  fail "1% was not shown within a second of the check starting"
}
to_confirm_page() { wait_for "次のバージョンへ書換えを行います。" 120; }
start_version_up() {
  keys M-n
  wait_for "バージョンアップ中です。" 30
}
# From the welcome page the way a user goes, to the version-up under way.
to_version_up() {
  welcome
  agree
  to_start_page
  start_check
  to_confirm_page
  start_version_up
}
# The success page, Finish, the notice, and the status.
finish_success() {  # [buttons: check each page's buttons]
  wait_for "バージョンアップが成功しました。" 120
  [ "${1:-}" = buttons ] && expect_buttons "完了"
  keys Enter  # Finish, then the notice
  wait_for "ご注意" 10
  [ "${1:-}" = buttons ] && expect_buttons "OK"
  keys Enter
  expect_status 0
}
expect_no_trace_log() {
  [ -e "$trace" ] && fail "a trace log without the start-up keys"
  return 0
}
# The support log's header names the built-in package's version.
expect_support_log_names_package() {
  grep -qs '^.* package: HV82TL Version' "$work"/prefix/logs/norvane-*.log ||
    fail "the support log does not name the package's version"
}
# The handset's report once it has ended: both images byte for byte, and the
# handset finalised.
expect_handset_finalised() {
  for _ in $(seq 1 "$(tenths 10)"); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
  kill -TERM "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  sim_pid=
  [ -s "$report" ] || fail "hv82tl-sim wrote no report"
  grep -q '"outcome": "finalized"' "$report" || fail "the handset was not finalised: $(cat "$report")"
  [ "$(grep -o '"matches_package": true' "$report" | wc -l)" -eq 2 ] ||
    fail "the images did not arrive byte for byte: $(cat "$report")"
}
