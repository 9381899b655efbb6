#!/usr/bin/python3
"""Checks the Dirichlet domains of zeto95 against an independent half-space
intersection, for all four plane types, in generated structures.

Usage: /usr/bin/python3 atoms_domain_check.py --programs BIN --source ROOT

Structures are made at random with a fixed seed in triclinic, monoclinic,
orthorhombic, tetragonal, hexagonal, rhombohedral and cubic groups,
primitive and centred: oblique cells (angles far from 90 degrees), nearly
flat ones, cells with one axis 3 to 5 times shorter than the others, and
plain ones; 1 to 3 independent atoms, most structures with only a few atoms
in the cell, on general and on special positions (inversion centres,
mirrors, axes), each atom with its own radius (radii within a factor 2 of
each other); and FIXTURES, structures in which the search for neighbours
once went wrong or planes of several neighbours coincide. Two kinds of
structures, also made at random, have such planes:

- SHARED_SITES: two atoms typed at one position (a site of mixed
  occupancy), on a general or a special position, with equal radii and with
  different ones. For either atom the other lies at its centre and is no
  neighbour; elsewhere every image of the one has the other at its place,
  so that their planes are one plane with bisecting planes, and with the
  others where the radii are equal.
- RADIUS_ZERO: an atom Z of radius 0 midway between an atom X and an image
  of X (or another atom Y of the radius of X): Hoppe's plane of X towards
  Z passes through Z and is the plane towards the image (or Y) beyond it.
  Z is listed last: its own Hoppe's planes all pass through it, and the
  program stops the pass there ("number of faces ... larger than 100").

zeto95 (from BIN) runs one keyboard session per structure in a fresh
working directory holding the structure's generator file from
ROOT/data/rggen, with one pass per plane type (the restart answer between
them; where a stop ends the session early, one session per pass), and the
coordination polyhedron of every atom taken with all its faces, so that the
listing shows every face's solid angle.

The reference is `dirichlet_domain` of tests/reference/coord_geometry.py
(gemmi's operations of the space group in the generator file's setting,
scipy's HalfspaceIntersection, double precision). Compared, each to the
digits the listing prints:

- with bisecting and radical planes the domains tile the cell: the sum over
  the independent sites of multiplicity times listed volume is the cell
  volume, within the rounding of the printed volumes (two atoms on one site
  count once, and only where their domains are one: with bisecting planes,
  or radical ones of equal radii; else the pass has no tiling);
- for every domain and plane type: the volume, the number of faces, and for
  every face (matched by the position of its neighbour, which may be any
  of the neighbours whose planes are the face's plane) the face's area;
  for each of those neighbours its distance, its row in the neighbour
  table as across the listed face (the face's number), and its solid angle
  in the coordination table; the face is listed once, under the first of
  them in the neighbour table. No neighbour is listed at the centre. A
  face whose area rounds to zero may be listed or not.

Passes that reach a capacity of the program (a stop) and domains whose
search gives the warning that more than 200 neighbours are needed are
counted and skipped; so are Hoppe's domains of radius-0 atoms, while the
domains listed before the stop at such an atom are compared.

Prints what it compares and every difference; exits with status 1 on any.
"""

import concurrent.futures
import math
import os
import random
import subprocess
import sys
import time

import numpy as np
from scipy.spatial import QhullError

import coord_geometry as ref
from program_run import WorkingDirectory, printed_agrees, program_and_source_folders, report

END = "\x1a"  # Ctrl+Z: end of input at the keyboard
SEED = 20240917
STRUCTURES = 320
WORKERS = min(8, os.cpu_count() or 1)
MIN_DISTANCE = 1.5  # Angstrom between atoms, images of one atom included
MAX_CELL_ATOMS = 12
FEW_CELL_ATOMS = 6  # counted apart in the summary: where the search is hardest
REDRAWS = 2000  # cells and positions drawn for a shared-site or radius-0 structure
LAST_NEIGHBOUR = 100  # more than any domain's faces: the polyhedron takes them all
NEIGHBOUR_WARNING = "More than 200 neighbours are needed"
FACES_STOP = "number of faces of the polyhedron is larger than 100"
# Skipped domains: Hoppe's planes of a centre of radius 0 all pass through it.
DEGENERATE = "Hoppe's planes through a centre of radius 0"

# Units of the last printed digit: volumes, neighbour distances and face
# areas of the domain listing, solid angles of the coordination table.
VOLUME_UNIT = 1e-6
DISTANCE_UNIT = 1e-5
AREA_UNIT = 1e-5
SOLID_ANGLE_UNIT = 1e-3
# Beyond the rounding of the printed volumes, the tiling sum may miss the
# cell volume by this much (relative).
TILING_HAIR = 1e-9
# The reference's own domains fill the cell to this (relative) precision.
REFERENCE_TILING = 1e-7
# Two snapped neighbour positions (fractional) this close are one image.
SAME_IMAGE = 1e-6

PLANES = (ref.BISECTING, ref.RADICAL, ref.CARTER, ref.HOPPE)
TILING_PLANES = (ref.BISECTING, ref.RADICAL)

# Generator file, gemmi symbol of the same setting, lattice. P 1, P -1 and
# the monoclinic groups come more than once: their oblique cells are where
# the search for neighbours is hardest.
GROUPS = [
    ("rg1", "P 1", "triclinic"),
    ("rg2", "P -1", "triclinic"),
    ("rg10", "P 1 2/m 1", "monoclinic"),
    ("rg12", "C 1 2/m 1", "monoclinic"),
    ("rg2", "P -1", "triclinic"),
    ("rg47", "P m m m", "orthorhombic"),
    ("rg1", "P 1", "triclinic"),
    ("rg71", "I m m m", "orthorhombic"),
    ("rg10", "P 1 2/m 1", "monoclinic"),
    ("rg65", "C m m m", "orthorhombic"),
    ("rg2", "P -1", "triclinic"),
    ("rg123", "P 4/m m m", "tetragonal"),
    ("rg12", "C 1 2/m 1", "monoclinic"),
    ("rg139", "I 4/m m m", "tetragonal"),
    ("rg191", "P 6/m m m", "hexagonal"),
    ("rg164", "P -3 m 1", "hexagonal"),
    ("rg194", "P 63/m m c", "hexagonal"),
    ("rg166_h", "R -3 m:H", "hexagonal"),
    ("rg166_r", "R -3 m:R", "rhombohedral"),
    ("rg221", "P m -3 m", "cubic"),
    ("rg229", "I m -3 m", "cubic"),
    ("rg225", "F m -3 m", "cubic"),
]

