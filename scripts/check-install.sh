#!/usr/bin/env bash
# Installs a built tree (default: build/) into a temporary prefix and links the library as an
# application would: the hosts of examples/linked_host are built against the installed package
# (the C host with find_package and with the README's pkg-config line exactly as written, the
# Objective-C host where the package has its Objective-C library) and each runs one frame; the
# installed vux_log_decode then reads the log the C host wrote. Also checks that the C library
# exports exactly the functions of quon_effects.h and that no installed package file points back
# into the source or build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --build "$build" -j"$(nproc)"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

library="$(find "$prefix" -name 'libquon_effects.so' | head -n 1)"
header="$prefix/include/quon_effects/quon_effects.h"
[ -n "$library" ] && [ -f "$header" ] || { echo "check-install: library or header not installed" >&2; exit 1; }
libdir="$(dirname "$library")"
objc_library="$libdir/libquon_effects_objc.so"
grep -oE '\bquon_[a-z0-9_]+\(' "$header" | tr -d '(' | sort -u > "$work/declared"
nm -D --defined-only "$library" | awk '{print $3}' | sort -u > "$work/exported"
if ! diff -u "$work/declared" "$work/exported"; then
  echo "check-install: exported symbols differ from the functions of quon_effects.h" >&2
  exit 1
fi
if [ -e "$objc_library" ]; then
  nm -D --defined-only "$objc_library" | awk '{print $3}' | sort -u > "$work/exported_objc"
  missing="$(comm -23 "$work/declared" "$work/exported_objc")"
  [ -z "$missing" ] || { echo "check-install: the Objective-C library lacks $missing" >&2; exit 1; }
fi
if grep -rlF -e "$PWD" -e "$build" "$prefix/include" "$libdir/cmake" "$libdir/pkgconfig"; then
  echo "check-install: installed package files name the source or build tree" >&2
  exit 1
fi

export EGL_PLATFORM=surfaceless XDG_CACHE_HOME="$work/cache"
cmake -S examples/linked_host -B "$work/host" -DCMAKE_PREFIX_PATH="$prefix" > "$work/host-configure.log"
cmake --build "$work/host" > "$work/host-build.log"
timeout 120 "$work/host/quon_linked_host"
if [ -e "$objc_library" ]; then
  [ -x "$work/host/quon_linked_host_objc" ] || { echo "check-install: no Objective-C host built" >&2; exit 1; }
  timeout 120 "$work/host/quon_linked_host_objc"
fi

# The README's pkg-config line, run as it is written with QUON_PREFIX at the temporary prefix, in
# a directory of its own that has the repository's examples (the line names the bundled host).
[ "$libdir" = "$prefix/lib" ] || { echo "check-install: the library went to $libdir, the README says \$QUON_PREFIX/lib" >&2; exit 1; }
readme_line="$(grep -m 1 -E '^    cc .*pkg-config --cflags --libs quon_effects' README.md | sed 's/^    //')"
[ -n "$readme_line" ] || { echo "check-install: no pkg-config line in README.md" >&2; exit 1; }
mkdir -p "$work/readme"
ln -s "$PWD/examples" "$work/readme/examples"
(cd "$work/readme" && QUON_PREFIX="$prefix" && eval "$readme_line")
host_pc="$(find "$work/readme" -maxdepth 1 -type f -perm -u+x | head -n 1)"
[ -n "$host_pc" ] || { echo "check-install: the README's line built no host" >&2; exit 1; }
# Started from elsewhere, with nothing pointing the loader at the prefix: the run path finds it.
(cd / && env -u LD_LIBRARY_PATH timeout 120 "$host_pc")

# The installed log reader reads the log the hosts wrote.
log="$work/cache/VuxLogs/VuxLog.txt"
[ -x "$prefix/bin/vux_log_decode" ] && [ -x "$prefix/bin/lua_chunk_encrypt" ] ||
  { echo "check-install: vux_log_decode or lua_chunk_encrypt not installed under bin/" >&2; exit 1; }
"$prefix/bin/vux_log_decode" "$log" > "$work/log.txt"
grep -q '\[quon_effects_create\] handle = 0x' "$work/log.txt" ||
  { echo "check-install: the installed vux_log_decode did not read the hosts' log" >&2; exit 1; }
echo "check-install: the installed package links and runs"
