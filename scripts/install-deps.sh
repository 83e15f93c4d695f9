#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the sample host need.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config git
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  rapidjson-dev libstb-dev libzip-dev libspdlog-dev libfmt-dev libluajit-5.1-dev
  libopencv-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  gobjc++ libgnustep-base-dev gnustep-make
  glslang-tools python3 python3-onnx python3-numpy
  zip
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