SPECIAL = (0.0, 0.5, 0.25, 0.75)
THIRDS = (1 / 3, 2 / 3, 1 / 6, 5 / 6)
# Coordinates of special positions with ten digits, so that the program's
# images of 1/3 and 2/3 coincide as exactly as gemmi's.
SPECIAL_DIGITS = 10

# Ties between coordinates on special positions, by lattice: (k, j, factor)
# sets coordinate k to factor times coordinate j.
TIES = {
    "triclinic": [],
    "monoclinic": [],
    "orthorhombic": [],
    "tetragonal": [(1, 0, 1)],
    "hexagonal": [(1, 0, 1), (1, 0, 2), (0, 1, 2)],
    "rhombohedral": [(1, 0, 1), (2, 0, 1)],
    "cubic": [(1, 0, 1), (2, 1, 1)],
}


# --- structures ------------------------------------------------------------


def volume_factor(angles):
    """The cell volume over abc of the angles (degrees); 0 for no cell."""
    c = [math.cos(math.radians(a)) for a in angles]
    value = 1 - c[0] ** 2 - c[1] ** 2 - c[2] ** 2 + 2 * c[0] * c[1] * c[2]
    return math.sqrt(value) if value > 0 else 0.0


def length(rng, low, high):
    return round(rng.uniform(low, high), 4)


def short_and_long(rng):
    """One short length and the factor (3 to 5) of the others."""
    return length(rng, 2.2, 3.6), rng.uniform(3.0, 5.0)


def triclinic_cell(rng, shape):
    while True:
        if shape == "short axis":
            short, factor = short_and_long(rng)
            lengths = [short, length(rng, 0.9, 1.1) * short * factor,
                       length(rng, 0.9, 1.1) * short * factor]
            rng.shuffle(lengths)
            lengths = [round(v, 4) for v in lengths]
        else:
            lengths = [length(rng, 3.2, 8.5) for _ in range(3)]
        if shape == "plain":
            angles = [rng.uniform(78, 102) for _ in range(3)]
        elif shape == "flat":
            # One angle near the sum of the others: a nearly flat cell.
            alpha, beta = rng.uniform(52, 72), rng.uniform(52, 72)
            angles = [alpha, beta, alpha + beta - rng.uniform(1.0, 8.0)]
            rng.shuffle(angles)
        else:  # oblique, or a short axis in an oblique cell
            angles = [rng.choice((rng.uniform(55, 70), rng.uniform(110, 125),
                                  rng.uniform(80, 100))) for _ in range(3)]
            if all(80 <= a <= 100 for a in angles):
                continue
        angles = [round(a, 3) for a in angles]
        if volume_factor(angles) > 0.07:
            return tuple(lengths) + tuple(angles)


def monoclinic_cell(rng, shape):
    lengths = [length(rng, 3.2, 8.5) for _ in range(3)]
    if shape == "short axis":
        short, factor = short_and_long(rng)
        k = rng.randrange(3)
        lengths = [round(short if j == k else short * factor * rng.uniform(0.9, 1.1), 4)
                   for j in range(3)]
    if shape == "plain":
        beta = rng.uniform(91, 105)
    elif shape == "flat":
        beta = rng.uniform(128, 142)
    else:
        beta = rng.choice((rng.uniform(110, 128), rng.uniform(55, 70)))
    return (lengths[0], lengths[1], lengths[2], 90.0, round(beta, 3), 90.0)


def axial_lengths(rng, shape):
    """a and c of a tetragonal or hexagonal cell."""
    a = length(rng, 3.0, 7.5)
    if shape == "short axis":
        short, factor = short_and_long(rng)
        if rng.random() < 0.5:
            return round(short * factor, 4), short
        return short, round(short * factor, 4)
    return a, round(a * rng.uniform(0.7, 1.6), 4)


def make_cell(rng, lattice, shape):
    if lattice == "triclinic":
        return triclinic_cell(rng, shape)
    if lattice == "monoclinic":
        return monoclinic_cell(rng, shape)
    if lattice == "orthorhombic":
        if shape == "short axis":
            short, factor = short_and_long(rng)
            lengths = [short, round(short * factor, 4), length(rng, 3.2, 8.5)]
            rng.shuffle(lengths)
        else:
            lengths = [length(rng, 3.2, 8.5) for _ in range(3)]
        return tuple(lengths) + (90.0, 90.0, 90.0)
    if lattice in ("tetragonal", "hexagonal"):
        a, c = axial_lengths(rng, shape)
        a = round(a, 4)
        return (a, a, c, 90.0, 90.0, 120.0 if lattice == "hexagonal" else 90.0)
    if lattice == "rhombohedral":
        a = length(rng, 3.5, 7.5)
        alpha = rng.choice((rng.uniform(38, 55), rng.uniform(62, 85), rng.uniform(95, 112)))
        alpha = round(alpha, 3)
        return (a, a, a, alpha, alpha, alpha)
    a = length(rng, 3.0, 7.0)
    return (a, a, a, 90.0, 90.0, 90.0)


def cell_shapes(lattice):
    if lattice in ("triclinic", "monoclinic"):
        return ("plain", "oblique", "oblique", "flat", "short axis", "short axis")
    if lattice in ("orthorhombic", "tetragonal", "hexagonal"):
        return ("plain", "short axis")
    if lattice == "rhombohedral":
        return ("oblique",)
    return ("plain",)


