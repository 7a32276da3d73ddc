#!/usr/bin/python3
"""Share of the tree edges of a basin-field SVG that run more than 60 degrees
off the radial direction, and the share of the drawn edge length they carry.

Reads the SVG that resumenDeAtractores --svg writes: each basin is drawn as a
group of tree edges (class "a") followed, after its other groups, by the
group of its cycle's dots (class "c"), whose mean is the basin's centre. An
edge's direction is compared with the direction from that centre to the
edge's midpoint. Prints one line for the whole field and one for the first
basin drawn (the largest).

Usage: bench/radialidad.py FIELD.svg [DEGREES]
"""
import math
import re
import sys


def leer(ruta):
    cuencas, aristas, dentro = [], None, None
    for linea in open(ruta, encoding="utf-8"):
        m = re.match(r'<g class="(\w+)"', linea)
        if m:
            dentro = m.group(1)
            if dentro == "a":
                aristas = []
            continue
        if linea.startswith("</g>"):
            dentro = None
            continue
        if dentro == "a" and linea.startswith("<line"):
            v = [float(x) for x in re.findall(r'(?:x1|y1|x2|y2)="([-0-9.]+)"', linea)]
            aristas.append(v)
        elif dentro == "c" and linea.startswith("<circle") and aristas is not None:
            cx, cy = (float(x) for x in re.findall(r'(?:cx|cy)="([-0-9.]+)"', linea))
            if not cuencas or cuencas[-1][0] is not aristas:
                cuencas.append((aristas, []))
            cuencas[-1][1].append((cx, cy))
    return cuencas


def medir(cuencas, umbral):
    torcidas = total = 0
    largoTorcido = largo = 0.0
    for aristas, ciclo in cuencas:
        cx = sum(p[0] for p in ciclo) / len(ciclo)
        cy = sum(p[1] for p in ciclo) / len(ciclo)
        for x1, y1, x2, y2 in aristas:
            dx, dy = x2 - x1, y2 - y1
            l = math.hypot(dx, dy)
            mx, my = (x1 + x2) / 2 - cx, (y1 + y2) / 2 - cy
            r = math.hypot(mx, my)
            if l == 0 or r == 0:
                continue
            coseno = abs(dx * mx + dy * my) / (l * r)
            total += 1
            largo += l
            if coseno < math.cos(math.radians(umbral)):
                torcidas += 1
                largoTorcido += l
    return torcidas, total, largoTorcido, largo


def main():
    ruta = sys.argv[1]
    umbral = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    cuencas = leer(ruta)
    for nombre, grupo in (("field", cuencas), ("largest basin", cuencas[:1])):
        t, n, lt, l = medir(grupo, umbral)
        print(f"{ruta} {nombre}: {t} of {n} edges ({100 * t / max(n, 1):.1f} %) more than {umbral:g} degrees "
              f"off radial, {100 * lt / max(l, 1e-9):.1f} % of the edge length")


main()
