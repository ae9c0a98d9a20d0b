# shellcheck shell=bash
# What scripts/test and scripts/test-tsan share: sourced by them, not run.
#
#   start_test_servers LOG_DIR        starts the servers that the tests reach;
#                                     their logs go into LOG_DIR.
#   run_tests PRESET LOG_DIR JOBS     starts the servers, then runs the tests
#                                     of a configured and built preset, in a
#                                     /dev/shm of their own where it may.
#   run_test_suites PRESET LOG_DIR JOBS
#                                     runs the tests of a configured and built
#                                     preset; stops the X server after them.
#   warn_if_disk_short DIR GB         says on stderr when DIR's disk has less
#                                     than GB gigabytes free.
#
# Each server is private to the run, so that two runs on one machine never
# meet, and stops when the sourcing script exits.
#
# The audio tests reach a JACK server through PortAudio: one runs with the
# dummy driver under a private name (exported as JACK_DEFAULT_SERVER). Tests
# that need it skip with the reason when it is not there; no other test
# depends on it.
#
# The tests labelled "x11" drive real windows: they run on a private Xvfb
# server, which picks a free display number itself (-displayfd). Only those
# tests see its DISPLAY; the others run without one.
#
# JACK keeps a table of servers in /dev/shm, one for the whole machine with room
# for eight, and a server that was killed keeps its row until one of its name
# starts again; a server killed in the middle of a change also leaves JACK's
# metadata database there locked. The tests start and kill many servers, each
# under a name of its own. So that what other runs and programs left in the
# machine's /dev/shm cannot fail a run, and a run leaves nothing there, the
# servers and the tests run in a mount namespace with a tmpfs on /dev/shm where
# the machine lets us (as root, with unshare); else in the machine's, said so.

script_tag="${ORVEL_TEST_SCRIPT_TAG:-$(basename "$0")}"
jack_pid=""
xvfb_pid=""
x_display=""

# A clean sanitizer build takes about 12 GB and the compiler cache up to 4 GB more:
# a short disk is said at the start, not only in a compiler's "No space left".
warn_if_disk_short() {
  local free_gb
  free_gb=$(df -Pk "$1" 2>/dev/null | awk 'NR == 2 { print int($4 / 1048576) }')
  if [[ -n "$free_gb" && "$free_gb" -lt "$2" ]]; then
    echo "$script_tag: only ${free_gb} GB free on the disk of $1; a clean build needs about $2 GB" >&2
  fi
}

stop_jack() {
  if [[ -n "$jack_pid" ]]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
  fi
}

stop_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

start_jack() {
  local log_dir="$1"
  if ! command -v jackd >/dev/null || ! command -v jack_wait >/dev/null; then
    echo "$script_tag: jackd not installed; the JACK tests will skip"
    return 0
  fi
  export JACK_DEFAULT_SERVER="orvel-test-$$"
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 \
    >"$log_dir/jackd.log" 2>&1 </dev/null &
  jack_pid=$!
  # A loaded machine may take its time; a server that never answers fails the run
  # instead of letting it pass with the JACK tests skipped.
  if timeout 70 jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 60 >/dev/null 2>&1; then
    echo "$script_tag: JACK server '$JACK_DEFAULT_SERVER' runs (dummy driver, 48000 Hz, 256 frames)"
  elif grep -q 'Too many servers already active' "$log_dir/jackd.log"; then
    echo "$script_tag: JACK's table of servers in /dev/shm is full (rows of killed servers stay there);" \
      "with no JACK server running, remove /dev/shm/jack-shm-registry, or run the tests as root" \
      "(they then have a /dev/shm of their own)"
    stop_jack
    exit 1
  else
    echo "$script_tag: the JACK server did not answer within 60 s ($log_dir/jackd.log)"
    stop_jack
    exit 1
  fi
}

start_xvfb() {
  local log_dir="$1"
  x_display=""
  if ! command -v Xvfb >/dev/null || ! command -v xdpyinfo >/dev/null; then
    echo "$script_tag: Xvfb or xdpyinfo not installed; the X11 tests will skip"
    return 0
  fi
  local display_file="$log_dir/xvfb.display"
  local number
  : >"$display_file"
  Xvfb -displayfd 9 -screen 0 1920x1080x24 -nolisten tcp -noreset \
    9>"$display_file" >"$log_dir/xvfb.log" 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    number="$(tr -dc '0-9' <"$display_file")"
    if [[ -n "$number" ]] && xdpyinfo -display ":$number" >/dev/null 2>&1; then
      x_display=":$number"
      break
    fi
    sleep 0.1
  done
  if [[ -n "$x_display" ]]; then
    echo "$script_tag: Xvfb runs on $x_display (1920x1080x24) for the tests labelled x11"
  else
    echo "$script_tag: Xvfb did not answer; the X11 tests will skip ($log_dir/xvfb.log)"
    stop_xvfb
  fi
}

start_test_servers() {
  trap 'stop_jack; stop_xvfb' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  start_jack "$1"
  start_xvfb "$1"
}

# Whether a mount namespace with a tmpfs on /dev/shm can be made here.
can_have_own_dev_shm() {
  [[ "$(id -u)" -eq 0 ]] && command -v unshare >/dev/null &&
    unshare -m --propagation private sh -c 'mount -t tmpfs tmpfs /dev/shm' >/dev/null 2>&1
}

run_tests() {
  if [[ -z "${ORVEL_TEST_OWN_DEV_SHM:-}" ]] && can_have_own_dev_shm; then
    # The same function again, in the namespace: its servers start there too.
    # shellcheck disable=SC2016  # expanded by the inner shell
    ORVEL_TEST_OWN_DEV_SHM=1 ORVEL_TEST_SCRIPT_TAG="$script_tag" \
      unshare -m --propagation private bash -c '
        set -euo pipefail
        mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs /dev/shm
        source "$1"
        shift
        echo "$script_tag: the tests run with a /dev/shm of their own"
        run_tests "$@"' bash "${BASH_SOURCE[0]}" "$@"
    return
  fi
  if [[ -z "${ORVEL_TEST_OWN_DEV_SHM:-}" ]]; then
    echo "$script_tag: the tests share the machine's /dev/shm (no mount namespace of their own can be made here: it needs root and unshare)"
  fi
  start_test_servers "$2"
  run_test_suites "$@"
}

run_test_suites() {
  local preset="$1" log_dir="$2" jobs="$3"
  local log="$log_dir/ctest-output.log"
  local x11_log="$log_dir/ctest-x11-output.log"
  local status x11_status=0
  set +e
  env -u DISPLAY ctest --preset "$preset" -j "$jobs" --no-label-summary -LE x11 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if [[ -n "$x_display" ]]; then
    # One at a time: the tests move the one pointer of the server.
    DISPLAY="$x_display" ctest --preset "$preset" -j 1 --no-label-summary -L x11 2>&1 | tee "$x11_log"
    x11_status=${PIPESTATUS[0]}
  fi
  set -e
  stop_xvfb
  # CTest's summary lines come last, so the end of the output tells the result.
  if [[ -n "$x_display" ]]; then
    echo "$script_tag: X11 tests: $(grep -E '^[0-9]+% tests passed' "$x11_log" | tail -n 1)"
  fi
  grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
  if [[ "$status" -eq 0 ]]; then
    status=$x11_status
  fi
  return "$status"
}
