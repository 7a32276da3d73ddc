"""The census of espacioDeReglas on a Dask cluster, one task per size and rule.

    python3 -m atractores.distribuido PLANIFICADOR N [--reglas LISTA] [--clases] --csv ARCHIVO [--cuencas-csv CLASES]
    python3 -m atractores.distribuido PLANIFICADOR --toro L [--regla B3/S23,...] [--clases] --csv ARCHIVO
        [--cuencas-csv CLASES]

PLANIFICADOR is the address of a dask.distributed scheduler
(tcp://host:8786) or the file that `dask-scheduler --scheduler-file` wrote.
N, --reglas, --toro, --regla and --clases are espacioDeReglas's own, read by
its own option reader; ARCHIVO ends up byte for byte the CSV that
`espacioDeReglas ... --csv ARCHIVO` writes, but for the seconds, and CLASES
the one of its --cuencas-csv.

- The jobs are submitted costliest first, in espacioDeReglas's order
  (estimarTrabajos), with decreasing priority.
- A task whose worker dies is run again on another (the scheduler's
  allowed-failures), and one that raises is retried once.
- Rows are appended to ARCHIVO as they arrive (so the file holds them in
  arrival order while the run goes on), each after its classes in CLASES,
  and the finished files are rewritten in the table's order. An interrupted
  run, given the same command again, keeps the rows already in ARCHIVO (and
  their classes) and computes only the missing ones.
- Each task declares its estimated peak memory as the resource "memoria"
  (bytes) when the workers declare it (`dask-worker ... --resources
  memoria=BYTES`), so that a worker never runs more tasks at once than its
  memory holds. A worker of one thread keeps its diagrams from task to task
  (the next task of the size it holds costs no allocation); one of several
  frees them after each task.
- Progress on standard error when it is a terminal.
"""
import os
import sys
import threading
import time

from atractores import _nucleo

RECURSO = "memoria"
USO = (
    "Uso: python3 -m atractores.distribuido PLANIFICADOR N [--reglas LISTA] [--clases] --csv ARCHIVO\n"
    "         [--cuencas-csv CLASES]\n"
    "     python3 -m atractores.distribuido PLANIFICADOR --toro L [--regla B3/S23,...] [--clases] --csv ARCHIVO\n"
    "         [--cuencas-csv CLASES]\n"
    "\n"
    "La tabla de espacioDeReglas calculada en un clúster de Dask, una tarea por tamaño y regla.\n"
    "PLANIFICADOR: la dirección del planificador (tcp://máquina:8786) o su --scheduler-file.\n"
    "Las filas se añaden a ARCHIVO según llegan (sus clases de atractores, a CLASES); la misma orden,\n"
    "repetida, calcula solo las que faltan.\n"
)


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


def clave_de_trabajo(trabajo):
    """The first two fields of the job's row: n and the rule."""
    return f"{trabajo['tamano']},{trabajo['regla']}"


def leer_filas_hechas(ruta, encabezado, claves):
    """The rows already in the CSV at `ruta`, as {key: [lines]} (a key, the
    first two fields, has one row in the table and several in the classes'
    CSV), in file order. A last line without its newline (a run stopped
    while writing it) is dropped. Raises ErrorDeCenso when the file is not
    this census's."""
    if not os.path.exists(ruta):
        return {}
    with open(ruta, encoding="utf-8") as archivo:
        texto = archivo.read()
    lineas = texto.split("\n")
    lineas.pop()  # after the last newline: empty, or the cut line
    if not lineas:
        return {}
    if lineas[0] != encabezado:
        raise ErrorDeCenso(f"{ruta} no empieza con el encabezado de la tabla: no se sigue sobre él.")
    hechas = {}
    for numero, linea in enumerate(lineas[1:], start=2):
        clave = ",".join(linea.split(",")[:2])
        if clave not in claves:
            raise ErrorDeCenso(f"{ruta}, línea {numero}: la fila {clave} no es de este censo.")
        hechas.setdefault(clave, []).append(linea)
    return hechas


def escribir_entero(ruta, lineas):
    """Writes the lines to `ruta` through a file beside it, renamed over it
    once whole, so that the file is never seen half written."""
    temporal = ruta + ".parcial"
    with open(temporal, "w", encoding="utf-8") as archivo:
        archivo.writelines(linea + "\n" for linea in lineas)
    os.replace(temporal, ruta)


