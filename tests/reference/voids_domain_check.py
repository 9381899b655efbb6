#!/usr/bin/python3
"""Checks the Dirichlet domains kavo95 builds at the voids zeto95 writes
against an independent construction in double precision.

Usage: /usr/bin/python3 voids_domain_check.py --programs BIN --source ROOT

Structures are made at random with a fixed seed: in tetragonal, hexagonal,
trigonal (hexagonal and rhombohedral axes) and cubic groups, most atoms on
special positions (fixed points of a finite group of operations of the
space group, often a high site symmetry) and some on general ones; and in
triclinic and monoclinic groups with cells whose angles lie far from 90
degrees. In one working directory per structure, zeto95 (from BIN) takes the
structure at the keyboard with bisecting planes, writing zetodata/NAME and
the vertex types to zetovoid/NAME; then kavo95 reads NAME from those files
and gives the coordination polyhedron of every void (of a sample where
there are many), with every face of the void's domain included, so that
its listing holds each void's whole neighbour table.

For every void so listed, against the Dirichlet domain of the void's
position as the void file gives it (8 decimals) among all images of the
framework atoms (tests/reference/coord_geometry.py: gemmi and Qhull):

- every listed neighbour, snapped to the exact image of its atom, is across
  a face of the domain, and every face of the domain is listed; faces whose
  area rounds to zero at the printed digits may be missing on either side;
- the listed distance, area and solid angle are the reference values
  correctly rounded to the printed digits (either rounding is accepted for
  a value within ROUNDING_SLACK of a rounding boundary);
- neighbours related by an operation of the void's site symmetry have the
  same printed distance, area and solid angle, except where the reference
  value lies on a rounding boundary.

Voids whose run hits a capacity of the programs (a stop, or the warning
"More than 200 neighbours are needed") are counted and skipped.

The structures run in parallel. Prints what it compares; exits with status
1 on any difference.
"""

import concurrent.futures
import itertools
import math
import os
import random
import subprocess
import sys
import time
from fractions import Fraction

import gemmi
import numpy as np
from scipy.spatial import QhullError

import coord_geometry as ref
from program_run import (ROUNDING_SLACK, WorkingDirectory, printed_agrees,
                         program_and_source_folders, report)

END = "\x1a"  # Ctrl+Z: end of input at the keyboard
SEED = 20240917
WORKERS = min(8, os.cpu_count() or 1)

# One unit of the last printed digit of distance, area and solid angle.
UNIT = 1e-3
# An operation maps the void onto itself when the image lies this close
# (fractional, per coordinate) to the void plus a lattice translation; the
# void file gives 8 decimals.
SITE_TOLERANCE = 1e-6
# Two snapped neighbour positions (fractional) within this are one image.
SAME_IMAGE = 1e-5

MIN_DISTANCE = 1.5  # Angstrom between framework atoms, at least
MAX_VOLUME_PER_ATOM = 45.0  # cubic Angstrom; emptier cells are made again
# Atoms in the cell of a random structure, at most; and at least, in the
# high-symmetry cells, so that their domains are small against the cell (the
# oblique ones may hold few).
MAX_CELL_ATOMS = 64
MIN_CELL_ATOMS = 12
MAX_VOIDS = 40  # voids computed per structure; a sample of them where there are more
LAST_NEIGHBOUR = 100  # the answer that includes every face of the domain