def general_coordinate(rng):
    """Six decimals, away from the special values."""
    while True:
        v = round(rng.uniform(0.02, 0.98), 6)
        if all(abs(v - s) > 0.02 for s in SPECIAL + THIRDS + (1.0,)):
            return v


def special_position(rng, lattice):
    """A position with some coordinates on special values or tied to others."""
    position = [general_coordinate(rng) for _ in range(3)]
    values = SPECIAL + (THIRDS if lattice == "hexagonal" else ())
    for k in rng.sample(range(3), rng.choice((1, 2, 2, 3))):
        position[k] = round(rng.choice(values), SPECIAL_DIGITS)
    ties = TIES[lattice]
    if ties and rng.random() < 0.6:
        for k, j, factor in rng.sample(ties, rng.randint(1, len(ties))):
            position[k] = round((factor * position[j]) % 1.0, SPECIAL_DIGITS)
    return tuple(position)


def too_close(structure, cell_atoms):
    """Two atoms (or two images of one) nearer than MIN_DISTANCE."""
    for k, (_, p) in enumerate(cell_atoms):
        if structure.images_near(p, MIN_DISTANCE):
            return True
        for _, q in cell_atoms[:k]:
            d = (np.asarray(p) - q + 0.5) % 1.0 - 0.5
            if np.linalg.norm(structure.cartesian(d)) < 1e-6:
                return True
    return False


def place_atoms(rng, empty, lattice, names, cell_atoms=()):
    """Atoms `names` at random positions in the group of the structure
    `empty` (general ones where the cell has room for their orbit), as many
    as fit MAX_CELL_ATOMS with the `cell_atoms` already placed: the atoms
    and the atoms in the cell, (symbol, position) each."""
    group_order = len(empty.operations)
    atoms, cell_atoms = [], list(cell_atoms)
    for name in names:
        for _ in range(40):
            if rng.random() < 0.4 and len(cell_atoms) + group_order <= MAX_CELL_ATOMS:
                position = tuple(general_coordinate(rng) for _ in range(3))
            else:
                position = special_position(rng, lattice)
            orbit = empty.orbit(position)
            if len(cell_atoms) + len(orbit) <= MAX_CELL_ATOMS:
                atoms.append((name, position))
                cell_atoms += [(name, p) for p in orbit]
                break
    return atoms, cell_atoms


def make_structure(number):
    """Structure `number`, made with its own random generator (seeded from
    SEED and the number) so that worker processes can make it."""
    rng = random.Random(SEED * 1000 + number)
    generator, symbol, lattice = GROUPS[number % len(GROUPS)]
    shape = rng.choice(cell_shapes(lattice))
    while True:
        cell = make_cell(rng, lattice, shape)
        count = rng.choice((1, 1, 2, 2, 2, 3, 3))
        atoms, cell_atoms = place_atoms(rng, ref.Structure(symbol, cell, []), lattice,
                                        [f"A{k + 1}" for k in range(count)])
        if not atoms:
            continue
        structure = ref.Structure(symbol, cell, atoms)
        if too_close(structure, cell_atoms):
            continue
        smallest = rng.uniform(0.5, 0.7)
        radii = {a: round(smallest * rng.uniform(1.0, 2.0), 3) for a, _ in atoms}
        radii[atoms[0][0]] = round(smallest, 3)
        return structure_record(f"D{number:03d}", generator, symbol, shape, cell, atoms, radii)


def random_radii(rng, names):
    """Radii within a factor 2 of each other, as for the structures above."""
    smallest = rng.uniform(0.5, 0.7)
    return {a: round(smallest * rng.uniform(1.0, 2.0), 3) for a in names}


def make_shared_site(number):
    """Shared-site structure `number` (of SHARED_SITES): an atom A1 and an
    atom B1 typed at the same position, with the radius of A1 or another,
    and one or two atoms on sites of their own."""
    rng = random.Random(f"{SEED} shared site {number}")
    generator, symbol, lattice, shape, general = SHARED_SITES[number % len(SHARED_SITES)]
    equal = number < len(SHARED_SITES)
    for _ in range(REDRAWS):
        cell = make_cell(rng, lattice, shape)
        empty = ref.Structure(symbol, cell, [])
        position = (tuple(general_coordinate(rng) for _ in range(3)) if general
                    else special_position(rng, lattice))
        site = [("A1", p) for p in empty.orbit(position)]
        if len(site) > MAX_CELL_ATOMS:
            continue
        others, cell_atoms = place_atoms(rng, empty, lattice,
                                         [f"A{k + 2}" for k in range(rng.choice((1, 1, 2)))],
                                         site)
        atoms = [("A1", position)] + others
        if too_close(ref.Structure(symbol, cell, atoms), cell_atoms):
            continue
        radii = random_radii(rng, [a for a, _ in atoms])
        radii["B1"] = radii["A1"] if equal else round(radii["A1"] * rng.choice((0.7, 1.3)), 3)
        # B1 next to A1 or after the others: the order of the neighbour list
        # decides which of two atoms on one site a shared face is listed under.
        atoms.insert(rng.choice((1, len(atoms))), ("B1", position))
        return structure_record(f"S{number:02d}", generator, symbol, shape, cell, atoms, radii)
    raise RuntimeError(f"no shared-site structure {number} in {REDRAWS} draws")


def images_within(structure, position, low, high):
    """The images of `position` (fractional, lattice translations included)
    whose distance from it is between `low` and `high` (Angstrom)."""
    return [f for _, f, o in structure.images_near(position, high) if np.linalg.norm(o) >= low]


