"""The census of espacioDeReglas on a Dask cluster, one task per size and rule.

    python3 -m atractores.distribuido PLANIFICADOR N [--reglas LISTA] [--clases] --csv ARCHIVO [--cuencas-csv CLASES]
    python3 -m atractores.distribuido PLANIFICADOR --toro L [--reglas B3/S23,...] [--clases] --csv ARCHIVO
        [--cuencas-csv CLASES]

PLANIFICADOR is the address of a dask.distributed scheduler
(tcp://host:8786) or the file that `dask-scheduler --scheduler-file` wrote.
N, --reglas, --toro, --regla and --clases are espacioDeReglas's own, read
here into typed values for the package's core; ARCHIVO ends up byte for byte the CSV that
`espacioDeReglas ... --csv ARCHIVO` writes, but for the seconds, and CLASES
the one of its --cuencas-csv.

- The jobs are submitted costliest first, in espacioDeReglas's order
  (estimarTrabajos), with decreasing priority; the rules of a torus up to
  5 x 5 in blocks of 1,024 of one side, one task a block (the whole rule
  space, --toro L --reglas todas, is 256 tasks a side), so that each
  worker enumerates the torus's classes once for all its rules.
- A task whose worker dies is run again on another (the scheduler's
  allowed-failures), and one that raises is retried once.
- Rows are appended to ARCHIVO as they arrive (so the file holds them in
  arrival order while the run goes on), each after its classes in CLASES,
  and the finished files are rewritten in the table's order. An interrupted
  run, given the same command again, keeps the rows already in ARCHIVO (and
  their classes) and computes only the missing ones; a file with a row twice,
  a row that is not the table's whole set of columns, or a class block
  repeated or out of order is refused, naming its line.
- ARCHIVO and CLASES are written as the report writes its files: a new file
  made exclusively beside the target (never a name given in advance, so a
  link planted there is never followed) is filled and renamed over it, and
  the rows that arrive are appended to that same file, never reopened by its
  name. A target that is there and is not a regular file (a device, a FIFO,
  a directory) is refused in one line, read without waiting; a symbolic link
  is followed to the file it names. ARCHIVO and CLASES must be two files.
- Each task declares its estimated peak memory as the resource "memoria"
  (bytes) when the workers declare it (`dask-worker ... --resources
  memoria=BYTES`), so that a worker never runs more tasks at once than its
  memory holds. As the run starts and whenever the pool of workers changes,
  the tasks that no worker can take (no worker at all, none that declares
  the resource, or none that declares enough) are named in one line; unless
  a worker that can take them joins within --espera SEGUNDOS (60 by
  default), the run ends with status 1, keeping the rows done. A worker of one thread keeps its diagrams from task to task
  (the next task of the size it holds costs no allocation); one of several
  frees them after each task.
- A ring rule whose cost is a large share of the whole (more than one of
  the cluster's threads would get of it), or every ring rule with
  --partir, is split into pieces of the census without marks
  (nucleo/censoAnularSinMarcas.h): ranges of its canonical nodes, a few per
  thread of the cluster, then parts of in-trees. Each piece is a task that
  stops after K steps (--pasos, 2^26 by default: some seconds) and returns
  its exact partial sums and the pieces that hold the rest of its work,
  which are submitted in turn; the rule's row is made from the sum of all
  its pieces once none is left: the same row as one machine's (its seconds,
  the wall time from its first piece to its last). A worker killed mid-task
  loses only that task, which the scheduler runs again; each piece declares
  the memory of the census without marks.
- Progress on standard error when it is a terminal.
"""
import json
import os
import re
import stat
import sys
import tempfile
import threading
import time

import atractores
from atractores import _nucleo


def _t(es, en):
    """`en` when the messages are in English (--idioma en, or
    ATRACTORES_IDIOMA=en), else `es`."""
    return en if _nucleo.mensajes_en_ingles() else es


RECURSO = "memoria"
ESPERA_POR_DEFECTO = 60  # seconds that tasks no worker can take wait for one that can
USO = (
    "Uso: python3 -m atractores.distribuido PLANIFICADOR N [--reglas LISTA] [--clases] --csv ARCHIVO\n"
    "         [--cuencas-csv CLASES] [--espera SEGUNDOS]\n"
    "     python3 -m atractores.distribuido PLANIFICADOR --toro L [--reglas B3/S23,...] [--clases] --csv ARCHIVO\n"
    "         [--cuencas-csv CLASES] [--espera SEGUNDOS]\n"
    "\n"
    "La tabla de espacioDeReglas calculada en un clúster de Dask, una tarea por tamaño y regla.\n"
    "PLANIFICADOR: la dirección del planificador (tcp://máquina:8786) o su --scheduler-file.\n"
    "Las filas se añaden a ARCHIVO según llegan (sus clases de atractores, a CLASES); la misma orden,\n"
    "repetida, calcula solo las que faltan.\n"
    "--espera: los segundos que esperan las tareas que ningún trabajador puede tomar a que se una uno que\n"
    "pueda (por defecto, 60); pasados, la orden termina con estado 1.\n"
    "Una regla del anillo que es gran parte del coste (o todas, con --partir) se parte en piezas del censo\n"
    "sin marcas, una tarea cada una, de K pasos como mucho (--pasos, 67108864 por defecto).\n"
    "--idioma es|en: la lengua de los mensajes (ATRACTORES_IDIOMA=en también pide el inglés).\n"
)
USAGE = (
    "Usage: python3 -m atractores.distribuido PLANIFICADOR N [--reglas LISTA] [--clases] --csv ARCHIVO\n"
    "         [--cuencas-csv CLASES] [--espera SEGUNDOS]\n"
    "       python3 -m atractores.distribuido PLANIFICADOR --toro L [--reglas B3/S23,...] [--clases] --csv ARCHIVO\n"
    "         [--cuencas-csv CLASES] [--espera SEGUNDOS]\n"
    "\n"
    "The table of espacioDeReglas computed on a Dask cluster, one task per size and rule.\n"
    "PLANIFICADOR: the scheduler's address (tcp://host:8786) or its --scheduler-file.\n"
    "Rows are appended to ARCHIVO as they arrive (their attractor classes, to CLASES); the same command,\n"
    "repeated, computes only the missing ones.\n"
    "--espera: the seconds that tasks no worker can take wait for a worker that can take them to join (60 by\n"
    "default); after them, the command ends with status 1.\n"
    "A ring rule that is a large share of the cost (or every one, with --partir) is split into pieces of the\n"
    "census without marks, one task each, of at most K steps (--pasos, 67108864 by default).\n"
    "--idioma es|en: the language of the messages (ATRACTORES_IDIOMA=en also asks for English).\n"
)


