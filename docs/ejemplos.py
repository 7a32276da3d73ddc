"""Runs the examples of a guide (README.md or a file of docs/) as a user runs
them, in order, in one fresh directory where `build` leads to the build tree,
and fails on the first one that does not do what the guide shows.

    python3 docs/ejemplos.py BUILD GUIDE.md [--sin-cairo]

The directory is a copy of the project's sources (this file's folder's
parent, without its build folders), so that an example may name them
(`pip install ./python`), and pip is kept off the network (PIP_NO_INDEX):
what the guides install comes from this machine.

An example is a fenced block:
  ```sh      lines `$ command` (a line ending in a backslash goes on in the
             next), each run by bash -e -o pipefail; the lines after a
             command up to the next `$` are its output, compared line by
             line when there are any. A command that builds (`cmake ...`) is
             not run here: CI runs the README's two (.ci/run).
  ```python  a program, saved as a file and run by the interpreter the
             module is built for (this one), PYTHONPATH on build/python (a
             command of a ```sh block names it itself when it needs it); the
             next fenced block, when it is ```text, is its output.
Every other block (a usage line, a formula) is not an example; an indented
line that starts with `$ ` or `./build/` is refused, as an example that
would not be run. In a line of
output a word of the form 12.345, in the example and in the run alike, is a
time in seconds and is not compared (the line's other words are). An example
that needs what the build or this machine lacks (Cairo for --png and --pdf,
a Python package it imports or runs) is skipped with its whole block, one
line saying why. Status 0
when every example ran as shown (or was skipped), 1 otherwise. A process an
example starts in the background writes its id to a file NAME.pid, and is
stopped at the end if the guide has not stopped it.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

TIEMPO = re.compile(r"^\d+\.\d{3}$")
IMPORTACION = re.compile(r"^(?:import|from)\s+([A-Za-z_][A-Za-z0-9_]*)", re.M)


def bloques(texto):
    """The fenced blocks of a guide: (info, lines, line number)."""
    lineas = texto.split("\n")
    i = 0
    while i < len(lineas):
        if lineas[i].startswith("```"):
            info, inicio = lineas[i][3:].strip(), i + 1
            fin = inicio
            while fin < len(lineas) and lineas[fin] != "```":
                fin += 1
            if fin == len(lineas):
                raise SystemExit(f"line {i + 1}: a block that never closes")
            yield info, lineas[inicio:fin], i + 1
            i = fin
        i += 1


def ejemplos(texto):
    """The examples of a guide: ("sh", command, expected lines, line, block's
    line) and ("python", program, expected lines or None, line, block's line)."""
    todos = list(bloques(texto))
    for k, (info, lineas, linea) in enumerate(todos):
        if info == "sh":
            orden = None
            for j, l in enumerate(lineas):
                if l.startswith("$ "):
                    if orden is not None:
                        yield orden
                    orden = ["sh", l[2:], [], linea + 1 + j, linea]
                elif orden is None:
                    raise SystemExit(f"line {linea + 1 + j}: output before any command")
                elif orden[1].endswith("\\") and not orden[2]:
                    orden[1] += "\n" + l
                else:
                    orden[2].append(l)
            if orden is not None:
                yield orden
        elif info == "python":
            salida = todos[k + 1][1] if k + 1 < len(todos) and todos[k + 1][0] == "text" else None
            yield ["python", "\n".join(lineas) + "\n", salida, linea, linea]


def iguales(esperada, obtenida):
    """Line by line; the words that are times in both are not compared."""
    if len(esperada) != len(obtenida):
        return False
    for e, o in zip(esperada, obtenida):
        if e == o:
            continue
        pe, po = e.split(), o.split()
        if len(pe) != len(po):
            return False
        if any(a != b and not (TIEMPO.match(a) and TIEMPO.match(b)) for a, b in zip(pe, po)):
            return False
    return True


def falta(ejemplo, con_cairo, paquete):
    """Why the example cannot run here, or None."""
    tipo, cuerpo = ejemplo[0], ejemplo[1]
    if tipo == "sh" and cuerpo.startswith("cmake "):
        return None
    if tipo == "sh" and not con_cairo and re.search(r"--(png|pdf)\b|\.png\b|\.pdf\b", cuerpo):
        return "the build has no Cairo (PNG and PDF)"
    if tipo == "python" or "python3 " in cuerpo:
        if tipo == "python":
            modulos = set(IMPORTACION.findall(cuerpo))
        else:
            modulos = set(re.findall(r"(?:-m\s+|-c\s+['\"]import\s+)([A-Za-z_][A-Za-z0-9_]*)", cuerpo))
        for modulo in sorted(modulos):
            r = subprocess.run([sys.executable, "-c", f"import {modulo}"], capture_output=True,
                               env=dict(os.environ, PYTHONPATH=paquete))
            if r.returncode != 0:
                return f"{sys.executable} cannot import {modulo}"
    return None


def main():
    argumentos = [a for a in sys.argv[1:] if a != "--sin-cairo"]
    if len(argumentos) != 2:
        raise SystemExit(__doc__)
    construccion, guia = (os.path.abspath(a) for a in argumentos)
    with open(guia, encoding="utf-8") as archivo:
        texto = archivo.read()
    # An example written as an indented block would never be run.
    for numero, linea in enumerate(texto.split("\n"), 1):
        if re.match(r"^    (\$ |\./build/)", linea):
            print(f"{os.path.basename(guia)}:{numero}: an example outside a ```sh block is not run:\n{linea}")
            return 1
    lista = list(ejemplos(texto))
    if not lista:
        print(f"{guia}: no example")
        return 1
    directorio = os.path.join(tempfile.mkdtemp(prefix="ejemplos-"), "atractores")
    fuente = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    shutil.copytree(fuente, directorio, symlinks=True,
                    ignore=shutil.ignore_patterns("build*", ".git", ".venv", "resultados", "*.egg-info", "__pycache__"))
    os.symlink(construccion, os.path.join(directorio, "build"))
    os.environ.pop("PYTHONPATH", None)
    os.environ["PYTHONDONTWRITEBYTECODE"] = "1"
    os.environ["PIP_NO_INDEX"] = "1"
    conPaquete = dict(os.environ, PYTHONPATH=os.path.join(construccion, "python"))
    # A block whose one example cannot run here is skipped whole: its later
    # commands need what the first ones make.
    faltas = {}
    for ejemplo in lista:
        motivo = falta(ejemplo, "--sin-cairo" not in sys.argv, conPaquete["PYTHONPATH"])
        if motivo:
            faltas.setdefault(ejemplo[4], motivo)
    corridos = saltados = 0
    try:
        for ejemplo in lista:
            tipo, cuerpo, esperada, linea, bloque = ejemplo
            lugar = f"{os.path.basename(guia)}:{linea}"
            if tipo == "sh" and cuerpo.startswith("cmake "):
                continue
            if bloque in faltas:
                print(f"{lugar}: skipped, {faltas[bloque]}")
                saltados += 1
                continue
            if tipo == "sh":
                orden = ["bash", "-e", "-o", "pipefail", "-c", cuerpo]
            else:
                programa = os.path.join(directorio, f"ejemplo{linea}.py")
                with open(programa, "w", encoding="utf-8") as archivo:
                    archivo.write(cuerpo)
                orden = [sys.executable, programa]
            r = subprocess.run(orden, cwd=directorio, capture_output=True, timeout=600,
                               env=conPaquete if tipo == "python" else None)
            salida = r.stdout.decode("utf-8", "replace").rstrip("\n")
            if r.returncode != 0:
                print(f"{lugar}: status {r.returncode}\n{cuerpo}\n{salida}\n{r.stderr.decode('utf-8', 'replace')}")
                return 1
            if esperada and not iguales(esperada, salida.split("\n")):
                print(f"{lugar}: the output is not the guide's\n{cuerpo}\n--- the guide's\n" + "\n".join(esperada)
                      + f"\n--- the run's\n{salida}")
                return 1
            corridos += 1
    finally:
        # A process that an example started in the background and left
        # running (its id in a .pid file, as the guides write it) is stopped.
        for nombre in os.listdir(directorio):
            if nombre.endswith(".pid"):
                try:
                    with open(os.path.join(directorio, nombre)) as archivo:
                        pid = int(archivo.read().strip())
                    if os.path.realpath(f"/proc/{pid}/cwd") == os.path.realpath(directorio):
                        os.kill(pid, signal.SIGTERM)
                except (ValueError, OSError):
                    pass
        shutil.rmtree(os.path.dirname(directorio), ignore_errors=True)
    print(f"{os.path.basename(guia)}: {corridos} examples run as shown, {saltados} skipped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
