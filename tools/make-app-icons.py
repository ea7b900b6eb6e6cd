#!/usr/bin/env python3
"""Draws the programs' icons for the desktop's hicolor theme.

Each icon is a list of shapes on a 256 x 256 grid, written once as the
scalable SVG and once as a PNG at each fixed size of the theme, drawn with
the artwork script's canvas and PNG writer. Output: resources/linux/icons/
<program id>.svg and <size>/<program id>.png.

Deterministic: the same script gives the same bytes. Run from anywhere:
    tools/make-app-icons.py
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "linux", "icons")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

spec = importlib.util.spec_from_file_location("artwork", os.path.join(HERE, "make-artwork.py"))
artwork = importlib.util.module_from_spec(spec)
spec.loader.exec_module(artwork)

# Shapes: ("rrect", x, y, w, h, radius, colour), ("circle", cx, cy, r, colour),
# ("poly", [(x, y), ...], colour); colours as 0xRRGGBB.
ICONS = {
    "com.tovik.Kelvra": [
        ("rrect", 16, 16, 224, 224, 40, 0x2b3a4a),
        ("rrect", 44, 60, 120, 90, 8, 0xe8edf2),
        ("rrect", 92, 106, 120, 90, 8, 0xf2a93b),
        ("circle", 80, 92, 14, 0x2b3a4a),
    ],
    "com.tovik.Fetchora": [
        ("rrect", 16, 16, 224, 224, 40, 0x1f4d4a),
        # A memory card with its cut corner and contacts.
        ("poly", [(60, 40), (156, 40), (156, 150), (36, 150), (36, 64)], 0xe8edf2),
        ("rrect", 54, 56, 12, 28, 3, 0x1f4d4a),
        ("rrect", 76, 56, 12, 28, 3, 0x1f4d4a),
        ("rrect", 98, 56, 12, 28, 3, 0x1f4d4a),
        ("rrect", 120, 56, 12, 28, 3, 0x1f4d4a),
        # The arrow down into the tray.
        ("rrect", 170, 70, 32, 70, 4, 0xf2a93b),
        ("poly", [(146, 136), (226, 136), (186, 182)], 0xf2a93b),
        ("rrect", 40, 190, 176, 20, 8, 0xf2a93b),
    ],
}


def svg(shapes):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for s in shapes:
        if s[0] == "rrect":
            _, x, y, w, h, r, c = s
            out.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="#{c:06x}"/>')
        elif s[0] == "circle":
            _, cx, cy, r, c = s
            out.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="#{c:06x}"/>')
        else:
            _, pts, c = s
            p = " ".join(f"{x},{y}" for x, y in pts)
            out.append(f'  <polygon points="{p}" fill="#{c:06x}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def png(shapes, size):
    k = size / 256.0
    canvas = artwork.Canvas(size, size)
    for s in shapes:
        if s[0] == "rrect":
            _, x, y, w, h, r, c = s
            x0, y0, x1, y1, rr = x * k, y * k, (x + w) * k, (y + h) * k, r * k

            def inside(px, py, x0=x0, y0=y0, x1=x1, y1=y1, rr=rr):
                if not (x0 <= px < x1 and y0 <= py < y1):
                    return False
                cx = min(max(px, x0 + rr), x1 - rr)
                cy = min(max(py, y0 + rr), y1 - rr)
                return (px - cx) ** 2 + (py - cy) ** 2 <= rr * rr
            canvas.shape(inside, artwork.rgb(c), (x0, y0, x1, y1))
        elif s[0] == "circle":
            _, cx, cy, r, c = s
            canvas.ellipse(cx * k, cy * k, r * k, r * k, artwork.rgb(c))
        else:
            _, pts, c = s
            canvas.polygon([(x * k, y * k) for x, y in pts], artwork.rgb(c))
    return canvas.png()


def main():
    for name, shapes in ICONS.items():
        os.makedirs(OUT, exist_ok=True)
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(svg(shapes))
        for size in SIZES:
            folder = os.path.join(OUT, str(size))
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name + ".png"), "wb") as f:
                f.write(png(shapes, size))


if __name__ == "__main__":
    main()