USO_DEL_TRABAJADOR = (
    "     python3 -m atractores.distribuido --trabajador PLANIFICADOR [opciones de dask-worker]\n"
    "\n"
    "--trabajador: arranca un trabajador de Dask (dask-worker) unido a PLANIFICADOR, con la memoria que este\n"
    "proceso puede usar como --memory-limit y el 80 % de ella como el recurso memoria que declaran las tareas.\n"
)
USAGE_OF_THE_WORKER = (
    "       python3 -m atractores.distribuido --trabajador PLANIFICADOR [dask-worker options]\n"
    "\n"
    "--trabajador: starts a Dask worker (dask-worker) joined to PLANIFICADOR, with the memory this process\n"
    "may use as its --memory-limit and 80 % of it as the resource memoria that the tasks declare.\n"
)
PARTE_DE_MEMORIA_PARA_TAREAS = 0.8  # dask pauses a worker at 80 % of its memory limit


def orden_del_trabajador(argv, disponible):
    """The dask-worker command line that joins the scheduler argv[0] (an
    address or a scheduler file), its memory limit the `disponible` bytes and
    the resource memoria 80 % of them, followed by the rest of argv (other
    dask-worker options), or ErrorDeCenso."""
    if not argv or argv[0].startswith("-"):
        raise ErrorDeCenso(_t("Falta el PLANIFICADOR del trabajador: su dirección o su --scheduler-file.",
                              "The worker's PLANIFICADOR is missing: its address or its --scheduler-file."))
    for propia in ("--memory-limit", "--resources", "--scheduler-file"):
        if any(a == propia or a.startswith(propia + "=") for a in argv[1:]):
            raise ErrorDeCenso(_t(f"La opción {propia} la pone --trabajador: la memoria es la de este proceso.",
                                  f"The option {propia} is set by --trabajador: the memory is that of this process."))
    direccion = "://" in argv[0] or (re.fullmatch(r"[\w.\-\[\]:]+:\d+", argv[0]) and not os.path.exists(argv[0]))
    # a scheduler file need not exist yet: dask-worker waits for it
    planificador = [argv[0]] if direccion else ["--scheduler-file", argv[0]]
    memoria = int(disponible * PARTE_DE_MEMORIA_PARA_TAREAS)
    return ([sys.executable, "-m", "distributed.cli.dask_worker", *planificador, "--memory-limit", str(disponible),
             "--resources", f"{RECURSO}={memoria}", *argv[1:]])


class ErrorDeCenso(Exception):
    """A line that explains why the census cannot go on."""


_hilo = threading.local()


def calcular_fila(reticula, tamano, regla):
    """The task: the row's CSV line and the lines of its classes, computed
    on the worker. A worker of one
    thread keeps its diagrams from task to task, as espacioDeReglas's
    workers do (a run of rules of one size allocates them once); one of
    several threads frees them with each row, so that what it holds is what
    its running tasks declared."""
    from distributed import get_worker

    try:
        solo = get_worker().nthreads == 1
    except ValueError:  # not on a worker
        solo = False
    if solo and not hasattr(_hilo, "trabajador"):
        _hilo.trabajador = _nucleo.Trabajador()
    fila = (_hilo.trabajador if solo else _nucleo.Trabajador()).calcular_fila(reticula, tamano, regla)
    return fila["csv"], fila["cuencas_csv"]


# Rules of a torus of up to LADO_MAXIMO_EN_BLOQUES, whose census takes
# milliseconds against the classes of the torus (nucleo/censoToroidal.h),
# go out in blocks of up to REGLAS_POR_BLOQUE rules of one side: one task a
# block, whose worker enumerates the side's classes once (its process keeps
# them for the next block) and censuses the rules one after another. 1,024
# rules of the 5 x 5 torus take some 6 s of CPU against an enumeration of
# 0.4 s; of the 4 x 4, 0.1 s; the whole space is 256 tasks a side.
REGLAS_POR_BLOQUE = 1024
LADO_MAXIMO_EN_BLOQUES = 5


def calcular_bloque(reticula, tamano, reglas):
    """The task of a block of rules of one size: calcular_fila's pair for
    each, in order."""
    return [calcular_fila(reticula, tamano, regla) for regla in reglas]


def agrupar_en_bloques(trabajos, pendientes):
    """The jobs `pendientes` (indices into `trabajos`, in the order they go
    out) as the tasks that carry them, each a list of indices: the torus
    jobs up to LADO_MAXIMO_EN_BLOQUES in runs of one side, cut every
    REGLAS_POR_BLOQUE, and every other job alone; in the same order."""
    bloques = []
    for j in pendientes:
        t = trabajos[j]
        en_bloque = t["reticula"] == "toro" and t["tamano"] <= LADO_MAXIMO_EN_BLOQUES
        if (en_bloque and bloques and len(bloques[-1]) < REGLAS_POR_BLOQUE
                and trabajos[bloques[-1][0]]["reticula"] == "toro"
                and trabajos[bloques[-1][0]]["tamano"] == t["tamano"]):
            bloques[-1].append(j)
        else:
            bloques.append([j])
    return bloques


PASOS_POR_TAREA = 1 << 26
# The starting pieces of a rule split: this many per thread of the cluster.
PIEZAS_POR_HILO = 8
# Rings from this size up may be split (smaller ones take a second or less).
ANILLO_PARTIBLE = 20