def make_radius_zero(number):
    """Radius-0 structure `number` (of RADIUS_ZERO): atom Z of radius 0,
    listed last, midway between an atom X and an image of X, or between X
    and an atom Y with the radius of X; possibly one atom more. With
    Hoppe's planes the plane of X towards Z passes through Z and is the
    plane towards the image of X or towards Y beyond it. Redrawn until the
    reference domain of X has such a face."""
    rng = random.Random(f"{SEED} radius 0 {number}")
    generator, symbol, lattice, shape, general, partner = RADIUS_ZERO[number]
    for _ in range(REDRAWS):
        cell = make_cell(rng, lattice, shape)
        empty = ref.Structure(symbol, cell, [])
        x = (tuple(general_coordinate(rng) for _ in range(3)) if general
             else special_position(rng, lattice))
        atoms = [("X", x)]
        if partner:
            # Z at 1.5 to 3 A from X in a random direction, Y beyond it.
            direction = np.array([rng.gauss(0, 1) for _ in range(3)])
            step = direction / np.linalg.norm(direction) * rng.uniform(MIN_DISTANCE, 3.0)
            z = np.round(np.asarray(x) + np.linalg.solve(empty.orth, step), 6)
            y = np.round((2 * z - x) % 1.0, SPECIAL_DIGITS) % 1.0
            atoms.append(("Y", tuple(float(v) for v in y)))
        else:
            images = images_within(ref.Structure(symbol, cell, atoms), x,
                                   2 * MIN_DISTANCE, 2 * MIN_DISTANCE + 3.0)
            if not images:
                continue
            z = (np.asarray(x) + rng.choice(images)) / 2
        exact = z % 1.0
        z = tuple(float(v) for v in np.round(exact, SPECIAL_DIGITS) % 1.0)
        # Z exactly midway, as far as the typed digits go.
        if np.any(abs((np.asarray(z) - exact + 0.5) % 1.0 - 0.5) > 1e-12):
            continue
        cell_atoms = [(a, p) for a, q in atoms for p in empty.orbit(q)]
        cell_atoms += [("Z", p) for p in empty.orbit(z)]
        others, cell_atoms = place_atoms(rng, empty, lattice, ["W"] * rng.choice((0, 1)),
                                         cell_atoms)
        if len(cell_atoms) > MAX_CELL_ATOMS:
            continue
        atoms += others + [("Z", z)]
        structure = ref.Structure(symbol, cell, atoms)
        if too_close(structure, cell_atoms):
            continue
        radii = random_radii(rng, [a for a, _ in atoms])
        radii["Z"] = 0.0
        if partner:
            radii["Y"] = radii["X"]
        faces, _ = ref.dirichlet_domain(structure, x, plane=ref.HOPPE, radii=radii,
                                        centre_radius=radii["X"])
        if any(len(f.neighbours) > 1 for f in faces):
            return structure_record(f"Z{number:02d}", generator, symbol, shape, cell, atoms,
                                    radii)
    raise RuntimeError(f"no radius-0 structure {number} in {REDRAWS} draws")


def structure_record(name, generator, symbol, shape, cell, atoms, radii, planes=PLANES):
    structure = ref.Structure(symbol, cell, atoms)
    group_order = len(structure.operations)
    orbits = {a: len(structure.orbit(p)) for a, p in atoms}
    # Each atom's site: the first atom at its position.
    site = {}
    for a, p in atoms:
        images = structure.orbit(p)
        site[a] = next(b for b, q in atoms
                       if any(np.all(abs((np.asarray(q) - i + 0.5) % 1.0 - 0.5) < ref.SAME_POSITION)
                              for i in images))
    return dict(name=name, generator=generator, symbol=symbol, shape=shape, cell=cell,
                atoms=atoms, radii=radii, multiplicity=orbits,
                special={a: n < group_order for a, n in orbits.items()},
                cell_atoms=sum(n for a, n in orbits.items() if site[a] == a),
                site=site, planes=tuple(planes))


# F1: a flat P -1 cell in which the program's search once missed planes
# that cut the domains of A1 and A3 (with bisecting planes they overlapped).
# F2: rock salt with Cl and Br on one site; with bisecting planes each face
# of the cube of Na is the plane of a Cl and of a Br.
# F3: Hoppe's planes of A1 towards A4 (radius 0) at z = 1/2 and 1 pass
# through A4 and are the planes towards the images of A1 at z = 1/4 and 5/4;
# A4, whose planes all pass through it, is listed last. With Hoppe's planes
# alone: A1 (radius 2) lies nearer A4 than its radius, so that the radical
# and Carter's planes of A4 towards it pass on the far side of A4.
FIXTURES = [
    ("F1", "rg2", "P -1", "flat", (7.3, 8.1, 9.4, 60.4, 60.6, 119.4),
     [("A1", (.25, .511576, .191694)), ("A2", (0.0, .5, 0.0)), ("A3", (.017147, .578842, .197178))],
     {"A1": .74, "A2": .573, "A3": .992}),
    ("F2", "rg225", "F m -3 m", "plain", (5.64, 5.64, 5.64, 90.0, 90.0, 90.0),
     [("Na", (0.0, 0.0, 0.0)), ("Cl", (.5, .5, .5)), ("Br", (.5, .5, .5))],
     {"Na": 1.0, "Cl": 1.81, "Br": 1.9}),
    ("F3", "rg63", "C m c m", "plain", (6.2, 8.7, 7.1, 90.0, 90.0, 90.0),
     [("A1", (0.0, .5, .75)), ("A2", (.702106, .320332, .589808)), ("A3", (.120312, .656272, 0.0)),
      ("A4", (.5, 0.0, 0.0))],
     {"A1": 2.0, "A2": 1.8, "A3": .3, "A4": 0.0}, (ref.HOPPE,)),
]


# Sites shared by two atoms: generator file, gemmi symbol, lattice, cell
# shape, whether the shared site is a general position. Each comes twice:
# the two atoms with equal radii and with different ones.
SHARED_SITES = [
    ("rg1", "P 1", "triclinic", "oblique", True),
    ("rg2", "P -1", "triclinic", "flat", False),
    ("rg2", "P -1", "triclinic", "oblique", True),
    ("rg10", "P 1 2/m 1", "monoclinic", "oblique", False),
    ("rg12", "C 1 2/m 1", "monoclinic", "short axis", True),
    ("rg12", "C 1 2/m 1", "monoclinic", "oblique", False),
    ("rg47", "P m m m", "orthorhombic", "plain", True),
    ("rg65", "C m m m", "orthorhombic", "short axis", False),
    ("rg139", "I 4/m m m", "tetragonal", "plain", False),
    ("rg194", "P 63/m m c", "hexagonal", "plain", False),
    ("rg166_r", "R -3 m:R", "rhombohedral", "oblique", False),
    ("rg229", "I m -3 m", "cubic", "plain", False),
]

