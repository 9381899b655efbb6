#!/usr/bin/python3
"""Writes the generator files of data/rggen from gemmi's space-group tables.

Run with Debian's interpreter, which has gemmi:

    /usr/bin/python3 tools/make_generator_files.py [OUTPUT_DIR]

OUTPUT_DIR defaults to data/rggen next to this tool. One file is written per
space group and setting:

    rgNNN     gemmi's default setting of space group NNN (no leading zeros)
    rgNNN_1   origin choice 1 and rgNNN_2 origin choice 2, where the group has two
    rgNNN_h   hexagonal axes (centring R) and rgNNN_r rhombohedral axes, for the
              rhombohedral groups

and the table INDEX.txt of all of them (name, number, Hermann-Mauguin symbol,
setting), which `make run` copies next to them for the user to look up.

The programs build a group from its file by coset expansion: every generator
is applied, in file order, to all operations held before it, once when its
square is the identity or the matrix of an earlier generator and twice
(first power, then square) otherwise, with no test for duplicates. So a file
works only when its generators are chosen and ordered for that expansion.
For every group this tool searches a sequence of at most five generators for
which that expansion, run here exactly as the programs run it, gives as many
operations as the point group has, all of distinct rotations, and which
together with the centring vectors is gemmi's complete set of operations;
run again in the programs' double and single precision, it must give every
translation close to its exact value.
"""

import os
import struct
import sys
from fractions import Fraction

import gemmi

MAX_GENERATORS = 5
LINE_END = "\r\n"
SYMBOL_WIDTH = 20
NAME_WIDTH = 8
# The table of the files. Its name is longer than the NAME_WIDTH characters the
# programs read of a generator-file name, so no typed name can reach it.
INDEX_NAME = "INDEX.txt"
# How far a translation the programs compute may lie from its exact value.
ROUNDED_TRANSLATION_TOLERANCE = 1e-6

# The centring letters the programs know, with their vectors after the null
# vector (R is the obverse setting).
HALF, THIRD, TWO_THIRDS = Fraction(1, 2), Fraction(1, 3), Fraction(2, 3)
CENTRING_TABLE = [
    ("P", []),
    ("A", [(0, HALF, HALF)]),
    ("B", [(HALF, 0, HALF)]),
    ("C", [(HALF, HALF, 0)]),
    ("I", [(HALF, HALF, HALF)]),
    ("F", [(0, HALF, HALF), (HALF, 0, HALF), (HALF, HALF, 0)]),
    ("R", [(TWO_THIRDS, THIRD, THIRD), (THIRD, TWO_THIRDS, TWO_THIRDS)]),
]

IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


# ---------------------------------------------------------------- settings

def settings():
    """(file name, gemmi space group) for every supplied setting, by number."""
    table = list(gemmi.spacegroup_table())
    result = []
    for number in range(1, 231):
        default = gemmi.find_spacegroup_by_number(number)
        result.append((f"rg{number}", default))
        for ext in ("1", "2", "H", "R"):
            for sg in table:
                if sg.number == number and sg.hm == default.hm and sg.ext == ext:
                    result.append((f"rg{number}_{ext.lower()}", sg))
    return result


# ---------------------------------------------------------------- exact operations

def reduce_mod1(vector):
    return tuple(Fraction(x) % 1 for x in vector)


def gemmi_operation(op):
    """(rotation, translation) of a gemmi operation, exact, translation as given."""
    den = gemmi.Op.DEN
    rot = tuple(tuple(r // den for r in row) for row in op.rot)
    tra = tuple(Fraction(t, den) for t in op.tran)
    return rot, tra


def gemmi_full_set(sg):
    """gemmi's complete set of operations, translations reduced mod 1."""
    return {(rot, reduce_mod1(tra)) for rot, tra in map(gemmi_operation, sg.operations())}


def gemmi_centring(sg):
    return {reduce_mod1(Fraction(c, gemmi.Op.DEN) for c in cen)
            for cen in sg.operations().cen_ops}


def mat_mul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3))
                 for i in range(3))


