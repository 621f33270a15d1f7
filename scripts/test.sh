#!/usr/bin/env bash
# Sets up, builds and runs every test headless; exits non-zero on any failure
# and names the tests that failed. Each GoogleTest suite is a test of its own
# (one process each), spread over the cores beside the install checks. JOBS
# (default: all cores) limits the compilers of the build, the tests run at
# once and the compilers the install checks' outside builds share. Then the
# fuzz targets run over their seeds (scripts/fuzz.sh), so that a target whose
# checks no longer match the code fails here too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
export QT_QPA_PLATFORM=offscreen
export CMAKE_BUILD_PARALLEL_LEVEL="$JOBS"
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error --parallel "$JOBS" || status=1
bash "$ROOT/scripts/fuzz.sh" || status=1
exit $status
