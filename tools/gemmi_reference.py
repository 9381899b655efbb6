#!/usr/bin/python3
"""Prints gemmi's complete set of operations for generator-file names.

Run with Debian's interpreter, which has gemmi:

    /usr/bin/python3 tools/gemmi_reference.py DIRECTORY
    /usr/bin/python3 tools/gemmi_reference.py NAME [NAME ...]

With a directory, every file name in it is taken; anything else is taken as
a name. One line per name:

    NAME<TAB>op;op;...

each op twelve integers "r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3", the
translation in units of 1/24 reduced to 0..23; all centrings applied, the ops
sorted. The group is taken from the name alone, never from the file's
content, so that the files can be checked against it:

    rgNNN      gemmi's default setting of space group NNN
    rgNNN_1/2  origin choice 1 or 2 of that setting
    rgNNN_h/r  hexagonal or rhombohedral axes of that setting

A name that follows none of these rules, or names a setting gemmi does not
have, is reported on standard error and makes the exit status 1.
"""

import os
import re
import sys

import gemmi

# The documents beside the generator files in their directory.
DOCUMENTS = ("README.md", "INDEX.txt")
NAME_PATTERN = re.compile(r"rg([1-9][0-9]*)(?:_([12hr]))?")


def space_group_for_name(name):
    match = NAME_PATTERN.fullmatch(name)
    if match is None or not 1 <= int(match.group(1)) <= 230:
        raise ValueError(f"{name}: not a generator-file name")
    default = gemmi.find_spacegroup_by_number(int(match.group(1)))
    setting = match.group(2)
    if setting is None:
        return default
    for sg in gemmi.spacegroup_table():
        if sg.number == default.number and sg.hm == default.hm and sg.ext == setting.upper():
            return sg
    raise ValueError(f"{name}: {default.hm} has no setting {setting}")


def operation_fields(op):
    den = gemmi.Op.DEN
    rot = [r // den for row in op.rot for r in row]
    tra = [t % den for t in op.tran]
    return tuple(rot + tra)


def reference_line(name):
    ops = sorted({operation_fields(op) for op in space_group_for_name(name).operations()})
    return name + "\t" + ";".join(" ".join(map(str, op)) for op in ops)


def names_from_arguments(arguments):
    names = []
    for argument in arguments:
        if os.path.isdir(argument):
            names += sorted(entry for entry in os.listdir(argument)
                            if os.path.isfile(os.path.join(argument, entry))
                            and not entry.startswith(".") and entry not in DOCUMENTS)
        else:
            names.append(argument)
    return names


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    status = 0
    for name in names_from_arguments(argv[1:]):
        try:
            print(reference_line(name))
        except ValueError as error:
            print(error, file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
