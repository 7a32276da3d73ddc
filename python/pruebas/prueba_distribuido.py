"""The census on a real Dask cluster on 127.0.0.1: a dask-scheduler and two
dask-workers (each with a memory limit and the resource "memoria"; one of
one thread, which keeps its diagrams from task to task, and one of two,
which is killed), started and stopped here, run `python3 -m atractores.distribuido`
over all 256 rules at n = 12 to 14; the CSV must be espacioDeReglas's but for
the seconds (and its --cuencas-csv), when a worker is killed while the tasks run and when the
command is stopped and run again (which must compute only the rows that are
missing). Skipped whole where dask.distributed is missing.
"""
import json
import os
import pty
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

    def __init__(self, directorio, trabajadores):
        self.directorio = directorio
        self.archivo = os.path.join(directorio, "planificador.json")
        self.procesos = []
        try:
            self.arrancar(trabajadores)
        except BaseException:
            self.cerrar()  # no process of a cluster that did not start is left behind
            raise

    def arrancar(self, trabajadores):
        self.planificador = self.lanzar(
            "planificador",
            "distributed.cli.dask_scheduler",
            ["--host", "127.0.0.1", "--port", "0", "--no-dashboard", "--scheduler-file", self.archivo],
        )
        esperar(lambda: self.direccion() is not None, "el archivo del planificador")
        self.trabajadores = [
            self.lanzar(
                f"trabajador{i}",
                "distributed.cli.dask_worker",
                ["--scheduler-file", self.archivo, "--host", "127.0.0.1", "--nthreads", str(1 + i % 2), "--memory-limit",
                 "1GiB", "--local-directory", os.path.join(self.directorio, f"trabajador{i}"),
                 "--resources", f"memoria={MEMORIA_DECLARADA}", "--no-dashboard", "--no-nanny"],
            )
            for i in range(trabajadores)
        ]
        with distributed.Client(scheduler_file=self.archivo, timeout="60s") as cliente:
            cliente.wait_for_workers(trabajadores, timeout=ESPERA)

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
        try:
            cls.cluster = Cluster(cls.directorio, 2)
        except BaseException:
            cls.temporal.cleanup()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.cluster.cerrar()
        cls.temporal.cleanup()

    def orden(self, ruta, *argumentos, stderr=None):
        return subprocess.Popen(
            [sys.executable, "-m", "atractores.distribuido", self.cluster.archivo, *ARGUMENTOS, *argumentos,
             "--csv", ruta, "--cuencas-csv", ruta + ".clases"],
            stdout=subprocess.DEVNULL, stderr=stderr if stderr is not None else subprocess.PIPE,
        )

    def detener_tras(self, proceso, ruta, filas, detener):
        """Waits for `filas` rows in the CSV, checks that the command still
        runs, and calls `detener`."""
        esperar(lambda: len(lineas_completas(ruta)) > filas or proceso.poll() is not None, f"{filas} filas")
        if proceso.poll() is not None:
            self.fail(f"the command ended ({proceso.returncode}) before it could be stopped: {proceso.communicate()[1]}")
        self.assertLess(len(lineas_completas(ruta)), 1 + FILAS)
        detener()

    def comprobar_tabla(self, ruta):
        self.assertEqual([sin_segundos(linea) for linea in lineas_completas(ruta)], self.esperadas)
        self.assertEqual(lineas_completas(ruta + ".clases"), self.clases_esperadas)

    def test_1_un_trabajador_muerto_mientras_corren_las_tareas(self):
        ruta = os.path.join(self.directorio, "muerto.csv")
        proceso = self.orden(ruta)
        trabajador = self.cluster.trabajadores[1]
        self.detener_tras(proceso, ruta, 40, lambda: matar_grupo(trabajador, signal.SIGKILL))
        trabajador.wait(timeout=ESPERA)
        _, errores = proceso.communicate(timeout=300)
        self.assertEqual(proceso.returncode, 0, errores)
        self.assertNotIn("regla ", errores.decode(), "progress only on a terminal")
        self.comprobar_tabla(ruta)

    def test_2_detenido_y_repetido_calcula_solo_lo_que_falta(self):
        ruta = os.path.join(self.directorio, "repetido.csv")
        proceso = self.orden(ruta)
        self.detener_tras(proceso, ruta, 30, proceso.kill)
        proceso.communicate(timeout=ESPERA)
        hechas = lineas_completas(ruta)[1:]
        # Handed out costliest first: what arrived is near the head of the order.
        trabajos, reparto = _nucleo.planificar(ARGUMENTOS)
        claves = [f"{trabajos[j]['tamano']},{trabajos[j]['regla']}" for j in reparto]
        for linea in hechas:
            self.assertLess(claves.index(",".join(linea.split(",")[:2])), len(hechas) + 16, linea)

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

    def test_3_una_tarea_mayor_que_la_memoria_declarada_se_rechaza(self):
        ruta = os.path.join(self.directorio, "grande.csv")
        r = subprocess.run(
            [sys.executable, "-m", "atractores.distribuido", self.cluster.archivo, "34", "--reglas", "204", "--csv", ruta],
            capture_output=True, timeout=ESPERA,
        )
        self.assertEqual(r.returncode, 1)
        self.assertIn("ningún trabajador declara tanta memoria", r.stderr.decode())


if __name__ == "__main__":
    unittest.main()
