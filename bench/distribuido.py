"""The census on a local Dask cluster against espacioDeReglas, side by side.

    PYTHONPATH=build-bench/python /usr/bin/python3 bench/distribuido.py BUILD [--n 22] [--clases]
        [--trabajadores 1,2,4,8] [--rondas 3]

For every worker count K it starts a dask-scheduler and K single-threaded
dask-workers on 127.0.0.1 (each with a memory limit of 90 % of the
machine's memory over K, and that less 256 MiB as the resource "memoria"), runs `python3 -m atractores.distribuido` into a fresh CSV,
and, alternating with it, `espacioDeReglas N --hilos K`; rounds take turns,
and the medians are printed as a markdown table: wall time, the workers' or
the program's user and system CPU, and the ratio. The cluster's wall time
includes the client's start (import, connection, plan); the scheduler and the
workers are started before the clock starts. The CSVs are checked equal but
for the seconds.
"""
import argparse
import json
import os
import resource
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import psutil


def sin_segundos(ruta):
    with open(ruta) as archivo:
        return [",".join(l.split(",")[:12] + l.split(",")[13:]) for l in archivo.read().split("\n")]


class Cluster:
    def __init__(self, directorio, k, memoria):
        self.archivo = os.path.join(directorio, f"planificador{k}.json")
        self.procesos = [self.lanzar(directorio, "planificador", "distributed.cli.dask_scheduler",
                                     ["--host", "127.0.0.1", "--port", "0", "--no-dashboard", "--scheduler-file", self.archivo])]
        while not os.path.exists(self.archivo):
            time.sleep(0.05)
        time.sleep(0.2)
        por_trabajador = memoria // k
        self.trabajadores = [
            self.lanzar(directorio, f"trabajador{i}", "distributed.cli.dask_worker",
                        ["--scheduler-file", self.archivo, "--host", "127.0.0.1", "--nthreads", "1", "--memory-limit",
                         str(por_trabajador), "--resources", f"memoria={por_trabajador - (256 << 20)}", "--no-dashboard",
                         "--no-nanny", "--local-directory", os.path.join(directorio, f"trabajador{k}-{i}")])
            for i in range(k)
        ]
        self.procesos += self.trabajadores
        import distributed

        with distributed.Client(scheduler_file=self.archivo, timeout="60s") as cliente:
            cliente.wait_for_workers(k, timeout=120)

    @staticmethod
    def lanzar(directorio, nombre, modulo, argumentos):
        with open(os.path.join(directorio, nombre + ".log"), "ab") as registro:
            return subprocess.Popen([sys.executable, "-m", modulo, *argumentos], stdout=registro,
                                    stderr=subprocess.STDOUT, start_new_session=True)

    def cpu(self):
        """User and system seconds of the workers so far."""
        tiempos = [psutil.Process(p.pid).cpu_times() for p in self.trabajadores]
        return sum(t.user for t in tiempos), sum(t.system for t in tiempos)

    def cerrar(self):
        for p in reversed(self.procesos):
            os.killpg(p.pid, signal.SIGTERM)
        for p in self.procesos:
            p.wait(timeout=60)


def correr_espacio(build, argumentos, k, csv):
    antes = resource.getrusage(resource.RUSAGE_CHILDREN)
    inicio = time.monotonic()
    subprocess.run([os.path.join(build, "espacioDeReglas/espacioDeReglas"), *argumentos, "--hilos", str(k), "--csv",
                    csv], check=True, stdout=subprocess.DEVNULL)
    pared = time.monotonic() - inicio
    despues = resource.getrusage(resource.RUSAGE_CHILDREN)
    return pared, despues.ru_utime - antes.ru_utime, despues.ru_stime - antes.ru_stime


def correr_cluster(cluster, argumentos, csv):
    usuario0, sistema0 = cluster.cpu()
    inicio = time.monotonic()
    subprocess.run([sys.executable, "-m", "atractores.distribuido", cluster.archivo, *argumentos, "--csv", csv],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pared = time.monotonic() - inicio
    usuario1, sistema1 = cluster.cpu()
    return pared, usuario1 - usuario0, sistema1 - sistema0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--n", default="22")
    p.add_argument("--clases", action="store_true")
    p.add_argument("--trabajadores", default="1,2,4,8")
    p.add_argument("--rondas", type=int, default=3)
    a = p.parse_args()
    argumentos = [a.n] + (["--clases"] if a.clases else [])
    memoria = psutil.virtual_memory().total * 9 // 10
    filas = []
    with tempfile.TemporaryDirectory(prefix="bench-distribuido-") as directorio:
        for k in map(int, a.trabajadores.split(",")):
            cluster = Cluster(directorio, k, memoria)
            try:
                medidas = {"espacio": [], "cluster": []}
                for ronda in range(a.rondas):
                    for cual in ("cluster", "espacio") if ronda % 2 == 0 else ("espacio", "cluster"):
                        csv = os.path.join(directorio, f"{cual}{k}-{ronda}.csv")
                        if cual == "espacio":
                            medidas[cual].append(correr_espacio(a.build, argumentos, k, csv))
                        else:
                            medidas[cual].append(correr_cluster(cluster, argumentos, csv))
                        print(k, cual, ronda, "%.2f %.2f %.2f" % medidas[cual][-1], file=sys.stderr, flush=True)
                    assert sin_segundos(os.path.join(directorio, f"espacio{k}-{ronda}.csv")) == sin_segundos(
                        os.path.join(directorio, f"cluster{k}-{ronda}.csv"))
            finally:
                cluster.cerrar()
            mediana = {c: [statistics.median(m[i] for m in medidas[c]) for i in range(3)] for c in medidas}
            cocientes = [c[0] / e[0] for c, e in zip(medidas["cluster"], medidas["espacio"])]
            filas.append((k, mediana, cocientes))
    print(f"espacioDeReglas {' '.join(argumentos)}, medians of {a.rondas} alternate runs\n")
    print("| workers | Dask wall (s) | workers' user + sys (s) | espacioDeReglas --hilos K wall (s) | user + sys (s) "
          "| ratio (range) | Dask speed-up over 1 worker |")
    print("|---|---|---|---|---|---|---|")
    base = filas[0][1]["cluster"][0]
    for k, m, cocientes in filas:
        print(f"| {k} | {m['cluster'][0]:.1f} | {m['cluster'][1]:.1f} + {m['cluster'][2]:.1f} | {m['espacio'][0]:.1f} "
              f"| {m['espacio'][1]:.1f} + {m['espacio'][2]:.1f} | {statistics.median(cocientes):.2f} "
              f"({min(cocientes):.2f} to {max(cocientes):.2f}) | {base / m['cluster'][0]:.2f} |")


if __name__ == "__main__":
    main()