def trace(a):
    return a[0][0] + a[1][1] + a[2][2]


# ---------------------------------------------------------------- the programs' expansion

def to_single(x):
    return struct.unpack("f", struct.pack("f", x))[0]


class Arithmetic:
    """The numbers an expansion is run in: `number` makes one from an
    integer, `rounded` rounds the result of every operation, `eps_tra` is the
    tolerance of the translation reduction."""

    def __init__(self, number, rounded, eps_tra):
        self.number, self.rounded, self.eps_tra = number, rounded, eps_tra


EXACT = Arithmetic(Fraction, lambda x: x, 0)
# The atom program and the path animation hold translations in double, the
# void program in single precision, each with its own reduction tolerance.
PROGRAM_ARITHMETICS = [
    Arithmetic(float, lambda x: x, 1e-15),
    Arithmetic(lambda n: to_single(float(n)), to_single, 1e-7),
]


def powers(generators, arith):
    """The powers each generator contributes: its first power, and its square
    unless the square's matrix is the identity or an earlier generator's.
    Translations are N/D in `arith`; the square's is t + R t."""
    result = []
    for g, (rot, tra) in enumerate(generators):
        t = tuple(arith.rounded(arith.number(x.numerator) / arith.number(x.denominator))
                  for x in map(Fraction, tra))
        square = mat_mul(rot, rot)
        rt = apply(rot, t, arith)
        square_t = tuple(arith.rounded(t[i] + rt[i]) for i in range(3))
        once = trace(square) == 3 or any(square == generators[h][0] for h in range(g))
        result.append([(rot, t)] if once else [(rot, t), (square, square_t)])
    return result


def apply(rot, t, arith):
    """R t, each component as the three products summed in order."""
    r = arith.rounded
    return tuple(r(r(r(rot[i][0] * t[0]) + r(rot[i][1] * t[1])) + r(rot[i][2] * t[2]))
                 for i in range(3))


def expand(generators, arith=EXACT):
    """The operations in the programs' order: each generator's powers applied
    after every operation held before it, no duplicate test; then the
    translations reduced."""
    operations = [(IDENTITY, (arith.number(0),) * 3)]
    for generator_powers in powers(generators, arith):
        held = len(operations)
        for rot, t in generator_powers:
            for m in range(held):
                op_rot, op_t = operations[m]
                moved = apply(rot, op_t, arith)
                operations.append((mat_mul(rot, op_rot),
                                   tuple(arith.rounded(moved[i] + t[i]) for i in range(3))))
    return [(rot, tuple(reduce_translation(x, arith) for x in t)) for rot, t in operations]


def expand_rotations(generators):
    """The rotations of `expand`, in the same order, without the translations
    (the search looks at these first, the exact check at everything)."""
    rotations = [IDENTITY]
    for generator_powers in powers(generators, EXACT):
        held = len(rotations)
        for rot, _ in generator_powers:
            rotations += [mat_mul(rot, rotations[m]) for m in range(held)]
    return rotations


def reduce_translation(t, arith):
    """The remainder with the sign of t (int() truncates towards zero), 0 when
    below the tolerance, negative ones + 1; no upper test."""
    remainder = arith.rounded(t - int(t))
    if abs(remainder) < arith.eps_tra:
        return arith.number(0)
    return arith.rounded(remainder + 1) if remainder < 0 else remainder


