"""The Python module against the programs: its rows against espacioDeReglas's
CSV, its diagrams against the four files of atractoresECA and atractoresLife,
its reader against resumenDeAtractores's lines, and the figures of a row
recomputed from the arrays of every rule of a small ring.

Run by ctest with the interpreter the module is built for, PYTHONPATH on the
build tree's package and the programs' paths in RUTA_DE_*.
"""
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import numpy as np

import atractores

try:
    import pandas  # noqa: F401

    HAY_PANDAS = True
except ImportError:
    HAY_PANDAS = False

ESPACIO = os.environ["RUTA_DE_ESPACIO_DE_REGLAS"]
ECA = os.environ["RUTA_DE_ATRACTORES_ECA"]
LIFE = os.environ["RUTA_DE_ATRACTORES_LIFE"]
RESUMEN = os.environ["RUTA_DE_RESUMEN"]
REGLAS_DE_ECA = (0, 15, 22, 30, 54, 73, 90, 110, 126, 184)
GUIA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "python.md")


def correr(programa, *argumentos, cwd=None):
    return subprocess.run([programa, *map(str, argumentos)], cwd=cwd, capture_output=True, timeout=300)


class Temporal(unittest.TestCase):
    def setUp(self):
        self.directorio = tempfile.mkdtemp(prefix="atractores-")
        self.addCleanup(shutil.rmtree, self.directorio)


def csv_de_espacio(directorio, *argumentos):
    """espacioDeReglas's CSV for the arguments, read by pandas."""
    import pandas as pd

    ruta = os.path.join(directorio, "t.csv")
    r = correr(ESPACIO, *argumentos, "--csv", ruta)
    assert r.returncode == 0, r.stderr
    return pd.read_csv(ruta)


@unittest.skipUnless(HAY_PANDAS, "sin pandas (python3-pandas) no hay tabla que comparar")
class CensoIgualAlDeEspacioDeReglas(Temporal):
    def comparar(self, tabla, esperada):
        self.assertEqual(list(tabla.columns), list(esperada.columns))
        self.assertEqual(list(tabla.columns), list(atractores.COLUMNAS))
        sin_tiempo = [c for c in esperada.columns if c != "segundos"]
        self.assertTrue(tabla[sin_tiempo].equals(esperada[sin_tiempo]))

    def test_todas_las_reglas_de_tres_anillos(self):
        self.comparar(atractores.censo_tabla("8-10"), csv_de_espacio(self.directorio, "8-10"))

    def test_clases_con_dos_hilos_y_reglas_en_texto(self):
        self.comparar(
            atractores.censo_tabla((9, 10), "0-127", clases=True, hilos=2),
            csv_de_espacio(self.directorio, "9-10", "--reglas", "0-127", "--clases"),
        )

    def test_toro(self):
        reglas = ["B3/S23", "B36/S23", "B2/S", "B/S012345678"]
        self.comparar(
            atractores.censo_tabla(3, reglas, toro=True),
            csv_de_espacio(self.directorio, "--toro", "3", "--regla", ",".join(reglas)),
        )

    def test_una_fila_a_n_20(self):
        esperada = csv_de_espacio(self.directorio, "20", "--reglas", "110").iloc[0]
        fila = atractores.censo(20, 110)
        for columna in atractores.COLUMNAS:
            if columna not in ("segundos", "fraccion_cuenca_mayor"):
                self.assertEqual(getattr(fila, columna), esperada[columna], columna)
        self.assertEqual(round(fila.fraccion_cuenca_mayor, 6), esperada["fraccion_cuenca_mayor"])
        with open(os.path.join(self.directorio, "t.csv")) as archivo:
            linea = archivo.read().split("\n")[1].split(",")
        self.assertEqual(fila.csv.split(",")[:12] + fila.csv.split(",")[13:], linea[:12] + linea[13:])


def leer_archivos(directorio):
    """The four files as numpy reads them."""
    leer = lambda nombre: np.fromfile(os.path.join(directorio, nombre), dtype="<u8")
    met = leer("atractores.met")
    return leer("nodosSiguientes.nod"), leer("niveles.niv"), met, leer("atractores.atr")


