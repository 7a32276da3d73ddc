"""Attractor diagrams of small cellular automata, from the C++ core.

    import atractores
    fila = atractores.censo(20, 110)              # the row of espacioDeReglas 20 --reglas 110
    d = atractores.diagrama(16, 110)              # the whole diagram as numpy arrays
    r = atractores.leer_resultados("resultados/n16/r110")   # the four files, checked
    a = atractores.representantes(32, 110)       # espacioDeReglas 32 --reglas 110 --atractores-csv
    t = atractores.censo_tabla(12, clases=True)  # espacioDeReglas's CSV as a DataFrame

Every call takes the size first, as the tools' command lines do, then the
rule or rules, then the same keywords: toro (the L x L torus instead of the
ring of n cells), hilos (threads), clases. Rules of the ring are numbers
from 0 to 255; on the torus they are Life-like rules in B/S notation
("B3/S23"), and n is the side L. The values go to the core as they are,
never through a command line. A bad value raises ValueError (a wrong type,
TypeError) with a line that names the argument; a size whose estimated
memory this process cannot take raises MemoryError before any of it is
allocated. The core runs without the interpreter's lock, so threads compute
rules side by side.

Arrays, one dtype per kind, from diagrama and leer_resultados alike: node
values (siguientes, nodos_en_atractores), levels (niveles), periods
(periodos) and positions (inicios) are uint64; cuencas, the index of each
node's attractor, is uint32.
"""
import dataclasses
import io
import os
import sys

try:
    import numpy as np
    from atractores import _nucleo
except ImportError as error:
    from atractores import _construccion

    version = f"{sys.version_info.major}.{sys.version_info.minor}"
    if os.environ.get("ATRACTORES_IDIOMA") == "en":
        linea = (f"atractores is built for {_construccion.PYTHON} (Python {_construccion.VERSION}); this interpreter "
                 f"is {sys.executable} (Python {version}) and cannot load it ({error}).")
    else:
        linea = (f"atractores está construido para {_construccion.PYTHON} (Python {_construccion.VERSION}); "
                 f"este intérprete es {sys.executable} (Python {version}) y no lo puede cargar ({error}).")
    raise ImportError(linea) from None

__all__ = ["FilaDeCenso", "Diagrama", "censo", "diagrama", "leer_resultados", "censo_tabla", "clases_de_atractores",
           "representantes", "idioma", "COLUMNAS", "COLUMNAS_DE_CLASES", "COLUMNAS_DE_REPRESENTANTES"]


def idioma(nombre=None):
    """The language of the package's messages (and the core's): "es" (the
    default) or "en", as ATRACTORES_IDIOMA=en asks when the package is
    imported; set with idioma("en"), read with idioma(). Option names, CSV
    columns and the names of the package do not change."""
    if nombre is not None:
        _nucleo.establecer_idioma(nombre)
    return "en" if _nucleo.mensajes_en_ingles() else "es"


def _texto(es, en):
    """`en` when the messages are in English, else `es`."""
    return en if _nucleo.mensajes_en_ingles() else es

# The columns of espacioDeReglas's CSV, in order, and those of a class of
# attractors in its --cuencas-csv after n and the rule.
COLUMNAS = tuple(_nucleo.encabezado_csv().split(","))
COLUMNAS_DE_CLASES = ("periodo", "cuenca", "atractores", "nivel_maximo", "jardin_eden")
# Those of a class of attractors under rotation (translation on the torus)
# in its --atractores-csv after n and the rule.
COLUMNAS_DE_REPRESENTANTES = tuple(_nucleo.encabezado_atractores_csv().split(",")[2:])


@dataclasses.dataclass(frozen=True)
class FilaDeCenso:
    """One row of espacioDeReglas's table; the fields are the CSV's columns."""

    n: int
    regla: int | str  # the number on the ring, the B/S text on the torus, as pandas reads the CSV
    clase: int | str
    tamano_clase: int
    atractores: int
    orbitas: int
    nodos_en_atractores: int
    jardin_eden: int
    nivel_maximo: int
    cuenca_mayor: int
    fraccion_cuenca_mayor: float
    grado_entrada_maximo: int
    segundos: float
    espectro: str
    # The classes of attractors, periods ascending, then basins: (periodo,
    # cuenca, atractores, nivel_maximo, jardin_eden) as in COLUMNAS_DE_CLASES.
    clases: tuple
    csv: str  # the row's line of the CSV, without newline
    cuencas_csv: str  # the lines of its classes in the CSV of --cuencas-csv, without the last newline
    # With censo(..., representantes=True): the classes of attractors under
    # rotation (translation on the torus), periods ascending, then basins,
    # then nodes: (nodo, periodo, cuenca, orbita, nivel_maximo) as in
    # COLUMNAS_DE_REPRESENTANTES, and their lines in the CSV of
    # --atractores-csv; else empty.
    representantes: tuple = ()
    atractores_csv: str = ""

    def periodos(self):
        """The spectrum as a dict {period: attractors}."""
        return {int(p): int(a) for p, a in (par.split(":") for par in self.espectro.split())}

    def tabla_de_clases(self):
        """The classes of attractors as a pandas DataFrame, the columns of
        espacioDeReglas's --cuencas-csv but n and the rule."""
        import pandas as pd

        return pd.DataFrame(list(self.clases), columns=COLUMNAS_DE_CLASES, dtype="int64")

    def tabla_de_representantes(self):
        """The representatives as a pandas DataFrame, the columns of
        espacioDeReglas's --atractores-csv but n and the rule; nodo is
        uint64 (a node value), the others int64."""
        import pandas as pd

        tabla = pd.DataFrame(list(self.representantes), columns=COLUMNAS_DE_REPRESENTANTES, dtype="int64")
        return tabla.astype({"nodo": "uint64"})


