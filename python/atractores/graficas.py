"""Plots of a census: how each class of rules grows with the ring (or the torus).

    python3 -m atractores.graficas CENSO.csv [--png FILE] [--pdf FILE] [--svg FILE] [--reglas LIST]
        [--ancho WIDTH] [--idioma es|en]

CENSO.csv is a table of espacioDeReglas (`--csv`), of the cluster command or
of atractores.censo_tabla (a DataFrame does as well, from Python). One line
per class (the column `clase`: rules equivalent under reflection and
complement have the same figures) against n, in four panels: the attractors,
the longest period (from the spectrum), the garden-of-Eden share (of the
2^n nodes of the ring, 2^(L^2) of the torus) and the highest level; the
attractors, the period and the level on log scales, as they grow
exponentially. The figure is laid out for print: 17 cm wide by default
(`--ancho` takes 8.5cm, 170mm, 6.7in, or centimetres alone), letters of 7
pt, PNG at 300 dots per inch. matplotlib (Debian's python3-matplotlib)
draws it with its Agg canvas, with no display and no global state.
"""
import csv
import math
import os
import re
import sys

COLUMNAS = ("n", "regla", "clase", "atractores", "jardin_eden", "nivel_maximo", "espectro")
CM = 1 / 2.54
PUNTOS_POR_PULGADA = 300

TEXTOS = {
    "es": {
        "atractores": "atractores",
        "periodo": "período más largo",
        "jardin": "fracción del Jardín del Edén",
        "nivel": "nivel máximo",
        "anillo": "n (celdas del anillo)",
        "toro": "L (lado del toro)",
        "regla": "regla",
    },
    "en": {
        "atractores": "attractors",
        "periodo": "longest period",
        "jardin": "Garden-of-Eden share",
        "nivel": "highest level",
        "anillo": "n (cells of the ring)",
        "toro": "L (side of the torus)",
        "regla": "rule",
    },
}


class ErrorDeGrafica(Exception):
    """One line that says why the census cannot be drawn."""


def _filas(tabla):
    """The table's rows as dicts of text or numbers: from a CSV path, a
    DataFrame or any iterable of mappings."""
    if isinstance(tabla, (str, os.PathLike)):
        try:
            with open(tabla, newline="", encoding="utf-8") as archivo:
                filas = list(csv.DictReader(archivo))
        except OSError as error:
            raise ErrorDeGrafica(f"No se pudo leer {os.fspath(tabla)}: {error.strerror}.") from None
        nombre = os.fspath(tabla)
    elif hasattr(tabla, "to_dict"):
        filas, nombre = tabla.to_dict("records"), "la tabla"
    else:
        filas, nombre = [dict(f) for f in tabla], "la tabla"
    if not filas:
        raise ErrorDeGrafica(f"{nombre} no tiene filas.")
    faltan = [c for c in COLUMNAS if c not in filas[0]]
    if faltan:
        raise ErrorDeGrafica(f"{nombre} no es una tabla de espacioDeReglas: le falta la columna {faltan[0]}.")
    return filas, nombre


def periodo_mas_largo(espectro):
    """The largest period of a spectrum `period:attractors ...`."""
    return max(int(par.split(":")[0]) for par in str(espectro).split())


def series(tabla, reglas=None):
    """{class: {"n": [...], "atractores": [...], "periodo": [...], "jardin": [...], "nivel": [...]}}
    with n ascending, one row per size and class (the class's own rule where
    the table has it), and whether the table is of the torus. `reglas`
    keeps the classes of those rules."""
    filas, nombre = _filas(tabla)
    toro = any(re.match(r"^B[0-8]*/S[0-8]*$", str(f["regla"])) for f in filas)
    elegidas = None if reglas is None else {str(r) for r in reglas}
    porClase = {}
    for f in filas:
        clase, regla = str(f["clase"]), str(f["regla"])
        if elegidas is not None and regla not in elegidas and clase not in elegidas:
            continue
        try:
            n = int(f["n"])
            punto = (n, int(f["atractores"]), periodo_mas_largo(f["espectro"]),
                     int(f["jardin_eden"]) / 2 ** (n * n if toro else n), int(f["nivel_maximo"]))
        except (TypeError, ValueError):
            raise ErrorDeGrafica(f"{nombre}: la fila de n = {f['n']}, regla {regla}, no es una fila del censo.") from None
        porClase.setdefault(clase, {})[n] = punto
    if not porClase:
        raise ErrorDeGrafica(f"{nombre} no tiene filas de las reglas {','.join(sorted(elegidas))}.")
    resultado = {}
    for clase, puntos in porClase.items():
        columnas = list(zip(*(puntos[n] for n in sorted(puntos))))
        resultado[clase] = dict(zip(("n", "atractores", "periodo", "jardin", "nivel"), map(list, columnas)))
    return resultado, toro


def _clave(clase):
    return (0, int(clase), "") if clase.isdigit() else (1, 0, clase)


