#!/usr/bin/python3
"""Checks the coordination polyhedra of kavo95 and zeto95 against Qhull in
structures with layers of coplanar atoms.

Usage: /usr/bin/python3 voids_coord_hull_check.py --programs BIN --source ROOT

Structures are made at random with a fixed seed in orthorhombic and
monoclinic groups with mirror planes, their atoms on the mirrors, on other
special positions and on general ones. kavo95 (from BIN) runs one keyboard
pass per structure in a fresh working directory holding the generator files
of ROOT/data/rggen, with voids between layers, in a layer, at the midpoint
of two atoms, close to an atom and at random, each typed as a void line;
zeto95 runs one pass per structure with the polyhedron of every atom, and
one per further structure in which an atom sits between two layers. Both
answer the puckering limit 0.001 Angstrom and a last neighbour chosen at
random.

Every polyhedron of the listings is compared with the reference of
tests/reference/coord_geometry.py, built from the listed neighbours
snapped to the exact images of their atoms:

- the listed volume equals the hull's volume to the printed digit (the
  single precision of kavo95 allowed for);
- the pairs the pair table marks "edge" are exactly the pairs that follow
  each other in the boundary cycle of a hull face, that cycle running
  through every neighbour on an edge of the face and leaving out those
  inside it.

Polyhedra for which the reference cannot tell what the listing must show are
counted and skipped: fewer than 4 neighbours, a flat set, the centre not
inside the hull (the programs orient the faces away from it), or a
neighbour that lies near, but not on, the plane or the boundary of a face.
A neighbour inside the hull (the not-convex note) lies on no face; such a
polyhedron is compared all the same.

Prints what it compares; exits with status 1 on any difference.
"""

import random
import subprocess
import sys
import time

import numpy as np

import coord_geometry as ref
from program_run import program_and_source_folders, report, run_program

END = "\x1a"  # Ctrl+Z: end of input at the keyboard
SEED = 20240611
PUCKERING = 0.001  # Angstrom, the answer to the puckering question
STRUCTURES = 24  # each with voids for kavo95 and its atoms for zeto95
GUEST_STRUCTURES = 24  # each with an atom between layers, for zeto95
VOIDS_PER_KIND = 4
VOID_KINDS = ("between layers", "in a layer", "midpoint", "near an atom", "random")
MIN_DISTANCE = 1.8  # Angstrom between framework atoms
MAX_CELL_ATOMS = 32

# Generator file, gemmi symbol of the same setting, monoclinic (unique axis b).
GROUPS = [
    ("rg47", "P m m m", False),
    ("rg10", "P 1 2/m 1", True),
    ("rg65", "C m m m", False),
    ("rg11", "P 1 21/m 1", True),
    ("rg71", "I m m m", False),
    ("rg12", "C 1 2/m 1", True),
    ("rg51", "P m m a", False),
    ("rg6", "P 1 m 1", True),
    ("rg59", "P m m n:1", False),
    ("rg25", "P m m 2", False),
    ("rg63", "C m c m", False),
]
SPECIAL = (0.0, 0.25, 0.5, 0.75)
# Groups with mirror planes at 0 and 1/2 across an axis (None: every axis).
LAYER_GROUPS = [
    ("rg47", "P m m m", None),
    ("rg10", "P 1 2/m 1", 1),
    ("rg65", "C m m m", None),
    ("rg12", "C 1 2/m 1", 1),
    ("rg71", "I m m m", None),
    ("rg6", "P 1 m 1", 1),
]

VOLUME_TOLERANCE = 0.05  # the printed digit
VOLUME_RELATIVE = 2e-5  # single precision of kavo95

SKIPPED = {
    "few": "with fewer than 4 neighbours",
    "flat": "flat",
    "centre": "with the centre not inside the hull",
    "plane": "with a neighbour near the plane of a face",
    "edge": "with a neighbour near the boundary of a face",
    "zeto95 pass": "zeto95 passes with a full vertex-type table",
}

NEIGHBOUR_HEADING = "neighbour          distance  area  solid angle"
PAIR_HEADING = "neighbours    distance    angle"
VOLUME_TEXT = "Volume of the coordination polyhedron"
TITLE_TEXT = "Coordination polyhedron of atom "


# --- structures ------------------------------------------------------------


def random_coordinate(rng):
    """Four decimals, away from the special values."""
    while True:
        v = round(rng.uniform(0.03, 0.97), 4)
        if all(abs(v - s) > 0.03 for s in SPECIAL + (1.0,)):
            return v