def cuencas_por_saltos(siguientes, niveles, periodos, nodos):
    """Every node's attractor by repeated squaring of the successor map."""
    cuenca = np.empty(len(siguientes), dtype=np.int64)
    cuenca[nodos] = np.repeat(np.arange(len(periodos)), periodos.astype(np.int64))
    destino = siguientes.astype(np.int64)
    for _ in range(int(niveles.max()).bit_length()):
        destino = destino[destino]
    return cuenca[destino]


class DiagramaIgualALosArchivos(Temporal):
    def comparar(self, d, directorio):
        siguientes, niveles, met, atr = leer_archivos(directorio)
        self.assertTrue(np.array_equal(d.siguientes, siguientes))
        self.assertTrue(np.array_equal(d.niveles, niveles))
        self.assertEqual(met[0], len(d.periodos))
        self.assertTrue(np.array_equal(met[1::2], d.periodos))
        self.assertTrue(np.array_equal(met[2::2], 8 * np.asarray(d.inicios, dtype=np.uint64)))
        self.assertTrue(np.array_equal(atr, d.nodos_en_atractores))
        self.assertTrue(np.array_equal(d.cuencas, cuencas_por_saltos(siguientes, niveles, met[1::2], atr)))
        for i in range(len(d.periodos)):
            ciclo = d.atractor(i)
            self.assertTrue(np.array_equal(d.siguientes[ciclo], np.roll(ciclo, -1)), i)

    def test_anillo_y_lector(self):
        n = 12
        self.assertEqual(correr(ECA, n, cwd=self.directorio).returncode, 0)
        for regla in REGLAS_DE_ECA:
            directorio = os.path.join(self.directorio, "resultados", f"n{n}", f"r{regla}")
            d = atractores.diagrama(n, regla)
            self.assertEqual(d.celdas, n)
            # The core's own arrays, handed over: numpy owns none of them.
            for arreglo in (d.siguientes, d.niveles, d.nodos_en_atractores):
                self.assertFalse(arreglo.flags.owndata)
                self.assertEqual(arreglo.dtype, np.uint64)
            self.comparar(d, directorio)
            leido = atractores.leer_resultados(directorio)
            self.assertTrue(leido.regla_comprobada)
            self.comparar(leido, directorio)
            # One dtype per kind of array, whichever call gives them.
            for dado in (d, leido):
                tipos = [a.dtype for a in (dado.siguientes, dado.niveles, dado.periodos, dado.inicios,
                                           dado.nodos_en_atractores)]
                self.assertEqual(tipos, [np.uint64] * 5)
                self.assertEqual(dado.cuencas.dtype, np.uint32)

    def test_life(self):
        self.assertEqual(correr(LIFE, 3, cwd=self.directorio).returncode, 0)
        directorio = os.path.join(self.directorio, "resultados", "n3", "rLIFE")
        self.comparar(atractores.diagrama(3, "B3/S23", toro=True), directorio)
        self.comparar(atractores.leer_resultados(directorio), directorio)


def rotar(nodos, n, k):
    """Every node of the array rotated by k cells on a ring of n."""
    mascara = (1 << n) - 1
    return ((nodos << k) | (nodos >> (n - k))) & mascara if k else nodos


class CifrasDesdeLosArreglos(unittest.TestCase):
    """The figures of every rule's row, recomputed from its diagram's arrays."""

    def test_todas_las_reglas_a_n_8(self):
        n = 8
        for regla in range(256):
            d = atractores.diagrama(n, regla)
            fila = atractores.censo(n, regla)
            grados = np.bincount(d.siguientes.astype(np.int64), minlength=1 << n)
            cuencas = d.tamanos_de_cuenca()
            periodos, cuantos = np.unique(d.periodos, return_counts=True)
            nombres = set()
            for i in range(len(d.periodos)):
                ciclo = d.atractor(i).astype(np.int64)
                nombres.add(min(tuple(sorted(rotar(ciclo, n, k))) for k in range(n)))
            obtenidas = (
                len(d.periodos),
                len(nombres),
                int(d.periodos.sum()),
                int((grados == 0).sum()),
                int(d.niveles.max()),
                int(cuencas.max()),
                f"{cuencas.max() / (1 << n):.6f}",
                int(grados.max()),
                " ".join(f"{p}:{c}" for p, c in zip(periodos, cuantos)),
            )
            esperadas = (
                fila.atractores,
                fila.orbitas,
                fila.nodos_en_atractores,
                fila.jardin_eden,
                fila.nivel_maximo,
                fila.cuenca_mayor,
                f"{fila.fraccion_cuenca_mayor:.6f}",
                fila.grado_entrada_maximo,
                fila.espectro,
            )
            self.assertEqual(obtenidas, esperadas, regla)