def ejecutar_pieza(regla, tamano, pieza, pasos):
    """The task of a rule split into pieces: one piece run on the worker for
    up to `pasos` steps: (its sums, the pieces that hold the rest of its
    work), as text."""
    return _nucleo.ejecutar_pieza(int(regla), tamano, pieza, pasos)


def elegir_partidas(trabajos, pendientes, hilos, partir):
    """The jobs of `pendientes` to split into pieces: the ring rules from
    ANILLO_PARTIBLE cells up whose estimated cost passes the share of one of
    the cluster's `hilos` threads of all that is pending (a rule that would
    otherwise run alone at the end), or all of them with `partir`."""
    total = sum(trabajos[j]["costo"] for j in pendientes)
    return {j for j in pendientes
            if trabajos[j]["reticula"] == "anillo" and trabajos[j]["tamano"] >= ANILLO_PARTIBLE
            and (partir or trabajos[j]["costo"] * max(hilos, 1) > total)}


def planificar(argumentos):
    """The jobs of espacioDeReglas's size and rule options (N or --toro L,
    --reglas, on the torus also named --regla, --clases) as _nucleo.planificar gives them, or
    ErrorDeCenso (ValueError for a bad value) with the line that rejects
    them."""
    valores = {"--toro": None, "--reglas": None, "--regla": None}
    tamano, clases = None, False
    resto = list(argumentos)
    while resto:
        argumento = resto.pop(0)
        if argumento == "--clases":
            clases = True
        elif argumento in valores:
            if not resto or valores[argumento] is not None:
                raise ErrorDeCenso(_t(f"{argumento} lleva un valor, una sola vez.", f"{argumento} takes a value, once."))
            valores[argumento] = resto.pop(0)
        elif argumento.startswith("-"):
            raise ErrorDeCenso(_t(f"Opción desconocida: {argumento} (el clúster toma N o --toro L, --reglas o --regla, "
                                  "--clases, --csv y --cuencas-csv).",
                                  f"Unknown option: {argumento} (the cluster takes N or --toro L, --reglas or --regla, "
                                  "--clases, --csv and --cuencas-csv)."))
        elif tamano is None:
            tamano = argumento
        else:
            raise ErrorDeCenso(_t(f"Sobra el argumento {argumento}.", f"Extra argument {argumento}."))
    toro = valores["--toro"] is not None
    if toro and tamano is not None:
        raise ErrorDeCenso(_t(f"Sobra el argumento {tamano}: con --toro el tamaño es el lado L.",
                              f"Extra argument {tamano}: with --toro the size is the side L."))
    if not toro and valores["--regla"] is not None:
        raise ErrorDeCenso(_t("--regla es para el toro (--toro L); en el anillo las reglas se dan con --reglas.",
                              "--regla is for the torus (--toro L); on the ring rules are given with --reglas."))
    if valores["--reglas"] is not None and valores["--regla"] is not None:
        raise ErrorDeCenso(_t("--reglas y --regla dan lo mismo en el toro: se da una sola de las dos.",
                              "--reglas and --regla mean the same on the torus: give only one of them."))
    if not toro and tamano is None:
        raise ErrorDeCenso(_t("Falta N, el tamaño del anillo (o --toro L).", "N, the size of the ring, is missing (or --toro L)."))
    minimo, maximo = _nucleo.leer_tamanos(valores["--toro"] if toro else tamano)
    reglas = valores["--reglas"] if valores["--reglas"] is not None else valores["--regla"]
    return _nucleo.planificar("toro" if toro else "anillo", minimo, maximo, reglas, clases)


def clave_de_trabajo(trabajo):
    """The first two fields of the job's row: n and the rule."""
    return f"{trabajo['tamano']},{trabajo['regla']}"


def nombre_de_trabajo(trabajo):
    """The job in words: "la regla 110 a n = 28"."""
    lado = "L" if trabajo["reticula"] == "toro" else "n"
    return _t(f"la regla {trabajo['regla']} a {lado} = {trabajo['tamano']}",
              f"rule {trabajo['regla']} at {lado} = {trabajo['tamano']}")


# What each column of the two CSVs must hold for a row to be taken back: a
# count, a fraction, the spectrum's "period:attractors" pairs in quotes, or
# a rule's text (the key, checked against the jobs, and its class).
_CUENTA = re.compile(r"\d+")
_FRACCION = re.compile(r"\d+\.\d+")
_ESPECTRO = re.compile(r'"\d+:\d+( \d+:\d+)*"')
_TEXTO = re.compile(r"[^\s\",]+")
_FORMA_DE_COLUMNA = {"regla": _TEXTO, "clase": _TEXTO, "fraccion_cuenca_mayor": _FRACCION, "segundos": _FRACCION,
                     "espectro": _ESPECTRO}


