#!/usr/bin/python3
"""Checks the vertex types zeto95 finds in real structures against gemmi.

Usage: /usr/bin/python3 atoms_vertex_types_check.py --programs BIN --source ROOT

For every structure below, zeto95 (from BIN) runs one keyboard pass with
bisecting planes in a fresh working directory holding the generator files of
ROOT/data/rggen. Then, for every vertex type of its listing and void file:

- the multiplicity equals the size of the orbit of the type's position under
  gemmi's operations of the space group in the same setting;
- the position is the member of its orbit with the smallest coordinate sum;
- the distance equals the distance from the position to the nearest
  framework atom, and the number of adjacent polyhedra the number of
  framework atoms at that distance (gemmi's cell and operations);
- the void file holds the cations, then every type once, farthest first.

And, for the partition as a whole: every vertex of every domain in the cell
is counted once per domain it belongs to, so the sum over the independent
atoms of multiplicity times number of vertices equals the sum over the types
of multiplicity times number of adjacent polyhedra.

Prints what it compares; exits with status 1 on any difference.
"""

import itertools
import subprocess
import sys

import gemmi

from program_run import program_and_source_folders, report, run_program

END = "\x1a"  # Ctrl+Z: end of input at the keyboard

# name, title, generator file, gemmi symbol of the same setting, cell, atoms
# (symbol, label, multiplicity, x, y, z, radius); label 0 is a cation.
STRUCTURES = [
    ("cu", "Copper, fcc", "rg225", "F m -3 m", (3.61, 3.61, 3.61, 90, 90, 90),
     [("Cu", 1, 4, 0, 0, 0, 1.28)]),
    ("fe", "alpha-iron, bcc", "rg229", "I m -3 m", (2.87, 2.87, 2.87, 90, 90, 90),
     [("Fe", 1, 2, 0, 0, 0, 1.26)]),
    ("nacl", "Rock salt, Na as cation", "rg225", "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90),
     [("Na", 0, 4, 0, 0, 0, 1.02), ("Cl", 1, 4, 0.5, 0.5, 0.5, 1.81)]),
    ("diamond", "Diamond, origin choice 2", "rg227_2", "F d -3 m:2",
     (3.567, 3.567, 3.567, 90, 90, 90), [("C", 1, 8, 0.125, 0.125, 0.125, 0.77)]),
    ("rutile", "Rutile TiO2", "rg136", "P 42/m n m", (4.594, 4.594, 2.959, 90, 90, 90),
     [("Ti", 1, 2, 0, 0, 0, 0.61), ("O", 1, 4, 0.3053, 0.3053, 0, 1.40)]),
    ("mg", "Magnesium, hcp", "rg194", "P 63/m m c", (3.209, 3.209, 5.211, 90, 90, 120),
     [("Mg", 1, 2, 1 / 3, 2 / 3, 0.25, 1.60)]),
]

POSITION_TOLERANCE = 1e-5  # fractional; the void file has 8 decimals
DISTANCE_TOLERANCE = 2e-5  # Angstrom; the listing has 5 decimals
SAME_DISTANCE = 1e-4  # Angstrom; atoms this close to the nearest count as nearest


def typed_pass(name, title, group, cell, atoms):
    lines = ["0", name, "0", title, group, " ".join(repr(v) for v in cell)]
    for symbol, label, mult, x, y, z, radius in atoms:
        lines.append(f"'{symbol}' {label} {mult} {x!r} {y!r} {z!r} {radius}")
    lines += [END, "0", "3", "0"]
    lines += ["0", "0"] * sum(1 for atom in atoms if atom[1] != 0)
    lines.append(END)
    return "\n".join(lines) + "\n"


def run(programs, source, structure):
    name, title, group, _, cell, atoms = structure
    _, (listing, voids) = run_program(programs, source, "zeto95",
                                      typed_pass(name, title, group, cell, atoms),
                                      [f"zetoprnt/{name}", f"zetovoid/{name}"])
    return listing, voids


def type_rows(listing):
    start = listing.index(" " * 10 + "Types of vertices occuring in the Dirichlet partition")
    rows = []
    for row in listing[start + 4:]:
        if not row:
            break
        number, mult, x, y, z, distance, adjacent = row.split()
        rows.append(dict(number=int(number), mult=int(mult), pos=(float(x), float(y), float(z)),
                         distance=float(distance), adjacent=int(adjacent)))
    return rows


def vertex_counts(listing):
    prefix = " " * 10 + "Number of vertices          "
    return [int(r[len(prefix):]) for r in listing if r.startswith(prefix)]


def void_pairs(voids):
    return [(voids[k][:8].ljust(8), tuple(float(v) for v in voids[k + 1].split()))
            for k in range(0, len(voids) - 1, 2)]