def dibujar(tabla, *, reglas=None, ancho_cm=17.0, idioma="es"):
    """The census's figure (a matplotlib Figure, not shown): four panels,
    one line per class against n."""
    from matplotlib.figure import Figure

    textos = TEXTOS[idioma]
    datos, toro = series(tabla, reglas)
    clases = sorted(datos, key=_clave)
    figura = Figure(figsize=(ancho_cm * CM, ancho_cm * CM * 0.75), dpi=PUNTOS_POR_PULGADA, layout="constrained")
    paneles = figura.subplots(2, 2, sharex=True)
    cifras = (("atractores", True), ("periodo", True), ("jardin", False), ("nivel", True))
    for eje, (cifra, logaritmica) in zip(paneles.flat, cifras):
        for clase in clases:
            d = datos[clase]
            eje.plot(d["n"], d[cifra], marker="o", markersize=2.5, linewidth=0.9, label=clase)
        if logaritmica:
            eje.set_yscale("log")
        else:
            eje.set_ylim(0, 1)
        eje.set_ylabel(textos[cifra], fontsize=7)
        eje.tick_params(labelsize=6, width=0.5, length=2.5)
        eje.grid(True, linewidth=0.3, alpha=0.5)
        for borde in eje.spines.values():
            borde.set_linewidth(0.5)
    for eje in paneles[1]:
        eje.set_xlabel(textos["toro" if toro else "anillo"], fontsize=7)
        eje.xaxis.get_major_locator().set_params(integer=True)
    paneles[0][0].legend(title=textos["regla"], fontsize=6, title_fontsize=6, ncol=max(1, math.ceil(len(clases) / 12)),
                         frameon=False)
    return figura


def leer_ancho(texto):
    """Centimetres from `17`, `8.5cm`, `170mm`, `6.7in` or `480pt`, 5 to 120 cm."""
    m = re.fullmatch(r"(\d+(?:\.\d+)?)(cm|mm|in|pt)?", texto)
    if not m:
        raise ErrorDeGrafica(f"Ancho no válido: {texto} (por ejemplo 17cm, 170mm, 6.7in o 480pt).")
    valor = float(m.group(1)) * {"cm": 1, None: 1, "mm": 0.1, "in": 2.54, "pt": 2.54 / 72}[m.group(2)]
    if not 5 <= valor <= 120:
        raise ErrorDeGrafica(f"Ancho fuera de rango: {texto} (de 5 a 120 cm).")
    return valor


USO = (
    "Uso: python3 -m atractores.graficas CENSO.csv [--png ARCHIVO] [--pdf ARCHIVO] [--svg ARCHIVO] [--reglas LISTA]\n"
    "         [--ancho ANCHO] [--idioma es|en]\n"
    "\n"
    "Dibuja, por clase de reglas y contra n, los atractores, el período más largo, la fracción del Jardín del Edén\n"
    "y el nivel máximo de una tabla de espacioDeReglas (--csv). LISTA: reglas separadas por comas (las de su clase).\n"
    "ANCHO: el ancho impreso, 17cm por omisión (8.5cm, 170mm, 6.7in, 480pt).\n"
)


def leer_linea_de_ordenes(argv):
    """(CSV path, {format: path}, rules or None, width in cm, language)."""
    valores = {"--png": None, "--pdf": None, "--svg": None, "--reglas": None, "--ancho": "17", "--idioma": "es"}
    vistas = set()
    censo = None
    i = 0
    while i < len(argv):
        a = argv[i]
        if a in valores:
            if a in vistas:
                raise ErrorDeGrafica(f"La opción {a} aparece más de una vez.")
            if i + 1 >= len(argv):
                raise ErrorDeGrafica(f"Falta el valor de la opción {a}.")
            vistas.add(a)
            valores[a] = argv[i + 1]
            i += 2
            continue
        if a.startswith("--"):
            raise ErrorDeGrafica(f"Opción desconocida: {a} (--help muestra el uso).")
        if censo is not None:
            raise ErrorDeGrafica(f"Sobra el argumento {a}: se dibuja un solo CENSO.csv.")
        censo = a
        i += 1
    if censo is None:
        raise ErrorDeGrafica("Falta el CENSO.csv que dibujar (--help muestra el uso).")
    salidas = {f: valores["--" + f] for f in ("png", "pdf", "svg") if valores["--" + f] is not None}
    if not salidas:
        raise ErrorDeGrafica("Falta un archivo que escribir: --png, --pdf o --svg.")
    if valores["--idioma"] not in TEXTOS:
        raise ErrorDeGrafica(f"Idioma no válido: {valores['--idioma']} (es o en).")
    reglas = None if valores["--reglas"] is None else [r for r in valores["--reglas"].split(",") if r]
    return censo, salidas, reglas, leer_ancho(valores["--ancho"]), valores["--idioma"]


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    if "--help" in argv:
        sys.stdout.write(USO)
        return 0
    try:
        censo, salidas, reglas, ancho, idioma = leer_linea_de_ordenes(argv)
        try:
            import matplotlib  # noqa: F401
        except ImportError:
            raise ErrorDeGrafica("matplotlib no está instalado (Debian: python3-matplotlib).") from None
        figura = dibujar(censo, reglas=reglas, ancho_cm=ancho, idioma=idioma)
        for formato, ruta in salidas.items():
            try:
                figura.savefig(ruta, format=formato, dpi=PUNTOS_POR_PULGADA)
            except OSError as error:
                raise ErrorDeGrafica(f"No se pudo escribir el archivo {ruta}: {error.strerror}.") from None
            print(f"Dibujo escrito en {ruta}.")
    except ErrorDeGrafica as error:
        print(error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
