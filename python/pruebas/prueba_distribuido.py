"""The census on a real Dask cluster on 127.0.0.1: a dask-scheduler and two
dask-workers (each with a memory limit and the resource "memoria"; one of
one thread, which keeps its diagrams from task to task, and one of two,
which is killed), started and stopped here, run `python3 -m atractores.distribuido`
over all 256 rules at n = 12 to 14; the CSV must be espacioDeReglas's but for
the seconds (and its --cuencas-csv), when a worker is killed while the tasks run and when the
command is stopped and run again (which must compute only the rows that are
missing). Skipped whole where dask.distributed is missing.
"""
import contextlib
import io
import json
import os
import pty
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import distributed
except ImportError:
    raise unittest.SkipTest("dask.distributed no está instalado (python3-distributed): se omite la prueba en un clúster.")

from atractores import _nucleo
from atractores.distribuido import planificar
from atractores import distribuido

ESPACIO = os.environ["RUTA_DE_ESPACIO_DE_REGLAS"]
ARGUMENTOS = ["12-14"]
FILAS = 3 * 256
MEMORIA_DECLARADA = 512 << 20
ESPERA = 120  # seconds: the bound of every wait


def sin_segundos(linea):
    campos = linea.split(",")
    return ",".join(campos[:12] + campos[13:])


def lineas_completas(ruta):
    """The lines of the file that end in a newline."""
    try:
        with open(ruta, encoding="utf-8") as archivo:
            return archivo.read().split("\n")[:-1]
    except FileNotFoundError:
        return []


def esperar(condicion, que):
    limite = time.monotonic() + ESPERA
    while not condicion():
        if time.monotonic() > limite:
            raise AssertionError(f"no llegó en {ESPERA} s: {que}")
        time.sleep(0.01)


