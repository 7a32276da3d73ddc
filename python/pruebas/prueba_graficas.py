"""The census plots against the CSV they are drawn from: every line of every
panel read back from the figure must hold, per class and n, the figures of
espacioDeReglas's rows (the longest period and the garden-of-Eden share
recomputed here from the spectrum and the counts); the command's files must
be at print size. Skipped whole where matplotlib is missing.
"""
import csv
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

try:
    import matplotlib  # noqa: F401
except ImportError:
    raise unittest.SkipTest("matplotlib no está instalado (python3-matplotlib): se omiten las gráficas.")

from atractores import graficas

ESPACIO = os.environ["RUTA_DE_ESPACIO_DE_REGLAS"]


def censo_csv(directorio, *argumentos):
    ruta = os.path.join(directorio, "censo.csv")
    r = subprocess.run([ESPACIO, *argumentos, "--csv", ruta], capture_output=True, timeout=300)
    assert r.returncode == 0, r.stderr
    return ruta


def esperado(ruta, celdas):
    """{class: {n: (attractors, longest period, garden-of-Eden share, highest level)}} from the CSV."""
    cifras = {}
    with open(ruta, newline="") as archivo:
        for f in csv.DictReader(archivo):
            n = int(f["n"])
            periodos = [int(p) for p in re.findall(r"(\d+):\d+", f["espectro"])]
            cifras.setdefault(f["clase"], {})[n] = (int(f["atractores"]), max(periodos),
                                                    int(f["jardin_eden"]) / 2 ** celdas(n), int(f["nivel_maximo"]))
    return cifras


class LoQueDibujaEsLoQueDiceLaTabla(unittest.TestCase):
    CASOS = (
        # the four rules of class 30 (one line), and three other classes
        (("6-13", "--reglas", "30,86,135,149,54,90,110"), lambda n: n, {"30", "54", "90", "110"}),
        (("--toro", "3-4", "--regla", "B3/S23,B36/S23,B2/S"), lambda l: l * l, None),
    )

    def test_cada_linea_con_las_cifras_de_sus_filas(self):
        for argumentos, celdas, clases in self.CASOS:
            with self.subTest(argumentos=argumentos), tempfile.TemporaryDirectory() as directorio:
                ruta = censo_csv(directorio, *argumentos)
                cifras = esperado(ruta, celdas)
                if clases is not None:
                    self.assertEqual(set(cifras), clases)
                figura = graficas.dibujar(ruta)
                ejes = figura.axes
                self.assertEqual([e.get_yscale() for e in ejes], ["log", "log", "linear", "log"])
                for k, eje in enumerate(ejes):
                    lineas = {l.get_label(): l for l in eje.get_lines()}
                    self.assertEqual(set(lineas), set(cifras))
                    for clase, porN in cifras.items():
                        tamanos = sorted(porN)
                        self.assertEqual(list(lineas[clase].get_xdata()), tamanos)
                        for y, n in zip(lineas[clase].get_ydata(), tamanos):
                            self.assertAlmostEqual(y, porN[n][k], places=12, msg=(clase, n, k))

    def test_las_reglas_pedidas_y_una_tabla_de_pandas(self):
        with tempfile.TemporaryDirectory() as directorio:
            ruta = censo_csv(directorio, "8-10", "--reglas", "30,110,184")
            figura = graficas.dibujar(ruta, reglas=["110"])
            self.assertEqual([l.get_label() for l in figura.axes[0].get_lines()], ["110"])
            try:
                import pandas as pd
            except ImportError:
                return
            desdeCsv, desdeTabla = graficas.dibujar(ruta), graficas.dibujar(pd.read_csv(ruta))
            for a, b in zip(desdeCsv.axes, desdeTabla.axes):
                self.assertEqual([list(l.get_xydata().ravel()) for l in a.get_lines()],
                                 [list(l.get_xydata().ravel()) for l in b.get_lines()])


def tamano_png(ruta):
    """(width, height) in pixels and the pixels per metre of a PNG."""
    datos = open(ruta, "rb").read()
    ancho, alto = struct.unpack(">II", datos[16:24])
    fisico = datos.index(b"pHYs")
    return ancho, alto, struct.unpack(">I", datos[fisico + 4 : fisico + 8])[0]


class LaOrden(unittest.TestCase):
    def correr(self, *argumentos, cwd):
        return subprocess.run([sys.executable, "-m", "atractores.graficas", *argumentos], capture_output=True,
                              cwd=cwd, timeout=300)

    def test_archivos_al_tamano_impreso(self):
        with tempfile.TemporaryDirectory() as directorio:
            censo_csv(directorio, "6-9", "--reglas", "30,110")
            for ancho, cm in (([], 17.0), (["--ancho", "85mm"], 8.5)):
                with self.subTest(ancho=ancho):
                    r = self.correr("censo.csv", "--png", "x.png", "--pdf", "x.pdf", "--svg", "x.svg", *ancho,
                                    cwd=directorio)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(r.stdout.decode().split("\n")[:3],
                                     [f"Dibujo escrito en x.{f}." for f in ("png", "pdf", "svg")])
                    puntos = cm / 2.54 * 72
                    px, py, porMetro = tamano_png(os.path.join(directorio, "x.png"))
                    self.assertEqual((px, py), (int(cm / 2.54 * 300), int(cm * 0.75 / 2.54 * 300)))
                    self.assertEqual(porMetro, round(300 / 0.0254))
                    pdf = open(os.path.join(directorio, "x.pdf"), "rb").read()
                    caja = [float(v) for v in re.search(rb"/MediaBox \[ *([\d. ]+)\]", pdf).group(1).split()]
                    self.assertAlmostEqual(caja[2], puntos, places=3)
                    svg = open(os.path.join(directorio, "x.svg"), encoding="utf-8").read()
                    self.assertAlmostEqual(float(re.search(r'<svg[^>]* width="([\d.]+)pt"', svg).group(1)), puntos,
                                           places=3)

    def test_ordenes_rechazadas_en_una_linea(self):
        with tempfile.TemporaryDirectory() as directorio:
            with open(os.path.join(directorio, "otro.csv"), "w") as archivo:
                archivo.write("n,regla,atractores\n8,30,5\n")
            casos = (
                (["otro.csv", "--png", "x.png"], "otro.csv no es una tabla de espacioDeReglas: le falta la columna clase."),
                (["otro.csv"], "Falta un archivo que escribir: --png, --pdf o --svg."),
                (["otro.csv", "--gif", "x.gif"], "Opción desconocida: --gif (--help muestra el uso)."),
                (["otro.csv", "--png", "x.png", "--ancho", "2cm"], "Ancho fuera de rango: 2cm (de 5 a 120 cm)."),
                (["falta.csv", "--png", "x.png"], "No se pudo leer falta.csv: No such file or directory."),
            )
            for argumentos, linea in casos:
                with self.subTest(argumentos=argumentos):
                    r = self.correr(*argumentos, cwd=directorio)
                    self.assertEqual((r.returncode, r.stderr.decode(), r.stdout), (1, linea + "\n", b""))
                    self.assertFalse(os.path.exists(os.path.join(directorio, "x.png")))


if __name__ == "__main__":
    unittest.main()
