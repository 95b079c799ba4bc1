#!/usr/bin/env bash
# The runtime as others get it: installed, a plug-in built against it out of tree, the package.
set -euo pipefail
timeout 600 bash tests/install/run.sh