class Cluster:
    """A scheduler and workers, each in a process group of its own."""

    def __init__(self, directorio, trabajadores, memoria=MEMORIA_DECLARADA):
        self.directorio = directorio
        self.archivo = os.path.join(directorio, "planificador.json")
        self.procesos = []
        self.trabajadores = []
        try:
            self.arrancar(trabajadores, memoria)
        except BaseException:
            self.cerrar()  # no process of a cluster that did not start is left behind
            raise

    def arrancar(self, trabajadores, memoria):
        self.planificador = self.lanzar(
            "planificador",
            "distributed.cli.dask_scheduler",
            ["--host", "127.0.0.1", "--port", "0", "--no-dashboard", "--scheduler-file", self.archivo],
        )
        esperar(lambda: self.direccion() is not None, "el archivo del planificador")
        for i in range(trabajadores):
            self.agregar_trabajador(1 + i % 2, memoria, esperar_union=False)
        self.esperar_trabajadores(trabajadores)

    def agregar_trabajador(self, hilos, memoria, esperar_union=True):
        """One more worker of `hilos` threads that declares `memoria` bytes
        of the resource (None: no resource); returns its process."""
        i = len(self.trabajadores)
        recursos = ["--resources", f"memoria={memoria}"] if memoria is not None else []
        self.trabajadores.append(self.lanzar(
            f"trabajador{i}",
            "distributed.cli.dask_worker",
            ["--scheduler-file", self.archivo, "--host", "127.0.0.1", "--nthreads", str(hilos), "--memory-limit",
             "1GiB", "--local-directory", os.path.join(self.directorio, f"trabajador{i}"), *recursos,
             "--no-dashboard", "--no-nanny"],
        ))
        if esperar_union:
            self.esperar_trabajadores(len([p for p in self.trabajadores if p.poll() is None]))
        return self.trabajadores[-1]

    def esperar_trabajadores(self, cuantos):
        with distributed.Client(scheduler_file=self.archivo, timeout="60s") as cliente:
            cliente.wait_for_workers(cuantos, timeout=ESPERA)

    def lanzar(self, nombre, modulo, argumentos):
        registro = open(os.path.join(self.directorio, nombre + ".log"), "wb")
        proceso = subprocess.Popen([sys.executable, "-m", modulo, *argumentos], stdout=registro,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        registro.close()
        self.procesos.append(proceso)
        return proceso

    def direccion(self):
        try:
            with open(self.archivo) as archivo:
                return json.load(archivo)["address"]
        except (OSError, ValueError, KeyError):
            return None

    def cerrar(self):
        for proceso in reversed(self.procesos):
            if proceso.poll() is None:
                matar_grupo(proceso, signal.SIGTERM)
        for proceso in self.procesos:
            try:
                proceso.wait(timeout=30)
            except subprocess.TimeoutExpired:
                matar_grupo(proceso, signal.SIGKILL)
                proceso.wait(timeout=30)


def matar_grupo(proceso, senal):
    """The signal to the process group that the process leads (each process
    started here leads its own)."""
    try:
        os.killpg(proceso.pid, senal)
    except ProcessLookupError:
        pass


def arrancar_cluster(clase, trabajadores, **opciones):
    """A test class's cluster in its temporary directory, which goes if the
    cluster does not start."""
    try:
        clase.cluster = Cluster(clase.directorio, trabajadores, **opciones)
    except BaseException:
        clase.temporal.cleanup()
        raise


def cerrar_cluster(clase):
    clase.cluster.cerrar()
    clase.temporal.cleanup()


class CensoEnUnCluster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporal = tempfile.TemporaryDirectory(prefix="atractores-cluster-")
        cls.directorio = cls.temporal.name
        referencia = os.path.join(cls.directorio, "espacioDeReglas.csv")
        clases = os.path.join(cls.directorio, "espacioDeReglas-clases.csv")
        subprocess.run([ESPACIO, *ARGUMENTOS, "--csv", referencia, "--cuencas-csv", clases], check=True,
                       capture_output=True, timeout=ESPERA)
        cls.esperadas = [sin_segundos(linea) for linea in lineas_completas(referencia)]
        cls.clases_esperadas = lineas_completas(clases)
        arrancar_cluster(cls, 2)

    @classmethod
    def tearDownClass(cls):
        cerrar_cluster(cls)

    def orden(self, ruta, *argumentos, stderr=None):
        return subprocess.Popen(
            [sys.executable, "-m", "atractores.distribuido", self.cluster.archivo, *ARGUMENTOS, *argumentos,
             "--csv", ruta, "--cuencas-csv", ruta + ".clases"],
            stdout=subprocess.DEVNULL, stderr=stderr if stderr is not None else subprocess.PIPE,
        )

    def correr_y_detener(self, nombre, filas, detener, preparar=lambda ruta: None):
        """Runs the command on a CSV named after `nombre`, waits for `filas`
        rows and calls detener(proceso) while rows are still missing; returns
        the process and the CSV's path. The rows arrive in batches, and on a
        quiet machine the last batch can hold all the rest: a run that had
        every row before it could be stopped tests nothing, so it is waited
        for and the scenario run again on a new CSV, three times at most."""
        for intento in range(3):
            ruta = os.path.join(self.directorio, f"{nombre}{intento}.csv")
            preparar(ruta)
            proceso = self.orden(ruta)
            esperar(lambda: len(lineas_completas(ruta)) > filas or proceso.poll() is not None, f"{filas} filas")
            if proceso.poll() is None and len(lineas_completas(ruta)) < 1 + FILAS:
                detener(proceso)
                return proceso, ruta
            _, errores = proceso.communicate(timeout=ESPERA)
            self.assertEqual(proceso.returncode, 0, errores)
        self.fail(f"three runs had every row before they could be stopped after {filas}")

    def comprobar_tabla(self, ruta):
        self.assertEqual([sin_segundos(linea) for linea in lineas_completas(ruta)], self.esperadas)
        self.assertEqual(lineas_completas(ruta + ".clases"), self.clases_esperadas)

    def test_1_un_trabajador_muerto_mientras_corren_las_tareas(self):
        # Links planted where a careless writer would put its drafts lead
        # to a file that must stay as it is.
        victima = os.path.join(self.directorio, "victima.txt")
        with open(victima, "w") as archivo:
            archivo.write("intacto\n")

        def plantar_enlaces(ruta):
            for borrador in (ruta + ".parcial", ruta + ".clases.parcial"):
                os.symlink(victima, borrador)

        trabajador = self.cluster.trabajadores[1]
        proceso, ruta = self.correr_y_detener("muerto", 5, lambda p: matar_grupo(trabajador, signal.SIGKILL),
                                              plantar_enlaces)
        trabajador.wait(timeout=ESPERA)
        _, errores = proceso.communicate(timeout=300)
        self.assertEqual(proceso.returncode, 0, errores)
        self.assertNotIn("regla ", errores.decode(), "progress only on a terminal")
        self.comprobar_tabla(ruta)
        with open(victima) as archivo:
            self.assertEqual(archivo.read(), "intacto\n")
        self.assertTrue(os.path.islink(ruta + ".parcial"))
        self.assertEqual([n for n in os.listdir(self.directorio) if n.startswith(".muerto")], [], "temporary files left")

    def test_2_detenido_y_repetido_calcula_solo_lo_que_falta(self):
        for vuelta in range(3):
            proceso, ruta = self.correr_y_detener(f"repetido{vuelta}-", 5, lambda p: p.kill())
            proceso.communicate(timeout=ESPERA)
            hechas = lineas_completas(ruta)[1:]
            if len(hechas) < FILAS:  # not every row came in before the kill
                break
        self.assertLess(len(hechas), FILAS)
        # The tasks are handed out costliest first. Which of them arrive
        # first is the workers' timing (each runs ahead on its own queue),
        # so the order is checked on the plan, and the rows that arrived on
        # being jobs of the plan, each once.
        trabajos, reparto = planificar(ARGUMENTOS)
        self.assertEqual(sorted(reparto), list(range(len(trabajos))))
        costos = [trabajos[j]["costo"] for j in reparto]
        self.assertEqual(costos, sorted(costos, reverse=True))
        claves = {f"{t['tamano']},{t['regla']}" for t in trabajos}
        llegadas = [",".join(linea.split(",")[:2]) for linea in hechas]
        self.assertEqual(len(set(llegadas)), len(llegadas))
        self.assertLessEqual(set(llegadas), claves)

        # Run again, with standard error on a terminal.
        maestro, esclavo = pty.openpty()
        repetido = self.orden(ruta, stderr=esclavo)
        os.close(esclavo)
        salida = b""
        limite = time.monotonic() + 300
        while time.monotonic() < limite:
            try:
                trozo = os.read(maestro, 4096)
            except OSError:  # the terminal's other end closed with the command
                break
            if not trozo:
                break
            salida += trozo
        os.close(maestro)
        repetido.wait(timeout=ESPERA)
        texto = salida.decode()
        self.assertEqual(repetido.returncode, 0, texto)
        faltan = FILAS - len(hechas)
        self.assertIn(f"{len(hechas)} filas ya en {ruta}; se calculan las {faltan} que faltan.", texto)
        self.assertIn(f"{faltan} filas calculadas", texto)
        self.assertIn(f"regla {FILAS} de {FILAS} · ", texto)
        self.comprobar_tabla(ruta)
        # The rows of the first run are kept as they were, seconds included.
        finales = set(lineas_completas(ruta))
        for linea in hechas:
            self.assertIn(linea, finales)

    def test_4_una_regla_partida_en_piezas_da_su_fila(self):
        # Rules split into pieces of a few thousand steps (hundreds of tasks
        # each, parts of in-trees among them): the rows and classes of
        # espacioDeReglas, but for the seconds.
        argumentos = ["20", "--reglas", "0,30,106,204"]
        ruta = os.path.join(self.directorio, "partida.csv")
        referencia = os.path.join(self.directorio, "partida-referencia.csv")
        subprocess.run([ESPACIO, *argumentos, "--csv", referencia, "--cuencas-csv", referencia + ".clases"],
                       check=True, capture_output=True, timeout=ESPERA)
        r = subprocess.run(
            [sys.executable, "-m", "atractores.distribuido", self.cluster.archivo, *argumentos, "--partir", "--pasos",
             "3000", "--csv", ruta, "--cuencas-csv", ruta + ".clases"],
            capture_output=True, timeout=300,
        )
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        self.assertEqual([sin_segundos(l) for l in lineas_completas(ruta)],
                         [sin_segundos(l) for l in lineas_completas(referencia)])
        self.assertEqual(lineas_completas(ruta + ".clases"), lineas_completas(referencia + ".clases"))

    def test_3_una_tarea_mayor_que_la_memoria_declarada_se_rechaza(self):
        ruta = os.path.join(self.directorio, "grande.csv")
        r = subprocess.run(
            [sys.executable, "-m", "atractores.distribuido", self.cluster.archivo, "--toro", "6", "--csv", ruta,
             "--espera", "0.5"],
            capture_output=True, timeout=ESPERA,
        )
        self.assertEqual(r.returncode, 1)
        lineas = r.stderr.decode().splitlines()
        self.assertEqual(len(lineas), 2, lineas)
        self.assertRegex(lineas[0], r"^Ningún trabajador puede tomar la tarea de la regla B3/S23 a L = 6: necesita unos "
                                    r"\d+ bytes y (el único trabajador declara|ningún trabajador declara tanta memoria \(el que "
                                    r"más,) 536870912\)?; se esperan 0.5 s a que se una uno que pueda\.$")
        self.assertIn("no se unió ningún trabajador que pueda tomar la tarea de la regla B3/S23", lineas[1])


    def test_4_el_espacio_del_toro_en_bloques_reanudado(self):
        # The 131,328 classes of the 3 x 3 torus's rule space, one per rule
        # and its dual, in blocks of rules; a run that finds every 7th row
        # done computes the rest, and the CSVs are espacioDeReglas's.
        argumentos = ["--toro", "3", "--reglas", "todas", "--clases"]
        referencia = os.path.join(self.directorio, "toro.csv")
        subprocess.run([ESPACIO, *argumentos, "--csv", referencia, "--cuencas-csv", referencia + ".clases"],
                       check=True, capture_output=True, timeout=ESPERA)
        filas = lineas_completas(referencia)
        clases = lineas_completas(referencia + ".clases")
        self.assertEqual(len(filas), 1 + 131328)
        ruta = os.path.join(self.directorio, "toro-cluster.csv")
        hechas = filas[1::7]
        claves = {",".join(f.split(",")[:2]) for f in hechas}
        with open(ruta, "w", encoding="utf-8") as archivo:
            archivo.writelines(linea + "\n" for linea in [filas[0]] + hechas)
        with open(ruta + ".clases", "w", encoding="utf-8") as archivo:
            archivo.writelines(linea + "\n" for linea in clases[:1] + [c for c in clases[1:]
                                                                       if ",".join(c.split(",")[:2]) in claves])
        r = subprocess.run(
            [sys.executable, "-m", "atractores.distribuido", self.cluster.archivo, *argumentos, "--csv", ruta,
             "--cuencas-csv", ruta + ".clases"],
            capture_output=True, timeout=300,
        )
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(f"{len(hechas)} filas ya en {ruta}; se calculan las {131328 - len(hechas)} que faltan.",
                      r.stderr.decode())
        self.assertEqual([sin_segundos(linea) for linea in lineas_completas(ruta)], [sin_segundos(f) for f in filas])
        self.assertEqual(lineas_completas(ruta + ".clases"), clases)


def lanzar_main(*argumentos):
    """The command's main() run here: (status, the lines on standard error)."""
    errores = io.StringIO()
    with contextlib.redirect_stderr(errores):
        estado = distribuido.main(list(argumentos))
    return estado, errores.getvalue().splitlines()


class RechazosSinCluster(unittest.TestCase):
    """What the command refuses before it computes anything: files that are
    not this census's, targets that are not regular files or are one file,
    scheduler files that are not one; each in one line, status 1, without
    waiting and without touching what the paths name."""

    ARGUMENTOS = ["12", "--reglas", "30-31"]

    @classmethod
    def setUpClass(cls):
        cls.temporal = tempfile.TemporaryDirectory(prefix="atractores-rechazos-")
        cls.directorio = cls.temporal.name
        ruta = os.path.join(cls.directorio, "bien.csv")
        subprocess.run([ESPACIO, *cls.ARGUMENTOS, "--csv", ruta, "--cuencas-csv", ruta + ".clases"], check=True,
                       capture_output=True, timeout=ESPERA)
        cls.filas = lineas_completas(ruta)
        cls.clases = lineas_completas(ruta + ".clases")

    @classmethod
    def tearDownClass(cls):
        cls.temporal.cleanup()

    def ruta(self, nombre):
        return os.path.join(self.directorio, nombre)

    def escribir(self, nombre, lineas):
        with open(self.ruta(nombre), "w", encoding="utf-8") as archivo:
            archivo.writelines(linea + "\n" for linea in lineas)
        return self.ruta(nombre)

    def reanudar(self, filas, clases):
        """censo_distribuido over those files: every row is there, so no
        client is needed unless a file is refused."""
        ruta = self.escribir("tabla.csv", filas)
        self.escribir("tabla.csv.clases", clases)
        return distribuido.censo_distribuido(None, self.ARGUMENTOS, ruta, ruta_cuencas=ruta + ".clases",
                                             avisos=io.StringIO())

    def test_reanudar_rechaza_filas_repetidas_o_incompletas_nombrando_la_linea(self):
        self.assertEqual(self.reanudar(self.filas, self.clases), 0)  # the whole table: nothing to compute
        fila30, fila31 = self.filas[1], self.filas[2]
        campos = fila30.split(",")
        casos = [
            # (table, classes, the file and line named)
            (self.filas + [fila31], self.clases, "tabla.csv, línea 4"),
            (self.filas[:2] + [fila30, fila31], self.clases, "tabla.csv, línea 3"),
            (self.filas, self.clases + self.clases[-9:], "tabla.csv.clases, línea 16"),  # the block appended
            (self.filas, self.clases[:6] + self.clases[1:6], "tabla.csv.clases, línea 7"),  # 12,30 split in two
            (self.filas, self.clases[:3] + self.clases[2:], "tabla.csv.clases, línea 4"),  # one class twice
            (self.filas, self.clases[:1] + self.clases[2:], "tabla.csv.clases, línea 2"),  # classes short of the row
            (self.filas[:2] + [",".join(fila31.split(",")[:-1])], self.clases, "tabla.csv, línea 3"),
            (self.filas[:2] + [fila31 + ",7"], self.clases, "tabla.csv, línea 3"),
            (self.filas[:1] + [",".join(campos[:4] + ["doce"] + campos[5:])], self.clases, "tabla.csv, línea 2"),
            (self.filas[:1] + [",".join(campos[:-1] + ['"1:3 3"'])], self.clases, "tabla.csv, línea 2"),
            (self.filas[:1] + [",".join(campos[:-3] + ["x"] + campos[-2:])], self.clases, "tabla.csv, línea 2"),
            (self.filas, self.clases[:1] + ["12,30,1,1,2,0"] + self.clases[2:], "tabla.csv.clases, línea 2"),
            (self.filas, self.clases[:1] + ["12,30,1,1,2,0,-4"] + self.clases[2:], "tabla.csv.clases, línea 2"),
        ]
        for filas, clases, linea in casos:
            with self.subTest(linea=linea, filas=filas[-1], clases=clases[-1]):
                with self.assertRaises(distribuido.ErrorDeCenso) as rechazo:
                    self.reanudar(filas, clases)
                self.assertIn(self.ruta(linea), str(rechazo.exception))
                self.assertNotIn("\n", str(rechazo.exception))

    def test_destinos_que_no_son_archivos_regulares_o_son_uno_solo(self):
        tubo = self.ruta("tubo")
        os.mkfifo(tubo)
        carpeta = self.ruta("carpeta")
        os.mkdir(carpeta)
        x = self.escribir("x.csv", self.filas)
        os.link(x, self.ruta("enlace-duro.csv"))
        os.symlink(x, self.ruta("enlace.csv"))
        casos = [
            (["--csv", tubo], "no es un archivo regular"),
            (["--csv", x, "--cuencas-csv", tubo], "no es un archivo regular"),
            (["--csv", "/dev/null"], "no es un archivo regular"),
            (["--csv", carpeta], "no es un archivo regular"),
            (["--csv", x, "--cuencas-csv", x], "son el mismo archivo"),
            (["--csv", x, "--cuencas-csv", os.path.join(self.directorio, ".", "x.csv")], "son el mismo archivo"),
            (["--csv", self.ruta("enlace-duro.csv"), "--cuencas-csv", x], "son el mismo archivo"),
            (["--csv", self.ruta("enlace.csv"), "--cuencas-csv", x], "son el mismo archivo"),
            (["--csv", self.ruta("nuevo.csv"), "--cuencas-csv", self.ruta("./nuevo.csv")], "son el mismo archivo"),
        ]
        antes = sorted(os.listdir(self.directorio))
        for opciones, motivo in casos:
            with self.subTest(opciones=opciones):
                # No scheduler listens there: the refusal comes before connecting.
                estado, lineas = lanzar_main("tcp://127.0.0.1:9", *self.ARGUMENTOS, *opciones)
                self.assertEqual(estado, 1)
                self.assertEqual(len(lineas), 1, lineas)
                self.assertIn(motivo, lineas[0])
        self.assertEqual(sorted(os.listdir(self.directorio)), antes)
        self.assertTrue(os.path.exists("/dev/null") and not os.path.isfile("/dev/null"))
        self.assertEqual(lineas_completas(x), self.filas)

    def test_un_archivo_del_planificador_que_no_lo_es(self):
        cortado = self.ruta("cortado.json")
        with open(cortado, "w") as archivo:
            archivo.write('{"type": "Scheduler", "address": "tcp://127.0.0.1:87')
        sin_direccion = self.ruta("sin-direccion.json")
        with open(sin_direccion, "w") as archivo:
            json.dump({"type": "Scheduler"}, archivo)
        tubo = self.ruta("planificador-tubo")
        os.mkfifo(tubo)
        casos = [
            ("/etc/passwd", "su JSON no se lee entero"),
            (cortado, "su JSON no se lee entero"),
            (sin_direccion, 'no dice su dirección ("address")'),
            (self.ruta("no-existe.json"), "No existe el archivo del planificador"),
            (tubo, "no es un archivo regular"),
            (self.directorio, "no es un archivo regular"),
        ]
        for planificador, motivo in casos:
            with self.subTest(planificador=planificador):
                estado, lineas = lanzar_main(planificador, *self.ARGUMENTOS, "--csv", self.ruta("p.csv"))
                self.assertEqual(estado, 1)
                self.assertEqual(len(lineas), 1, lineas)
                self.assertIn(motivo, lineas[0])
                self.assertIn(planificador, lineas[0])

    def test_en_ingles_ninguna_palabra_del_espanol(self):
        """With --idioma en, or ATRACTORES_IDIOMA=en, every refusal (of the
        command line, of the files, of the scheduler file, of --trabajador)
        and the help hold no word of their Spanish form but the names both
        share; --idioma es wins over the variable, and Spanish is the
        default."""
        # Metavariables, options' values, the names of the system and of Dask's programs (dask-worker), the
        # argument of the core (reglas), words both languages share, and the reason Python's json gives.
        comunes = {"PLANIFICADOR", "ARCHIVO", "CLASES", "SEGUNDOS", "N", "L", "K", "LISTA", "B", "S", "n", "a",
                   "Dask", "dask", "espacioDeReglas", "memoria", "BYTES", "JSON", "Debian", "address", "csv",
                   "tcp", "x", "es", "en", "atractores", "UTF", "python", "m", "worker", "scheduler", "reglas",
                   "no", "regular", "Expecting", "value"}

        def palabras(texto):
            fichas = [f for f in texto.split() if not any(c in f for c in "/._=<>'") and "--" not in f]
            return {p for f in fichas for p in re.findall(r"[A-Za-zÀ-ÖØ-öø-ÿ]+", f)}

        cortado = self.escribir("json-cortado.json", ['[{"address": "tcp://127.0.0.1:8786"},'])
        sin_direccion = self.escribir("sin-direccion.json", ['{"type": "Scheduler"}'])
        csv = self.ruta("t.csv")
        casos = [
            [],
            ["p.json", "12"],
            ["p.json", "12", "--hilos", "4", "--csv", csv],
            ["p.json", "12", "--csv", csv, "--cuencas-csv"],
            ["p.json", "12", "--csv", csv, "--espera", "x"],
            ["p.json", "12", "--csv", csv, "--pasos", "0"],
            ["p.json", "12", "--regla", "B3/S23", "--csv", csv],
            ["p.json", "--toro", "3", "--reglas", "B3/S23", "--regla", "B3/S23", "--csv", csv],
            ["p.json", "--toro", "3", "12", "--csv", csv],
            ["p.json", "--toro", "--csv", csv],
            ["p.json", "--csv", csv],
            ["p.json", "12", "13", "--csv", csv],
            ["p.json", "12", "--desconocida", "--csv", csv],
            ["p.json", "12", "--reglas", "300", "--csv", csv],
            ["p.json", "12", "--csv", csv, "--cuencas-csv", csv],
            ["p.json", "12", "--csv", self.directorio],
            [self.ruta("no-existe.json"), "12", "--csv", csv],
            [cortado, "12", "--csv", csv],
            [sin_direccion, "12", "--csv", csv],
            ["--trabajador"],
            ["--trabajador", "p.json", "--memory-limit", "1"],
            ["--help"],
        ]
        entorno = dict(os.environ)
        entorno.pop("ATRACTORES_IDIOMA", None)

        def orden(argumentos, **variables):
            r = subprocess.run([sys.executable, "-m", "atractores.distribuido", *argumentos], capture_output=True,
                               timeout=ESPERA, cwd=self.directorio, env={**entorno, **variables})
            return r.returncode, (r.stdout + r.stderr).decode()

        comparadas = 0
        for argumentos in casos:
            with self.subTest(argumentos=argumentos):
                estado, espanol = orden(argumentos)
                self.assertEqual(estado, 0 if argumentos == ["--help"] else 1, espanol)
                self.assertEqual(orden(argumentos + ["--idioma", "es"], ATRACTORES_IDIOMA="en"), (estado, espanol))
                ingles = orden(argumentos + ["--idioma", "en"])
                self.assertEqual(orden(argumentos, ATRACTORES_IDIOMA="en"), ingles)
                self.assertEqual(ingles[0], estado)
                self.assertEqual(ingles[1].count("\n"), espanol.count("\n"), ingles[1])
                self.assertNotEqual(ingles[1], espanol)
                for palabra in palabras(ingles[1]):
                    self.assertTrue(palabra not in palabras(espanol) or palabra in comunes, (palabra, ingles[1]))
                    comparadas += 1
        self.assertGreater(comparadas, 250)
        self.assertEqual(os.path.exists(csv), False)
        for idioma in ("fr", ""):
            estado, linea = orden(["--help", "--idioma", idioma] if idioma else ["--help", "--idioma"])
            self.assertEqual((estado, linea), (1, "--idioma lleva es o en, una sola vez.\n"))

    def test_el_progreso_acota_un_tiempo_infinito(self):
        for transcurrido, nodos_totales in ((float("inf"), 2), (1e300, 2), (10, 1 << 63)):
            linea = _nucleo.componer_progreso(1, 2, transcurrido, 1, nodos_totales)
            self.assertIn("quedan unos más de 99999 h", linea)
            self.assertNotIn("-", linea)


class TrabajadoresQueNoPuedenTomarLasTareas(unittest.TestCase):
    """A scheduler whose pool changes under the command: the tasks that no
    worker can take are named in one line as the run starts and whenever
    the pool changes, and the run ends with status 1 after --espera unless a
    worker that can take them joins."""

    @classmethod
    def setUpClass(cls):
        cls.temporal = tempfile.TemporaryDirectory(prefix="atractores-pool-")
        cls.directorio = cls.temporal.name
        arrancar_cluster(cls, 1, memoria=1000)

    @classmethod
    def tearDownClass(cls):
        cerrar_cluster(cls)

    def orden(self, ruta, espera, *argumentos):
        return subprocess.Popen(
            [sys.executable, "-m", "atractores.distribuido", self.cluster.archivo, *argumentos, "--csv", ruta,
             "--espera", str(espera)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
        )

    def linea_de_espera(self, proceso):
        """The first line on the command's standard error."""
        linea = proceso.stderr.readline()
        self.assertTrue(linea.startswith("Ningún trabajador puede tomar"), linea)
        return linea

    def test_1_un_trabajador_con_poca_memoria_declarada(self):
        proceso = self.orden(self.cluster_ruta("poca.csv"), 1, "12", "--reglas", "30")
        linea = self.linea_de_espera(proceso)
        self.assertRegex(linea, r"la tarea de la regla 30 a n = 12: necesita unos \d+ bytes y el único trabajador "
                                r"declara 1000; se esperan 1 s a que se una uno que pueda\.$")
        resto = proceso.communicate(timeout=ESPERA)[1].splitlines()
        self.assertEqual(proceso.returncode, 1)
        self.assertEqual(len(resto), 1, resto)
        self.assertIn("En 1 s no se unió ningún trabajador que pueda tomar la tarea de la regla 30", resto[0])

    def test_2_se_une_uno_que_puede_durante_la_espera(self):
        ruta = self.cluster_ruta("une.csv")
        proceso = self.orden(ruta, ESPERA, "12", "--reglas", "30-40")
        self.assertRegex(self.linea_de_espera(proceso), r"11 tareas \(la regla \d+ a n = 12, la regla \d+ a n = 12, la "
                                                        r"regla \d+ a n = 12 y 8 más\): necesitan hasta unos \d+ bytes")
        self.cluster.agregar_trabajador(1, MEMORIA_DECLARADA)
        errores = proceso.communicate(timeout=ESPERA)[1]
        self.assertEqual(proceso.returncode, 0, errores)
        self.assertNotIn("no se unió", errores)
        self.assertEqual(len(lineas_completas(ruta)), 12)

    def test_3_se_va_el_unico_que_podia_y_queda_uno_sin_el_recurso(self):
        # Now: the worker of 1000 bytes and one of MEMORIA_DECLARADA; one
        # without the resource joins, the one of 1000 goes.
        self.cluster.agregar_trabajador(1, None)
        pequeno, grande = self.cluster.trabajadores[0], self.cluster.trabajadores[1]
        matar_grupo(pequeno, signal.SIGKILL)
        pequeno.wait(timeout=ESPERA)
        ruta = self.cluster_ruta("va.csv")
        proceso = self.orden(ruta, 2, "24")  # 256 rules of some 30 ms each on one thread
        esperar(lambda: len(lineas_completas(ruta)) > 20 or proceso.poll() is not None, "20 filas")
        matar_grupo(grande, signal.SIGKILL)
        # The command's own lines (dask may log its own among them).
        errores = [linea for linea in proceso.communicate(timeout=ESPERA)[1].splitlines()
                   if linea.startswith(("Ningún", "En 2 s"))]
        self.assertEqual(proceso.returncode, 1, errores)
        self.assertRegex(errores[-2], r"^Ningún trabajador puede tomar \d+ tareas \(.*\): el único trabajador no "
                                      r"declara el recurso memoria \(dask-worker --resources memoria=BYTES\); se "
                                      r"esperan 2 s a que se una uno que pueda\.$")
        self.assertIn("En 2 s no se unió ningún trabajador", errores[-1])
        filas = lineas_completas(ruta)
        self.assertGreater(len(filas), 20)
        self.assertLess(len(filas), 1 + 256)

    def cluster_ruta(self, nombre):
        return os.path.join(self.directorio, nombre)


if __name__ == "__main__":
    unittest.main()


class BloquesDeReglas(unittest.TestCase):
    def test_las_reglas_del_toro_van_en_bloques_de_un_lado(self):
        # Jobs in hand-out order: ring jobs and 6 x 6 ones alone, runs of one
        # torus side up to 5 cut every REGLAS_POR_BLOQUE, each job once.
        bloque = distribuido.REGLAS_POR_BLOQUE
        trabajos = ([{"reticula": "toro", "tamano": 6, "regla": "B3/S23"}]
                    + [{"reticula": "toro", "tamano": 5, "regla": f"r{k}"} for k in range(bloque + 3)]
                    + [{"reticula": "toro", "tamano": 4, "regla": f"r{k}"} for k in range(5)]
                    + [{"reticula": "anillo", "tamano": 12, "regla": str(k)} for k in range(2)]
                    + [{"reticula": "toro", "tamano": 4, "regla": "r5"}])
        pendientes = [j for j in range(len(trabajos)) if j != 3]
        bloques = distribuido.agrupar_en_bloques(trabajos, pendientes)
        self.assertEqual([j for b in bloques for j in b], pendientes)
        self.assertEqual([len(b) for b in bloques], [1, bloque, 2, 5, 1, 1, 1])
        for b in bloques:
            self.assertEqual(len({(trabajos[j]["reticula"], trabajos[j]["tamano"]) for j in b}), 1, b)
