#!/usr/bin/env bash
# Installs the build dependencies, builds the sample host and runs it on the bundled image.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target quon_sample
EGL_PLATFORM=surfaceless ./build/examples/quon_sample "$@"