def censo_distribuido(cliente, argumentos, ruta_csv, *, ruta_cuencas=None, progreso=False, avisos=sys.stderr,
                      plan=None):
    """Runs the census of espacioDeReglas's `argumentos` on the cluster of
    `cliente` into the CSV at `ruta_csv` (and the classes of attractors into
    `ruta_cuencas` when given), resuming from the rows already there. `plan`
    is _nucleo.planificar(argumentos) when the caller has it. Returns the
    number of rows computed by this run."""
    from distributed import as_completed

    # The task by its module's name, so that the workers import it (run as
    # `python3 -m`, this file is __main__, which they cannot import).
    from atractores.distribuido import calcular_fila

    trabajos, reparto = plan or _nucleo.planificar(argumentos)
    encabezado = _nucleo.encabezado_csv()
    indices = {clave_de_trabajo(t): j for j, t in enumerate(trabajos)}
    hechas = {indices[c]: l[0] for c, l in leer_filas_hechas(ruta_csv, encabezado, indices).items()}
    clases = {}
    if ruta_cuencas is not None:
        leidas = leer_filas_hechas(ruta_cuencas, _nucleo.encabezado_cuencas_csv(), indices)
        # A row counts as done only with its classes, which go out before it.
        hechas = {j: l for j, l in hechas.items() if clave_de_trabajo(trabajos[j]) in leidas}
        clases = {j: "\n".join(leidas[clave_de_trabajo(trabajos[j])]) for j in hechas}
        escribir_entero(ruta_cuencas, [_nucleo.encabezado_cuencas_csv()] + list(clases.values()))
    escribir_entero(ruta_csv, [encabezado] + list(hechas.values()))
    pendientes = [j for j in reparto if j not in hechas]
    if hechas:
        print(f"{len(hechas)} filas ya en {ruta_csv}; se calculan las {len(pendientes)} que faltan.", file=avisos)

    recursos = _capacidades(cliente)
    if recursos:
        mayor = max(recursos)
        for j in pendientes:
            if trabajos[j]["bytes"] > mayor:
                t = trabajos[j]
                raise ErrorDeCenso(
                    f"La regla {t['regla']} a n = {t['tamano']} necesita unos {t['bytes']} bytes y ningún trabajador "
                    f"declara tanta memoria (el que más, {mayor:.0f})."
                )
    elif pendientes:
        print(
            f"Ningún trabajador declara el recurso {RECURSO} (dask-worker --resources {RECURSO}=BYTES): las tareas "
            "se reparten sin contar su memoria.",
            file=avisos,
        )

    futuros = []
    for posicion, j in enumerate(pendientes):
        t = trabajos[j]
        futuros.append(
            cliente.submit(
                calcular_fila,
                t["reticula"],
                t["tamano"],
                t["regla"],
                key=f"censo-{t['reticula']}-{t['tamano']}-{t['regla']}",
                priority=len(pendientes) - posicion,
                resources={RECURSO: t["bytes"]} if recursos else None,
                retries=1,
                pure=False,
            )
        )
    indice_de_futuro = {f.key: j for f, j in zip(futuros, pendientes)}
    nodos_totales = sum(trabajos[j]["nodos"] for j in pendientes)
    nodos_hechos = 0
    inicio = time.monotonic()
    ultimo_aviso = 0.0
    ancho = 0
    with open(ruta_csv, "a", encoding="utf-8") as archivo, \
            open(ruta_cuencas if ruta_cuencas is not None else os.devnull, "a", encoding="utf-8") as de_clases:
        for futuro in as_completed(futuros):
            j = indice_de_futuro[futuro.key]
            try:
                hechas[j], clases[j] = futuro.result()
            except Exception as error:  # raised on the worker (a worker without atractores, an internal error)
                t = trabajos[j]
                raise ErrorDeCenso(
                    f"La regla {t['regla']} a n = {t['tamano']} falló en el clúster ({type(error).__name__}: {error}); "
                    f"las filas calculadas quedan en {ruta_csv}."
                ) from None
            futuro.release()
            de_clases.write(clases[j] + "\n")
            de_clases.flush()
            archivo.write(hechas[j] + "\n")
            archivo.flush()
            nodos_hechos += trabajos[j]["nodos"]
            ahora = time.monotonic()
            if progreso and (ahora - ultimo_aviso >= 0.25 or len(hechas) == len(trabajos)):
                ultimo_aviso = ahora
                linea = _nucleo.componer_progreso(len(hechas), len(trabajos), ahora - inicio, nodos_hechos, nodos_totales)
                print("\r" + linea.ljust(ancho), end="", file=avisos, flush=True)
                ancho = len(linea)
    if progreso and ancho:
        print("\r" + " " * ancho + "\r", end="", file=avisos, flush=True)
    if ruta_cuencas is not None:
        escribir_entero(ruta_cuencas, [_nucleo.encabezado_cuencas_csv()] + [clases[j] for j in range(len(trabajos))])
    escribir_entero(ruta_csv, [encabezado] + [hechas[j] for j in range(len(trabajos))])
    return len(pendientes)


