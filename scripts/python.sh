#!/usr/bin/env bash
# Installs the Python package the way a user does,
#   pip install --no-build-isolation ./python
# into a fresh virtual environment that sees Debian's numpy, scipy, pybind11
# and pytest (--system-site-packages; nothing is downloaded: --no-index),
# and runs the Python tests against the installed package from outside the
# source tree.  The venv is made without its own pip (that would need
# python3-venv's ensurepip): Debian's pip, seen through the system site
# packages, installs into it.  PRESOLVE_PYTHON picks the interpreter (default: Debian's
# /usr/bin/python3), PRESOLVE_DATA_DIR the folder with the models.
set -euo pipefail
cd "$(dirname "$0")/.."
python=${PRESOLVE_PYTHON:-/usr/bin/python3}
[ -x "$python" ] || python=python3
data_dir=${PRESOLVE_DATA_DIR:-$(pwd)/../shared/data}

venv=$(mktemp -d "${TMPDIR:-/tmp}/presolve-venv.XXXXXX")
trap 'rm -rf "$venv"' EXIT
"$python" -m venv --system-site-packages --without-pip "$venv"
PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 \
  "$venv/bin/python" -m pip install --no-build-isolation --no-index ./python
# The package's build folder stays out of the source tree's status.
rm -rf python/build python/presolve.egg-info

# From the temporary folder, so that the installed package is imported,
# not python/presolve.
(cd "$venv" && PRESOLVE_DATA_DIR="$data_dir" "$venv/bin/python" -m pytest -q -p no:cacheprovider \
   "$OLDPWD/python/tests")