def works(generators, order, full_set, centring):
    """True when the expansion of `generators` builds exactly gemmi's group,
    and the programs' rounded arithmetic gives every translation close to its
    exact value (none left just below 1 where the exact one is 0)."""
    operations = expand(generators)
    if len(operations) != order:
        return False
    if len({rot for rot, _ in operations}) != order:
        return False
    built = {(rot, reduce_mod1(vector_sum(tra, cen))) for rot, tra in operations
             for cen in centring}
    if built != full_set:
        return False
    for arith in PROGRAM_ARITHMETICS:
        for (_, exact), (_, rounded) in zip(operations, expand(generators, arith)):
            if any(abs(float(e) - r) > ROUNDED_TRANSLATION_TOLERANCE
                   for e, r in zip(exact, rounded)):
                return False
    return True


def vector_sum(u, v):
    return tuple(x + y for x, y in zip(u, v))


# ---------------------------------------------------------------- generator search

def candidate_order(candidate):
    """Proper rotations before improper ones, and lower-order axes first: the
    order of the usual generator lists (twofold axes, then the threefold,
    then a fourfold whose square is already there, the inversion last)."""
    rot, _ = candidate
    det = (rot[0][0] * (rot[1][1] * rot[2][2] - rot[1][2] * rot[2][1])
           - rot[0][1] * (rot[1][0] * rot[2][2] - rot[1][2] * rot[2][0])
           + rot[0][2] * (rot[1][0] * rot[2][1] - rot[1][1] * rot[2][0]))
    return (det < 0, rotation_order(rot))


def rotation_order(rot):
    power, k = rot, 1
    while power != IDENTITY:
        power, k = mat_mul(power, rot), k + 1
    return k


def rotations_closed(rotations):
    return all(mat_mul(a, b) in rotations for a in rotations for b in rotations)


def steps_needed(index):
    """Generators needed at least to extend a subgroup by `index`: each one
    multiplies the count by 2 or by 3."""
    steps = 0
    for factor in (2, 3):
        while index % factor == 0:
            index, steps = index // factor, steps + 1
    return steps


