#!/usr/bin/env bash
# Runs the model check of the document window over many seeds, split among
# processes: scripts/model_check.sh TEST_APPLICATION [SEEDS] [JOBS] [FIRST_SEED].
# Each process prints its failing seeds with their command lists; the exit
# status is non-zero when any seed failed.
set -uo pipefail
binary="$1"
seeds="${2:-5000}"
jobs="${3:-$(nproc)}"
first="${4:-1}"
out="$(mktemp -d)"
per=$(( (seeds + jobs - 1) / jobs ))
pids=()
for (( j = 0; j < jobs; j++ )); do
  start=$(( first + j * per ))
  count=$(( seeds - j * per < per ? seeds - j * per : per ))
  (( count > 0 )) || break
  QT_QPA_PLATFORM=offscreen TABWRIGHT_MODEL_SEEDS=$count TABWRIGHT_MODEL_FIRST_SEED=$start \
    "$binary" --gtest_filter='ModelCheckSeeds/0.*' >"$out/$j.log" 2>&1 &
  pids+=($!)
done
status=0
for j in "${!pids[@]}"; do
  if ! wait "${pids[$j]}"; then
    status=1
    grep -v 'plugin does not' "$out/$j.log"
  fi
  grep -h '^model check:' "$out/$j.log"
done
echo "model check: seeds $first to $(( first + seeds - 1 )) in $jobs processes: $([ $status = 0 ] && echo passed || echo FAILED)"
rm -rf "$out"
exit $status