def clases_directas(siguientes):
    """The (period, basin, attractors, highest level, garden-of-Eden states)
    groups of a successor table, from the table alone: cycle nodes as the
    image of the map iterated once per node, then every node's level and
    cycle walked with memory."""
    s = [int(x) for x in siguientes]
    imagen = np.arange(len(s))
    for _ in range(len(s)):
        imagen = np.asarray(s)[imagen]
    en_ciclo = set(int(x) for x in imagen)
    nivel, ciclo = {}, {}
    for c in en_ciclo:
        nodos, v = [c], s[c]
        while v != c:
            nodos.append(v)
            v = s[v]
        nivel[c], ciclo[c] = 0, min(nodos)
    for k in range(len(s)):
        camino = []
        while k not in nivel:
            camino.append(k)
            k = s[k]
        for v in reversed(camino):
            nivel[v], ciclo[v] = nivel[s[v]] + 1, ciclo[s[v]]
    predecesores = set(s)
    por_ciclo = {}
    for k in range(len(s)):
        datos = por_ciclo.setdefault(ciclo[k], [0, 0, 0, 0])  # period, basin, level, eden
        datos[0] += k in en_ciclo
        datos[1] += 1
        datos[2] = max(datos[2], nivel[k])
        datos[3] += k not in predecesores
    grupos = {}
    for periodo, cuenca, maximo, eden in por_ciclo.values():
        g = grupos.setdefault((periodo, cuenca), [0, 0, 0])
        g[0] += 1
        g[1] = max(g[1], maximo)
        g[2] += eden
    return sorted((p, c, a, m, e) for (p, c), (a, m, e) in grupos.items())


def representantes_directos(d, toro, lado):
    """The (nodo, periodo, cuenca, orbita, nivel_maximo) of each class of
    attractors of a diagram, from its arrays: each attractor's node set, its
    class the least of its translates' sets (bits moved by hand), its basin
    the nodes whose attractor index is its own."""
    celdas = d.celdas
    mascara = (1 << celdas) - 1

    def translados(x):
        if not toro:
            return [((x >> k) | (x << (celdas - k))) & mascara for k in range(celdas)]
        filas = [(x >> (lado * f)) & ((1 << lado) - 1) for f in range(lado)]
        todos = []
        for a in range(lado):
            for b in range(lado):
                y = 0
                for f in range(lado):
                    fila = filas[(f + a) % lado]
                    fila = ((fila >> b) | (fila << (lado - b))) & ((1 << lado) - 1)
                    y |= fila << (lado * f)
                todos.append(y)
        return todos

    cuencas = d.tamanos_de_cuenca()
    niveles = np.zeros(len(d.periodos), dtype=np.int64)
    np.maximum.at(niveles, d.cuencas.astype(np.int64), d.niveles.astype(np.int64))
    grupos = {}
    for i in range(len(d.periodos)):
        nodos = [int(x) for x in d.atractor(i)]
        conjuntos = zip(*(translados(x) for x in nodos))
        nombre = min(tuple(sorted(c)) for c in conjuntos)
        grupos.setdefault(nombre, []).append((min(nodos), int(d.periodos[i]), int(cuencas[i]), int(niveles[i])))
    filas = []
    for miembros in grupos.values():
        periodos = {(p, c, v) for _, p, c, v in miembros}
        assert len(periodos) == 1, miembros
        p, c, v = periodos.pop()
        filas.append((min(m[0] for m in miembros), p, c, len(miembros), v))
    return sorted(filas, key=lambda f: (f[1], f[2], f[0]))


