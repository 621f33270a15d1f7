#!/usr/bin/env bash
# Sets up, builds and runs every test headless; exits non-zero on any failure
# and names the tests that failed. Each GoogleTest suite is a test of its own
# (one process each), spread over the cores beside the install checks.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error --parallel "$(nproc)"