def search_generators(candidates, order, full_set, centring):
    """The first sequence with the fewest generators that works, or None.

    Every prefix of the sequence must build a subgroup (its rotations closed
    and all distinct), which keeps the search small: each generator then
    extends the subgroup by index 2 or 3."""

    def extend(chosen, rotations, limit):
        if len(rotations) == order:
            return chosen if works(chosen, order, full_set, centring) else None
        if steps_needed(order // len(rotations)) > limit - len(chosen):
            return None
        for candidate in candidates:
            if candidate[0] in rotations:
                continue
            trial = chosen + [candidate]
            trial_rotations = expand_rotations(trial)
            distinct = set(trial_rotations)
            if (len(distinct) != len(trial_rotations) or order % len(distinct) != 0
                    or not rotations_closed(distinct)):
                continue
            found = extend(trial, distinct, limit)
            if found is not None:
                return found
        return None

    for limit in range(MAX_GENERATORS + 1):
        found = extend([], {IDENTITY}, limit)
        if found is not None:
            return found
    return None


def find_generators(sg):
    """(order, generators, centring vectors) for one setting; generators None
    when no sequence of at most five works."""
    ops = sg.operations()
    candidates = [gemmi_operation(op) for op in ops.sym_ops]
    candidates = [c for c in candidates if c[0] != IDENTITY]
    candidates.sort(key=candidate_order)  # stable: gemmi's order within a kind
    order = len(ops.sym_ops)
    centring = gemmi_centring(sg)
    generators = search_generators(candidates, order, gemmi_full_set(sg), centring)
    return order, generators, centring


# ---------------------------------------------------------------- file layout

def fraction_fields(t):
    """Numerator and denominator in smallest terms; 0 is written 0 1."""
    t = Fraction(t)
    return t.numerator, t.denominator


def generator_record(rot, tra):
    rows = []
    for i in range(3):
        numerator, denominator = fraction_fields(tra[i])
        rows.append("".join(f"{x:3d}" for x in rot[i]) + f" {numerator:3d}{denominator:3d}")
    return "  ".join(rows)


def centring_records(centring):
    for letter, vectors in CENTRING_TABLE:
        if centring == {(Fraction(0),) * 3} | {reduce_mod1(v) for v in vectors}:
            return [letter]
    vectors = sorted(centring - {(Fraction(0),) * 3})
    records = ["X", f"{len(vectors) + 1:3d}"]
    for vector in vectors:
        records.append("".join(f"{n:3d}{d:3d}" for n, d in map(fraction_fields, vector)))
    return records


def file_records(symbol, order, generators, centring):
    records = [symbol, f"{order:3d}", f"{len(generators):3d}"]
    records += [generator_record(rot, tra) for rot, tra in generators]
    records += centring_records(centring)
    return records


def write_file(path, records):
    with open(path, "w", newline="") as f:
        for record in records:
            f.write(record + LINE_END)


# ---------------------------------------------------------------- table of the files

def setting_text(name, sg):
    """The setting of one file in words: origin choice or axes where the group
    has two, the unique axis and cell choice of the monoclinic groups."""
    suffix = {"1": "origin choice 1", "2": "origin choice 2",
              "H": "hexagonal axes", "R": "rhombohedral axes"}
    if sg.ext in suffix:
        text = suffix[sg.ext]
        return text if "_" in name else f"{text} (as {name}_{sg.ext.lower()})"
    if sg.qualifier:
        text = f"unique axis {sg.qualifier[0]}"
        return text + (f", cell choice {sg.qualifier[1:]}" if sg.qualifier[1:] else "")
    return "-"


def short_symbol(sg):
    """The symbol without spaces and without the 1s of the monoclinic full
    symbol (P21/c); gemmi writes H for R on hexagonal axes, which is undone."""
    symbol = sg.short_name()
    return "R" + symbol[1:] if sg.ext == "H" else symbol


def index_lines(entries):
    header = [
        "Generator files in this directory, one line each (made by",
        "tools/make_generator_files.py from gemmi's space-group tables).",
        "Type the name of the first column at the prompt",
        '"Name of the file with space-group generators ?".',
        "",
        "Where a group has two origin choices, or hexagonal and rhombohedral axes,",
        "rgNNN is the same setting as rgNNN_1 or rgNNN_h. The monoclinic groups are",
        "given with unique axis b (cell choice 1), the orthorhombic ones in their",
        "standard setting (axes a b c).",
        "",
    ]
    rows = [("name", "number", "symbol", "short", "setting")]
    rows += [(name, str(sg.number), sg.hm, short_symbol(sg), setting_text(name, sg))
             for name, sg in entries]
    widths = [max(len(row[k]) for row in rows) for k in range(4)]
    lines = ["  ".join(row[k].ljust(widths[k]) for k in range(4)) + "  " + row[4]
             for row in rows]
    lines.insert(1, "-" * max(len(line) for line in lines))
    return header + lines


def write_index(path, entries):
    with open(path, "w", newline="") as f:
        f.write("".join(line.rstrip() + "\n" for line in index_lines(entries)))


# ---------------------------------------------------------------- main

def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = argv[1] if len(argv) > 1 else os.path.join(here, "..", "data", "rggen")
    os.makedirs(out_dir, exist_ok=True)
    written, failed, entries = 0, [], []
    for name, sg in settings():
        symbol = sg.xhm()
        assert len(name) <= NAME_WIDTH, name
        assert len(symbol) <= SYMBOL_WIDTH, symbol
        order, generators, centring = find_generators(sg)
        if generators is None:
            failed.append(f"{name} ({symbol})")
            continue
        write_file(os.path.join(out_dir, name), file_records(symbol, order, generators, centring))
        entries.append((name, sg))
        written += 1
    write_index(os.path.join(out_dir, INDEX_NAME), entries)
    print(f"{written} generator files and their table {INDEX_NAME} written to "
          f"{os.path.normpath(out_dir)}")
    if failed:
        print("no sequence of at most five generators found for: " + ", ".join(failed))
        return 1
    print("every group has a sequence of at most five generators")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
