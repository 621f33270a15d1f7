#!/usr/bin/env bash
# Sets up, builds and runs every test headless; exits non-zero on any failure
# and names the tests that failed. Each GoogleTest suite is a test of its own
# (one process each), spread over the cores beside the install checks. JOBS
# (default: all cores) limits the compilers of the build, the tests run at
# once and the compilers the install checks' outside builds share.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
export QT_QPA_PLATFORM=offscreen
export CMAKE_BUILD_PARALLEL_LEVEL="$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error --parallel "$JOBS"
