"""Builds the ruxdi extension module.

build_ext first builds the C library from the repository that holds this directory
(python/..) with CMake, as static position-independent archives, then links them into the
extension, so the installed package needs no shared ruxdi library and no LD_LIBRARY_PATH.
The library keeps its default run-time kernel choice (RUXDI_SIMD=runtime).
"""
import glob
import os
import subprocess
import sys
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
REPO = HERE.parent
# The extension's sources compile in parallel too (RUXDI_BUILD_JOBS, default the CPUs, up to 6),
# as the library's CMake build does (CMAKE_BUILD_PARALLEL_LEVEL, same default).
JOBS = min(6, os.cpu_count() or 1)
ParallelCompile("RUXDI_BUILD_JOBS", default=JOBS, max=6).install()


class CMakeBuildExt(build_ext):
    """Builds ruxdi and ruxcore with CMake, then the extension against their archives.
    RUXDI_WERROR=ON in the environment (the project's CI) makes warnings errors in both."""

    werror = os.environ.get("RUXDI_WERROR", "").upper() in ("1", "ON", "TRUE", "YES")

    def build_extension(self, ext):
        if self.werror:
            ext.extra_compile_args = list(ext.extra_compile_args or []) + ["-Wall", "-Wextra", "-Werror"]
        archives = self.build_library()
        ext.extra_objects = archives
        # Relink when the library or a header changed, not only a binding source.
        ext.depends = archives + [str(p) for p in (HERE / "src" / "binding").glob("*.hpp")] + \
            [str(p) for p in (REPO / "include").glob("*.h*")]
        super().build_extension(ext)

    def build_library(self):
        if not (REPO / "CMakeLists.txt").is_file() or not (REPO / "include" / "ruxdi.h").is_file():
            sys.exit(f"ruxdi setup.py: the library's sources are not at {REPO}; "
                     "build from the repository (pip builds python/ in place)")
        build = Path(self.build_temp).resolve() / "ruxdi-cmake"
        stage = build / "stage"
        configure = [
            "cmake", "-S", str(REPO), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBUILD_SHARED_LIBS=OFF",
            "-DCMAKE_POSITION_INDEPENDENT_CODE=ON",
            "-DRUXDI_BUILD_TESTS=OFF",
            "-DRUXDI_BUILD_CLI=OFF",
            "-DRUXDI_BUILD_EXAMPLES=OFF",
            f"-DCMAKE_INSTALL_PREFIX={stage}",
            "-DCMAKE_INSTALL_LIBDIR=lib",
            f"-DRUXDI_WERROR={'ON' if self.werror else 'OFF'}",
        ]
        env = dict(os.environ)
        env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(JOBS))
        subprocess.run(configure, check=True, env=env)
        subprocess.run(["cmake", "--build", str(build)], check=True, env=env)
        subprocess.run(["cmake", "--install", str(build)], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        lib = stage / "lib"
        # ruxdi before ruxcore, which it calls.
        archives = sorted(glob.glob(str(lib / "*ruxdi*.a"))) + sorted(glob.glob(str(lib / "*ruxcore*.a")))
        if len(archives) != 2:
            sys.exit(f"ruxdi setup.py: expected the static archives of ruxdi and ruxcore in {lib}, "
                     f"found {archives or 'none'}")
        return archives


ext = Pybind11Extension(
    "ruxdi._ruxdi",
    sorted(str(p.relative_to(HERE)) for p in (HERE / "src" / "binding").glob("*.cpp")),
    include_dirs=[str(REPO / "include"), str(REPO / "ruxcore" / "include")],
    cxx_std=17,
    define_macros=[("RUXDI_STATIC", None)],
    # The archives' exported names stay inside the extension.
    extra_link_args=["-Wl,--exclude-libs,ALL"],
)

setup(
    name="ruxdi",
    version="1.0.1",
    description="GF(2^m) arithmetic and Reed-Solomon codes (the ruxdi library) for Python",
    long_description=(HERE / "README.md").read_text(encoding="utf-8"),
    long_description_content_type="text/markdown",
    license="See the ruxdi repository",
    python_requires=">=3.9",
    package_dir={"": "src"},
    packages=["ruxdi"],
    package_data={"ruxdi": ["py.typed", "*.pyi"]},
    ext_modules=[ext],
    cmdclass={"build_ext": CMakeBuildExt},
    zip_safe=False,
)
