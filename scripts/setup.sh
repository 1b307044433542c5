#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages).
set -euo pipefail
packages=(build-essential cmake pkg-config googletest libgtest-dev libbenchmark-dev
          coinor-libclp-dev coinor-libcoinutils-dev zlib1g-dev clang-format
          clang libclang-rt-14-dev
          libcli11-dev nlohmann-json3-dev glpk-utils
          python3-dev python3-setuptools python3-pip pybind11-dev python3-pybind11
          python3-numpy python3-scipy python3-pytest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
