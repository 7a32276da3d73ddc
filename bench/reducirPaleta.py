#!/usr/bin/python3
"""Reduces a PNG picture of resumenDeAtractores to the palette of its marks
(resumenDeAtractores/lienzo.cpp) and a few blends for the antialiased edges,
without dithering: the guides' copies of the pictures stay small, at the
printed size of the original (its resolution kept). Needs Pillow (Debian python3-pil).

Usage: bench/reducirPaleta.py IN.png OUT.png"""
import sys
from PIL import Image

# Sixteen colours, four bits a pixel: white, the text, the edges' greys, the
# dots' fills and outlines, the wedges, the cycle's orange and red.
colores = ["ffffff", "202020", "6b6b6b", "a8a8a8", "e0e0e0", "d1d1d1", "333333", "a1d99c",
           "30824f", "cce3c9", "e66100", "802604", "b3172b", "f2b080", "d9a0a8", "7fb08a"]
paleta = []
for c in colores:
    paleta += [int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16)]
paleta += paleta[:3] * (256 - len(colores))
muestra = Image.new("P", (1, 1))
muestra.putpalette(paleta)
original = Image.open(sys.argv[1])
imagen = original.convert("RGB")
# The resolution of the original (its pHYs chunk: 300 dpi) kept, and with it the printed size.
imagen.quantize(palette=muestra, dither=Image.Dither.NONE).save(sys.argv[2], optimize=True, bits=4,
                                                               dpi=original.info.get("dpi", (300, 300)))
