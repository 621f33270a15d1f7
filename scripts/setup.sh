#!/usr/bin/env bash
# Installs what the build needs (Debian 12), as root or through sudo, then
# configures and builds. Sourced by run.sh and test.sh; BUILD_DIR names the
# build folder, JOBS how many compilers run at once (default: all cores).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
JOBS="${JOBS:-$(nproc)}"

source "$ROOT/scripts/packages.sh"
install_missing_packages "${PACKAGES[@]}"

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" ${CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" --parallel "$JOBS"