# An atom of radius 0 midway between two atoms of one radius: generator
# file, gemmi symbol, lattice, cell shape, whether X is on a general
# position, and whether the far atom is another atom Y (else an image of X:
# across an inversion centre, a mirror, an axis or a lattice translation).
# Y and Z are on general positions: only in groups of low order do they fit
# the cell.
RADIUS_ZERO = [
    ("rg1", "P 1", "triclinic", "flat", True, False),
    ("rg1", "P 1", "triclinic", "oblique", True, True),
    ("rg2", "P -1", "triclinic", "oblique", True, False),
    ("rg2", "P -1", "triclinic", "short axis", False, True),
    ("rg10", "P 1 2/m 1", "monoclinic", "oblique", False, False),
    ("rg12", "C 1 2/m 1", "monoclinic", "short axis", True, False),
    ("rg10", "P 1 2/m 1", "monoclinic", "flat", False, True),
    ("rg63", "C m c m", "orthorhombic", "plain", False, False),
    ("rg47", "P m m m", "orthorhombic", "short axis", False, False),
    ("rg123", "P 4/m m m", "tetragonal", "plain", False, False),
    ("rg191", "P 6/m m m", "hexagonal", "plain", False, False),
    ("rg166_r", "R -3 m:R", "rhombohedral", "oblique", False, False),
    ("rg221", "P m -3 m", "cubic", "plain", False, False),
]


def structure_of(key):
    """A generated structure (by number), a shared-site or radius-0 one
    (("S" or "Z", number)) or a fixture (by name)."""
    if isinstance(key, int):
        return make_structure(key)
    if isinstance(key, tuple):
        kind, number = key
        return make_shared_site(number) if kind == "S" else make_radius_zero(number)
    return structure_record(*next(f for f in FIXTURES if f[0] == key))


def describe(s):
    atoms = ", ".join(f"{a} ({' '.join(f'{v:.6g}' for v in p)}; {s['multiplicity'][a]}"
                      f"{' special' if s['special'][a] else ''}; r {s['radii'][a]:g}"
                      f"{'' if s['site'][a] == a else '; on the site of ' + s['site'][a]})"
                      for a, p in s["atoms"])
    return (f"{s['name']}: {s['symbol']} ({s['generator']}), {s['shape']} cell "
            + " ".join(f"{v:g}" for v in s["cell"])
            + f", {s['cell_atoms']} in the cell: {atoms}")


# --- runs ----------------------------------------------------------------------


def listing_name(s, plane):
    return f"{s['name']}{'BRCH'[plane]}"


def typed_pass(s, plane):
    """The answers of one pass; the next pass (after the restart answer 0)
    begins with the name of its files."""
    lines = [listing_name(s, plane), "0", "Generated structure", s["generator"],
             " ".join(repr(v) for v in s["cell"])]
    for symbol, position in s["atoms"]:
        lines.append(f"'{symbol}' 1 {s['multiplicity'][symbol]} "
                     + " ".join(repr(v) for v in position) + f" {s['radii'][symbol]!r}")
    lines += [END, str(plane), "3", "0"]
    # The empty records take the ENTER that a message may wait for (the full
    # table of vertex types, a full coordination polyhedron); a number read
    # passes over them.
    for k in range(len(s["atoms"])):
        lines += ["", "0", "1"] + (["0"] if k == 0 else []) + [str(LAST_NEIGHBOUR), "0", "", "0"]
    return lines


class Session:
    """A finished session of zeto95: its exit status, what it printed and
    wrote on standard error, and the listing of each pass (None where the
    session ended before writing it)."""

    def __init__(self, status, screen, errors, listings):
        self.status = status
        self.screen = screen
        self.errors = errors
        self.listings = listings

    def stop(self):
        """The program's stop message, if it gave one."""
        return next((r.strip() for r in self.screen.splitlines() if "STOP" in r), None)


def run_passes(programs, source, s, planes):
    """One session of zeto95 with a pass per plane type, as at the keyboard
    in a fresh working directory that holds the data directories and the
    structure's generator file. A session that ends with another status
    than 0 is returned as well: after a stop
    the answers no longer fit the questions, and the session ends at the
    end of input."""
    lines = ["0"]
    for k, plane in enumerate(planes):
        lines += (["0"] if k > 0 else []) + typed_pass(s, plane)
    typed = "\n".join(lines + [END]) + "\n"
    with WorkingDirectory(programs, source, prefix="zeto95-domains-",
                          generators=[s["generator"]]) as work:
        done = work.run("zeto95", typed, check=False)
        listings = []
        for plane in planes:
            name = os.path.join("zetoprnt", listing_name(s, plane))
            listings.append(work.records(name) if work.exists(name) else None)
        return Session(done.returncode, done.stdout, done.stderr, listings)


# --- listings ------------------------------------------------------------------


def rows_below(listing, k, heading):
    """The records after the first one at or after `k` that ends with
    `heading`, up to the next empty one; and the index after them."""
    while k < len(listing) and not listing[k].rstrip().endswith(heading):
        k += 1
    k += 1
    rows = []
    while k < len(listing) and listing[k].strip():
        rows.append(listing[k])
        k += 1
    return rows, k


def number_after(listing, k, text):
    """The number after `text` on the first record at or after `k` that
    starts with it (after the indentation), or None."""
    for row in listing[k:]:
        if row.strip().startswith(text):
            return float(row.strip()[len(text):])
    return None


def face_number(field):
    """The face number of a contact field (' face  f' or '*face  f'), or
    None for an edge, a vertex or no contact."""
    return int(field[5:8]) if field[1:5] == "face" else None