def leer_texto(ruta):
    """The text of the file at `ruta`, or None when there is none: opened
    without waiting (a FIFO in its place does not hang the run) and read
    only when it is a regular file; ErrorDeCenso otherwise."""
    try:
        descriptor = os.open(ruta, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except FileNotFoundError:
        return None
    except OSError as error:
        raise ErrorDeCenso(_t(f"No se pudo leer {ruta}: {error.strerror}.", f"Could not read {ruta}: {error.strerror}.")) from None
    if not stat.S_ISREG(os.fstat(descriptor).st_mode):
        os.close(descriptor)
        raise ErrorDeCenso(_t(f"{ruta} no es un archivo regular: no se lee ni se escribe.",
                              f"{ruta} is not a regular file: it is neither read nor written."))
    with os.fdopen(descriptor, "rb") as archivo:
        datos = archivo.read()
    try:
        return datos.decode("utf-8")
    except UnicodeDecodeError as error:
        raise ErrorDeCenso(_t(f"{ruta} no es texto UTF-8 (byte {error.start}): no es un CSV de este censo.",
                              f"{ruta} is not UTF-8 text (byte {error.start}): it is not a CSV of this census.")) from None


def leer_filas_hechas(ruta, encabezado, claves, *, por_clave=1):
    """The rows already in the CSV at `ruta`, as {key: [(line number,
    line)]} in file order (a key, the first two fields, has one row in the
    table, `por_clave` 1, and a block of several in the classes' CSV,
    `por_clave` None). A last line without its newline (a run stopped while
    writing it) is dropped. Raises ErrorDeCenso, naming the line, when the
    file is not this census's: a row of a job not in it, a key twice (or
    its class block split or repeated), or a row that is not every column
    of the header in its form."""
    texto = leer_texto(ruta)
    if texto is None:
        return {}
    lineas = texto.split("\n")
    lineas.pop()  # after the last newline: empty, or the cut line
    if not lineas:
        return {}
    if lineas[0] != encabezado:
        raise ErrorDeCenso(_t(f"{ruta} no empieza con el encabezado de la tabla: no se sigue sobre él.",
                              f"{ruta} does not start with the header of the table: the run does not go on over it."))
    columnas = encabezado.split(",")
    formas = [_FORMA_DE_COLUMNA.get(c, _CUENTA) for c in columnas]
    hechas = {}
    anterior = None
    for numero, linea in enumerate(lineas[1:], start=2):
        campos = linea.split(",")
        if len(campos) != len(columnas) or not all(f.fullmatch(c) for f, c in zip(formas, campos)):
            raise ErrorDeCenso(
                _t(f"{ruta}, línea {numero}: la fila no tiene las {len(columnas)} columnas de la tabla en su forma "
                   f"({','.join(columnas)}): no se sigue sobre ella.",
                   f"{ruta}, line {numero}: the row does not hold the {len(columnas)} columns of the table in their "
                   f"form ({','.join(columnas)}): the run does not go on over it.")
            )
        clave = ",".join(campos[:2])
        if clave not in claves:
            raise ErrorDeCenso(_t(f"{ruta}, línea {numero}: la fila {clave} no es de este censo.",
                                  f"{ruta}, line {numero}: the row {clave} is not of this census."))
        if clave in hechas and (por_clave == 1 or clave != anterior):
            raise ErrorDeCenso(_t(f"{ruta}, línea {numero}: la fila {clave} ya está en la línea {hechas[clave][0][0]}; "
                                  "no se sigue sobre un archivo con filas repetidas.",
                                  f"{ruta}, line {numero}: the row {clave} is already at line {hechas[clave][0][0]}; "
                                  "the run does not go on over a file with repeated rows."))
        if por_clave is None and clave == anterior:
            # A class block: periods ascending, then basins, each pair once.
            previa = [int(c) for c in hechas[clave][-1][1].split(",")[2:4]]
            if [int(c) for c in campos[2:4]] <= previa:
                raise ErrorDeCenso(_t(f"{ruta}, línea {numero}: las clases de {clave} se repiten o no van en orden; "
                                      "no se sigue sobre un archivo con filas repetidas.",
                                      f"{ruta}, line {numero}: the classes of {clave} repeat or are out of order; "
                                      "the run does not go on over a file with repeated rows."))
        hechas.setdefault(clave, []).append((numero, linea))
        anterior = clave
    return hechas


def resolver_destinos(ruta_csv, ruta_cuencas):
    """The files that ARCHIVO and CLASES name (links followed), checked
    before anything is computed: each one a regular file or not there yet,
    and two different files. Raises ErrorDeCenso with the line."""
    destinos = []
    for opcion, ruta in (("--csv", ruta_csv), ("--cuencas-csv", ruta_cuencas)):
        if ruta is None:
            continue
        destino = os.path.realpath(ruta)
        try:
            modo = os.stat(destino).st_mode
        except FileNotFoundError:
            modo = None
        except OSError as error:
            raise ErrorDeCenso(_t(f"No se puede escribir {ruta} ({opcion}): {error.strerror}.",
                                  f"Cannot write {ruta} ({opcion}): {error.strerror}.")) from None
        if modo is not None and not stat.S_ISREG(modo):
            raise ErrorDeCenso(_t(f"{ruta} ({opcion}) no es un archivo regular: no se lee ni se escribe.",
                                  f"{ruta} ({opcion}) is not a regular file: it is neither read nor written."))
        destinos.append(destino)
    if len(destinos) == 2 and (destinos[0] == destinos[1] or _mismo_archivo(*destinos)):
        raise ErrorDeCenso(_t(f"--csv {ruta_csv} y --cuencas-csv {ruta_cuencas} son el mismo archivo: "
                              "cada tabla necesita el suyo.",
                              f"--csv {ruta_csv} and --cuencas-csv {ruta_cuencas} are the same file: "
                              "each table needs its own."))
    return destinos + [None] * (2 - len(destinos))


def _mismo_archivo(a, b):
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False


class ArchivoDeSalida:
    """One of the command's CSVs, at `destino` (the file its path names):
    reemplazar() writes it whole into a new file made exclusively beside it
    and renames that over it, then agregar() appends lines to that same file
    (flushed each), never opening the target by its name."""

    def __init__(self, ruta, destino):
        self.ruta, self.destino, self.archivo = ruta, destino, None

    def reemplazar(self, lineas):
        directorio, nombre = os.path.split(self.destino)
        try:
            modo = stat.S_IMODE(os.stat(self.destino).st_mode)
        except OSError:
            mascara = os.umask(0)
            os.umask(mascara)
            modo = 0o666 & ~mascara
        descriptor, temporal = tempfile.mkstemp(prefix=f".{nombre}.", dir=directorio)
        try:
            archivo = os.fdopen(descriptor, "w", encoding="utf-8")
        except BaseException:
            os.close(descriptor)
            os.unlink(temporal)
            raise
        try:
            os.fchmod(archivo.fileno(), modo)
            archivo.writelines(linea + "\n" for linea in lineas)
            archivo.flush()
            os.replace(temporal, self.destino)
        except BaseException:
            archivo.close()
            try:
                os.unlink(temporal)
            except OSError:
                pass
            raise
        self.cerrar()
        self.archivo = archivo

    def agregar(self, linea):
        self.archivo.write(linea + "\n")
        self.archivo.flush()

    def cerrar(self):
        if self.archivo is not None:
            self.archivo.close()
            self.archivo = None


def describir_tareas(tareas):
    """Up to three tasks by name, and how many more."""
    nombres = [nombre_de_trabajo(t) for t in tareas[:3]]
    if len(tareas) == 1:
        return _t("la tarea de ", "the task of ") + nombres[0]
    resto = _t(f" y {len(tareas) - 3} más", f" and {len(tareas) - 3} more") if len(tareas) > 3 else ""
    return _t(f"{len(tareas)} tareas ({', '.join(nombres)}{resto})", f"{len(tareas)} tasks ({', '.join(nombres)}{resto})")


def tareas_sin_trabajador(trabajadores, tareas, con_recurso):
    """Of `tareas` (jobs of planificar), those that none of `trabajadores`
    (the scheduler's records of its workers) can take, and why in words:
    ([], None) when each has one. A task asks for its memory as the resource
    only `con_recurso`."""
    if not trabajadores:
        return list(tareas), _t("no hay ninguno en el clúster", "there is none in the cluster")
    if not con_recurso:
        return [], None
    declaradas = [w.get("resources", {}).get(RECURSO) for w in trabajadores]
    declaradas = [m for m in declaradas if m is not None]
    mayor = max(declaradas, default=None)
    sin = [t for t in tareas if mayor is None or t["bytes"] > mayor]
    if not sin:
        return [], None
    uno = len(trabajadores) == 1
    if mayor is None:
        quien = (_t("el único trabajador no declara", "the only worker does not declare") if uno else
                 _t(f"ninguno de los {len(trabajadores)} trabajadores declara",
                    f"none of the {len(trabajadores)} workers declares"))
        return sin, _t(f"{quien} el recurso {RECURSO} (dask-worker --resources {RECURSO}=BYTES)",
                       f"{quien} the resource {RECURSO} (dask-worker --resources {RECURSO}=BYTES)")
    bytes_ = max(t['bytes'] for t in sin)
    necesita = _t(f"necesita{'' if len(sin) == 1 else 'n hasta'} unos {bytes_} bytes",
                  f"{'it needs' if len(sin) == 1 else 'they need up to'} some {bytes_} bytes")
    if uno:
        return sin, _t(f"{necesita} y el único trabajador declara {mayor:.0f}",
                       f"{necesita} and the only worker declares {mayor:.0f}")
    return sin, _t(f"{necesita} y ningún trabajador declara tanta memoria (el que más, {mayor:.0f})",
                   f"{necesita} and no worker declares that much memory (the most, {mayor:.0f})")


class Vigilante:
    """Watches the pool of workers for the tasks still to run: whenever what
    it finds changes, says in one line which tasks no worker can take and
    why (or that they can be taken again), and raises ErrorDeCenso once such
    tasks have waited `espera` seconds."""

    def __init__(self, cliente, espera, avisos, ruta_csv):
        self.cliente, self.espera, self.avisos, self.ruta_csv = cliente, espera, avisos, ruta_csv
        self.con_recurso = False
        self.limite = None
        self.ultima = None

    def trabajadores(self):
        return list(self.cliente.scheduler_info()["workers"].values())

    def revisar(self, tareas, trabajadores=None):
        trabajadores = self.trabajadores() if trabajadores is None else trabajadores
        sin, razon = tareas_sin_trabajador(trabajadores, tareas, self.con_recurso)
        ahora = time.monotonic()
        if sin:
            linea = _t(f"Ningún trabajador puede tomar {describir_tareas(sin)}: {razon}; ",
                       f"No worker can take {describir_tareas(sin)}: {razon}; ")
            if self.limite is None:
                self.limite = ahora + self.espera
                print(linea + _t(f"se esperan {self.espera:g} s a que se una uno que pueda.",
                                 f"waiting {self.espera:g} s for one that can to join."), file=self.avisos, flush=True)
            elif linea != self.ultima:
                print(linea + _t(f"quedan {max(0.0, self.limite - ahora):.0f} s de espera.",
                                 f"{max(0.0, self.limite - ahora):.0f} s of waiting left."), file=self.avisos, flush=True)
            self.ultima = linea
            if ahora >= self.limite:
                raise ErrorDeCenso(
                    _t(f"En {self.espera:g} s no se unió ningún trabajador que pueda tomar {describir_tareas(sin)}; "
                       f"las filas calculadas quedan en {self.ruta_csv}.",
                       f"In {self.espera:g} s no worker that can take {describir_tareas(sin)} joined; "
                       f"the rows computed stay in {self.ruta_csv}.")
                )
        elif self.limite is not None:
            print(_t("Ya hay trabajadores que pueden tomar todas las tareas: el censo sigue.",
                     "There are workers now that can take every task: the census goes on."), file=self.avisos,
                  flush=True)
            self.limite = None
            self.ultima = None


def censo_distribuido(cliente, argumentos, ruta_csv, *, ruta_cuencas=None, progreso=False, avisos=sys.stderr,
                      plan=None, espera=ESPERA_POR_DEFECTO, partir=False, pasos=PASOS_POR_TAREA):
    """Runs the census of espacioDeReglas's `argumentos` on the cluster of
    `cliente` into the CSV at `ruta_csv` (and the classes of attractors into
    `ruta_cuencas` when given), resuming from the rows already there. `plan`
    is planificar(argumentos) when the caller has it; tasks that no
    worker can take wait `espera` seconds for one that can. Returns the
    number of rows computed by this run."""
    from distributed import as_completed

    # The task by its module's name, so that the workers import it (run as
    # `python3 -m`, this file is __main__, which they cannot import).
    from atractores.distribuido import calcular_bloque, calcular_fila, ejecutar_pieza

    destino_csv, destino_cuencas = resolver_destinos(ruta_csv, ruta_cuencas)
    trabajos, reparto = plan or planificar(argumentos)
    encabezado = _nucleo.encabezado_csv()
    indices = {clave_de_trabajo(t): j for j, t in enumerate(trabajos)}
    leidas = leer_filas_hechas(destino_csv, encabezado, indices)
    hechas = {indices[c]: l[0][1] for c, l in leidas.items()}
    clases = {}
    salidas = [ArchivoDeSalida(ruta_csv, destino_csv)]
    if ruta_cuencas is not None:
        de_clases = leer_filas_hechas(destino_cuencas, _nucleo.encabezado_cuencas_csv(), indices, por_clave=None)
        # A row counts as done only with its classes, which go out before it,
        # and only when they add up to its attractors.
        columna = encabezado.split(",").index("atractores")
        for clave, bloque in de_clases.items():
            if clave in leidas and sum(int(l.split(",")[4]) for _, l in bloque) != int(
                    leidas[clave][0][1].split(",")[columna]):
                raise ErrorDeCenso(_t(f"{ruta_cuencas}, línea {bloque[0][0]}: las clases de {clave} no suman los "
                                      f"atractores de su fila en {ruta_csv}; no se sigue sobre ellas.",
                                      f"{ruta_cuencas}, line {bloque[0][0]}: the classes of {clave} do not add up to "
                                      f"the attractors of its row in {ruta_csv}; the run does not go on over them."))
        hechas = {j: l for j, l in hechas.items() if clave_de_trabajo(trabajos[j]) in de_clases}
        clases = {j: "\n".join(l for _, l in de_clases[clave_de_trabajo(trabajos[j])]) for j in hechas}
        salidas.append(ArchivoDeSalida(ruta_cuencas, destino_cuencas))
        salidas[1].reemplazar([_nucleo.encabezado_cuencas_csv()] + list(clases.values()))
    salidas[0].reemplazar([encabezado] + list(hechas.values()))
    pendientes = [j for j in reparto if j not in hechas]
    if hechas:
        print(_t(f"{len(hechas)} filas ya en {ruta_csv}; se calculan las {len(pendientes)} que faltan.",
                 f"{len(hechas)} rows already in {ruta_csv}; computing the {len(pendientes)} missing."), file=avisos)

    vigilante = Vigilante(cliente, espera, avisos, ruta_csv)
    tareas = [trabajos[j] for j in pendientes]
    trabajadores = vigilante.trabajadores() if tareas else []
    while tareas and not trabajadores:
        vigilante.revisar(tareas, trabajadores)
        time.sleep(0.2)
        trabajadores = vigilante.trabajadores()
    vigilante.con_recurso = any(RECURSO in w.get("resources", {}) for w in trabajadores)
    if tareas and not vigilante.con_recurso:
        print(
            _t(f"Ningún trabajador declara el recurso {RECURSO} (dask-worker --resources {RECURSO}=BYTES): las tareas "
               "se reparten sin contar su memoria.",
               f"No worker declares the resource {RECURSO} (dask-worker --resources {RECURSO}=BYTES): the tasks "
               "are handed out without counting their memory."),
            file=avisos,
        )
    hilos = sum(w.get("nthreads", 1) for w in trabajadores) or 1
    partidas = elegir_partidas(trabajos, pendientes, hilos, partir)
    for j in partidas:
        trabajos[j]["bytes"] = _nucleo.memoria_de_pieza(trabajos[j]["tamano"])
    if tareas:
        vigilante.revisar(tareas, trabajadores)

    futuros = []
    indice_de_futuro = {}
    sumas, vivas, inicio_de = {}, {}, {}
    piezas_enviadas = 0

    def enviar_pieza(j, pieza):
        nonlocal piezas_enviadas
        piezas_enviadas += 1
        t = trabajos[j]
        futuro = cliente.submit(ejecutar_pieza, t["regla"], t["tamano"], pieza, pasos,
                                key=f"pieza-{t['tamano']}-{t['regla']}-{piezas_enviadas}", priority=len(pendientes),
                                resources={RECURSO: t["bytes"]} if vigilante.con_recurso else None, retries=1,
                                pure=False)
        indice_de_futuro[futuro.key] = ("pieza", j)
        return futuro

    for j in [j for j in pendientes if j in partidas]:
        piezas = _nucleo.piezas_de_censo(trabajos[j]["tamano"], PIEZAS_POR_HILO * hilos)
        sumas[j], vivas[j], inicio_de[j] = [], len(piezas), time.monotonic()
        futuros.extend(enviar_pieza(j, pieza) for pieza in piezas)
    bloques = agrupar_en_bloques(trabajos, [j for j in pendientes if j not in partidas])
    for posicion, bloque in enumerate(bloques):
        t = trabajos[bloque[0]]
        uno = len(bloque) == 1
        futuros.append(
            cliente.submit(
                calcular_fila if uno else calcular_bloque,
                t["reticula"],
                t["tamano"],
                t["regla"] if uno else [trabajos[j]["regla"] for j in bloque],
                key=f"censo-{t['reticula']}-{t['tamano']}-{t['regla']}" + ("" if uno else f"-{len(bloque)}"),
                priority=len(bloques) - posicion,
                resources={RECURSO: max(trabajos[j]["bytes"] for j in bloque)} if vigilante.con_recurso else None,
                retries=1,
                pure=False,
            )
        )
    indice_de_futuro.update({f.key: bloque for f, bloque in zip(futuros[len(indice_de_futuro):], bloques)})
    def recoger_pieza(j, resultado):
        """A piece's sums kept and the pieces it handed on submitted; once the
        rule has none left, its row (CSV line, classes), else None."""
        parcial, siguientes = resultado
        sumas[j].append(parcial)
        if len(sumas[j]) >= 256:
            sumas[j] = [_nucleo.sumar_parciales(sumas[j])]
        vivas[j] += len(siguientes) - 1
        for pieza in siguientes:
            llegadas.add(enviar_pieza(j, pieza))
        if vivas[j] > 0:
            return None
        try:
            return _nucleo.fila_de_piezas(trabajos[j]["tamano"], int(trabajos[j]["regla"]),
                                          _nucleo.sumar_parciales(sumas.pop(j)), time.monotonic() - inicio_de[j])
        except (RuntimeError, ValueError) as error:
            return (type(error), error, None)

    nodos_totales = sum(trabajos[j]["nodos"] for j in pendientes)
    nodos_hechos = 0
    inicio = time.monotonic()
    ultimo_aviso = 0.0
    ultima_revision = inicio
    ancho = 0
    try:
        # The results are fetched by the client's own thread: one whose worker
        # left before it was fetched is computed again meanwhile, and this
        # loop goes on watching the pool.
        llegadas = as_completed(futuros, with_results=True, raise_errors=False) if futuros else None
        while llegadas is not None and not llegadas.is_empty():
            if time.monotonic() - ultima_revision >= 1:
                ultima_revision = time.monotonic()
                vigilante.revisar([trabajos[j] for j in pendientes if j not in hechas])
            listos = llegadas.next_batch(block=False)
            if not listos:
                time.sleep(0.05)
                continue
            for futuro, resultado in listos:
                bloque = indice_de_futuro.pop(futuro.key)
                if isinstance(bloque, tuple):  # a piece of a rule split
                    bloque = [bloque[1]]
                    if _falla_de_tarea(resultado) is None:
                        futuro.release()
                        resultado = recoger_pieza(bloque[0], resultado)
                        if resultado is None:
                            continue
                error = _falla_de_tarea(resultado)
                if error is not None:  # raised on the worker (a worker without atractores, an internal error)
                    nombre = nombre_de_trabajo(trabajos[bloque[0]])
                    raise ErrorDeCenso(_t(
                        f"L{nombre[1:]}"
                        f"{'' if len(bloque) == 1 else f' (y {len(bloque) - 1} reglas más de su bloque)'} falló en el "
                        f"clúster ({type(error).__name__}: {error}); las filas calculadas quedan en {ruta_csv}.",
                        f"R{nombre[1:]}"
                        f"{'' if len(bloque) == 1 else f' (and {len(bloque) - 1} more rules of its block)'} failed on "
                        f"the cluster ({type(error).__name__}: {error}); the rows computed stay in {ruta_csv}."
                    )) from None
                futuro.release()
                for j, fila in zip(bloque, [resultado] if len(bloque) == 1 else resultado):
                    hechas[j], clases[j] = fila
                    if ruta_cuencas is not None:
                        salidas[1].agregar(clases[j])
                    salidas[0].agregar(hechas[j])
                    nodos_hechos += trabajos[j]["nodos"]
                ahora = time.monotonic()
                if progreso and (ahora - ultimo_aviso >= 0.25 or len(hechas) == len(trabajos)):
                    ultimo_aviso = ahora
                    linea = _nucleo.componer_progreso(len(hechas), len(trabajos), ahora - inicio, nodos_hechos,
                                                      nodos_totales)
                    print("\r" + linea.ljust(ancho), end="", file=avisos, flush=True)
                    ancho = len(linea)
        if progreso and ancho:
            print("\r" + " " * ancho + "\r", end="", file=avisos, flush=True)
        if ruta_cuencas is not None:
            salidas[1].reemplazar([_nucleo.encabezado_cuencas_csv()] + [clases[j] for j in range(len(trabajos))])
        salidas[0].reemplazar([encabezado] + [hechas[j] for j in range(len(trabajos))])
    finally:
        for salida in salidas:
            salida.cerrar()
    return len(pendientes)


def _falla_de_tarea(resultado):
    """What a task raised, from what as_completed(with_results=True,
    raise_errors=False) gives for it ((type, exception, traceback), or the
    cancellation), or None for a row: calcular_fila's pair of texts."""
    if isinstance(resultado, BaseException):
        return resultado
    if isinstance(resultado, tuple) and len(resultado) == 3 and isinstance(resultado[1], BaseException):
        return resultado[1]
    return None


def _tomar_valor(resto, opcion, patron, mensaje):
    """The value that follows `opcion` in `resto`, both taken out of it, or
    None where the option is not there; ErrorDeCenso(mensaje) where it is
    given twice, has no value, or its value does not match `patron`."""
    if opcion not in resto:
        return None
    posicion = resto.index(opcion)
    texto = resto[posicion + 1] if posicion + 1 < len(resto) else None
    if resto.count(opcion) != 1 or texto is None or (patron is not None and not re.fullmatch(patron, texto)):
        raise ErrorDeCenso(mensaje)
    del resto[posicion : posicion + 2]
    return texto


def leer_linea_de_ordenes(argv):
    """(scheduler, espacioDeReglas's arguments, CSV path, classes' CSV path
    or None, seconds of --espera, --partir, the steps of --pasos) from the
    command line, or ErrorDeCenso
    with the line that rejects it."""
    if not argv or argv[0].startswith("-"):
        raise ErrorDeCenso(_t("Falta el PLANIFICADOR: su dirección (tcp://máquina:8786) o su --scheduler-file.",
                              "PLANIFICADOR is missing: its address (tcp://host:8786) or its --scheduler-file."))
    planificador, resto = argv[0], list(argv[1:])
    for propia in ("--hilos", "--archivos", "--motor"):
        if propia in resto:
            raise ErrorDeCenso(_t(
                f"La opción {propia} no es del clúster: cada trabajador tiene sus hilos (dask-worker --nthreads), "
                "cada fila la calcula el motor de espacioDeReglas y no se escriben archivos de resultados.",
                f"The option {propia} is not the cluster's: each worker has its threads (dask-worker --nthreads), "
                "each row is computed by the engine of espacioDeReglas and no result files are written."
            ))
    falta_csv = _t("Falta --csv ARCHIVO, una sola vez: las filas se escriben en ARCHIVO según llegan.",
                   "--csv ARCHIVO is missing, once: the rows are written to ARCHIVO as they arrive.")
    ruta_csv = _tomar_valor(resto, "--csv", None, falta_csv)
    if ruta_csv is None:
        raise ErrorDeCenso(falta_csv)
    ruta_cuencas = _tomar_valor(resto, "--cuencas-csv", None,
                                _t("--cuencas-csv lleva un ARCHIVO, una sola vez.", "--cuencas-csv takes one ARCHIVO, once."))
    espera = _tomar_valor(resto, "--espera", r"\d+(\.\d+)?",
                          _t("--espera lleva los SEGUNDOS (un número, 0 o más), una sola vez.",
                             "--espera takes the SEGUNDOS (a number, 0 or more), once."))
    espera = ESPERA_POR_DEFECTO if espera is None else float(espera)
    partir = "--partir" in resto
    resto = [a for a in resto if a != "--partir"]
    pasos = _tomar_valor(resto, "--pasos", r"[1-9]\d*",
                         _t("--pasos lleva un número de pasos de 1 en adelante, una sola vez.",
                            "--pasos takes a number of steps from 1 up, once."))
    pasos = PASOS_POR_TAREA if pasos is None else int(pasos)
    return planificador, resto, ruta_csv, ruta_cuencas, espera, partir, pasos


def _es_direccion(texto):
    """Whether `texto` reads as a scheduler's address rather than a file:
    protocol://..., or host:port."""
    return "://" in texto or re.fullmatch(r"[^/\s:]+:\d+", texto) is not None


def leer_planificador(planificador):
    """The scheduler's address: `planificador` itself when it reads as one
    and no file has that name, else the "address" of the scheduler file
    (dask-scheduler --scheduler-file) it names. Raises ErrorDeCenso with one
    line for a file that is not there, not JSON (or cut short), or names no
    address."""
    if _es_direccion(planificador) and not os.path.lexists(planificador):
        return planificador
    texto = leer_texto(planificador)
    if texto is None:
        raise ErrorDeCenso(_t(f"No existe el archivo del planificador {planificador}, ni es una dirección como "
                              "tcp://máquina:8786.",
                              f"The scheduler file {planificador} does not exist, nor is it an address like "
                              "tcp://host:8786."))
    try:
        datos = json.loads(texto)
    except ValueError as error:
        raise ErrorDeCenso(_t(f"{planificador} no es un archivo del planificador (dask-scheduler --scheduler-file): "
                              f"su JSON no se lee entero ({error.msg}, línea {error.lineno}).",
                              f"{planificador} is not a scheduler file (dask-scheduler --scheduler-file): "
                              f"its JSON does not read whole ({error.msg}, line {error.lineno}).")) from None
    direccion = datos.get("address") if isinstance(datos, dict) else None
    if not isinstance(direccion, str) or not direccion:
        raise ErrorDeCenso(_t(f"{planificador} no es un archivo del planificador (dask-scheduler --scheduler-file): "
                              "no dice su dirección (\"address\").",
                              f"{planificador} is not a scheduler file (dask-scheduler --scheduler-file): "
                              "it does not give its address (\"address\")."))
    return direccion


def conectar(planificador):
    """A client of the scheduler at that address, or of its scheduler file."""
    from distributed import Client

    return Client(leer_planificador(planificador), timeout="30s")


def main(argv=None):
    argv = list(sys.argv[1:] if argv is None else argv)
    if "--idioma" in argv:
        posicion = argv.index("--idioma")
        nombre = argv[posicion + 1] if posicion + 1 < len(argv) else ""
        if argv.count("--idioma") != 1 or nombre not in ("es", "en"):
            print(_t("--idioma lleva es o en, una sola vez.", "--idioma takes es or en, once."), file=sys.stderr)
            return 1
        atractores.idioma(nombre)  # --idioma es wins over ATRACTORES_IDIOMA=en
        del argv[posicion : posicion + 2]
    if "--help" in argv:
        sys.stdout.write(_t(USO + USO_DEL_TRABAJADOR, USAGE + USAGE_OF_THE_WORKER))
        return 0
    if argv and argv[0] == "--trabajador":
        try:
            import distributed  # noqa: F401

            orden = orden_del_trabajador(argv[1:], _nucleo.memoria_disponible())
        except ImportError:
            orden = None
            print(_t("dask.distributed no está instalado (Debian: python3-distributed).",
                 "dask.distributed is not installed (Debian: python3-distributed)."), file=sys.stderr)
        except ErrorDeCenso as error:
            orden = None
            print(error, file=sys.stderr)
        if orden is None:
            return 1
        os.execv(orden[0], orden)
    try:
        planificador, argumentos, ruta_csv, ruta_cuencas, espera, partir, pasos = leer_linea_de_ordenes(argv)
        plan = planificar(argumentos)  # rejects a bad command line before connecting
        resolver_destinos(ruta_csv, ruta_cuencas)
    except (ErrorDeCenso, ValueError) as error:
        print(error, file=sys.stderr)
        return 1
    try:
        import distributed  # noqa: F401
    except ImportError:
        print(_t("dask.distributed no está instalado (Debian: python3-distributed).",
                 "dask.distributed is not installed (Debian: python3-distributed)."), file=sys.stderr)
        return 1
    try:
        cliente = conectar(planificador)
    except ErrorDeCenso as error:
        print(error, file=sys.stderr)
        return 1
    except (OSError, TimeoutError, ValueError) as error:
        print(_t(f"No se pudo conectar con el planificador {planificador}: {error}",
                 f"Could not connect to the scheduler {planificador}: {error}"), file=sys.stderr)
        return 1
    try:
        with cliente:
            calculadas = censo_distribuido(cliente, argumentos, ruta_csv, ruta_cuencas=ruta_cuencas,
                                           progreso=sys.stderr.isatty(), plan=plan, espera=espera, partir=partir,
                                           pasos=pasos)
    except (ErrorDeCenso, ValueError, OSError) as error:
        print(error, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print(_t(f"\nInterrumpido: las filas calculadas quedan en {ruta_csv}; la misma orden sigue desde ahí.",
                 f"\nInterrupted: the rows computed stay in {ruta_csv}; the same command goes on from there."),
              file=sys.stderr)
        return 130
    print(_t(f"{calculadas} filas calculadas; la tabla entera está en {ruta_csv}.",
             f"{calculadas} rows computed; the whole table is in {ruta_csv}."), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