class Representantes(Temporal):
    """Each class of attractors with its representative: the census's (the
    diagram's on the torus) against the classes found from the diagram's
    arrays by hand, on every rule of a small ring and a few torus rules, and
    the lines against espacioDeReglas's --atractores-csv."""

    def test_todas_las_reglas_a_n_9_y_el_toro(self):
        for regla in range(256):
            fila = atractores.censo(9, regla, representantes=True)
            directos = representantes_directos(atractores.diagrama(9, regla), False, 9)
            self.assertEqual(list(fila.representantes), directos, regla)
        for regla in ("B3/S23", "B36/S23", "B2/S"):
            fila = atractores.censo(3, regla, toro=True, representantes=True)
            directos = representantes_directos(atractores.diagrama(3, regla, toro=True), True, 3)
            self.assertEqual(list(fila.representantes), directos, regla)
        self.assertEqual(atractores.censo(9, 110).representantes, ())

    def test_lineas_de_espacio_de_reglas(self):
        r = correr(ESPACIO, 20, "--reglas", "30,110", "--atractores-csv", "a.csv", cwd=self.directorio)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(self.directorio, "a.csv"), encoding="ascii") as archivo:
            lineas = archivo.read().splitlines()
        self.assertEqual(lineas[0], "n,regla," + ",".join(atractores.COLUMNAS_DE_REPRESENTANTES))
        propias = [atractores.censo(20, regla, representantes=True).atractores_csv for regla in (30, 110)]
        self.assertEqual(lineas[1:], "\n".join(propias).splitlines())

    @unittest.skipUnless(HAY_PANDAS, "sin pandas (python3-pandas) no hay tabla")
    def test_tabla(self):
        tabla = atractores.representantes(12, 54)
        self.assertEqual(list(tabla.columns), list(atractores.COLUMNAS_DE_REPRESENTANTES))
        self.assertEqual(str(tabla.nodo.dtype), "uint64")
        fila = atractores.censo(12, 54)
        self.assertEqual(len(tabla), fila.orbitas)
        self.assertEqual(int(tabla.orbita.sum()), fila.atractores)
        for n, regla, toro in ((6, "B3/S23", True), (49, 110, False)):
            with self.assertRaises(ValueError):
                atractores.representantes(n, regla, toro=toro)


@unittest.skipUnless(HAY_PANDAS, "sin pandas (python3-pandas) no hay tabla de clases")
class ClasesDeAtractores(unittest.TestCase):
    """The attractor classes of every rule of a small ring (and of a few
    torus rules) against the same groups found from the successors alone,
    and their totals against the census row."""

    def comprobar(self, regla, n, toro=False):
        d = atractores.diagrama(n, regla, toro=toro)
        fila = atractores.censo(n, regla, toro=toro)
        directas = clases_directas(d.siguientes)
        # The census engine's classes (the diagram's on the torus), and the
        # diagram's arrays grouped by numpy and pandas.
        for tabla in (fila.tabla_de_clases(), d.clases_de_atractores()):
            self.assertEqual(list(tabla.columns), list(atractores.COLUMNAS_DE_CLASES))
            self.assertEqual([tuple(int(x) for x in f) for f in tabla.itertuples(index=False)], directas, regla)
        tabla = fila.tabla_de_clases()
        self.assertEqual(int((tabla.cuenca * tabla.atractores).sum()), 1 << d.celdas)
        self.assertEqual(int(tabla.atractores.sum()), fila.atractores)
        self.assertEqual(int(tabla.jardin_eden.sum()), fila.jardin_eden)
        self.assertEqual(int(tabla.nivel_maximo.max()), fila.nivel_maximo)
        self.assertEqual(int(tabla.cuenca.max()), fila.cuenca_mayor)

    def test_todas_las_reglas_a_n_7_y_el_toro(self):
        for regla in range(256):
            self.comprobar(regla, 7)
        for regla in ("B3/S23", "B36/S23", "B2/S"):
            self.comprobar(regla, 3, toro=True)

    def test_con_hilos_en_la_regla_lo_mismo_que_sin_ellos(self):
        for regla in (0, 30, 110, 204):
            self.assertEqual(atractores.censo(20, regla, hilos=4).clases, atractores.censo(20, regla, hilos=1).clases)


