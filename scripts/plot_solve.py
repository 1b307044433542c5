#!/usr/bin/env python3
"""Plots the solve-time comparison of presolve_bench --solve --json as an SVG.

    scripts/plot_solve.py OUT.svg RESULTS.json...

One row per model (sorted by the time of the original), one marker per path:
the time of the path divided by the time of solving the model as given
(logarithmic axis), so that everything left of 1 is faster than no presolve.
Only the standard library is used.
"""
import json
import math
import sys

COLOURS = ["#444444", "#c0392b", "#8e44ad", "#1f5fa8", "#27ae60", "#e67e22", "#16a085"]
MARKERS = ["circle", "square", "diamond", "circle", "triangle", "square", "diamond"]


def marker(kind, x, y, colour):
    if kind == "square":
        return f'<rect x="{x - 4:.1f}" y="{y - 4:.1f}" width="8" height="8" fill="{colour}"/>'
    if kind == "diamond":
        return (f'<polygon points="{x:.1f},{y - 5:.1f} {x + 5:.1f},{y:.1f} {x:.1f},{y + 5:.1f} '
                f'{x - 5:.1f},{y:.1f}" fill="{colour}"/>')
    if kind == "triangle":
        return (f'<polygon points="{x:.1f},{y - 5:.1f} {x + 5:.1f},{y + 4:.1f} '
                f'{x - 5:.1f},{y + 4:.1f}" fill="{colour}"/>')
    return f'<circle cx="{x:.1f}" cy="{y:.1f}" r="4" fill="{colour}" fill-opacity="0.85"/>'


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    rows = []
    for name in sys.argv[2:]:
        with open(name) as f:
            rows += [json.loads(line) for line in f if line.strip()]
    rows = [r for r in rows if r["paths"] and r["paths"][0]["ok"] and r["paths"][0]["seconds"] > 0]
    if not rows:
        sys.exit("plot_solve.py: no model solved")
    rows.sort(key=lambda r: r["paths"][0]["seconds"])
    paths = [p["path"] for p in rows[0]["paths"]][1:]
    lo, hi = math.log10(0.05), math.log10(4.0)
    left, width, top, step = 150, 620, 50, 18
    height = top + step * len(rows) + 60

    def xpos(ratio):
        v = min(max(math.log10(ratio), lo), hi)
        return left + width * (v - lo) / (hi - lo)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{left + width + 190}" '
           f'height="{height}" font-family="sans-serif" font-size="11">',
           '<rect width="100%" height="100%" fill="white"/>',
           f'<text x="{left}" y="20" font-size="14">Time through each presolve / time of '
           'solving the model as given (Clp dual simplex)</text>']
    for tick in [0.05, 0.1, 0.2, 0.5, 1, 2, 4]:
        x = xpos(tick)
        dash = "" if tick == 1 else ' stroke-dasharray="3,3"'
        out.append(f'<line x1="{x:.1f}" y1="{top - 10}" x2="{x:.1f}" '
                   f'y2="{top + step * len(rows)}" stroke="#bbbbbb"{dash}/>')
        out.append(f'<text x="{x:.1f}" y="{top + step * len(rows) + 15}" '
                   f'text-anchor="middle">{tick:g}</text>')
    for i, r in enumerate(rows):
        y = top + step * i + step / 2
        label = f'{r["problem"]} ({r["paths"][0]["seconds"]:.2f} s)'
        out.append(f'<text x="{left - 8}" y="{y + 4:.1f}" text-anchor="end">{label}</text>')
        base = r["paths"][0]["seconds"]
        for k, p in enumerate(r["paths"][1:]):
            if not p["ok"] or p["seconds"] <= 0:
                continue
            out.append(marker(MARKERS[k % len(MARKERS)], xpos(p["seconds"] / base), y,
                              COLOURS[(k + 1) % len(COLOURS)]))
    for k, name in enumerate(paths):
        y = top + 20 * k
        x = left + width + 20
        out.append(marker(MARKERS[k % len(MARKERS)], x, y, COLOURS[(k + 1) % len(COLOURS)]))
        out.append(f'<text x="{x + 10}" y="{y + 4}">{name}</text>')
    out.append(f'<text x="{left + width / 2}" y="{height - 15}" text-anchor="middle">'
               'ratio (logarithmic; presolve + solve + postsolve where there is a presolve)'
               '</text>')
    out.append("</svg>")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
