"""What a torus's whole rule space shows, from the CSV of
`espacioDeReglas --toro L --reglas todas --csv FILE` (262,144 rows):

    /usr/bin/python3 bench/hallazgosToroidales.py FILE [RULE]

prints, in markdown, the rules with the longest period, the longest
transient (highest level), the most and the fewest attractors, and the
fewest garden-of-Eden states (then every rule without any); how many
rules share each extreme, a few of them by name (those of smallest number;
a rule and its dual share every figure), and where RULE (B3/S23 by default)
stands: its value and its rank, 1 + the rules strictly better.
"""
import csv
import sys


def leer(ruta):
    with open(ruta, newline="", encoding="utf-8") as archivo:
        filas = list(csv.DictReader(archivo))
    for f in filas:
        f["periodo_maximo"] = max(int(par.split(":")[0]) for par in f["espectro"].split())
        for columna in ("atractores", "nivel_maximo", "jardin_eden"):
            f[columna] = int(f[columna])
    return filas


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 1
    filas = leer(argv[1])
    propia = argv[2] if len(argv) > 2 else "B3/S23"
    destacada = next((f for f in filas if f["regla"] == propia), None)
    lado = filas[0]["n"]
    print(f"L = {lado}: {len(filas)} rules\n")
    print(f"| figure | extreme | rules there | first of them | {propia} (rank) |")
    print("| --- | --- | --- | --- | --- |")
    casos = [("longest period", "periodo_maximo", max), ("longest transient (highest level)", "nivel_maximo", max),
             ("most attractors", "atractores", max), ("fewest attractors", "atractores", min),
             ("fewest garden-of-Eden states", "jardin_eden", min)]
    for nombre, columna, extremo in casos:
        valor = extremo(f[columna] for f in filas)
        ahi = [f["regla"] for f in filas if f[columna] == valor]
        mejor = (lambda f: f[columna] > destacada[columna]) if extremo is max else (
            lambda f: f[columna] < destacada[columna])
        rango = "-" if destacada is None else f"{destacada[columna]} ({1 + sum(1 for f in filas if mejor(f))})"
        print(f"| {nombre} | {valor} | {len(ahi)} | {', '.join(ahi[:4])}{' ...' if len(ahi) > 4 else ''} | {rango} |")
    sin = [f["regla"] for f in filas if f["jardin_eden"] == 0]
    print(f"\nWithout garden-of-Eden states (every node has a predecessor: the rule is a bijection of the "
          f"{int(lado) ** 2} cells' states): {len(sin)} rules, {', '.join(sin)}.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