def layered_atoms(rng, monoclinic):
    """1 to 3 atoms, most of them with a coordinate or two on special values
    (mirror planes among them), in a cell of 4 to 10 Angstrom."""
    lengths = [round(rng.uniform(4.0, 10.0), 4) for _ in range(3)]
    atoms = []
    for k in range(rng.randint(1, 3)):
        position = [random_coordinate(rng) for _ in range(3)]
        for axis in rng.sample(range(3), rng.choice((0, 1, 1, 1, 2))):
            position[axis] = rng.choice(SPECIAL)
        atoms.append((f"A{k + 1}", tuple(position)))
    return lengths, atoms


def guest_atoms(rng, axis):
    """An atom G on special values in all three coordinates, halfway between
    two layers of 1 or 2 atoms on the mirror planes across `axis`; the layers
    8 to 11 Angstrom apart, the other axes 4.5 to 7.5 Angstrom long."""
    lengths = [round(rng.uniform(4.5, 7.5), 4) for _ in range(3)]
    lengths[axis] = round(rng.uniform(8.0, 11.0), 4)
    guest = [rng.choice((0.0, 0.5)) for _ in range(3)]
    atoms = [("G", tuple(guest))]
    for k in range(rng.randint(1, 2)):
        position = [random_coordinate(rng) for _ in range(3)]
        position[axis] = (guest[axis] + 0.5) % 1.0
        atoms.append((f"A{k + 1}", tuple(position)))
    return lengths, atoms


def make_structure(rng, name, guest):
    """A random structure whose framework atoms stay MIN_DISTANCE apart."""
    number = int(name[1:])
    if guest:
        generator, symbol, axis = LAYER_GROUPS[number % len(LAYER_GROUPS)]
        monoclinic = axis is not None
    else:
        generator, symbol, monoclinic = GROUPS[number % len(GROUPS)]
    while True:
        if guest:
            lengths, atoms = guest_atoms(rng, axis if monoclinic else rng.randrange(3))
        else:
            lengths, atoms = layered_atoms(rng, monoclinic)
        beta = round(rng.uniform(92.0, 118.0), 3) if monoclinic else 90.0
        cell = (*lengths, 90.0, beta, 90.0)
        structure = ref.Structure(symbol, cell, atoms)
        cell_atoms = [(s, p) for s, q in atoms for p in structure.orbit(q)]
        if len(cell_atoms) > MAX_CELL_ATOMS:
            continue
        if not any(structure.images_near(p, MIN_DISTANCE) for _, p in cell_atoms):
            return dict(name=name, generator=generator, symbol=symbol, cell=cell, atoms=atoms,
                        structure=structure, cell_atoms=cell_atoms)


def reduced(position):
    values = []
    for v in position:
        v = round(v % 1.0, 6)
        values.append(0.0 if v >= 1.0 else v)
    return tuple(values)


def make_voids(rng, s):
    structure, cell_atoms = s["structure"], s["cell_atoms"]
    inverse = np.linalg.inv(structure.orth)
    voids = []
    for kind in VOID_KINDS:
        for _ in range(VOIDS_PER_KIND):
            position = [rng.random() for _ in range(3)]
            axis = rng.randrange(3)
            if kind == "between layers":
                levels = sorted({round(p[axis] % 1.0, 6) for _, p in cell_atoms})
                levels.append(levels[0] + 1)
                k = rng.randrange(len(levels) - 1)
                position[axis] = (levels[k] + levels[k + 1]) / 2
            elif kind == "in a layer":
                position[axis] = rng.choice(cell_atoms)[1][axis]
            elif kind == "midpoint":
                _, p = rng.choice(cell_atoms)
                near = sorted(structure.images_near(p, 8.0), key=lambda n: np.linalg.norm(n[2]))
                _, q, _ = rng.choice(near[:8])
                position = list((np.asarray(p) + q) / 2)
            elif kind == "near an atom":
                _, p = rng.choice(cell_atoms)
                direction = np.array([rng.gauss(0, 1) for _ in range(3)])
                if rng.random() < 0.5:  # within the atom's layer along the axis
                    normal = inverse.T[axis] / np.linalg.norm(inverse.T[axis])
                    direction -= (direction @ normal) * normal
                direction *= rng.uniform(0.05, 0.3) / np.linalg.norm(direction)
                position = list(np.asarray(p) + inverse @ direction)
            voids.append((f"V{len(voids) + 1}", kind, reduced(position), rng.randint(4, 30)))
    return voids


# --- runs ----------------------------------------------------------------------


def structure_lines(s, title):
    lines = [s["name"], "0", title, s["generator"], " ".join(repr(v) for v in s["cell"])]
    for symbol, position in s["atoms"]:
        mult = len(s["structure"].orbit(position))
        lines.append(f"'{symbol}' 1 {mult} " + " ".join(repr(v) for v in position) + " 1.0")
    return lines