class EntradasRechazadas(unittest.TestCase):
    """A bad rule or size raises ValueError with a line that names the
    argument and the values it takes, before the core is called; a rule or
    size that espacioDeReglas refuses is refused here too."""

    CASOS = [
        (lambda: atractores.censo(12, 256), "regla = 256: las reglas elementales van de 0 a 255.",
         ["12", "--reglas", "256"]),
        (lambda: atractores.censo(12, -1), "regla = -1: las reglas elementales van de 0 a 255.", None),
        (lambda: atractores.censo(12, "30x"), "regla = '30x': en el anillo una regla es un número de 0 a 255.",
         ["12", "--reglas", "30x"]),
        (lambda: atractores.censo(2, 30), "n = 2: el censo del anillo va de 3 a 48.", ["2", "--reglas", "30"]),
        (lambda: atractores.censo(49, 30), "n = 49: el censo del anillo va de 3 a 48.", ["49", "--reglas", "30"]),
        (lambda: atractores.diagrama(25, 30), "n = 25: el diagrama en memoria del anillo va de 3 a 24.",
         ["25", "--reglas", "30", "--motor", "diagrama"]),
        (lambda: atractores.diagrama(3, "B9/S", toro=True),
         "regla = 'B9/S': en el toro una regla es un texto B/S, como 'B3/S23' (cifras de 0 a 8 sin repetir).",
         ["--toro", "3", "--regla", "B9/S"]),
        (lambda: atractores.censo(7, "B3/S23", toro=True), "n = 7: el censo del toro va de un lado de 3 a 6.",
         ["--toro", "7", "--regla", "B3/S23"]),
        (lambda: atractores.diagrama(6, "B3/S23", toro=True),
         "n = 6: el diagrama en memoria del toro va de un lado de 3 a 5.",
         ["--toro", "6", "--regla", "B3/S23", "--motor", "diagrama"]),
        (lambda: atractores.diagrama(12, 30, toro=True),
         "regla = 30: en el toro una regla es un texto B/S, como 'B3/S23' (cifras de 0 a 8 sin repetir).", None),
        (lambda: atractores.censo_tabla(12, "30,", clases=True),
         "reglas = '30,': se esperan números e intervalos de 0 a 255 separados por comas, como '30,45,90-110'.",
         ["12", "--reglas", "30,", "--clases"]),
        (lambda: atractores.censo_tabla("8-x"), "n = '8-x': se espera un tamaño o un intervalo como '8-16'.",
         ["8-x"]),
        (lambda: atractores.censo_tabla((12, 49)), "n = 49: el censo del anillo va de 3 a 48.", ["12-49"]),
    ]

    # Values of a wrong type or out of the tools' ranges, refused as the
    # tools refuse --hilos 0 or a rule "30" followed by anything.
    DE_TIPO = [
        (lambda: atractores.censo(12, 30, hilos=0), ValueError, "hilos = 0: se acepta un número entero de 1 a 1024."),
        (lambda: atractores.censo_tabla(12, hilos=2000), ValueError,
         "hilos = 2000: se acepta un número entero de 1 a 1024."),
        (lambda: atractores.censo(12, 30, hilos="2"), TypeError,
         "hilos = '2': se espera un número entero de 1 a 1024 (o None)."),
        (lambda: atractores.censo(12, "30\x00"), ValueError,
         "regla = '30\\x00': en el anillo una regla es un número de 0 a 255."),
        (lambda: atractores.censo(12, True), ValueError,
         "regla = True: en el anillo una regla es un número de 0 a 255."),
        (lambda: atractores.censo(12.0, 30), TypeError, "n = 12.0: el tamaño es un número entero."),
        (lambda: atractores.diagrama(-3, 30), ValueError, "n = -3: el tamaño no puede ser negativo."),
        (lambda: atractores.leer_resultados(None), TypeError,
         "directorio = None: se espera la ruta del directorio (str o pathlib.Path)."),
        (lambda: atractores.leer_resultados("a\x00b"), ValueError,
         "directorio = 'a\\x00b': una ruta no lleva el carácter nulo."),
    ]

    def test_una_linea_que_nombra_el_argumento(self):
        for llamada, linea, argumentos in self.CASOS:
            with self.assertRaises(ValueError, msg=linea) as error:
                llamada()
            self.assertEqual(str(error.exception), linea)
            if argumentos is not None:
                self.assertEqual(correr(ESPACIO, *argumentos).returncode, 1, argumentos)
        for llamada, tipo, linea in self.DE_TIPO:
            with self.assertRaises(tipo, msg=linea) as error:
                llamada()
            self.assertEqual(str(error.exception), linea)

    def test_en_ingles_ninguna_palabra_del_espanol(self):
        """With atractores.idioma("en") every line above holds no word of its
        Spanish form but those both languages share; idioma("es") brings the
        Spanish back, and an unknown language is refused."""
        # The arguments keep their Python names.
        comunes = {"n", "a", "no", "x", "B", "S", "None", "True", "str", "regla", "reglas", "hilos",
                   "directorio"}

        def palabras(texto):
            fichas = [f for f in texto.split() if not any(c in f for c in "/._=<>'") and "--" not in f]
            return {p for f in fichas for p in re.findall(r"[A-Za-zÀ-ÖØ-öø-ÿ]+", f)}

        llamadas = [c[0] for c in self.CASOS] + [c[0] for c in self.DE_TIPO]
        llamadas.append(lambda: atractores.leer_resultados("no-existe"))
        comparadas = 0
        for llamada in llamadas:
            textos = []
            for nombre in ("es", "en"):
                self.assertEqual(atractores.idioma(nombre), nombre)
                try:
                    llamada()
                    self.fail("sin error")
                except (ValueError, TypeError) as error:
                    textos.append(str(error))
                finally:
                    atractores.idioma("es")
            espanol, ingles = textos
            for palabra in palabras(ingles):
                self.assertTrue(palabra not in palabras(espanol) or palabra in comunes, (palabra, ingles))
                comparadas += 1
        self.assertGreater(comparadas, 100)
        with self.assertRaises(ValueError):
            atractores.idioma("fr")
        self.assertEqual(atractores.idioma(), "es")