def same_mod1(p, q):
    return all(min(abs(a - b) % 1, 1 - abs(a - b) % 1) < POSITION_TOLERANCE for a, b in zip(p, q))


def orbit(sg, position):
    images = []
    for op in sg.operations():
        image = tuple(v % 1 for v in op.apply_to_xyz(list(position)))
        image = tuple(0.0 if v > 1 - POSITION_TOLERANCE else v for v in image)
        if not any(same_mod1(image, known) for known in images):
            images.append(image)
    return images


def framework_images(sg, atoms):
    images = []
    for _, label, _, x, y, z, _ in atoms:
        if label != 0:
            images += orbit(sg, (x, y, z))
    return images


def nearest_atoms(cell, images, position):
    distances = []
    for image in images:
        for t in itertools.product((-2, -1, 0, 1, 2), repeat=3):
            d = [position[k] - image[k] - t[k] for k in range(3)]
            distances.append(cell.orthogonalize(gemmi.Fractional(*d)).length())
    nearest = min(distances)
    return nearest, sum(1 for d in distances if d - nearest < SAME_DISTANCE)


def check(structure, listing, voids):
    name, _, group, symbol, cell_constants, atoms = structure
    sg = gemmi.SpaceGroup(symbol)
    cell = gemmi.UnitCell(*cell_constants)
    images = framework_images(sg, atoms)
    failures = []

    def compare(what, got, wanted, ok):
        print(f"  {what}: zeto95 {got}, reference {wanted}" + ("" if ok else "   <-- DIFFERS"))
        if not ok:
            failures.append(f"{name}: {what}")

    print(f"{name}: {symbol} ({group}), {len(images)} framework atoms in the cell")
    rows = type_rows(listing)
    pairs = void_pairs(voids)
    cations = [(a[0].ljust(8), (a[3] % 1, a[4] % 1, a[5] % 1)) for a in atoms if a[1] == 0]
    compare("cation pairs of the void file", [c[0] for c in pairs[:len(cations)]],
            [c[0] for c in cations],
            len(pairs) >= len(cations) and all(
                p[0] == c[0] and same_mod1(p[1], c[1]) for p, c in zip(pairs, cations)))
    vertex_pairs = pairs[len(cations):]
    by_name = {f"void{r['number']:2d}".ljust(8): r for r in rows}
    compare("vertex pairs of the void file", len(vertex_pairs), len(rows),
            len(vertex_pairs) == len(rows) and sorted(p[0] for p in vertex_pairs) == sorted(by_name))
    # Farthest first; equal distances in the order of their numbers.
    wanted_order = [f"void{r['number']:2d}".ljust(8)
                    for r in sorted(rows, key=lambda r: (-r["distance"], r["number"]))]
    compare("void file order", [p[0].strip() for p in vertex_pairs],
            [w.strip() for w in wanted_order], [p[0] for p in vertex_pairs] == wanted_order)

    for void_name, position in vertex_pairs:
        row = by_name.get(void_name)
        if row is None:
            continue
        label = f"type {row['number']} at ({', '.join(f'{v:.5f}' for v in position)})"
        compare(f"{label}: position of listing and void file", row["pos"], "same",
                all(abs(a - b) < 6e-6 for a, b in zip(row["pos"], position)))
        members = orbit(sg, position)
        compare(f"{label}: multiplicity", row["mult"], len(members), row["mult"] == len(members))
        smallest = min(sum(m) for m in members)
        compare(f"{label}: coordinate sum", f"{sum(position):.5f}", f"{smallest:.5f} (smallest)",
                sum(position) < smallest + 3 * POSITION_TOLERANCE)
        nearest, count = nearest_atoms(cell, images, position)
        compare(f"{label}: distance", f"{row['distance']:.5f}", f"{nearest:.5f}",
                abs(row["distance"] - nearest) < DISTANCE_TOLERANCE)
        compare(f"{label}: adjacent polyhedra", row["adjacent"], count, row["adjacent"] == count)

    framework = [a for a in atoms if a[1] != 0]
    counts = vertex_counts(listing)
    by_atoms = sum(a[2] * n for a, n in zip(framework, counts))
    by_types = sum(r["mult"] * r["adjacent"] for r in rows)
    compare("vertices counted per domain over the cell", by_types, by_atoms,
            len(counts) == len(framework) and by_atoms == by_types)
    return failures


def main():
    programs, source = program_and_source_folders()
    failures = []
    for structure in STRUCTURES:
        try:
            listing, voids = run(programs, source, structure)
            failures += check(structure, listing, voids)
        except (RuntimeError, ValueError, OSError, subprocess.TimeoutExpired) as error:
            print(f"{structure[0]}: {error}")
            failures.append(f"{structure[0]}: {error}")
    return report(failures, "all vertex types agree with gemmi")


if __name__ == "__main__":
    sys.exit(main())