@dataclasses.dataclass(frozen=True)
class Diagrama:
    """A whole diagram: per node its successor, level and basin (the index
    of its attractor); per attractor its period and the index in
    nodos_en_atractores of its first node; the attractors' nodes back to
    back, as atractores.atr holds them. Attractors are in file order."""

    celdas: int
    siguientes: np.ndarray
    niveles: np.ndarray
    cuencas: np.ndarray
    periodos: np.ndarray
    inicios: np.ndarray
    nodos_en_atractores: np.ndarray
    regla_comprobada: bool = True  # read from a directory: its successors checked against the named rule

    @property
    def primeros(self):
        """The first node of every attractor."""
        return self.nodos_en_atractores[self.inicios]

    def atractor(self, i):
        """The nodes of attractor i, in successor order from its first one."""
        inicio = int(self.inicios[i])
        return self.nodos_en_atractores[inicio : inicio + int(self.periodos[i])]

    def tamanos_de_cuenca(self):
        """The nodes of every attractor's basin."""
        return np.bincount(self.cuencas, minlength=len(self.periodos))

    def clases_de_atractores(self):
        """The classes of attractors of this diagram, computed from its
        arrays with numpy and pandas: the same DataFrame as
        FilaDeCenso.tabla_de_clases()."""
        import pandas as pd

        numero = len(self.periodos)
        grados = np.bincount(self.siguientes.astype(np.int64, copy=False), minlength=len(self.siguientes))
        niveles = pd.Series(self.niveles.astype(np.int64, copy=False)).groupby(self.cuencas).max()
        por_atractor = pd.DataFrame(
            {
                "periodo": self.periodos.astype(np.int64),
                "cuenca": self.tamanos_de_cuenca(),
                "nivel_maximo": niveles.reindex(range(numero), fill_value=0).to_numpy(),
                "jardin_eden": np.bincount(self.cuencas[grados == 0], minlength=numero),
            }
        )
        grupos = por_atractor.groupby(["periodo", "cuenca"], sort=True)
        tabla = pd.DataFrame(
            {
                "atractores": grupos.size(),
                "nivel_maximo": grupos["nivel_maximo"].max(),
                "jardin_eden": grupos["jardin_eden"].sum(),
            }
        ).reset_index()
        return tabla[list(COLUMNAS_DE_CLASES)].astype("int64")


def _reticula(toro):
    return "toro" if toro else "anillo"


# The threads a call may ask for, as the tools' --hilos.
HILOS_MAXIMOS = 1024


def _hilos(hilos):
    """`hilos` checked: None, or a whole number from 1 to HILOS_MAXIMOS."""
    if hilos is None:
        return None
    if not isinstance(hilos, int) or isinstance(hilos, bool):
        raise TypeError(f"hilos = {hilos!r}: " + _texto(f"se espera un número entero de 1 a {HILOS_MAXIMOS} (o None).",
                                                       f"a whole number from 1 to {HILOS_MAXIMOS} (or None) is expected."))
    if not 1 <= hilos <= HILOS_MAXIMOS:
        raise ValueError(f"hilos = {hilos}: " + _texto(f"se acepta un número entero de 1 a {HILOS_MAXIMOS}.",
                                                      f"a whole number from 1 to {HILOS_MAXIMOS} is accepted."))
    return hilos


def _tamano(n):
    """`n` checked: a whole number (the range of each engine is the core's)."""
    if not isinstance(n, int) or isinstance(n, bool):
        raise TypeError(f"n = {n!r}: " + _texto("el tamaño es un número entero.", "the size is a whole number."))
    if n < 0:
        raise ValueError(f"n = {n}: " + _texto("el tamaño no puede ser negativo.", "the size cannot be negative."))
    return n


