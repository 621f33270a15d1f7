#!/usr/bin/env bash
# Sets up, builds and starts Tabwright; any arguments are files to open.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$BUILD_DIR/src/tabwright" "$@"
