#!/usr/bin/env bash
# Installs what the build needs, builds a Release build into build/ and starts the viewer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=packages.sh
source "$root/scripts/packages.sh"
qm_install_packages "${QM_BUILD_PACKAGES[@]}"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_SANITIZE=OFF -DQM_BUILD_TESTS=OFF
cmake --build "$build"
exec "$build/src/application/quillmark" "$@"