def domain_sections(listing):
    """Per domain of the listing: the centre's name; the neighbours by number
    (symbol, fractional position, distance, face number or None); the faces
    (neighbour number, area, face number); the listed number of faces and
    the volume; the rows of the coordination table (symbol, fractional
    position, solid angle); and whether the search for the domain's
    neighbours gave the warning that more than 200 are needed (listed
    before the domain's neighbours)."""
    starts = [k for k, row in enumerate(listing)
              if row.strip().startswith("Neighbours of atom ")]
    warnings = [k for k, row in enumerate(listing) if NEIGHBOUR_WARNING in row]
    sections = []
    for n, start in enumerate(starts):
        end = starts[n + 1] if n + 1 < len(starts) else len(listing)
        part = listing[start:end]
        before = starts[n - 1] if n > 0 else -1
        section = dict(name=part[0].strip()[len("Neighbours of atom "):][:8].strip(),
                       neighbours={}, faces=[], solid_angles=[], face_count=None,
                       volume=None, warned=any(before < w < start for w in warnings))
        rows, k = rows_below(part, 0, "cell coordinates")
        for row in rows:
            section["neighbours"][int(row[10:13])] = (
                row[14:22].strip(), tuple(float(row[c:c + 9]) for c in (45, 54, 63)),
                float(row[30:42]), face_number(row[22:30]))
        rows, k = rows_below(part, k, "vertices")
        for row in rows:
            if row[:46].strip() and "face" in row[22:30]:
                section["faces"].append((int(row[10:13]), float(row[30:39]),
                                         face_number(row[22:30])))
        section["volume"] = number_after(part, k, "Absolute volume")
        faces = number_after(part, k, "Number of faces")
        section["face_count"] = None if faces is None else int(faces)
        rows, _ = rows_below(part, k, "solid angle")
        for row in rows:
            section["solid_angles"].append(
                (row[13:21].strip(), tuple(float(row[c:c + 9]) for c in (21, 30, 39)),
                 float(row[65:73])))
        sections.append(section)
    return sections


# --- comparison --------------------------------------------------------------


def rounds_to_zero(area):
    return printed_agrees(0.0, area, AREA_UNIT)


SHARED_SITE, RADIUS_ZERO_ATOM, DISTINCT_SITES = "shared site", "radius 0", "distinct sites"


def kind_of(s):
    """Whether two atoms of the structure share a site, else whether one has
    radius 0, else neither."""
    if any(s["site"][a] != a for a, _ in s["atoms"]):
        return SHARED_SITE
    if any(s["radii"][a] == 0 for a, _ in s["atoms"]):
        return RADIUS_ZERO_ATOM
    return DISTINCT_SITES


class Result:
    """What one structure's passes compared and the differences they found."""

    def __init__(self, s):
        self.shape = s["shape"]
        self.kind = kind_of(s)
        self.few_atoms = s["cell_atoms"] <= FEW_CELL_ATOMS
        self.special = any(s["special"].values())
        self.lines = [describe(s)]
        self.failures = []
        self.domains = {p: 0 for p in PLANES}
        self.faces = 0
        self.shared_faces = 0  # matched faces of more than one neighbour
        self.sharing_neighbours = 0  # the neighbours of those faces
        self.stops_after = 0  # Hoppe's passes stopped at the radius-0 atom listed last
        self.tilings = 0
        self.one_sided = 0  # faces of zero printed area listed on one side only
        self.differing_domains = 0
        self.differing_tilings = 0
        self.skipped = {}

    def differs(self, what, detail):
        self.lines.append(f"    {what}: {detail}   <-- DIFFERS")
        self.failures.append(f"{what}: {detail}")

    def domain_differs(self, what, problems):
        """Every problem of one domain on a line of its own; one entry for
        the report: the first problem and how many more there are."""
        for problem in problems:
            self.lines.append(f"    {what}: {problem}   <-- DIFFERS")
        more = f" (and {len(problems) - 1} more)" if len(problems) > 1 else ""
        self.failures.append(f"{what}: {problems[0]}{more}")
        self.differing_domains += 1


def same_image(p, q):
    return bool(np.all(abs(np.asarray(p) - np.asarray(q)) < SAME_IMAGE))


def place(symbol, position):
    return f"{symbol} ({' '.join(f'{v:.5f}' for v in position)})"


def is_neighbour(n, symbol, exact):
    """Whether the reference neighbour `n` is atom `symbol` at `exact`."""
    return n.symbol == symbol and same_image(n.fractional, exact)