def kavo95_input(s, voids):
    lines = ["0"] + structure_lines(s, "Voids between layers")
    lines += [f"'{name}' 0 1 {x!r} {y!r} {z!r} 0" for name, _, (x, y, z), _ in voids]
    lines += [END, "3"]
    for k, (_, _, _, last) in enumerate(voids):
        lines += ["1"] + ([repr(PUCKERING)] if k == 0 else []) + [str(last), "0", "0"]
    lines.append(END)
    return "\n".join(lines) + "\n"


def zeto95_input(s, lasts):
    lines = ["0"] + structure_lines(s, "Layers of atoms") + [END, "0", "3", "0"]
    for k, last in enumerate(lasts):
        lines += ["0", "1"] + ([repr(PUCKERING)] if k == 0 else []) + [str(last), "0", "0"]
    lines.append(END)
    return "\n".join(lines) + "\n"


def run(programs, source, program, name, typed):
    listing = "kavoprnt" if program == "kavo95" else "zetoprnt"
    screen, (records,) = run_program(programs, source, program, typed, [f"{listing}/{name}"])
    return records, screen


# --- listings ------------------------------------------------------------------


def polyhedron_sections(listing):
    """Per coordination polyhedron of the listing: the centre's name, the
    neighbours (symbol, fractional position), the marked edges and the
    volume (None when the section is incomplete)."""
    sections = []
    k = 0
    while k < len(listing):
        line = listing[k].strip()
        k += 1
        if not line.startswith(TITLE_TEXT):
            continue
        section = dict(name=line[len(TITLE_TEXT):len(TITLE_TEXT) + 8].strip(),
                       neighbours=[], edges=set(), volume=None)
        sections.append(section)
        while k < len(listing) and not listing[k].strip().startswith(TITLE_TEXT) \
                and listing[k].strip() != NEIGHBOUR_HEADING:
            k += 1
        if k == len(listing) or listing[k].strip() != NEIGHBOUR_HEADING:
            continue
        k += 1
        while k < len(listing) and listing[k]:
            row = listing[k]
            section["neighbours"].append(
                (row[13:21].strip(), tuple(float(row[c:c + 9]) for c in (21, 30, 39))))
            k += 1
        if k + 1 >= len(listing) or listing[k + 1].strip() != PAIR_HEADING:
            continue
        k += 2
        while k < len(listing) and listing[k]:
            fields = listing[k].split()
            if fields[-1] == "edge":
                section["edges"].add((int(fields[0]), int(fields[1])))
            k += 1
        if k + 1 < len(listing) and listing[k + 1].strip().startswith(VOLUME_TEXT):
            try:
                section["volume"] = float(listing[k + 1].strip()[len(VOLUME_TEXT):])
            except ValueError:
                pass
            k += 2
    return sections


# --- comparison --------------------------------------------------------------


class Tally:
    def __init__(self):
        self.compared = 0
        self.inside = 0  # of them with a neighbour inside the hull
        self.in_faces = 0  # with a neighbour strictly inside a face
        self.on_edges = 0  # with a neighbour on an edge between two corners
        self.skipped = {}
        self.failures = []

    def skip(self, kind):
        self.skipped[kind] = self.skipped.get(kind, 0) + 1


def edge_text(edges):
    return " ".join(f"{i}-{j}" for i, j in sorted(edges)) or "none"


def compare(tally, what, structure, centre, section):
    if section["volume"] is None:
        print(f"  {what}: incomplete listing   <-- DIFFERS")
        tally.failures.append(f"{what}: incomplete listing")
        return
    exact = [structure.snap(symbol, position) for symbol, position in section["neighbours"]]
    points = [structure.cartesian(p - np.asarray(centre)) for p in exact]
    hull = ref.coordination_hull(points, PUCKERING)
    n = len(points)
    # A neighbour inside the hull lies on no supporting plane: the faces are
    # those of the hull of the others, and so are the volume and the edges
    # (the programs give the not-convex note and list them all the same).
    blocking = [kind for kind, _ in hull.problems if kind != "inside"]
    if blocking:
        tally.skip(blocking[0])
        print(f"  {what}: {n} neighbours, skipped ({hull.detail})")
        return
    tally.compared += 1
    tally.inside += any(kind == "inside" for kind, _ in hull.problems)
    tally.in_faces += bool(hull.in_faces)
    tally.on_edges += bool(hull.on_edges)
    listed = section["volume"]
    volume_ok = abs(listed - hull.volume) <= VOLUME_TOLERANCE + VOLUME_RELATIVE * hull.volume
    edges_ok = section["edges"] == hull.edges
    line = (f"  {what}: {n} neighbours, volume {listed:.1f} (Qhull {hull.volume:.3f}), "
            f"{len(section['edges'])} edges (Qhull {len(hull.edges)})"
            + (f", inside faces: {' '.join(map(str, sorted(hull.in_faces)))}"
               if hull.in_faces else "")
            + (f", on edges: {' '.join(map(str, sorted(hull.on_edges)))}"
               if hull.on_edges else "")
            + (f", {hull.detail}" if hull.problems else ""))
    if volume_ok and edges_ok:
        print(line)
        return
    print(line + "   <-- DIFFERS")
    problems = []
    if not volume_ok:
        problems.append(f"volume {listed:.1f}, Qhull {hull.volume:.3f}")
    if not edges_ok:
        extra, missing = section["edges"] - hull.edges, hull.edges - section["edges"]
        print(f"      edges marked but not on the hull: {edge_text(extra)}")
        print(f"      hull edges not marked: {edge_text(missing)}")
        problems.append(f"{len(extra)} false and {len(missing)} missing edges")
    tally.failures.append(f"{what}: " + ", ".join(problems))