class OrdenDelClusterRechazada(Temporal):
    """A bad command line of the cluster's command gets one line on standard
    error and status 1 before any connection, refused as espacioDeReglas
    refuses its options, and writes nothing."""

    CASOS = [
        (["planificador.json", "12"], "Falta --csv ARCHIVO, una sola vez: las filas se escriben en ARCHIVO según llegan."),
        (["--csv", "t.csv", "12"], "Falta el PLANIFICADOR: su dirección (tcp://máquina:8786) o su --scheduler-file."),
        (["planificador.json", "12", "--hilos", "4", "--csv", "t.csv"], None),
        (["planificador.json", "12", "--csv", "t.csv", "--cuencas-csv"], "--cuencas-csv lleva un ARCHIVO, una sola vez."),
    ]
    DE_ESPACIO = [["49"], ["12", "--reglas", "300"], ["12", "--desconocida"], ["--toro", "3", "--regla", "B9/S"],
                  ["--toro", "3", "--reglas", "30"], ["--toro", "3", "--reglas", "B3/S23", "--regla", "B3/S23"],
                  ["12", "--regla", "B3/S23"], ["12", "13"], ["8-x"]]

    def orden(self, argumentos):
        return subprocess.run([sys.executable, "-m", "atractores.distribuido", *argumentos], capture_output=True,
                              timeout=120, cwd=self.directorio)

    def test_una_linea_y_estado_1(self):
        casos = list(self.CASOS)
        for argumentos in self.DE_ESPACIO:
            self.assertEqual(correr(ESPACIO, *argumentos).returncode, 1, argumentos)
            casos.append((["planificador.json", *argumentos, "--csv", "t.csv"], None))
        for argumentos, linea in casos:
            r = self.orden(argumentos)
            self.assertEqual(r.returncode, 1, argumentos)
            errores = r.stderr.decode().rstrip("\n")
            self.assertEqual(errores.count("\n"), 0, errores)
            if linea is not None:
                self.assertEqual(errores, linea, argumentos)
            self.assertEqual(os.listdir(self.directorio), [], argumentos)
        ayuda = self.orden(["--help"])
        self.assertEqual(ayuda.returncode, 0)
        self.assertTrue(ayuda.stdout.decode().startswith("Uso: python3 -m atractores.distribuido PLANIFICADOR N"))


