#!/usr/bin/env bash
# Installs the build dependencies, builds everything and runs the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_OBJC=ON
cmake --build build -j"$(nproc)"
EGL_PLATFORM=surfaceless ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
