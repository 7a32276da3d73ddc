"""Prints where `cmake --install --prefix PREFIX` puts the package atractores.

The directory of this interpreter's search path that lies under PREFIX
(/usr/local/lib/python3.X/dist-packages for /usr/local on Debian, the user's
site-packages for ~/.local), else PREFIX/lib/python3.X/site-packages, which
PYTHONPATH must then name.
"""
import os
import site
import sys

prefijo = os.path.realpath(sys.argv[1])
candidatos = site.getsitepackages() + [site.getusersitepackages()]
for directorio in candidatos:
    if os.path.realpath(directorio).startswith(prefijo + os.sep):
        print(directorio)
        break
else:
    print(os.path.join(prefijo, "lib", f"python{sys.version_info.major}.{sys.version_info.minor}", "site-packages"))
