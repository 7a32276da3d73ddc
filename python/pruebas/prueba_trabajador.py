"""`python3 -m atractores.distribuido --trabajador PLANIFICADOR`: the
dask-worker command line it composes (a table of cases), and a real worker
started so beside a scheduler of port 0 and its file, which must declare the
resource memoria as 80 % of its memory limit, the memory its process may use.
Skipped whole where dask.distributed is missing.
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import distributed
except ImportError:
    raise unittest.SkipTest("dask.distributed no está instalado (python3-distributed): se omite el trabajador.")

from atractores import _nucleo, distribuido


class OrdenDelTrabajador(unittest.TestCase):
    def test_la_orden_de_dask_worker(self):
        with tempfile.NamedTemporaryFile() as archivo:
            casos = (  # argv, the scheduler's part of the command
                ([archivo.name], ["--scheduler-file", archivo.name]),
                (["planificador.json", "--nthreads", "2"], ["--scheduler-file", "planificador.json"]),
                (["tcp://10.0.0.1:8786"], ["tcp://10.0.0.1:8786"]),
                (["localhost:8786", "--name", "a"], ["localhost:8786"]),
            )
            for argv, planificador in casos:
                with self.subTest(argv=argv):
                    self.assertEqual(distribuido.orden_del_trabajador(argv, 10_000),
                                     [sys.executable, "-m", "distributed.cli.dask_worker", *planificador,
                                      "--memory-limit", "10000", "--resources", "memoria=8000", *argv[1:]])

    def test_lo_que_no_toma(self):
        for argv in ([], ["--nthreads", "2"], ["p.json", "--memory-limit", "2GiB"], ["p.json", "--resources=memoria=1"],
                     ["p.json", "--scheduler-file", "q.json"]):
            with self.subTest(argv=argv), self.assertRaises(distribuido.ErrorDeCenso):
                distribuido.orden_del_trabajador(argv, 10_000)


class TrabajadorReal(unittest.TestCase):
    def test_declara_la_memoria_de_su_proceso(self):
        with tempfile.TemporaryDirectory() as directorio:
            archivo = os.path.join(directorio, "planificador.json")
            nulo = subprocess.DEVNULL
            procesos = [subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler", "--port", "0",
                                          "--dashboard-address", ":0", "--scheduler-file", archivo],
                                         stdout=nulo, stderr=nulo)]
            try:
                procesos.append(subprocess.Popen([sys.executable, "-m", "atractores.distribuido", "--trabajador",
                                                  archivo, "--nthreads", "1"], stdout=nulo, stderr=nulo))
                limite = time.monotonic() + 60
                while not os.path.exists(archivo) and time.monotonic() < limite:
                    time.sleep(0.1)
                with distributed.Client(scheduler_file=archivo, timeout="30s") as cliente:
                    cliente.wait_for_workers(1, timeout=60)
                    (trabajador,) = cliente.scheduler_info()["workers"].values()
                disponible = _nucleo.memoria_disponible()
                self.assertAlmostEqual(trabajador["memory_limit"] / disponible, 1, delta=0.2)  # the machine's free memory moves
                self.assertEqual(trabajador["resources"], {"memoria": int(trabajador["memory_limit"] * 0.8)})
                self.assertEqual(trabajador["nthreads"], 1)
            finally:
                for proceso in reversed(procesos):
                    proceso.terminate()
                    proceso.wait(timeout=30)


if __name__ == "__main__":
    unittest.main()