def _capacidades(cliente):
    """The memory that each worker of the cluster declares, waiting up to a
    minute for the first worker."""
    cliente.wait_for_workers(1, timeout=60)
    trabajadores = cliente.scheduler_info()["workers"].values()
    return [w["resources"][RECURSO] for w in trabajadores if RECURSO in w.get("resources", {})]


def leer_linea_de_ordenes(argv):
    """(scheduler, espacioDeReglas's arguments, CSV path, classes' CSV path
    or None) from the command line, or ErrorDeCenso with the line that
    rejects it."""
    if not argv or argv[0].startswith("-"):
        raise ErrorDeCenso("Falta el PLANIFICADOR: su dirección (tcp://máquina:8786) o su --scheduler-file.")
    planificador, resto = argv[0], list(argv[1:])
    for propia in ("--hilos", "--archivos", "--motor"):
        if propia in resto:
            raise ErrorDeCenso(
                f"La opción {propia} no es del clúster: cada trabajador tiene sus hilos (dask-worker --nthreads), "
                "cada fila la calcula el motor de espacioDeReglas y no se escriben archivos de resultados."
            )
    if resto.count("--csv") != 1 or resto.index("--csv") + 1 >= len(resto):
        raise ErrorDeCenso("Falta --csv ARCHIVO, una sola vez: las filas se escriben en ARCHIVO según llegan.")
    posicion = resto.index("--csv")
    ruta_csv = resto[posicion + 1]
    del resto[posicion : posicion + 2]
    ruta_cuencas = None
    if "--cuencas-csv" in resto:
        posicion = resto.index("--cuencas-csv")
        if resto.count("--cuencas-csv") != 1 or posicion + 1 >= len(resto):
            raise ErrorDeCenso("--cuencas-csv lleva un ARCHIVO, una sola vez.")
        ruta_cuencas = resto[posicion + 1]
        del resto[posicion : posicion + 2]
    return planificador, resto, ruta_csv, ruta_cuencas


def conectar(planificador):
    """A client of the scheduler at that address, or of its scheduler file."""
    from distributed import Client

    if os.path.isfile(planificador):
        return Client(scheduler_file=planificador, timeout="30s")
    return Client(planificador, timeout="30s")


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    if "--help" in argv:
        sys.stdout.write(USO)
        return 0
    try:
        planificador, argumentos, ruta_csv, ruta_cuencas = leer_linea_de_ordenes(argv)
        plan = _nucleo.planificar(argumentos)  # rejects a bad command line before connecting
    except (ErrorDeCenso, ValueError) as error:
        print(error, file=sys.stderr)
        return 1
    try:
        import distributed  # noqa: F401
    except ImportError:
        print("dask.distributed no está instalado (Debian: python3-distributed).", file=sys.stderr)
        return 1
    try:
        cliente = conectar(planificador)
    except (OSError, TimeoutError, ValueError) as error:
        print(f"No se pudo conectar con el planificador {planificador}: {error}", file=sys.stderr)
        return 1
    try:
        with cliente:
            calculadas = censo_distribuido(cliente, argumentos, ruta_csv, ruta_cuencas=ruta_cuencas,
                                           progreso=sys.stderr.isatty(), plan=plan)
    except (ErrorDeCenso, ValueError, OSError) as error:
        print(error, file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print(f"\nInterrumpido: las filas calculadas quedan en {ruta_csv}; la misma orden sigue desde ahí.",
              file=sys.stderr)
        return 130
    print(f"{calculadas} filas calculadas; la tabla entera está en {ruta_csv}.", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
