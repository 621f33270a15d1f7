#!/usr/bin/env bash
# Builds the tests with clang and the address and undefined-behaviour
# sanitizers (with --tsan: the thread sanitizer) into a folder of their own,
# then runs every GoogleTest suite in a process of its own, so that the first
# report, which ends a process, hides nothing else. Prints one line per suite
# and a summary; exits non-zero when a suite reports, fails or crashes.
#
#   scripts/sanitize.sh [--tsan] [SUITE_PATTERN...]
#
# SUITE_PATTERNs are shell patterns over suite names (default: all suites).
# Environment: SANITIZE_BUILD_DIR (default build-asan or build-tsan),
# JOBS (builds and suites run at once; default: all cores), SUITE_TIMEOUT
# (seconds per suite; default 1800), CMAKE_ARGS (more configure arguments).
# Each suite's output stays in <build folder>/sanitize-logs/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=asan
patterns=()
for argument in "$@"; do
  case "$argument" in
    --tsan) mode=tsan ;;
    -h|--help) sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "Unknown option: $argument" >&2; exit 2 ;;
    *) patterns+=("$argument") ;;
  esac
done
((${#patterns[@]})) || patterns=('*')

source "$ROOT/scripts/packages.sh"
install_missing_packages "${PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}"

BUILD_DIR="${SANITIZE_BUILD_DIR:-$ROOT/build-$mode}"
JOBS="${JOBS:-$(nproc)}"
SUPPRESSIONS="$ROOT/scripts/sanitizers"
if [[ $mode == asan ]]; then
  sanitize_flags="-fsanitize=address,undefined"
else
  sanitize_flags="-fsanitize=thread"
fi

# Line tables are all a report needs; -O1 keeps the build quick and the
# reports' stacks close to the source.
cmake -S "$ROOT" -B "$BUILD_DIR" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS=$sanitize_flags -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitize_flags" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$sanitize_flags" \
  "-DCMAKE_MODULE_LINKER_FLAGS=$sanitize_flags" \
  -DTABWRIGHT_BUILD_TESTS=ON -DTABWRIGHT_BUILD_BENCH=OFF -DTABWRIGHT_BUILD_FUZZ=OFF \
  ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" --parallel "$JOBS"

export QT_QPA_PLATFORM=offscreen
# UndefinedBehaviorSanitizer goes on after a report, so one suite shows all of
# its reports; AddressSanitizer cannot, and ends the process.
# Qt is built without frame pointers: only the slow unwinder gives a leak's
# allocation its whole stack.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0:suppressions=$SUPPRESSIONS/ubsan.supp"
# A race whose earlier access has left the thread's history goes unreported
# without a word: a longer history keeps the probe's races (and the suites')
# from being lost so.
export TSAN_OPTIONS="suppressions=$SUPPRESSIONS/tsan.supp:print_suppressions=0:second_deadlock_stack=1:history_size=7"

LOG_DIR="$BUILD_DIR/sanitize-logs"
rm -rf "$LOG_DIR"
mkdir -p "$LOG_DIR"

# The test programs leave out races wholly inside Qt. A race on memory of
# ours, or one our code takes part in, must still be reported, also where
# Qt's code makes both accesses: a probe with the same filter and
# suppressions runs races written to be found, each several times, as a
# race the sanitizer sees only in some runs would pass a single one; each
# run must report. A case may name a frame its race shows, where a report
# without it would not be the race it was written for.
if [[ $mode == tsan ]]; then
  probe="$BUILD_DIR/race-probe"
  mkdir -p "$BUILD_DIR/race-probe-moc"
  "$(pkg-config --variable=libexecdir Qt6Core)/moc" "$ROOT/scripts/sanitizers/race-probe.cpp" \
    -o "$BUILD_DIR/race-probe-moc/race-probe.moc"
  # shellcheck disable=SC2046
  clang++ -std=c++20 -O1 -gline-tables-only -fPIC -fsanitize=thread -fno-omit-frame-pointer \
    -I "$BUILD_DIR/race-probe-moc" \
    "$ROOT/scripts/sanitizers/race-probe.cpp" "$ROOT/tests/support/QtRaceFilter.cpp" \
    $(pkg-config --cflags --libs Qt6Gui) -o "$probe"
  while read -r case frame; do
    for run in 1 2 3 4 5; do
      log="$LOG_DIR/race-probe-$case-$run.log"
      timeout -k 10 300 "$probe" "$case" >"$log" 2>&1 || true
      if ! grep -q '^WARNING: ThreadSanitizer: data race' "$log" \
        || { [[ -n $frame ]] && ! grep -qF " $frame" "$log"; }; then
        echo "A race written to be found went unreported in run $run: $case (see $log)." >&2
        exit 1
      fi
    done
  done < <("$probe" --list)
  echo "Race probe: every race written to be found is reported in each of 5 runs."
fi

# The number of lines of a log matching a pattern.
count() { grep -cE "$1" "$2" || true; }

# Runs one suite of one test program and appends its summary to RESULTS.
run_suite()
{
  local program="$1" suite="$2"
  local name="$(basename "$program")/${suite//\//_}"
  local log="$LOG_DIR/$name.log"
  mkdir -p "$(dirname "$log")"
  # A folder of its own for temporary files and sockets: suites of one
  # program run side by side.
  local scratch
  scratch="$(mktemp -d)"
  local started=$SECONDS status=0
  TMPDIR="$scratch" XDG_RUNTIME_DIR="$scratch" \
    timeout -k 10 "${SUITE_TIMEOUT:-1800}" "$program" --gtest_filter="$suite.*" --gtest_color=no \
    >"$log" 2>&1 || status=$?
  rm -rf "$scratch"

  local asan leaks ubsan tsan failed passed verdict
  asan=$(count '^==[0-9]+==ERROR: AddressSanitizer' "$log")
  leaks=$(count '^(Direct|Indirect) leak of' "$log")
  ubsan=$(count 'runtime error:' "$log")
  tsan=$(count '^WARNING: ThreadSanitizer:' "$log")
  failed=$(count '^\[  FAILED  \] .*\([0-9]+ ms\)$' "$log")
  passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\./\1/p' "$log")
  if ((asan + leaks + ubsan + tsan)); then
    verdict=REPORT
  elif ((status == 124 || status == 137)); then
    verdict=TIMEOUT
  elif ((failed)); then
    verdict=FAILED
  elif ((status)); then
    verdict=CRASHED
  else
    verdict=clean
  fi
  {
    printf '%-8s %-60s passed %s, failed %s; address %s, leaks %s, undefined %s, threads %s (%ss)\n' \
      "$verdict" "$name" "${passed:-0}" "$failed" "$asan" "$leaks" "$ubsan" "$tsan" "$((SECONDS - started))"
    # Each failed test, then each distinct report once, with paths below the
    # source folder. A suite without either must still print its line: the
    # greps that find nothing do not end the run.
    sed -nE 's/^\[  FAILED  \] (.*) \([0-9]+ ms\)$/         failed: \1/p' "$log"
    { grep -hE '^SUMMARY: |runtime error:' "$log" || true; } | { grep -v '^SUMMARY: UndefinedBehaviorSanitizer' || true; } \
      | sed -E "s|$ROOT/||g; s|(\.\./)+||g" | sort -u | sed 's/^/         /'
  } >"$log.result"
  cat "$log.result"
}

programs=()
while IFS= read -r program; do
  programs+=("$program")
done < <(find "$BUILD_DIR/tests" -maxdepth 1 -type f -executable -name 'test_*' | sort)

for program in "${programs[@]}"; do
  # Suite lines are flush left and end in a dot (typed suites add a comment).
  while IFS= read -r suite; do
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2053
      if [[ $suite == $pattern ]]; then
        run_suite "$program" "$suite" &
        while (($(jobs -rp | wc -l) >= JOBS)); do wait -n || true; done
        break
      fi
    done
  done < <(QT_QPA_PLATFORM=offscreen "$program" --gtest_list_tests 2>/dev/null | sed -nE 's/^([^ #][^ ]*)\.( .*)?$/\1/p')
done
wait
RESULTS="$LOG_DIR/results"
find "$LOG_DIR" -name '*.result' | sort | xargs -r cat >"$RESULTS"

echo
echo "Sanitizer run ($mode) over $(grep -c '^[a-zA-Z]' "$RESULTS") suites in $BUILD_DIR:"
for verdict in clean REPORT FAILED CRASHED TIMEOUT; do
  printf '  %-8s %s\n' "$verdict" "$(grep -c "^$verdict " "$RESULTS" || true)"
done
if grep -qvE '^(clean |         )' "$RESULTS"; then
  echo "Suites that did not pass clean (logs in $LOG_DIR):"
  # A suite's line with the report lines under it.
  awk '/^[^ ]/ { shown = !/^clean / } shown' "$RESULTS"
  exit 1
fi