def compare_domain(result, what, structure, section, faces, volume):
    """One listed domain against the reference faces and volume. A listed
    face is the reference face of which its neighbour is one of the
    neighbours (several where their planes are one plane). Every neighbour
    of the face must stand in the neighbour table as across the listed face,
    at its distance, and in the coordination table with the face's solid
    angle; the face is listed under the first of them in the neighbour
    table."""
    problems = []
    if section["volume"] is None or section["face_count"] is None:
        result.domain_differs(what, ["incomplete listing"])
        return
    if not printed_agrees(section["volume"], volume, VOLUME_UNIT):
        problems.append(f"volume {section['volume']:.6f}, reference {volume:.6f}")
    for number, (symbol, _, distance, _) in section["neighbours"].items():
        if printed_agrees(distance, 0.0, DISTANCE_UNIT):
            problems.append(f"neighbour {number} {symbol} listed at the centre")
    listed = []
    for number, area, face in section["faces"]:
        if number not in section["neighbours"]:
            problems.append(f"the face of neighbour {number} has no row in the neighbour table")
            continue
        symbol, position, distance, _ = section["neighbours"][number]
        try:
            exact = structure.snap(symbol, position)
        except ValueError as error:
            problems.append(str(error))
            continue
        listed.append((number, symbol, exact, area, face))
    angles = []
    for symbol, position, omega in section["solid_angles"]:
        try:
            angles.append((symbol, structure.snap(symbol, position), omega))
        except ValueError as error:
            problems.append(f"coordination table: {error}")

    def row_of(n):
        """The number of the neighbour table's row of reference neighbour `n`."""
        return next((m for m, (symbol, position, _, _) in section["neighbours"].items()
                     if symbol == n.symbol
                     and np.all(abs(np.asarray(position) - n.fractional) < ref.SNAP_TOLERANCE)),
                    None)

    matched = set()
    extra, missing, again = [], [], []
    for number, symbol, exact, area, face_listed in listed:
        holding = [k for k, f in enumerate(faces)
                   if any(is_neighbour(n, symbol, exact) for n in f.neighbours)]
        k = next((k for k in holding if k not in matched), None)
        where = place(symbol, exact)
        if k is None:
            if holding:
                again.append(f"{where} area {area:.5f}")
            elif rounds_to_zero(area):
                result.one_sided += 1
            else:
                extra.append(f"{where} area {area:.5f}")
            continue
        matched.add(k)
        face = faces[k]
        result.faces += 1
        if len(face.neighbours) > 1:
            result.shared_faces += 1
            result.sharing_neighbours += len(face.neighbours)
        wrong = []
        if not printed_agrees(area, face.area, AREA_UNIT):
            wrong.append(f"area {area:.5f}, reference {face.area:.6f}")
        rows = []
        for n in face.neighbours:
            row = number if is_neighbour(n, symbol, exact) else row_of(n)
            # Each of several neighbours of the face is named.
            of = f"{place(n.symbol, n.fractional)}: " if len(face.neighbours) > 1 else ""
            if row is None:
                wrong.append(f"{of}not in the neighbour table")
                continue
            rows.append(row)
            _, _, distance, face_of_row = section["neighbours"][row]
            if not printed_agrees(distance, n.distance, DISTANCE_UNIT):
                wrong.append(f"{of}distance {distance:.5f}, reference {n.distance:.6f}")
            if face_of_row != face_listed:
                wrong.append(f"{of}neighbour {row} across "
                             + ("no face" if face_of_row is None else f"face {face_of_row}")
                             + f" in the neighbour table, not face {face_listed}")
            omega = next((o for symbol_of, p, o in angles
                          if symbol_of == n.symbol and same_image(p, n.fractional)), None)
            if omega is None:
                wrong.append(f"{of}no solid angle listed")
            elif not printed_agrees(omega, face.solid_angle, SOLID_ANGLE_UNIT):
                wrong.append(f"{of}solid angle {omega:.3f}, reference {face.solid_angle:.4f}")
        if rows and number != min(rows):
            wrong.append(f"listed under neighbour {number}, not under the first of its "
                         f"neighbours, {min(rows)}")
        if wrong:
            problems.append(f"face towards {where}: " + ", ".join(wrong))
    for k, face in enumerate(faces):
        if k in matched:
            continue
        if rounds_to_zero(face.area):
            result.one_sided += 1
        else:
            missing.append(f"{place(face.symbol, face.fractional)} area {face.area:.5f}")
    if section["face_count"] != len(section["faces"]):
        problems.append(f"{section['face_count']} faces counted, {len(section['faces'])} listed")
    if extra or missing or again:
        problems.append(f"{section['face_count']} faces listed, reference {len(faces)}"
                        + (f"; in the plane of a face listed before: {', '.join(again)}"
                           if again else "")
                        + (f"; not in the reference: {', '.join(extra)}" if extra else "")
                        + (f"; not listed: {', '.join(missing)}" if missing else ""))
    if problems:
        result.domain_differs(what, problems)


class NoReference(Exception):
    """The reference could not be built, or its domains do not fill the cell."""


def check_pass(result, s, structure, plane, session, listing):
    """The listing of one pass of zeto95 with `plane` planes in `session`;
    returns a summary line."""
    name = ref.PLANE_NAMES[plane]
    atoms = [a for a, _ in s["atoms"]]
    stop = session.stop()
    # With Hoppe's planes every plane of a centre of radius 0 passes through
    # it, and the pass stops there: with that atom listed last, the domains
    # before it are compared.
    stopped_at_last = (stop is not None and plane == ref.HOPPE and FACES_STOP in stop
                       and s["radii"][atoms[-1]] == 0)
    if stop and not stopped_at_last:
        result.skipped[stop] = result.skipped.get(stop, 0) + 1
        return f"  {name}: skipped ({stop})"
    if (session.status != 0 and not stopped_at_last) or listing is None:
        result.differs(f"{s['name']} {name}", f"zeto95 ended with {session.status}: "
                       f"{session.errors.strip()}")
        return f"  {name}: no listing"
    sections = domain_sections(listing)
    names = [x["name"] for x in sections]
    if names != atoms and not (stopped_at_last and names == atoms[:-1]):
        result.differs(f"{s['name']} {name}",
                       f"{len(sections)} domains listed for {len(s['atoms'])} atoms"
                       + (f" (stopped: {stop})" if stop else ""))
        return f"  {name}: {len(sections)} domains listed"
    if stopped_at_last:
        result.stops_after += 1
    # Where two atoms share a site, the site counts once in the tiling; it
    # tiles only where their domains are one: with bisecting planes, or
    # radical ones of equal radii.
    tiling = plane == ref.BISECTING or (plane == ref.RADICAL and all(
        s["radii"][a] == s["radii"][s["site"][a]] for a in atoms))
    volumes, listed_sum, rounding = [], 0.0, 0.0
    reference_sum = 0.0
    for section, (atom, position) in zip(sections + [None], s["atoms"]):
        if plane == ref.HOPPE and s["radii"][atom] == 0:
            result.skipped[DEGENERATE] = result.skipped.get(DEGENERATE, 0) + 1
            volumes.append(f"{atom} skipped (radius 0)")
            continue
        if section["warned"]:
            result.skipped[NEIGHBOUR_WARNING] = result.skipped.get(NEIGHBOUR_WARNING, 0) + 1
            volumes.append(f"{atom} skipped ({NEIGHBOUR_WARNING})")
            continue
        try:
            faces, volume = ref.dirichlet_domain(structure, position, plane=plane,
                                                 radii=s["radii"], centre_radius=s["radii"][atom])
        except (ValueError, AssertionError, QhullError) as error:
            raise NoReference(f"{atom}: {error}") from error
        if s["site"][atom] == atom:
            m = s["multiplicity"][atom]
            reference_sum += m * volume
            if section["volume"] is not None:
                listed_sum += m * section["volume"]
                rounding += m * 0.5 * VOLUME_UNIT
        volumes.append(f"{atom} {section['volume']} ({volume:.6f})")
        result.domains[plane] += 1
        compare_domain(result, f"{s['name']} {atom} {name}", structure, section, faces, volume)
    line = f"  {name}: volumes " + ", ".join(volumes)
    if stopped_at_last:
        line += f"; stopped at {atoms[-1]}"
    if plane in TILING_PLANES and not tiling:
        line += "; no tiling (atoms of different radii on one site)"
    elif plane in TILING_PLANES and not any(x["warned"] for x in sections):
        cell = structure.cell.volume
        if abs(reference_sum - cell) > REFERENCE_TILING * cell:
            raise NoReference(f"the reference domains fill {reference_sum}, "
                              f"not the cell's {cell}")
        result.tilings += 1
        line += f"; sum {listed_sum:.6f}, cell {cell:.6f}"
        if abs(listed_sum - cell) > rounding + TILING_HAIR * cell:
            result.differing_tilings += 1
            result.differs(f"{s['name']} {name}",
                           f"the domains fill {listed_sum:.6f}, the cell {cell:.6f}")
    return line


