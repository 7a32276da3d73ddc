"""Attractor diagrams of small cellular automata, from the C++ core.

    import atractores
    fila = atractores.censo(110, 20)              # the row of espacioDeReglas 20 --reglas 110
    d = atractores.diagrama(110, 16)              # the whole diagram as numpy arrays
    r = atractores.leer_resultados("resultados/n16/r110")   # the four files, checked
    t = atractores.censo_tabla(12, clases=True)  # espacioDeReglas's CSV as a DataFrame

Rules of the ring are numbers from 0 to 255; on the torus (toro=True) they
are Life-like rules in B/S notation ("B3/S23"), and n is the side L. The
values go to the core as they are, never through a command line. Bad input
raises ValueError with a line that names the argument; a size whose
estimated memory this process cannot take raises MemoryError before any of
it is allocated. The core runs without the interpreter's lock, so threads
compute rules side by side.
"""
import dataclasses
import io
import sys

try:
    import numpy as np
    from atractores import _nucleo
except ImportError as error:
    from atractores import _construccion

    raise ImportError(
        f"atractores está construido para {_construccion.PYTHON} (Python {_construccion.VERSION}); "
        f"este intérprete es {sys.executable} (Python {sys.version_info.major}.{sys.version_info.minor}) "
        f"y no lo puede cargar ({error})."
    ) from None

__all__ = ["FilaDeCenso", "Diagrama", "censo", "diagrama", "leer_resultados", "censo_tabla", "clases_de_atractores",
           "COLUMNAS", "COLUMNAS_DE_CLASES"]

# The columns of espacioDeReglas's CSV, in order, and those of a class of
# attractors in its --cuencas-csv after n and the rule.
COLUMNAS = tuple(_nucleo.encabezado_csv().split(","))
COLUMNAS_DE_CLASES = ("periodo", "cuenca", "atractores", "nivel_maximo", "jardin_eden")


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

    def periodos(self):
        """The spectrum as a dict {period: attractors}."""
        return {int(p): int(a) for p, a in (par.split(":") for par in self.espectro.split())}

    def tabla_de_clases(self):
        """The classes of attractors as a pandas DataFrame, the columns of
        espacioDeReglas's --cuencas-csv but n and the rule."""
        import pandas as pd

        return pd.DataFrame(list(self.clases), columns=COLUMNAS_DE_CLASES, dtype="int64")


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


def censo(regla, n, *, toro=False, hilos=None):
    """The row of espacioDeReglas for one rule and size, as a FilaDeCenso,
    with its classes of attractors. The census engine computes it (n up to
    40, L up to 6) with `hilos` threads (by default every core from n = 25
    and L = 6, where espacioDeReglas runs a rule on all its threads; one
    below)."""
    if hilos is None:
        solo = n >= (_nucleo.LADO_DE_HILOS_INTERNOS if toro else _nucleo.ANILLO_DE_HILOS_INTERNOS)
        hilos = _nucleo.nucleos_disponibles() if solo else 1
    fila = _nucleo.Trabajador().calcular_fila(_reticula(toro), n, regla, hilos)
    if not toro:
        fila["regla"], fila["clase"] = int(fila["regla"]), int(fila["clase"])
    return FilaDeCenso(**fila)


def diagrama(regla, n, *, toro=False):
    """The whole diagram of one rule and size (n from 3 to 24, L from 3 to 5)
    as numpy arrays that share the core's memory."""
    return Diagrama(**_nucleo.calcular_diagrama(_reticula(toro), n, regla))


def clases_de_atractores(regla, n, *, toro=False, hilos=None):
    """The classes of attractors of one rule and size (attractors of one
    period whose basins have one size) as a pandas DataFrame: periodo,
    cuenca, atractores, nivel_maximo, jardin_eden; from censo()."""
    return censo(regla, n, toro=toro, hilos=hilos).tabla_de_clases()


def leer_resultados(directorio):
    """The four files of a result directory as a Diagrama (32-bit arrays),
    with resumenDeAtractores's checks: a damaged directory raises ValueError
    with the report's line that names the file, the record and the fault."""
    return Diagrama(**_nucleo.leer_resultados(str(directorio)))


def tamanos(n):
    """(smallest, largest) of a size, a pair, or the tools' text "8-16"."""
    if isinstance(n, str):
        return _nucleo.leer_tamanos(n)
    if isinstance(n, (tuple, list)):
        return tuple(n)
    return n, n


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
    lineas = _nucleo.calcular_tabla(_reticula(toro), minimo, maximo, reglas, clases, hilos or 0)
    return leer_csv([_nucleo.encabezado_csv()] + lineas)
