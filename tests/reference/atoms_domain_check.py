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
once went wrong. zeto95 (from BIN) runs one keyboard session per structure
in a fresh working directory holding the structure's generator file from
ROOT/data/rggen, with one pass per plane type (the restart answer between
them; where a stop ends the session early, one session per pass), and the
coordination polyhedron of every atom taken with all its faces, so that the
listing shows every face's solid angle.

The reference is `dirichlet_domain` of tests/reference/coord_geometry.py
(gemmi's operations of the space group in the generator file's setting,
scipy's HalfspaceIntersection, double precision). Compared, each to the
digits the listing prints:

- with bisecting and radical planes the domains tile the cell: the sum over
  the independent atoms of multiplicity times listed volume is the cell
  volume, within the rounding of the printed volumes;
- for every domain and plane type: the volume, the number of faces, and for
  every face (matched by the position of its neighbour) the neighbour's
  distance, the face's area and its solid angle. A face whose area rounds
  to zero may be listed or not.

Passes that reach a capacity of the program (a stop) and domains whose
search gives the warning that more than 200 neighbours are needed are
counted and skipped.

Prints what it compares and every difference; exits with status 1 on any.
"""

import concurrent.futures
import math
import os
import random
import subprocess
import sys
import time

import gemmi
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
LAST_NEIGHBOUR = 100  # more than any domain's faces: the polyhedron takes them all
NEIGHBOUR_WARNING = "More than 200 neighbours are needed"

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


def make_structure(number):
    """Structure `number`, made with its own random generator (seeded from
    SEED and the number) so that worker processes can make it."""
    rng = random.Random(SEED * 1000 + number)
    generator, symbol, lattice = GROUPS[number % len(GROUPS)]
    group_order = len(list(gemmi.SpaceGroup(symbol).operations()))
    shape = rng.choice(cell_shapes(lattice))
    while True:
        cell = make_cell(rng, lattice, shape)
        structure = ref.Structure(symbol, cell, [])
        count = rng.choice((1, 1, 2, 2, 2, 3, 3))
        atoms, cell_atoms = [], []
        for k in range(count):
            for _ in range(40):
                if rng.random() < 0.4 and len(cell_atoms) + group_order <= MAX_CELL_ATOMS:
                    position = tuple(general_coordinate(rng) for _ in range(3))
                else:
                    position = special_position(rng, lattice)
                orbit = structure.orbit(position)
                if len(cell_atoms) + len(orbit) <= MAX_CELL_ATOMS:
                    atoms.append((f"A{k + 1}", position))
                    cell_atoms += [(f"A{k + 1}", p) for p in orbit]
                    break
        if not atoms:
            continue
        structure = ref.Structure(symbol, cell, atoms)
        if too_close(structure, cell_atoms):
            continue
        smallest = rng.uniform(0.5, 0.7)
        radii = {a: round(smallest * rng.uniform(1.0, 2.0), 3) for a, _ in atoms}
        radii[atoms[0][0]] = round(smallest, 3)
        return structure_record(f"D{number:03d}", generator, symbol, shape, cell, atoms, radii)


def structure_record(name, generator, symbol, shape, cell, atoms, radii):
    structure = ref.Structure(symbol, cell, atoms)
    group_order = len(structure.operations)
    orbits = {a: len(structure.orbit(p)) for a, p in atoms}
    return dict(name=name, generator=generator, symbol=symbol, shape=shape, cell=cell,
                atoms=atoms, radii=radii, multiplicity=orbits,
                special={a: n < group_order for a, n in orbits.items()},
                cell_atoms=sum(orbits.values()))


# A flat P -1 cell in which the program's search once missed planes that
# cut the domains of A1 and A3 (with bisecting planes they overlapped).
FIXTURES = [
    ("F1", "rg2", "P -1", "flat", (7.3, 8.1, 9.4, 60.4, 60.6, 119.4),
     [("A1", (.25, .511576, .191694)), ("A2", (0.0, .5, 0.0)), ("A3", (.017147, .578842, .197178))],
     {"A1": .74, "A2": .573, "A3": .992}),
]


def structure_of(key):
    """A generated structure (by number) or a fixture (by name)."""
    if isinstance(key, int):
        return make_structure(key)
    return structure_record(*next(f for f in FIXTURES if f[0] == key))


def describe(s):
    atoms = ", ".join(f"{a} ({' '.join(f'{v:.6g}' for v in p)}; {s['multiplicity'][a]}"
                      f"{' special' if s['special'][a] else ''}; r {s['radii'][a]:g})"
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


def domain_sections(listing):
    """Per domain of the listing: the centre's name; the neighbours by number
    (symbol, fractional position, distance); the faces (neighbour number,
    area); the listed number of faces and the volume; the rows of the
    coordination table (symbol, fractional position, solid angle); and
    whether the search for the domain's neighbours gave the warning that
    more than 200 are needed (listed before the domain's neighbours)."""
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
                float(row[30:42]))
        rows, k = rows_below(part, k, "vertices")
        for row in rows:
            if row[:46].strip() and "face" in row[22:30]:
                section["faces"].append((int(row[10:13]), float(row[30:39])))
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


class Result:
    """What one structure's passes compared and the differences they found."""

    def __init__(self, s):
        self.shape = s["shape"]
        self.few_atoms = s["cell_atoms"] <= FEW_CELL_ATOMS
        self.special = any(s["special"].values())
        self.lines = [describe(s)]
        self.failures = []
        self.domains = {p: 0 for p in PLANES}
        self.faces = 0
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


def compare_domain(result, what, structure, section, faces, volume):
    """One listed domain against the reference faces and volume."""
    problems = []
    if section["volume"] is None or section["face_count"] is None:
        result.domain_differs(what, ["incomplete listing"])
        return
    if not printed_agrees(section["volume"], volume, VOLUME_UNIT):
        problems.append(f"volume {section['volume']:.6f}, reference {volume:.6f}")
    listed = []
    for number, area in section["faces"]:
        if number not in section["neighbours"]:
            problems.append(f"the face of neighbour {number} has no row in the neighbour table")
            continue
        symbol, position, distance = section["neighbours"][number]
        try:
            exact = structure.snap(symbol, position)
        except ValueError as error:
            problems.append(str(error))
            continue
        listed.append((symbol, exact, distance, area))
    angles = []
    for symbol, position, omega in section["solid_angles"]:
        try:
            angles.append((structure.snap(symbol, position), omega))
        except ValueError as error:
            problems.append(f"coordination table: {error}")
    matched = set()
    extra, missing = [], []
    for symbol, exact, distance, area in listed:
        k = next((k for k, f in enumerate(faces)
                  if k not in matched and f.symbol == symbol and same_image(f.fractional, exact)),
                 None)
        where = f"{symbol} ({' '.join(f'{v:.5f}' for v in exact)})"
        if k is None:
            if rounds_to_zero(area):
                result.one_sided += 1
            else:
                extra.append(f"{where} area {area:.5f}")
            continue
        matched.add(k)
        face = faces[k]
        result.faces += 1
        omega = next((o for p, o in angles if same_image(p, exact)), None)
        wrong = []
        if not printed_agrees(distance, face.distance, DISTANCE_UNIT):
            wrong.append(f"distance {distance:.5f}, reference {face.distance:.6f}")
        if not printed_agrees(area, face.area, AREA_UNIT):
            wrong.append(f"area {area:.5f}, reference {face.area:.6f}")
        if omega is None:
            wrong.append("no solid angle listed")
        elif not printed_agrees(omega, face.solid_angle, SOLID_ANGLE_UNIT):
            wrong.append(f"solid angle {omega:.3f}, reference {face.solid_angle:.4f}")
        if wrong:
            problems.append(f"face towards {where}: " + ", ".join(wrong))
    for k, face in enumerate(faces):
        if k in matched:
            continue
        if rounds_to_zero(face.area):
            result.one_sided += 1
        else:
            where = f"{face.symbol} ({' '.join(f'{v:.5f}' for v in face.fractional)})"
            missing.append(f"{where} area {face.area:.5f}")
    if section["face_count"] != len(section["faces"]):
        problems.append(f"{section['face_count']} faces counted, {len(section['faces'])} listed")
    if extra or missing:
        problems.append(f"{section['face_count']} faces listed, reference {len(faces)}"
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
    stop = session.stop()
    if stop:
        result.skipped[stop] = result.skipped.get(stop, 0) + 1
        return f"  {name}: skipped ({stop})"
    if session.status != 0 or listing is None:
        result.differs(f"{s['name']} {name}", f"zeto95 ended with {session.status}: "
                       f"{session.errors.strip()}")
        return f"  {name}: no listing"
    sections = domain_sections(listing)
    if [x["name"] for x in sections] != [a for a, _ in s["atoms"]]:
        result.differs(f"{s['name']} {name}",
                       f"{len(sections)} domains listed for {len(s['atoms'])} atoms")
        return f"  {name}: {len(sections)} domains listed"
    volumes, listed_sum, rounding = [], 0.0, 0.0
    reference_sum = 0.0
    for section, (atom, position) in zip(sections, s["atoms"]):
        if section["warned"]:
            result.skipped[NEIGHBOUR_WARNING] = result.skipped.get(NEIGHBOUR_WARNING, 0) + 1
            volumes.append(f"{atom} skipped ({NEIGHBOUR_WARNING})")
            continue
        try:
            faces, volume = ref.dirichlet_domain(structure, position, plane=plane,
                                                 radii=s["radii"], centre_radius=s["radii"][atom])
        except (ValueError, AssertionError, QhullError) as error:
            raise NoReference(f"{atom}: {error}") from error
        m = s["multiplicity"][atom]
        reference_sum += m * volume
        if section["volume"] is not None:
            listed_sum += m * section["volume"]
            rounding += m * 0.5 * VOLUME_UNIT
        volumes.append(f"{atom} {section['volume']} ({volume:.6f})")
        result.domains[plane] += 1
        compare_domain(result, f"{s['name']} {atom} {name}", structure, section, faces, volume)
    line = f"  {name}: volumes " + ", ".join(volumes)
    if plane in TILING_PLANES and not any(x["warned"] for x in sections):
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
    """A structure (`structure_of` key) with every plane type, run in a
    worker process: one session with all four passes, or, where that meets
    a stop (which ends the session), one session per pass."""
    s = structure_of(key)
    result = Result(s)
    structure = ref.Structure(s["symbol"], s["cell"], s["atoms"])
    whole = run_passes(programs, source, s, PLANES)
    single = whole.status != 0 or whole.stop() is not None
    for k, plane in enumerate(PLANES):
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
    ref.check_generator_settings(source, [(g, s) for g, s, _ in GROUPS])
    results = []
    with concurrent.futures.ProcessPoolExecutor(WORKERS) as pool:
        keys = [f[0] for f in FIXTURES] + list(range(STRUCTURES))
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
    shapes = {}
    for r in results:
        shapes[r.shape] = shapes.get(r.shape, 0) + 1
    print(f"{len(results)} structures ("
          + ", ".join(f"{count} {shape}" for shape, count in sorted(shapes.items()))
          + f" cells; {sum(r.few_atoms for r in results)} with at most {FEW_CELL_ATOMS} atoms "
          f"in the cell, {sum(r.special for r in results)} with atoms on special positions); "
          "domains compared: "
          + ", ".join(f"{sum(r.domains[p] for r in results)} with {ref.PLANE_NAMES[p]} planes"
                      for p in PLANES)
          + f"; {sum(r.faces for r in results)} faces matched, "
          f"{sum(r.one_sided for r in results)} faces of zero printed area on one side only; "
          f"{sum(r.tilings for r in results)} tilings of the cell checked; "
          f"{sum(r.differing_domains for r in results)} domains and "
          f"{sum(r.differing_tilings for r in results)} tilings differ; "
          + ("nothing skipped" if not skipped else "skipped: " + ", ".join(
              f"{count} {'domains' if kind == NEIGHBOUR_WARNING else 'passes'} with \"{kind}\""
              for kind, count in sorted(skipped.items())))
          + f"; {time.monotonic() - started:.1f} s")
    return report(failures, "every listed domain agrees with the half-space intersection")


if __name__ == "__main__":
    sys.exit(main())