def check_structure(programs, source, key):
    """A structure (`structure_of` key) with its plane types (every one but
    for a fixture), run in a worker process: one session with a pass per
    plane type, or, where that meets a stop (which ends the session), one
    session per pass."""
    s = structure_of(key)
    result = Result(s)
    structure = ref.Structure(s["symbol"], s["cell"], s["atoms"])
    planes = s["planes"]
    whole = run_passes(programs, source, s, planes)
    single = len(planes) > 1 and (whole.status != 0 or whole.stop() is not None)
    for k, plane in enumerate(planes):
        before = len(result.lines)
        try:
            session = run_passes(programs, source, s, [plane]) if single else whole
            listing = session.listings[0 if single else k]
            line = check_pass(result, s, structure, plane, session, listing)
        except (OSError, subprocess.TimeoutExpired) as error:
            result.differs(f"{s['name']} {ref.PLANE_NAMES[plane]}", str(error))
            continue
        except (ValueError, IndexError, KeyError) as error:
            result.differs(f"{s['name']} {ref.PLANE_NAMES[plane]}",
                           f"unreadable listing ({type(error).__name__}: {error})")
            continue
        except NoReference as error:
            result.differs(f"{s['name']} {ref.PLANE_NAMES[plane]}", f"no reference: {error}")
            continue
        result.lines.insert(before, line)
    return result


def main():
    programs, source = program_and_source_folders()
    started = time.monotonic()
    ref.check_generator_settings(source, sorted(
        {(g, s) for g, s, _ in GROUPS} | {(g, s) for g, s, *_ in SHARED_SITES + RADIUS_ZERO}
        | {(f[1], f[2]) for f in FIXTURES}))
    results = []
    with concurrent.futures.ProcessPoolExecutor(WORKERS) as pool:
        keys = ([f[0] for f in FIXTURES] + list(range(STRUCTURES))
                + [("S", n) for n in range(2 * len(SHARED_SITES))]
                + [("Z", n) for n in range(len(RADIUS_ZERO))])
        futures = [pool.submit(check_structure, programs, source, k) for k in keys]
        for future in futures:
            result = future.result()
            print("\n".join(result.lines))
            results.append(result)
    failures = [f for r in results for f in r.failures]
    skipped = {}
    for r in results:
        for kind, count in r.skipped.items():
            skipped[kind] = skipped.get(kind, 0) + count
    shapes, kinds = {}, {}
    for r in results:
        shapes[r.shape] = shapes.get(r.shape, 0) + 1
        kinds[r.kind] = kinds.get(r.kind, 0) + 1

    def skip_text(kind, count):
        if kind == DEGENERATE:
            return f"{count} domains with {kind}"
        return f"{count} {'domains' if kind == NEIGHBOUR_WARNING else 'passes'} with \"{kind}\""

    print(f"{len(results)} structures ({kinds.get(DISTINCT_SITES, 0)} with atoms on distinct "
          f"sites, {kinds.get(SHARED_SITE, 0)} with a site shared by two atoms, "
          f"{kinds.get(RADIUS_ZERO_ATOM, 0)} with an atom of radius 0; "
          + ", ".join(f"{count} {shape}" for shape, count in sorted(shapes.items()))
          + f" cells; {sum(r.few_atoms for r in results)} with at most {FEW_CELL_ATOMS} atoms "
          f"in the cell, {sum(r.special for r in results)} with atoms on special positions); "
          "domains compared: "
          + ", ".join(f"{sum(r.domains[p] for r in results)} with {ref.PLANE_NAMES[p]} planes"
                      for p in PLANES)
          + f"; {sum(r.faces for r in results)} faces matched "
          f"({sum(r.shared_faces for r in results)} of them shared by "
          f"{sum(r.sharing_neighbours for r in results)} neighbours), "
          f"{sum(r.one_sided for r in results)} faces of zero printed area on one side only; "
          f"{sum(r.tilings for r in results)} tilings of the cell checked; "
          f"{sum(r.differing_domains for r in results)} domains and "
          f"{sum(r.differing_tilings for r in results)} tilings differ; "
          f"{sum(r.stops_after for r in results)} Hoppe's passes stopped at the radius-0 atom "
          "listed last; "
          + ("nothing skipped" if not skipped else "skipped: " + ", ".join(
              skip_text(kind, count) for kind, count in sorted(skipped.items())))
          + f"; {time.monotonic() - started:.1f} s")
    return report(failures, "every listed domain agrees with the half-space intersection")


if __name__ == "__main__":
    sys.exit(main())
