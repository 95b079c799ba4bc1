#!/usr/bin/env bash
# The runtime as others get it: installed, a plug-in built against it out of tree, and the Debian
# packages built, checked by lintian and run.
set -euo pipefail
timeout 600 bash tests/install/run.sh
timeout 900 bash tests/install/deb.sh
