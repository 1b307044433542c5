"""Builds the extension module with the project's CMake build.

`pip install --no-build-isolation ./python` runs this: it configures the
project one level up (libraries only, plus the MPS/LP input and output when
Clp and CoinUtils are found through pkg-config), builds the target
presolve_python, and puts the extension and the core library it links into
the package.  Nothing is downloaded.  PRESOLVE_SOURCE_DIR overrides the
project folder, PRESOLVE_BUILD_JOBS the number of build jobs (default 3).
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        source = Path(os.environ.get("PRESOLVE_SOURCE_DIR", HERE.parent)).resolve()
        if not (source / "include" / "presolve" / "presolve.h").is_file():
            raise RuntimeError(
                f"{source} is not the presolve project (set PRESOLVE_SOURCE_DIR to its folder)"
            )
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        have_coin = (
            shutil.which("pkg-config") is not None
            and subprocess.run(["pkg-config", "--exists", "clp", "coinutils"]).returncode == 0
        )
        subprocess.check_call(
            [
                "cmake", "-S", str(source), "-B", str(build),
                "-DCMAKE_BUILD_TYPE=Release",
                "-DPRESOLVE_BUILD_PYTHON=ON",
                f"-DPRESOLVE_BUILD_TOOLS={'ON' if have_coin else 'OFF'}",
                "-DBUILD_TESTING=OFF",
                "-DBUILD_SHARED_LIBS=OFF",
                "-DPRESOLVE_INSTALL=OFF",
                "-DPRESOLVE_WARNINGS_AS_ERRORS=OFF",
                f"-DPython3_EXECUTABLE={sys.executable}",
            ]
        )
        jobs = os.environ.get("PRESOLVE_BUILD_JOBS", "3")
        subprocess.check_call(
            ["cmake", "--build", str(build), "--target", "presolve_python", "-j", jobs]
        )
        built = build / "python" / "presolve"
        target = Path(self.get_ext_fullpath(ext.name)).parent
        target.mkdir(parents=True, exist_ok=True)
        for module in built.glob("_core*.so"):
            shutil.copy2(module, Path(self.get_ext_fullpath(ext.name)))
        # The extension finds the core library beside itself ($ORIGIN).
        for lib in build.glob("libpresolve.so.*"):
            if lib.name.count(".") == 2:  # the soname, libpresolve.so.N
                shutil.copy2(lib, target / lib.name)


setup(ext_modules=[Extension("presolve._core", sources=[])], cmdclass={"build_ext": CMakeBuild})