def check_structure(tally, programs, source, rng, name, guest):
    s = make_structure(rng, name, guest)
    voids = [] if guest else make_voids(rng, s)
    lasts = [rng.randint(4, 30) for _ in s["atoms"]]
    print(f"{s['name']}: {s['symbol']} ({s['generator']}), cell "
          + " ".join(f"{v:g}" for v in s["cell"]) + ", atoms "
          + ", ".join(f"{a} ({' '.join(f'{v:g}' for v in p)})" for a, p in s["atoms"])
          + f", {len(s['cell_atoms'])} in the cell")
    if voids:
        check_voids(tally, programs, source, s, voids)
    check_atoms(tally, programs, source, s, lasts)


def check_voids(tally, programs, source, s, voids):
    structure = s["structure"]
    listing, _ = run(programs, source, "kavo95", s["name"], kavo95_input(s, voids))
    sections = polyhedron_sections(listing)
    if [x["name"] for x in sections] != [v[0] for v in voids]:
        print(f"  kavo95 listed {len(sections)} of {len(voids)} voids   <-- DIFFERS")
        tally.failures.append(f"{s['name']}: kavo95 listed {len(sections)} of {len(voids)} voids")
    for section, (name, kind, position, _) in zip(sections, voids):
        compare(tally, f"kavo95 {s['name']} {name} ({kind})", structure, position, section)


def check_atoms(tally, programs, source, s, lasts):
    structure = s["structure"]
    listing, screen = run(programs, source, "zeto95", s["name"], zeto95_input(s, lasts))
    if "independent vertices is larger than 100" in screen:
        # The message waits for ENTER, which takes one of the answers.
        print("  zeto95: vertex-type table full, its polyhedra skipped")
        tally.skip("zeto95 pass")
        return
    sections = polyhedron_sections(listing)
    if [x["name"] for x in sections] != [a for a, _ in s["atoms"]]:
        print(f"  zeto95 listed {len(sections)} of {len(s['atoms'])} atoms   <-- DIFFERS")
        tally.failures.append(f"{s['name']}: zeto95 listed {len(sections)} polyhedra")
    for section, (name, position) in zip(sections, s["atoms"]):
        compare(tally, f"zeto95 {s['name']} {name}", structure, reduced(position), section)


def main():
    programs, source = program_and_source_folders()
    started = time.monotonic()
    rng = random.Random(SEED)
    tally = Tally()
    ref.check_generator_settings(source, [(g, s) for g, s, _ in GROUPS + LAYER_GROUPS])
    names = [(f"s{k:02d}", False) for k in range(STRUCTURES)]
    names += [(f"g{k:02d}", True) for k in range(GUEST_STRUCTURES)]
    for name, guest in names:
        try:
            check_structure(tally, programs, source, rng, name, guest)
        except (RuntimeError, ValueError, OSError, subprocess.TimeoutExpired) as error:
            print(f"{name}: {error}")
            tally.failures.append(f"{name}: {error}")
    print(f"{tally.compared} polyhedra compared ({tally.in_faces} with neighbours inside a face, "
          f"{tally.on_edges} with neighbours on an edge, {tally.inside} with neighbours inside "
          f"the hull), {sum(tally.skipped.values())} skipped"
          + "".join(f", {count} {SKIPPED[kind]}" for kind, count in sorted(tally.skipped.items()))
          + f"; {time.monotonic() - started:.1f} s")
    return report(tally.failures, "all compared coordination polyhedra agree with Qhull")


if __name__ == "__main__":
    sys.exit(main())
