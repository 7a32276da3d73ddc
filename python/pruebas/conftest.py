"""What the package's tests need when pytest runs them by hand
(`/usr/bin/python3 -m pytest python` after the README's build): the
programs' paths (RUTA_DE_*) default to those of the build folder `build` at
the project's root, and the package, when this interpreter has none
installed, is the one of that build folder. ctest gives all of them itself.
"""
import importlib.util
import os
import sys

CONSTRUCCION = os.environ.get(
    "ATRACTORES_CONSTRUCCION", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build"))
for variable, programa in (("RUTA_DE_ESPACIO_DE_REGLAS", "espacioDeReglas"), ("RUTA_DE_ATRACTORES_ECA", "atractoresECA"),
                           ("RUTA_DE_ATRACTORES_LIFE", "atractoresLife"), ("RUTA_DE_RESUMEN", "resumenDeAtractores")):
    os.environ.setdefault(variable, os.path.normpath(os.path.join(CONSTRUCCION, programa, programa)))
if importlib.util.find_spec("atractores") is None:
    PAQUETE = os.path.normpath(os.path.join(CONSTRUCCION, "python"))
    sys.path.insert(0, PAQUETE)
    # and for the interpreters that the tests start
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, (PAQUETE, os.environ.get("PYTHONPATH"))))