# Generator file, gemmi symbol of the same setting, lattice family.
HIGH_SYMMETRY = [
    ("rg123", "P 4/m m m", "tetragonal"),
    ("rg139", "I 4/m m m", "tetragonal"),
    ("rg136", "P 42/m n m", "tetragonal"),
    ("rg141_2", "I 41/a m d:2", "tetragonal"),
    ("rg191", "P 6/m m m", "hexagonal"),
    ("rg194", "P 63/m m c", "hexagonal"),
    ("rg193", "P 63/m c m", "hexagonal"),
    ("rg164", "P -3 m 1", "hexagonal"),
    ("rg162", "P -3 1 m", "hexagonal"),
    ("rg166_h", "R -3 m:H", "hexagonal"),
    ("rg166_r", "R -3 m:R", "rhombohedral"),
    ("rg148_r", "R -3:R", "rhombohedral"),
    ("rg167_h", "R -3 c:H", "hexagonal"),
    ("rg160_r", "R 3 m:R", "rhombohedral"),
    ("rg221", "P m -3 m", "cubic"),
    ("rg225", "F m -3 m", "cubic"),
    ("rg229", "I m -3 m", "cubic"),
    ("rg227_2", "F d -3 m:2", "cubic"),
    ("rg223", "P m -3 n", "cubic"),
    ("rg200", "P m -3", "cubic"),
]
OBLIQUE = [
    ("rg1", "P 1", "triclinic"),
    ("rg2", "P -1", "triclinic"),
    ("rg10", "P 1 2/m 1", "monoclinic"),
    ("rg12", "C 1 2/m 1", "monoclinic"),
    ("rg14", "P 1 21/c 1", "monoclinic"),
    ("rg15", "C 1 2/c 1", "monoclinic"),
]
HIGH_SYMMETRY_STRUCTURES = 40
OBLIQUE_STRUCTURES = 24
# Atoms put on a special position (a fixed point of a finite group of
# operations), of the high-symmetry and of the oblique structures.
SPECIAL_SHARE = 0.7
OBLIQUE_SPECIAL_SHARE = 0.3

# Structures in which the programs have been wrong, besides the random ones:
# name, generator file, gemmi symbol, family, cell, atoms. In the first,
# twelve planes of one orbit meet the domain of the void at (0 0 .3738) at
# vertices shared by many planes; the second is an oblique cell whose voids
# have neighbours beyond two cells along an axis.
FIXED = [
    ("fa", "rg191", "P 6/m m m", "hexagonal", (10.6414, 10.6414, 9.0459, 90.0, 90.0, 120.0),
     [("A1", (0.25, 0.250894, 0.589763)), ("A2", (0.25, 0.0, 0.333333))]),
    ("fb", "rg2", "P -1", "triclinic", (7.3, 8.1, 9.4, 60.4, 60.6, 119.4),
     [("A1", (0.25, 0.511576, 0.191694)), ("A2", (0.0, 0.5, 0.0)),
      ("A3", (0.017147, 0.578842, 0.197178))]),
]

NEIGHBOUR_HEADING = "neighbour          distance  area  solid angle"
TITLE_TEXT = "Coordination polyhedron of atom "
NEIGHBOUR_WARNING = "More than 200 neighbours are needed"
STOP_TEXT = "STOP"

SKIPPED = {
    "zeto95 stop": "of structures where zeto95 stopped",
    "stop": "with a stop",
    "neighbours": "with more than 200 neighbours needed",
    "reference": "whose reference domain could not be built",
}


# --- structures ------------------------------------------------------------


