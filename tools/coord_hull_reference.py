#!/usr/bin/python3
"""Reference volume and edges of a coordination polyhedron, computed apart
from the programs: the convex hull (scipy / Qhull, double precision) of the
neighbours of a centre in a monoclinic P 1 2/m 1 structure.

The neighbours are given by the fractional coordinates a listing prints
(5 decimals); each is snapped to the exact image of its atom, so the hull is
that of the exact positions. An edge is a pair of neighbours that follow each
other on the boundary of a hull face, neighbours lying on a face's edge
counted as vertices of it (so a neighbour inside the segment between two
others splits that edge in two).

Usage: tools/coord_hull_reference.py   (prints the volume and the edges)
"""
import itertools
import math

import numpy as np
from scipy.spatial import ConvexHull

# Case of the coordination polyhedron of a void in P 1 2/m 1.
LATTICE = (10.5116, 4.8976, 9.4513, 90.0, 100.87, 90.0)
ATOMS = {"A1": (.513827, .765581, .298552), "A2": (.824017, .326391, .697466)}
CENTRE = (.655095, .280405, .699457)
LISTED = [  # neighbour: atom, fractional coordinates as listed
    ("A2", (.82402, .32639, .69747)),
    ("A1", (.48617, .23442, .70145)),
    ("A1", (.48617, .76558, .70145)),
    ("A2", (.82402, .67361, .69747)),
    ("A2", (.82402, -.32639, .69747)),
    ("A1", (.51383, .23442, .29855)),
    ("A1", (.48617, -.23442, .70145)),
    ("A1", (.51383, .23442, 1.29855)),
    ("A1", (.51383, .76558, .29855)),
    ("A1", (.51383, -.23442, .29855)),
]
# P 1 2/m 1: x,y,z  -x,y,-z  -x,-y,-z  x,-y,z
OPERATIONS = [(1, 1, 1), (-1, 1, -1), (-1, -1, -1), (1, -1, 1)]


def cell_matrix(a, b, c, alpha, beta, gamma):
    al, be, ga = (math.radians(t) for t in (alpha, beta, gamma))
    ax = np.array([a, 0.0, 0.0])
    bx = np.array([b * math.cos(ga), b * math.sin(ga), 0.0])
    cx = c * math.cos(be)
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    cz = math.sqrt(c * c - cx * cx - cy * cy)
    return np.array([ax, bx, [cx, cy, cz]]).T  # columns: a, b, c


def exact_image(atom, listed):
    for signs in OPERATIONS:
        image = np.array([s * t for s, t in zip(signs, ATOMS[atom])])
        shift = np.round(np.array(listed) - image)
        if np.all(np.abs(image + shift - listed) < 1e-4):
            return image + shift
    raise ValueError(f"{atom} {listed}: no image")


def main():
    m = cell_matrix(*LATTICE)
    points = np.array([m @ (exact_image(a, f) - np.array(CENTRE)) for a, f in LISTED])
    hull = ConvexHull(points)
    print(f"volume {hull.volume:.6f}")
    # The hull's planes, coplanar facets merged; each with every neighbour on it.
    planes = []
    for eq in hull.equations:
        if not any(np.allclose(eq, p, atol=1e-9) for p in planes):
            planes.append(eq)
    edges = set()
    for eq in planes:
        normal, offset = eq[:3], eq[3]
        on = [i for i, p in enumerate(points) if abs(normal @ p + offset) < 1e-9]
        centre = points[on].mean(axis=0)
        e1 = points[on[0]] - centre
        e2 = np.cross(normal, e1)
        angle = {i: math.atan2((points[i] - centre) @ e2, (points[i] - centre) @ e1) for i in on}
        cycle = sorted(on, key=lambda i: angle[i])
        for i, j in zip(cycle, cycle[1:] + cycle[:1]):
            edges.add((min(i, j) + 1, max(i, j) + 1))
        print("face", [i + 1 for i in cycle])
    print("edges", " ".join(f"{i}-{j}" for i, j in sorted(edges)))
    pairs = list(itertools.combinations(range(1, len(points) + 1), 2))
    print("not edges", " ".join(f"{i}-{j}" for i, j in pairs if (i, j) not in edges))


main()
