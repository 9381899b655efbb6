#!/usr/bin/python3
"""Reference numbers of the void coordination polyhedra that the session
tests of kavo95 check, computed apart from the programs (gemmi, scipy /
Qhull, double precision; tests/reference/coord_geometry.py).

For every case: the Dirichlet domain of the void among all images of the
framework atoms (each face's neighbour, distance, area and solid angle, by
decreasing solid angle) and the default coordination number under the
solid-angle limit of 0.5 percent of the full sphere; then the coordination
polyhedron of the neighbours a listing shows (positions as listed, snapped
to the exact images of their atoms; where a case gives none, the first
neighbours of the domain): its volume, its faces' boundary cycles and its
edges, numbered in the listed order.

Usage: /usr/bin/python3 tools/coord_hull_reference.py   (Debian's python: gemmi, scipy)
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "reference"))
import coord_geometry as ref  # noqa: E402

# The solid-angle limit of the programs: 0.5 percent of 4 pi, as they hold
# it (single precision).
OMLIM = float(np.float32(np.float32(0.5) * np.float32(0.1256637)))


def rows(text):
    """Neighbour rows of a listing: symbol and fractional position."""
    result = []
    for line in text.strip().splitlines():
        symbol, x, y, z = line.split()[:4]
        result.append((symbol, (float(x), float(y), float(z))))
    return result


CASES = [
    dict(name="edge-vertex",
         what="P 1 2/m 1, a void whose ten neighbours hold two triples on lines along b",
         group="P 1 2/m 1", generator="rg10", cell=(10.5116, 4.8976, 9.4513, 90, 100.87, 90),
         atoms={"A1": (.513827, .765581, .298552), "A2": (.824017, .326391, .697466)},
         void=(.655095, .280405, .699457), puckering=0.2,
         listed=rows("""
            A2 .82402 .32639 .69747
            A1 .48617 .23442 .70145
            A1 .48617 .76558 .70145
            A2 .82402 .67361 .69747
            A2 .82402 -.32639 .69747
            A1 .51383 .23442 .29855
            A1 .48617 -.23442 .70145
            A1 .51383 .23442 1.29855
            A1 .51383 .76558 .29855
            A1 .51383 -.23442 .29855""")),
    dict(name="prism-pmmm",
         what="P m m m, a void on the mirror z = 1/2 between two layers of A1",
         group="P m m m", generator="rg47", cell=(5.0671, 6.5656, 10.4579, 90, 90, 90),
         atoms={"A1": (.172972, .25, 0)}, void=(.87203, .09288, .5), puckering=0.2,
         listed=rows("""
            A1 .82703 .25000 1.00000
            A1 .82703 .25000 .00000
            A1 .82703 -.25000 1.00000
            A1 .82703 -.25000 .00000
            A1 1.17297 .25000 1.00000
            A1 1.17297 .25000 .00000
            A1 1.17297 -.25000 1.00000
            A1 1.17297 -.25000 .00000
            A1 .17297 .25000 1.00000
            A1 .17297 .25000 .00000
            A1 .17297 -.25000 1.00000
            A1 .17297 -.25000 .00000
            A1 .82703 .75000 1.00000
            A1 .82703 .75000 .00000
            A1 1.82703 .25000 1.00000
            A1 1.82703 .25000 .00000
            A1 1.17297 .75000 1.00000
            A1 1.17297 .75000 .00000
            A1 1.82703 -.25000 1.00000
            A1 1.82703 -.25000 .00000
            A1 .17297 .75000 1.00000
            A1 .17297 .75000 .00000
            A1 .82703 -.75000 1.00000
            A1 .82703 -.75000 .00000
            A1 1.17297 -.75000 1.00000
            A1 1.17297 -.75000 .00000
            A1 -.17297 .25000 1.00000
            A1 -.17297 .25000 .00000
            A1 1.82703 .75000 1.00000
            A1 1.82703 .75000 .00000
            A1 .17297 -.75000 1.00000
            A1 .17297 -.75000 .00000""")),
    dict(name="layers-p2m",
         what="P 1 2/m 1, a void on the mirror y = 1/2 between its two A1 along b",
         group="P 1 2/m 1", generator="rg10", cell=(8.2067, 4.2085, 9.4487, 90, 79.387, 90),
         atoms={"A1": (.187771, .757571, .410879)}, void=(.187771, .5, .410879), puckering=0.2,
         listed=rows("""
            A1 .18777 .24243 .41088
            A1 .18777 .75757 .41088
            A1 -.18777 .24243 .58912
            A1 -.18777 .75757 .58912
            A1 .81223 .24243 .58912
            A1 .81223 .75757 .58912
            A1 .81223 .24243 -.41088
            A1 .81223 .75757 -.41088
            A1 -.18777 .24243 -.41088
            A1 -.18777 .75757 -.41088""")),
    dict(name="near-atom-p2m",
         what="P 1 2/m 1, a void 0.12 Angstrom from an A1: the default polyhedron",
         group="P 1 2/m 1", generator="rg10", cell=(10.4731, 8.7052, 7.5454, 90, 116.612, 90),
         atoms={"A1": (.147305, .298558, .403157)}, void=(.1582, .305127, .407753),
         puckering=0.2, listed=None),
]


def fractional_text(position, decimals=5):
    return "".join(f"{v:{decimals + 4}.{decimals}f}" for v in position)


def show_case(case):
    structure = ref.Structure(case["group"], case["cell"], case["atoms"].items())
    print(f"== {case['name']}: {case['what']}")
    print(f"   {case['group']} ({case['generator']}), cell "
          + " ".join(f"{v:g}" for v in case["cell"]))
    for symbol, position in case["atoms"].items():
        print(f"   atom {symbol} {fractional_text(position)}, "
              f"{len(structure.orbit(position))} in the cell")
    print(f"   void {fractional_text(case['void'])}")

    faces, volume = ref.dirichlet_domain(structure, case["void"])
    print(f"   Dirichlet domain of the void: {len(faces)} faces, volume {volume:.4f} A^3")
    print("    #  neighbour                              distance     area  solid angle  %")
    for k, f in enumerate(faces, 1):
        percent = math.floor(f.solid_angle * 100 / (4 * math.pi) + 0.5)
        print(f"   {k:2d}  {f.symbol:<4s}{fractional_text(f.fractional, 6)}  {f.distance:9.4f}"
              f" {f.area:8.4f}  {f.solid_angle:10.5f} {percent:3d}")
    default = next((k for k, f in enumerate(faces) if f.solid_angle < OMLIM), len(faces))
    print(f"   default coordination number (solid angle >= {OMLIM:.7f} sr): {default}")

    if case["listed"] is None:
        chosen = faces[:default]
        if default < len(faces) and math.isclose(faces[default - 1].solid_angle,
                                                 faces[default].solid_angle, rel_tol=1e-6):
            raise SystemExit("the default ends within a tie of solid angles")
        listed = [(f.symbol, f.fractional) for f in chosen]
        print(f"   the polyhedron of the default {default} neighbours, numbered by decreasing "
              "solid angle")
    else:
        listed = case["listed"]
        print(f"   the polyhedron of the {len(listed)} listed neighbours")
    exact = [structure.snap(symbol, position) for symbol, position in listed]
    # The listed neighbours are the first faces of the domain, in its order
    # up to faces of equal solid angle.
    omegas = []
    for position in exact:
        face = next((f for f in faces if np.allclose(f.fractional, position, atol=1e-9)), None)
        if face is None:
            raise SystemExit(f"{fractional_text(position)} is no neighbour of the domain")
        omegas.append(face.solid_angle)
    first = sorted(f.solid_angle for f in faces[:len(exact)])
    in_order = all(a >= b - 1e-9 for a, b in zip(omegas, omegas[1:]))
    print("   listed order agrees with the domain's solid angles: "
          + ("yes" if in_order and np.allclose(sorted(omegas), first, atol=1e-9) else "NO"))

    points = [structure.cartesian(p - np.array(case["void"])) for p in exact]
    for k, ((symbol, _), p, d) in enumerate(zip(listed, exact, points), 1):
        print(f"   {k:2d} {symbol:<4s}{fractional_text(p, 6)}   {np.linalg.norm(d):8.4f}")
    hull = ref.coordination_hull(points, case["puckering"])
    if hull.status in ("few", "flat", "plane"):
        print(f"   no reference: {hull.detail}")
        return
    if hull.problems:
        print(f"   note: {hull.detail}")
    for what, members in (("inside a face", hull.in_faces), ("on an edge", hull.on_edges)):
        if members:
            print(f"   neighbours {what}: " + " ".join(map(str, sorted(members))))
    print(f"   volume {hull.volume:.4f} A^3 (Qhull {hull.hull_volume:.4f}), listed as "
          f"{hull.volume:.1f}")
    for cycle in hull.faces:
        print("   face " + " ".join(map(str, cycle)))
    print(f"   {len(hull.edges)} edges: " + ", ".join(f"{i}-{j}" for i, j in sorted(hull.edges)))


def main():
    for case in CASES:
        show_case(case)
        print()


if __name__ == "__main__":
    main()
