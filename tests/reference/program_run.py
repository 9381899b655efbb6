"""One run of a program of the package as a user at the keyboard makes it,
for the reference checks: in a fresh working directory holding the data
directories and the supplied generator files, with the typed answers as
standard input and no display, so that a drawing goes to picture files;
or several programs one after the other in one such directory. Also the
rule by which a listed number agrees with a reference value, and the
report of the differences."""

import argparse
import os
import shutil
import subprocess
import tempfile

DATA_DIRECTORIES = ("zetodata", "zetoprnt", "zetovoid", "kavoprnt", "ruvadata", "rggen")


def records(path):
    """The records of a text file written by the programs (CR LF ends)."""
    with open(path, newline="") as f:
        return f.read().replace("\r\n", "\n").split("\n")[:-1]


class WorkingDirectory:
    """A fresh working directory holding the data directories and the supplied
    generator files (taken from `source`/data/rggen; only those named in
    `generators`, where given), in which programs from the folder `programs`
    run one after the other, as a user runs zeto95 and then kavo95 on what it
    wrote. Removed on leaving the `with` block."""

    def __init__(self, programs, source, prefix="reference-", generators=None):
        self.programs = programs
        self.path = tempfile.mkdtemp(prefix=prefix)
        try:
            for d in DATA_DIRECTORIES:
                os.mkdir(os.path.join(self.path, d))
            rggen = os.path.join(source, "data", "rggen")
            for f in os.listdir(rggen) if generators is None else generators:
                shutil.copy(os.path.join(rggen, f), os.path.join(self.path, "rggen", f))
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)

    def run(self, program, typed, timeout=60, check=True):
        """Runs `program` on the answers `typed` with no display; returns the
        finished process (what it printed is its `stdout`). With `check`, a
        run that ends with another status than 0 raises RuntimeError."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        result = subprocess.run([os.path.join(self.programs, program)], cwd=self.path, env=env,
                                input=typed, capture_output=True, text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{program} ended with {result.returncode}: {result.stderr}")
        return result

    def records(self, name):
        """The records of the file `name` (such as "zetovoid/NAME")."""
        return records(os.path.join(self.path, name))

    def exists(self, name):
        return os.path.exists(os.path.join(self.path, name))

    def remove(self, name):
        """Deletes the file `name` if it is there, so that the next run writes
        it afresh."""
        try:
            os.remove(os.path.join(self.path, name))
        except FileNotFoundError:
            pass


def run_program(programs, source, program, typed, files):
    """Runs `program` from the folder `programs` on the answers `typed` in a
    fresh working directory, the generator files taken from
    `source`/data/rggen. Returns what it printed and the records of each of
    `files` (paths in the working directory, such as "zetoprnt/NAME"). A run
    that ends with another status than 0 raises RuntimeError."""
    with WorkingDirectory(programs, source, prefix=f"{program}-reference-") as work:
        screen = work.run(program, typed).stdout
        return screen, [work.records(f) for f in files]


def program_and_source_folders():
    """The --programs and --source folders of a check's command line."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--programs", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    return os.path.abspath(args.programs), os.path.abspath(args.source)


# A listed value is the reference rounded to the unit of its last printed
# digit: it lies within half a unit, plus this fraction of a unit, so that a
# reference value on a rounding boundary may be rounded either way (the
# programs list some values from single-precision tables).
ROUNDING_SLACK = 0.05


def printed_agrees(listed, reference, unit):
    """Whether the listed number is the reference value rounded to `unit`."""
    return abs(listed - reference) <= (0.5 + ROUNDING_SLACK) * unit


def report(failures, agreement):
    """Prints the differences found, or `agreement` when there are none, and
    returns the check's exit status."""
    if failures:
        print(f"{len(failures)} differences:")
        for f in failures:
            print("  " + f)
        return 1
    print(agreement)
    return 0
