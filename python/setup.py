"""The extension atractores._nucleo, built by the project's CMake build.

setuptools (the backend of pyproject.toml) calls build_ext, which configures
the project's root in a scratch folder of its own (no tests, Release, the
interpreter that runs the build as Python3_EXECUTABLE), builds the target
_nucleo alone and copies the module, and the file that names its
interpreter, into the package. Nothing is downloaded: CMake finds pybind11
through the interpreter's own pybind11 (Debian's python3-pybind11).
"""
import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

RAIZ = pathlib.Path(__file__).resolve().parent.parent


class ConCMake(build_ext):
    def build_extension(self, extension):
        destino = pathlib.Path(self.get_ext_fullpath(extension.name)).resolve().parent
        construccion = pathlib.Path(self.build_temp).resolve() / "cmake"
        trabajos = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(4, os.cpu_count() or 1)))
        subprocess.run(["cmake", "-S", str(RAIZ), "-B", str(construccion), "-DCMAKE_BUILD_TYPE=Release",
                        "-DATRACTORES_PRUEBAS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(construccion), "--target", "_nucleo", "-j", trabajos], check=True)
        paquete = construccion / "python" / "atractores"
        modulos = sorted(paquete.glob("_nucleo*.so"))
        if not modulos:
            raise RuntimeError(f"CMake built no atractores._nucleo in {paquete} (see its configure lines above)")
        destino.mkdir(parents=True, exist_ok=True)
        shutil.copy2(modulos[0], self.get_ext_fullpath(extension.name))
        shutil.copy2(paquete / "_construccion.py", destino / "_construccion.py")


setup(ext_modules=[Extension("atractores._nucleo", sources=[])], cmdclass={"build_ext": ConCMake})