class DirectorioDanado(Temporal):
    """leer_resultados raises the line with which resumenDeAtractores
    refuses the same directory."""

    def escribir_registro(self, ruta, registro, valor):
        with open(ruta, "r+b") as archivo:
            archivo.seek(8 * registro)
            archivo.write(int(valor).to_bytes(8, "little"))

    def test_danos(self):
        n = 6
        self.assertEqual(correr(ECA, n, cwd=self.directorio).returncode, 0)
        original = os.path.join(self.directorio, "resultados", f"n{n}", "r110")
        danos = {
            "nivel": lambda d: self.escribir_registro(os.path.join(d, "niveles.niv"), 3, 5),
            "sucesor": lambda d: self.escribir_registro(os.path.join(d, "nodosSiguientes.nod"), 7, 8),
            "corto": lambda d: os.truncate(os.path.join(d, "niveles.niv"), 8 * 10),
            "sin_atractores": lambda d: os.remove(os.path.join(d, "atractores.atr")),
            "cuenta": lambda d: self.escribir_registro(os.path.join(d, "atractores.met"), 0, 99),
        }
        for nombre, danar in danos.items():
            directorio = os.path.join(self.directorio, nombre, f"n{n}", "r110")
            shutil.copytree(original, directorio)
            danar(directorio)
            informe = correr(RESUMEN, directorio)
            self.assertEqual(informe.returncode, 1, nombre)
            with self.assertRaises(ValueError, msg=nombre) as error:
                atractores.leer_resultados(directorio)
            self.assertEqual(str(error.exception), informe.stdout.decode().split("\n")[0], nombre)
        # The same files under another name: every check but the rule's.
        otro = os.path.join(self.directorio, "otro")
        shutil.copytree(original, otro)
        self.assertFalse(atractores.leer_resultados(otro).regla_comprobada)
        # Under the name of another size, the cells give it away.
        ajeno = os.path.join(self.directorio, "ajeno", "n7", "r110")
        shutil.copytree(original, ajeno)
        with self.assertRaises(ValueError) as error:
            atractores.leer_resultados(ajeno)
        self.assertEqual(str(error.exception), correr(RESUMEN, ajeno).stdout.decode().split("\n")[0])


