#!/usr/bin/env bash
# Builds presolve the way a host project gets it and builds the consumer
# programs of tests/consumer/ (a C program on the simple C API, a C++
# program on the C++ API) against it:
#   1. the library alone (tools and tests off), checking that no COIN
#      header is reached: the C++ API and the simple C API need only a
#      C++17 compiler;
#   2. cmake --install into a temporary prefix, then the consumers through
#      find_package(presolve) and through pkg-config;
#   3. the consumers with presolve as a subdirectory (add_subdirectory);
#   4. cpack -G DEB, the package installed with dpkg -i, the consumers built
#      against the system install, and the package removed again.  Needs
#      root (or sudo without a password); skipped with a message otherwise,
#      or when a presolve package is installed already (it is left alone).
# Everything is built in a temporary folder that is removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
work=$(mktemp -d "${TMPDIR:-/tmp}/presolve-consumer.XXXXXX")
consumer=$src/tests/consumer
deb_installed=""
as_root=""

cleanup() {
  if [ -n "$deb_installed" ]; then
    echo "consumer: removing the presolve package again"
    $as_root dpkg --purge presolve > /dev/null || echo "consumer: could not remove the presolve package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step() { echo "consumer: $*"; }

# Builds and runs both consumers through CMake in $1; the rest are cmake
# arguments.  Prints the folder find_package took the package from.
cmake_consumer() {
  local dir=$1
  shift
  cmake -S "$consumer" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" > "$dir.log" 2>&1 ||
    { cat "$dir.log"; return 1; }
  cmake --build "$dir" -j "$jobs" > "$dir.build.log" 2>&1 || { cat "$dir.build.log"; return 1; }
  (cd "$dir" && ctest --output-on-failure > /dev/null) ||
    { (cd "$dir" && ctest --output-on-failure); return 1; }
}

# Builds and runs both consumers through pkg-config in $1.
pkgconfig_consumer() {
  mkdir -p "$1"
  make -s -C "$1" -f "$consumer/Makefile" SRC="$consumer" check > "$1.log" 2>&1 ||
    { cat "$1.log"; return 1; }
}

# 1. The library alone.
step "building the library without tools and tests"
cmake -S . -B "$work/build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DPRESOLVE_BUILD_TOOLS=OFF \
      -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
cmake --build "$work/build" -j "$jobs" > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

# Every compile line and every header any object was compiled from (the
# compiler's dependency files, which the Makefile generator keeps beside
# each object as NAME.o.d) must be free of COIN.
commands=$(grep -c '"command"' "$work/build/compile_commands.json")
mapfile -t depfiles < <(find "$work/build" -name '*.o.d')
if [ "${#depfiles[@]}" -ne "$commands" ]; then
  echo "consumer: ${#depfiles[@]} dependency files for $commands compile commands" >&2
  exit 1
fi
if grep -qi coin "$work/build/compile_commands.json" ||
   grep -il -E '/coin/|/Coin[A-Za-z]*\.h' "${depfiles[@]}"; then
  echo "consumer: the build without tools reaches COIN" >&2
  exit 1
fi
for lib in libpresolve_cxx libpresolve_simple; do
  if [ -z "$(find "$work/build" -name "$lib.*")" ]; then
    echo "consumer: $lib was not built" >&2
    exit 1
  fi
done
step "no COIN header in $commands compilations"

# 2. Installed into a prefix.
cmake --install "$work/build" --prefix "$work/prefix" > "$work/install.log"
cmake_consumer "$work/find_package" -DCMAKE_PREFIX_PATH="$work/prefix" \
               -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
found=$(grep '^presolve_DIR' "$work/find_package/CMakeCache.txt" | cut -d= -f2)
[ "$found" = "$work/prefix/lib/cmake/presolve" ] ||
  { echo "consumer: find_package took $found" >&2; exit 1; }
step "find_package(presolve) from the installed prefix: ok"
PKG_CONFIG_LIBDIR="$work/prefix/lib/pkgconfig" pkgconfig_consumer "$work/pkg-config"
step "pkg-config from the installed prefix: ok"

# 3. As a subdirectory of the consumer's project.
cmake_consumer "$work/subdirectory" -DPRESOLVE_SOURCE_DIR="$src"
step "add_subdirectory: ok"

# 4. The Debian package.
(cd "$work/build" && cpack -G DEB > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/build/presolve_*.deb)
step "built $(basename "$deb")"
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2> /dev/null; then
    as_root="sudo -n"
  else
    step "not root and no sudo: the package is not installed (skipped)"
    exit 0
  fi
fi
if dpkg-query -W -f='${Status}' presolve 2> /dev/null | grep -q "install ok installed"; then
  step "a presolve package is installed already: left alone, the package test is skipped"
  exit 0
fi
$as_root dpkg -i "$deb" > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
deb_installed=yes
cmake_consumer "$work/system" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
found=$(grep '^presolve_DIR' "$work/system/CMakeCache.txt" | cut -d= -f2)
[ "$found" = "/usr/lib/cmake/presolve" ] ||
  { echo "consumer: find_package took $found" >&2; exit 1; }
(unset PKG_CONFIG_PATH PKG_CONFIG_LIBDIR; pkgconfig_consumer "$work/system-pkg-config")
step "the Debian package: find_package and pkg-config against /usr: ok"
