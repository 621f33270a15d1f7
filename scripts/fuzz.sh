#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang and its address and
# undefined-behaviour sanitizers into a folder of their own, then runs each
# over a copy of its seeds (fuzz/seeds/<target>/) and a short, fixed number
# of inputs made from them, so that a target whose checks no longer match
# the code fails. Exits non-zero when a target does not build or a run
# finds a fault; the input that failed is kept in the log.
#
#   scripts/fuzz.sh [TARGET...]
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_RUNS (inputs made
# after the seeds, default 3000), FUZZ_OPTIONS (more libFuzzer options, such
# as -max_total_time=600 -runs=-1 for a long run), JOBS (build jobs; default:
# all cores). Every log and failing input lands in <build folder>/fuzz-logs,
# also those of libFuzzer's -jobs (fuzz-N.log): never in the source tree.
# The piece-reading target's inputs stay at its largest seed's 3 KiB unless
# libFuzzer may grow them at once: it runs with -len_control=0 -max_len=65536.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/packages.sh"
install_missing_packages "${PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}"

BUILD_DIR="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
RUNS="${FUZZ_RUNS:-3000}"
JOBS="${JOBS:-$(nproc)}"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$ROOT"/fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

# -O1 and line tables, as the sanitizer builds: quick to build, and a
# report names the file and line.
cmake -S "$ROOT" -B "$BUILD_DIR" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  -DTABWRIGHT_BUILD_FUZZ=ON -DTABWRIGHT_BUILD_TESTS=OFF -DTABWRIGHT_BUILD_BENCH=OFF \
  ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:suppressions=$ROOT/scripts/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/sanitizers/lsan.supp:print_suppressions=0"
logs="$BUILD_DIR/fuzz-logs"
mkdir -p "$logs"
failed=()
for target in "${targets[@]}"; do
  options=(-runs="$RUNS" -seed=1)
  [[ $target == csv_piece_reading_fuzz ]] && options+=(-len_control=0 -max_len=65536)
  # shellcheck disable=SC2206
  options+=(${FUZZ_OPTIONS:-} -artifact_prefix="$logs/")
  corpus="$(mktemp -d)"
  cp -r "$ROOT/fuzz/seeds/$target/." "$corpus/"
  # libFuzzer writes its -jobs logs into the folder it runs in.
  if (cd "$logs" && "$BUILD_DIR/fuzz/$target" "${options[@]}" "$corpus" >"$logs/$target.log" 2>&1); then
    echo "fuzz: $target: $(grep -Eo 'Done [0-9]+ runs' "$logs/$target.log" | tail -1)"
  else
    echo "fuzz: $target FAILED (log: $logs/$target.log)"
    grep -E 'invariant broken|ERROR:|SUMMARY:|Test unit written' "$logs/$target.log" | head -5 || true
    failed+=("$target")
  fi
  rm -rf "$corpus"
done
((${#failed[@]} == 0)) || { echo "fuzz: failed: ${failed[*]}"; exit 1; }
echo "fuzz: every target ran clean"
