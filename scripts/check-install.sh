#!/usr/bin/env bash
# Installs a built tree (default: build/) into a temporary prefix and links the library as an
# application would: the C host of examples/linked_host is built against the installed package
# with find_package and with pkg-config, and each build runs one frame. Also checks that the
# shared library exports exactly the functions of quon_effects.h and that no installed package
# file points back into the source or build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --build "$build" -j"$(nproc)" --target quon_effects_shared
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

library="$(find "$prefix" -name 'libquon_effects.so' | head -n 1)"
header="$prefix/include/quon_effects/quon_effects.h"
[ -n "$library" ] && [ -f "$header" ] || { echo "check-install: library or header not installed" >&2; exit 1; }
grep -oE '\bquon_[a-z0-9_]+\(' "$header" | tr -d '(' | sort -u > "$work/declared"
nm -D --defined-only "$library" | awk '{print $3}' | sort -u > "$work/exported"
if ! diff -u "$work/declared" "$work/exported"; then
  echo "check-install: exported symbols differ from the functions of quon_effects.h" >&2
  exit 1
fi
if grep -rlF -e "$PWD" -e "$build" "$prefix/include" "$prefix"/lib*/cmake "$prefix"/lib*/pkgconfig; then
  echo "check-install: installed package files name the source or build tree" >&2
  exit 1
fi

export EGL_PLATFORM=surfaceless XDG_CACHE_HOME="$work/cache"
cmake -S examples/linked_host -B "$work/host" -DCMAKE_PREFIX_PATH="$prefix" > "$work/host-configure.log"
cmake --build "$work/host" > "$work/host-build.log"
timeout 120 "$work/host/quon_linked_host"

libdir="$(dirname "$library")"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror examples/linked_host/quon_linked_host.c -o "$work/host-pc" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs quon_effects egl glesv2) -Wl,-rpath,"$libdir"
timeout 120 "$work/host-pc"
echo "check-install: the installed package links and runs (CMake package and pkg-config)"