def exact_operations(symbol):
    """The operations of the group as integer rotations and translations in
    twenty-fourths."""
    return [(np.array(op.rot) // gemmi.Op.DEN, np.array(op.tran))
            for op in gemmi.SpaceGroup(symbol).operations()]


def finite_closure(generators, limit=48):
    """The group of affine maps generated by `generators` (translations in
    twenty-fourths, not reduced), or None when it holds a translation and so
    is infinite."""
    identity = (np.eye(3, dtype=int), np.zeros(3, dtype=int))
    group = {_key(identity): identity}
    frontier = [identity]
    while frontier:
        found = []
        for r1, t1 in frontier:
            for r2, t2 in generators:
                product = (r1 @ r2, r1 @ t2 + t1)
                key = _key(product)
                if key not in group:
                    if np.array_equal(product[0], identity[0]):
                        return None  # a pure translation
                    group[key] = product
                    found.append(product)
        if len(group) > limit:
            return None
        frontier = found
    return list(group.values())


def _key(op):
    return tuple(op[0].ravel()) + tuple(op[1])


def rounded_fraction(v):
    """`v` reduced into [0, 1), as the fraction of small denominator it stands
    for when there is one."""
    v %= 1.0
    f = Fraction(v).limit_denominator(48)
    if abs(float(f) - v) < 1e-9:
        v = float(f) % 1.0
    return round(v, 10) % 1.0


def special_position(rng, operations, position):
    """The mean of the images of `position` under the finite group generated
    by one or two operations of the space group (each with a lattice
    translation added at random), a fixed point of that group; None when
    they generate an infinite group (a screw axis or glide plane)."""
    candidates = [op for op in operations if not np.array_equal(op[0], np.eye(3, dtype=int))]
    if not candidates:
        return None
    generators = []
    for _ in range(rng.choice((1, 1, 1, 2))):
        r, t = rng.choice(candidates)
        shift = np.array([rng.choice((0, 0, 1)) for _ in range(3)]) * gemmi.Op.DEN
        generators.append((r, t + shift))
    group = finite_closure(generators)
    if group is None:
        return None
    p = np.asarray(position, dtype=float)
    mean = sum(r @ p + t / gemmi.Op.DEN for r, t in group) / len(group)
    return tuple(rounded_fraction(v) for v in mean)


def lattice_constants(metric):
    """Lengths and angles (degrees) of the metric tensor."""
    lengths = np.sqrt(np.diag(metric))
    angles = [math.degrees(math.acos(metric[j, k] / (lengths[j] * lengths[k])))
              for j, k in ((1, 2), (0, 2), (0, 1))]
    return list(lengths), angles


def metric_tensor(lengths, angles):
    c = [math.cos(math.radians(a)) for a in angles]
    a, b, cc = lengths
    return np.array([[a * a, a * b * c[2], a * cc * c[1]],
                     [a * b * c[2], b * b, b * cc * c[0]],
                     [a * cc * c[1], b * cc * c[0], cc * cc]])


def cell_shape(rng, family):
    """Lattice constants of unit scale for the family: lengths near 1 and the
    angles. The triclinic cells are a nearly orthogonal cell under a random
    unimodular change of axes, so that their angles lie far from 90 degrees
    and the cell is far from reduced; the monoclinic ones likewise along a
    and c."""
    if family == "cubic":
        return [1.0, 1.0, 1.0], [90.0, 90.0, 90.0]
    if family == "tetragonal":
        return [1.0, 1.0, rng.uniform(0.5, 1.8)], [90.0, 90.0, 90.0]
    if family == "hexagonal":
        return [1.0, 1.0, rng.uniform(0.5, 2.0)], [90.0, 90.0, 120.0]
    if family == "rhombohedral":
        alpha = rng.choice((rng.uniform(40.0, 75.0), rng.uniform(98.0, 109.0)))
        return [1.0, 1.0, 1.0], [round(alpha, 3)] * 3
    while True:
        lengths = [rng.uniform(0.8, 1.25) for _ in range(3)]
        if family == "monoclinic":
            angles = [90.0, rng.uniform(95.0, 115.0), 90.0]
            change = np.array([[1, 0, 0], [0, 1, 0], [rng.choice((-1, 1)), 0, 1]])
        else:
            angles = [rng.uniform(75.0, 105.0) for _ in range(3)]
            change = np.eye(3, dtype=int)
            for j, k in rng.sample([(1, 0), (2, 0), (2, 1)], 2):
                change[j, k] = rng.choice((-1, 1))
        lengths, angles = lattice_constants(change @ metric_tensor(lengths, angles) @ change.T)
        angles = [round(a, 3) for a in angles]
        if family == "monoclinic":
            angles = [90.0, angles[1], 90.0]
        if all(35.0 < a < 145.0 for a in angles) and max(abs(a - 90) for a in angles) > 25:
            return lengths, angles


def nearest_distance(structure, cell_atoms, scale):
    """The shortest distance between two framework atoms."""
    radius = scale
    while True:
        found = [np.linalg.norm(o) for _, p in cell_atoms
                 for _, _, o in structure.images_near(p, radius)]
        if found:
            return min(found)
        radius *= 2


def coincide(cell_atoms):
    """Two atoms at one position (modulo the lattice)."""
    for (_, p), (_, q) in itertools.combinations(cell_atoms, 2):
        d = abs(np.asarray(p) - np.asarray(q)) % 1.0
        if np.all(np.minimum(d, 1 - d) < 1e-6):
            return True
    return False


def random_atoms(rng, operations, oblique):
    atoms = []
    count = rng.randint(2, 4) if oblique else rng.choice((1, 2, 3, 3, 4))
    for k in range(count):
        position = tuple(round(rng.uniform(0.02, 0.98), 4) for _ in range(3))
        if rng.random() < (OBLIQUE_SPECIAL_SHARE if oblique else SPECIAL_SHARE):
            for _ in range(20):
                special = special_position(rng, operations, position)
                if special is not None:
                    position = special
                    break
        atoms.append((f"A{k + 1}", position))
    return atoms


def make_structure(rng, name, generator, symbol, family):
    operations = exact_operations(symbol)
    oblique = family in ("triclinic", "monoclinic")
    while True:
        lengths, angles = cell_shape(rng, family)
        atoms = random_atoms(rng, operations, oblique)
        trial = ref.Structure(symbol, (*lengths, *angles), atoms)
        cell_atoms = [(s, p) for s, q in atoms for p in trial.orbit(q)]
        fewest = 1 if oblique else MIN_CELL_ATOMS
        if not fewest <= len(cell_atoms) <= MAX_CELL_ATOMS or coincide(cell_atoms):
            continue
        # Scale the cell to 14 to 30 cubic Angstrom per atom, then up so that
        # the atoms stay MIN_DISTANCE apart.
        scale = (rng.uniform(14.0, 30.0) * len(cell_atoms) / trial.cell.volume) ** (1 / 3)
        trial = ref.Structure(symbol, (*(v * scale for v in lengths), *angles), atoms)
        shortest = nearest_distance(trial, cell_atoms, scale)
        if shortest < MIN_DISTANCE:
            scale *= MIN_DISTANCE * 1.02 / shortest
        cell = (*(round(v * scale, 4) for v in lengths), *angles)
        structure = ref.Structure(symbol, cell, atoms)
        if structure.cell.volume / len(cell_atoms) > MAX_VOLUME_PER_ATOM:
            continue
        if nearest_distance(structure, cell_atoms, 2.0) < MIN_DISTANCE:
            continue
        return dict(name=name, generator=generator, symbol=symbol, family=family, cell=cell,
                    atoms=atoms, structure=structure, cell_atoms=len(cell_atoms))


def fixed_structure(name, generator, symbol, family, cell, atoms):
    structure = ref.Structure(symbol, cell, atoms)
    return dict(name=name, generator=generator, symbol=symbol, family=family, cell=cell,
                atoms=atoms, structure=structure,
                cell_atoms=sum(len(structure.orbit(p)) for _, p in atoms))


# --- runs --------------------------------------------------------------------


def zeto95_input(s):
    """The structure at the keyboard, bisecting planes, no drawings and no
    coordination polyhedra."""
    lines = ["0", s["name"], "0", f"Voids of {s['symbol']}", s["generator"],
             " ".join(repr(v) for v in s["cell"])]
    for symbol, position in s["atoms"]:
        mult = len(s["structure"].orbit(position))
        lines.append(f"'{symbol}' 1 {mult} " + " ".join(f"{v:.10f}" for v in position) + " 1.0")
    lines += [END, "0", "3", "0"] + ["0", "0"] * len(s["atoms"]) + [END]
    return "\n".join(lines) + "\n"


def kavo95_input(name, count, chosen):
    """File mode; the coordination polyhedron of each void whose index is in
    `chosen`, with every face of its domain, no drawing."""
    lines = ["0", name, "1", "3"]
    first = True
    for n in range(count):
        if n not in chosen:
            lines.append("0")
            continue
        lines += ["1"] + (["0"] if first else []) + [str(LAST_NEIGHBOUR), "0", "0"]
        first = False
    lines.append(END)
    return "\n".join(lines) + "\n"


def void_pairs(records):
    """(name, position) of each void of a void file."""
    return [(records[k].strip(), tuple(float(v) for v in records[k + 1].split()))
            for k in range(0, len(records) - 1, 2)]


def void_sections(listing):
    """Per void heading of the listing, in order: its name and position (5
    decimals), whether a capacity was hit ("stop", "neighbours" or None) and the neighbour rows
    (symbol, listed fractional position, and the printed distance, area and
    solid angle as text). The second value is the text of a stop that came
    after the last section and ended the pass, if any."""
    sections, warned, k = [], False, 0
    pending = None  # a section whose heading came but not yet its table or stop
    while k < len(listing):
        line = listing[k].strip()
        k += 1
        if line.startswith(NEIGHBOUR_WARNING):
            warned = True
            continue
        if line.startswith(STOP_TEXT):
            if pending is not None:  # a stop of the coordination polyhedron
                pending["capacity"] = "stop"
                pending = None
                continue
            return sections, line
        if not line.startswith(TITLE_TEXT):
            continue
        heading = line[len(TITLE_TEXT):]
        section = dict(name=heading[:8].strip(),
                       centre=tuple(float(v) for v in heading[8:].split()[1:4]),
                       capacity="neighbours" if warned else None, rows=None)
        warned = False
        sections.append(section)
        pending = section
        while k < len(listing) and listing[k].strip() != NEIGHBOUR_HEADING:
            if listing[k].strip().startswith((TITLE_TEXT, STOP_TEXT, NEIGHBOUR_WARNING)):
                break
            k += 1
        if k == len(listing) or listing[k].strip() != NEIGHBOUR_HEADING:
            continue
        k += 1
        pending = None
        section["rows"] = []
        while k < len(listing) and listing[k]:
            row = listing[k]
            section["rows"].append(dict(
                symbol=row[13:21].strip(),
                position=tuple(float(row[c:c + 9]) for c in (21, 30, 39)),
                printed=(row[48:57].strip(), row[57:65].strip(), row[65:73].strip())))
            k += 1
    return sections, None


# --- comparison --------------------------------------------------------------

QUANTITIES = ("distance", "area", "solid angle")


def rounds_to(printed, value):
    """The printed text is `value` correctly rounded to the unit, or one of
    the two roundings of a value within the slack of a rounding boundary."""
    try:
        listed = float(printed)
    except ValueError:
        return False
    return printed_agrees(listed, value, UNIT)


def on_boundary(value):
    """The value lies within the slack of a rounding boundary."""
    fraction = (value / UNIT) % 1.0
    return abs(fraction - 0.5) <= ROUNDING_SLACK


def site_symmetry(structure, centre):
    """The operations mapping `centre` onto itself modulo the lattice, each with
    the lattice translation it adds."""
    centre = np.asarray(centre, dtype=float)
    found = []
    for op in structure.operations:
        image = np.array(op.apply_to_xyz(list(centre)))
        shift = np.round(image - centre)
        if np.all(abs(image - centre - shift) < SITE_TOLERANCE):
            found.append((op, shift))
    return found


class Result:
    """What one structure gives: printed lines, differences and counts."""

    def __init__(self):
        self.lines = []
        self.failures = []
        self.voids = 0
        self.faces = 0
        self.orbits = 0
        self.one_sided = 0  # faces of area rounding to zero on one side only
        self.skipped = {}
        self.kinds = {}

    def skip(self, kind, count=1):
        self.skipped[kind] = self.skipped.get(kind, 0) + count

    def differs(self, kind, text):
        self.kinds[kind] = self.kinds.get(kind, 0) + 1
        self.failures.append(text)


def equivalence_classes(structure, centre, positions):
    """The indices of `positions` (exact images about `centre`) grouped by the
    operations of the site symmetry of `centre` that map them onto each
    other; classes of two or more."""
    parent = list(range(len(positions)))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for op, shift in site_symmetry(structure, centre):
        for i, position in enumerate(positions):
            image = np.array(op.apply_to_xyz(list(position))) - shift
            for j, other in enumerate(positions):
                if np.all(abs(image - other) < SAME_IMAGE):
                    parent[root(i)] = root(j)
                    break
    classes = {}
    for i in range(len(positions)):
        classes.setdefault(root(i), []).append(i)
    return [members for members in classes.values() if len(members) > 1]


def compare_void(result, what, structure, centre, rows):
    """Compares one void's neighbour table with the reference domain."""
    try:
        faces, _ = ref.dirichlet_domain(structure, centre)
    except (QhullError, AssertionError, ValueError) as error:
        result.skip("reference")
        result.lines.append(f"  {what}: reference domain not built ({error})")
        return
    result.voids += 1
    centre = np.asarray(centre, dtype=float)
    problems = 0

    def differs(kind, text):
        nonlocal problems
        problems += 1
        result.differs(kind, f"{what}: {text}")

    # Each listed neighbour: its number, printed values, exact image and the
    # reference values (distance, area, solid angle) of its face.
    listed, matched = [], set()
    for number, row in enumerate(rows, 1):
        try:
            exact = structure.snap(row["symbol"], row["position"])
        except ValueError as error:
            differs("position", f"neighbour {number}: {error}")
            continue
        label = f"neighbour {number} {row['symbol']} ({' '.join(f'{v:.5f}' for v in exact)})"
        face = next((k for k, f in enumerate(faces) if f.symbol == row["symbol"]
                     and np.all(abs(f.fractional - exact) < SAME_IMAGE)), None)
        if face in matched:
            differs("listing", f"{label} listed twice")
            continue
        if face is None:
            # Across no face of the domain: a face of area zero.
            values = (float(np.linalg.norm(structure.cartesian(exact - centre))), 0.0, 0.0)
        else:
            matched.add(face)
            values = (faces[face].distance, faces[face].area, faces[face].solid_angle)
        listed.append((number, row["printed"], exact, values))
        result.faces += 1
        wrong = [f"{q} {p} (reference {v:.5f})" for q, p, v in zip(QUANTITIES, row["printed"], values)
                 if not rounds_to(p, v)]
        if wrong and face is None:
            differs("not a face", f"{label}: " + ", ".join(wrong)
                    + " - no face of the reference domain")
        elif wrong:
            differs("value", f"{label}: " + ", ".join(wrong))
        elif face is None:
            result.one_sided += 1
    for k, f in enumerate(faces):
        if k in matched:
            continue
        if f.area < (0.5 + ROUNDING_SLACK) * UNIT:
            result.one_sided += 1
            continue
        differs("missing", f"face of {f.symbol} ({' '.join(f'{v:.5f}' for v in f.fractional)}) "
                f"not listed: distance {f.distance:.5f}, area {f.area:.5f}, "
                f"solid angle {f.solid_angle:.5f}")

    classes = equivalence_classes(structure, centre, [exact for _, _, exact, _ in listed])
    result.orbits += len(classes)
    for members in classes:
        for q, quantity in enumerate(QUANTITIES):
            printed = {listed[i][1][q] for i in members}
            if len(printed) == 1 or any(on_boundary(listed[i][3][q]) for i in members):
                continue
            numbers = " ".join(str(listed[i][0]) for i in members)
            differs("symmetry", f"{quantity} of the equivalent neighbours {numbers}: "
                    + ", ".join(sorted(printed)))
    result.lines.append(f"  {what}: {len(rows)} neighbours listed, {len(faces)} faces, "
                        f"{len(classes)} classes of equivalent neighbours"
                        + (f"   <-- {problems} DIFFER" if problems else ""))


def cases():
    """(name, what makes the structure): the fixed structures, then the random
    ones, each with its own seed so that they can be made in any order."""
    made = [(f[0], f) for f in FIXED]
    for k in range(HIGH_SYMMETRY_STRUCTURES):
        made.append((f"h{k:02d}", HIGH_SYMMETRY[k % len(HIGH_SYMMETRY)]))
    for k in range(OBLIQUE_STRUCTURES):
        made.append((f"o{k:02d}", OBLIQUE[k % len(OBLIQUE)]))
    return made


def compare_section(result, name, structure, void, section):
    void_name, centre = void
    what = f"{name} {void_name} ({' '.join(f'{v:.8f}' for v in centre)})"
    if section["name"] != void_name:
        result.differs("listing", f"{what}: listed as {section['name']!r}")
    elif section["capacity"]:
        result.skip(section["capacity"])
        result.lines.append(f"  {what}: skipped ({section['capacity']})")
    elif section["rows"] is None:
        result.differs("listing", f"{what}: no neighbour table")
    else:
        # The listed neighbours are images about the void as the program
        # reduced it into the cell, which 8 decimals read in single precision
        # may put one lattice translation away (.99999999 as 1).
        shift = np.round(np.asarray(section["centre"]) - np.asarray(centre))
        compare_void(result, what, structure, tuple(np.asarray(centre) + shift), section["rows"])


def check_structure(programs, source, name, case):
    rng = random.Random(f"{SEED} {name}")
    result = Result()
    if len(case) == 3:
        s = make_structure(rng, name, *case)
    else:
        s = fixed_structure(*case)
    structure = s["structure"]
    result.lines.append(
        f"{name}: {s['symbol']} ({s['generator']}, {s['family']}), cell "
        + " ".join(f"{v:g}" for v in s["cell"]) + ", atoms "
        + ", ".join(f"{a} ({' '.join(f'{v:.6g}' for v in p)})" for a, p in s["atoms"])
        + f", {s['cell_atoms']} in the cell")
    with WorkingDirectory(programs, source, prefix="voids-domain-") as work:
        screen = work.run("zeto95", zeto95_input(s)).stdout
        voids = void_pairs(work.records(f"zetovoid/{name}"))
        if STOP_TEXT in screen or "larger than 100" in screen:
            result.lines.append(f"  zeto95 stopped; {len(voids)} voids not checked")
            result.skip("zeto95 stop", len(voids))
            return result
        chosen = sorted(rng.sample(range(len(voids)), min(MAX_VOIDS, len(voids))))
        result.lines.append(f"  {len(voids)} voids, {len(chosen)} computed")
        # A stop while building a domain ends kavo95's pass, and the answers
        # meant for the later voids go astray: the run is made again for the
        # voids after the one that stopped.
        while chosen:
            work.remove(f"kavoprnt/{name}")
            run = work.run("kavo95", kavo95_input(name, len(voids), set(chosen)), check=False)
            sections, stop = void_sections(work.records(f"kavoprnt/{name}"))
            if stop is None and run.returncode != 0:
                raise RuntimeError(f"kavo95 ended with {run.returncode}: {run.stderr}")
            for n, section in zip(chosen, sections):
                compare_section(result, name, structure, voids[n], section)
            done = len(sections)
            if stop is None:
                if done < len(chosen):
                    result.differs("listing", f"{name}: kavo95 listed {done} of "
                                   f"{len(chosen)} voids")
                break
            # A stop at the atoms of the structure ends every void's run.
            lost = chosen[done:] if "atoms" in stop else chosen[done:done + 1]
            result.skip("stop", len(lost))
            result.lines.append(f"  {name} {', '.join(voids[n][0] for n in lost)}: skipped ({stop})")
            chosen = chosen[done + len(lost):]
    return result


def run_one(programs, source, name, case):
    try:
        return check_structure(programs, source, name, case)
    except (RuntimeError, ValueError, OSError, subprocess.TimeoutExpired) as error:
        result = Result()
        result.lines.append(f"{name}: {error}")
        result.differs("run", f"{name}: {error}")
        return result


def main():
    programs, source = program_and_source_folders()
    started = time.monotonic()
    ref.check_generator_settings(
        source, [(g, s) for g, s, _ in HIGH_SYMMETRY + OBLIQUE] + [(f[1], f[2]) for f in FIXED])
    with concurrent.futures.ProcessPoolExecutor(max_workers=WORKERS) as pool:
        futures = [pool.submit(run_one, programs, source, name, case) for name, case in cases()]
        results = [f.result() for f in futures]
    failures, skipped, kinds = [], {}, {}
    for r in results:
        print("\n".join(r.lines))
        failures += r.failures
        for kind, count in r.skipped.items():
            skipped[kind] = skipped.get(kind, 0) + count
        for kind, count in r.kinds.items():
            kinds[kind] = kinds.get(kind, 0) + count
    print(f"{len(results)} structures, {sum(r.voids for r in results)} voids compared with "
          f"{sum(r.faces for r in results)} listed neighbours and "
          f"{sum(r.orbits for r in results)} classes of equivalent neighbours "
          f"({sum(r.one_sided for r in results)} faces of area rounding to zero on one side "
          f"only); {sum(skipped.values())} voids skipped"
          + "".join(f", {count} {SKIPPED[kind]}" for kind, count in sorted(skipped.items()))
          + f"; {time.monotonic() - started:.1f} s")
    if kinds:
        print("differences by kind: "
              + ", ".join(f"{kind} {count}" for kind, count in sorted(kinds.items())))
    return report(failures, "every listed void domain agrees with the reference")


if __name__ == "__main__":
    sys.exit(main())
