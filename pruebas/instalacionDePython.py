"""The installed package against the installed programs (run by
instalacion.cmake with PYTHONPATH on the installed package only): rule 110
at n = 20, its row against espacioDeReglas's and its arrays against the four
files of atractoresECA 20."""
import os
import subprocess
import sys

import numpy as np

import atractores

programas = sys.argv[1]
instalado = os.path.dirname(os.path.dirname(os.path.abspath(atractores.__file__)))
assert instalado == os.environ["PYTHONPATH"], (atractores.__file__, os.environ["PYTHONPATH"])

subprocess.run([os.path.join(programas, "espacioDeReglas"), "20", "--reglas", "110", "--csv", "t.csv"],
               check=True, capture_output=True)
esperada = open("t.csv").read().split("\n")[1].split(",")
obtenida = atractores.censo(20, 110).csv.split(",")
del esperada[12], obtenida[12]  # the seconds
assert obtenida == esperada, (obtenida, esperada)

subprocess.run([os.path.join(programas, "atractoresECA"), "20"], check=True, capture_output=True)
leer = lambda nombre: np.fromfile(os.path.join("resultados/n20/r110", nombre), dtype="<u8")
d = atractores.diagrama(20, 110)
met = leer("atractores.met")
assert np.array_equal(d.siguientes, leer("nodosSiguientes.nod"))
assert np.array_equal(d.niveles, leer("niveles.niv"))
assert met[0] == len(d.periodos) and np.array_equal(met[1::2], d.periodos)
assert np.array_equal(met[2::2], 8 * d.inicios)
assert np.array_equal(d.nodos_en_atractores, leer("atractores.atr"))
print("atractores", atractores.__file__, "gives rule 110 at n = 20 as the installed programs")