def censo(n, regla, *, toro=False, hilos=None, representantes=False):
    """The row of espacioDeReglas for one rule and size, as a FilaDeCenso,
    with its classes of attractors. The census engine computes it (n up to
    48, L up to 6) with `hilos` threads (by default every core from n = 25
    and L = 6, where espacioDeReglas runs a rule on all its threads; one
    below). With `representantes`, also each class of attractors under
    rotation with its least node, as --atractores-csv (on the torus from
    the diagram, L up to 5)."""
    n, hilos = _tamano(n), _hilos(hilos)
    if hilos is None:
        solo = n >= (_nucleo.LADO_DE_HILOS_INTERNOS if toro else _nucleo.ANILLO_DE_HILOS_INTERNOS)
        hilos = _nucleo.nucleos_disponibles() if solo else 1
    if not isinstance(representantes, bool):
        raise TypeError(f"representantes = {representantes!r}: " + _texto("se espera True o False.",
                                                                         "True or False is expected."))
    fila = _nucleo.Trabajador().calcular_fila(_reticula(toro), n, regla, hilos, representantes)
    if not toro:
        fila["regla"], fila["clase"] = int(fila["regla"]), int(fila["clase"])
    return FilaDeCenso(**fila)


def diagrama(n, regla, *, toro=False):
    """The whole diagram of one rule and size (n from 3 to 24, L from 3 to 5)
    as numpy arrays that share the core's memory."""
    return Diagrama(**_nucleo.calcular_diagrama(_reticula(toro), _tamano(n), regla))


def clases_de_atractores(n, regla, *, toro=False, hilos=None):
    """The classes of attractors of one rule and size (attractors of one
    period whose basins have one size) as a pandas DataFrame: periodo,
    cuenca, atractores, nivel_maximo, jardin_eden; from censo()."""
    return censo(n, regla, toro=toro, hilos=hilos).tabla_de_clases()


def representantes(n, regla, *, toro=False, hilos=None):
    """The classes of attractors of one rule and size under rotation
    (translation on the torus), each with its representative, as a pandas
    DataFrame: nodo (the least node of all the class's attractors, cell i is
    bit i), periodo, cuenca (each attractor's basin), orbita (the attractors
    the class holds), nivel_maximo; the lines of espacioDeReglas's
    --atractores-csv but n and the rule; from censo(..., representantes=True)."""
    return censo(n, regla, toro=toro, hilos=hilos, representantes=True).tabla_de_representantes()


def leer_resultados(directorio):
    """The four files of a result directory as a Diagrama (the dtypes of
    diagrama), with resumenDeAtractores's checks: a damaged directory raises ValueError
    with the report's line that names the file, the record and the fault."""
    if not isinstance(directorio, (str, bytes, os.PathLike)):
        raise TypeError(f"directorio = {directorio!r}: " + _texto("se espera la ruta del directorio (str o pathlib.Path).",
                                                                 "the directory's path is expected (str or pathlib.Path)."))
    ruta = os.fsdecode(os.fspath(directorio))
    if "\0" in ruta:
        raise ValueError(f"directorio = {ruta!r}: " + _texto("una ruta no lleva el carácter nulo.",
                                                            "a path holds no NUL character."))
    return Diagrama(**_nucleo.leer_resultados(ruta))


def tamanos(n):
    """(smallest, largest) of a size, a pair, or the tools' text "8-16"."""
    if isinstance(n, str):
        return _nucleo.leer_tamanos(n)
    if isinstance(n, (tuple, list)) and len(n) == 2:
        return _tamano(n[0]), _tamano(n[1])
    return _tamano(n), _tamano(n)


def leer_csv(lineas):
    """A DataFrame from the CSV's lines (header first), as pandas reads the file."""
    import pandas as pd

    return pd.read_csv(io.StringIO("".join(linea + "\n" for linea in lineas)))


def censo_tabla(n, reglas=None, *, clases=False, toro=False, hilos=None):
    """espacioDeReglas's table for the same sizes (a size, a pair, or "8-16")
    and rules (numbers, B/S rules, or the tools' text "30,90-110"; all 256,
    or B3/S23 on the torus, by default) as a pandas DataFrame with exactly
    the CSV's columns and rows: the jobs handed out costliest first to
    `hilos` workers (by default as many as espacioDeReglas would use), a
    long census sharing the threads left, the rows in the tool's order."""
    minimo, maximo = tamanos(n)
    lineas = _nucleo.calcular_tabla(_reticula(toro), minimo, maximo, reglas, clases, _hilos(hilos) or 0)
    return leer_csv([_nucleo.encabezado_csv()] + lineas)