class MemoriaInsuficiente(Temporal):
    """With an address-space limit 400 MiB above the interpreter's size, the
    calls whose memory does not fit raise MemoryError, and the interpreter
    goes on: the core, which would end the process on a failed allocation,
    is never reached."""

    PROGRAMA = """
import os, resource, sys
import numpy as np
import atractores
tamano = int(open("/proc/self/statm").read().split()[0]) * os.sysconf("SC_PAGESIZE")
resource.setrlimit(resource.RLIMIT_AS, (tamano + (400 << 20), resource.RLIM_INFINITY))
for llamada in (lambda: atractores.censo(6, "B3/S23", toro=True), lambda: atractores.diagrama(24, 30),
                lambda: atractores.leer_resultados(sys.argv[1])):
    try:
        llamada()
        print("calculado")
    except MemoryError as error:
        print(str(error).split(":")[0])
print(atractores.censo(16, 110).atractores)
"""

    def test_se_rechaza_y_el_interprete_sigue(self):
        # A result directory of 2^27 nodes, holes on disk.
        directorio = os.path.join(self.directorio, "grande")
        os.mkdir(directorio)
        for nombre, tamano in (("nodosSiguientes.nod", 8 << 27), ("niveles.niv", 8 << 27), ("atractores.met", 8), ("atractores.atr", 0)):
            with open(os.path.join(directorio, nombre), "wb") as archivo:
                archivo.truncate(tamano)
        r = subprocess.run([sys.executable, "-c", self.PROGRAMA, directorio], capture_output=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertEqual(r.stdout.decode(), "No hay memoria suficiente\n" * 3 + f"{atractores.censo(16, 110).atractores}\n")


class MemoriaDeLosHilos(unittest.TestCase):
    """Under an address-space limit, a census whose threads (their stacks and
    the allocator's arenas) do not fit raises MemoryError before it starts;
    the interpreter is never aborted by an exception that leaves a thread."""

    PROGRAMA = """
import resource, sys
import atractores
resource.setrlimit(resource.RLIMIT_AS, (int(sys.argv[1]), resource.RLIM_INFINITY))
try:
    print(eval(sys.argv[2]))
except MemoryError as error:
    print("MemoryError", str(error).split(":")[0])
print(atractores.censo(12, 110).atractores)
"""

    def test_memory_error_y_no_un_aborto(self):
        for limite, llamada in ((1_000_000_000, "atractores.censo(30, 30)"),
                                (3_000_000_000, "atractores.censo(30, 30, hilos=1024)"),
                                (1_000_000_000, "atractores.censo_tabla(26, clases=True)")):
            with self.subTest(llamada=llamada):
                r = subprocess.run([sys.executable, "-c", self.PROGRAMA, str(limite), llamada], capture_output=True,
                                   timeout=300, text=True)
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                self.assertEqual(r.stdout, f"MemoryError No hay memoria suficiente\n{atractores.censo(12, 110).atractores}\n")
                self.assertNotIn("terminate", r.stderr)


class CtrlCDuranteUnaLlamada(unittest.TestCase):
    """SIGINT while a long census runs raises KeyboardInterrupt before the
    call ends (the census looks at the stop request), with no thread of the
    call left (the process has the threads it had before) and the
    interpreter able to go on."""

    PROGRAMA = """
import os, sys
import atractores
def hilos():
    return len(os.listdir("/proc/self/task"))
# Calls of seconds on every core (many more on fewer); not through eval(),
# which in Python 3.11 marks a KeyboardInterrupt that passes it as unhandled.
llamadas = {"censo": lambda: atractores.censo(32, 30),
            "censo_tabla": lambda: atractores.censo_tabla(27, clases=True)}
antes = hilos()
print("empieza", flush=True)
try:
    llamadas[sys.argv[1]]()
    print("terminada")
except KeyboardInterrupt:
    print("interrumpida", antes == hilos())
print(atractores.censo(12, 110).atractores)
"""

    def test_keyboard_interrupt_sin_hilos_que_queden(self):
        for llamada in ("censo", "censo_tabla"):
            with self.subTest(llamada=llamada):
                p = subprocess.Popen([sys.executable, "-c", self.PROGRAMA, llamada], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
                self.assertEqual(p.stdout.readline(), "empieza\n")
                time.sleep(0.3)  # into the call
                p.send_signal(signal.SIGINT)
                salida, errores = p.communicate(timeout=300)
                self.assertEqual(p.returncode, 0, errores)
                self.assertEqual(salida, f"interrumpida True\n{atractores.censo(12, 110).atractores}\n")


class SinElCerrojoDelInterprete(unittest.TestCase):
    """While the core computes, another Python thread runs. The switch
    interval is set far above the call, so that the caller never hands the
    lock over by itself: the other thread counts during the call only if the
    call released it."""

    def test_otro_hilo_corre_durante_el_calculo(self):
        intervalo = sys.getswitchinterval()
        sys.setswitchinterval(1000)
        self.addCleanup(sys.setswitchinterval, intervalo)
        estado = {"en_curso": False, "fin": False, "vueltas_durante": 0}

        def contar():
            while not estado["fin"]:
                if estado["en_curso"]:
                    estado["vueltas_durante"] += 1
                time.sleep(0)  # gives the lock back, so that the caller resumes when its call returns

        # Calls of some tens of milliseconds, each given three tries, so that
        # a busy machine that is slow to wake the other thread does not fail
        # a call that released the lock.
        for llamada in (lambda: atractores.censo(24, 30, hilos=1), lambda: atractores.diagrama(20, 30)):
            for _ in range(3):
                estado["vueltas_durante"] = 0
                estado["fin"] = False
                hilo = threading.Thread(target=contar)
                hilo.start()
                estado["en_curso"] = True
                llamada()
                estado["en_curso"] = False
                estado["fin"] = True
                hilo.join()
                if estado["vueltas_durante"] > 0:
                    break
            self.assertGreater(estado["vueltas_durante"], 0)


@unittest.skipUnless(HAY_PANDAS, "sin pandas (python3-pandas) el ejemplo no corre")
class EjemploDeLaGuia(Temporal):
    """The Python guide's example of the package prints what the guide says."""

    def test_imprime_lo_que_dice(self):
        with open(GUIA, encoding="utf-8") as archivo:
            texto = archivo.read()
        inicio = texto.index("```python\n") + len("```python\n")
        fin = texto.index("```\n", inicio)
        salida = texto.index("```text\n", fin) + len("```text\n")
        esperada = texto[salida : texto.index("\n```", salida)]
        ejemplo = os.path.join(self.directorio, "ejemplo.py")
        with open(ejemplo, "w", encoding="utf-8") as archivo:
            archivo.write(texto[inicio:fin])
        r = subprocess.run([sys.executable, ejemplo], capture_output=True, timeout=300, cwd=self.directorio)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode().rstrip("\n").split("\n"), esperada.split("\n"))


if __name__ == "__main__":
    unittest.main()
