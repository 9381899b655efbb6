"""One run of a program of the package as a user at the keyboard makes it,
for the reference checks: in a fresh working directory holding the data
directories and the supplied generator files, with the typed answers as
standard input and no display, so that a drawing goes to picture files."""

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


def run_program(programs, source, program, typed, files):
    """Runs `program` from the folder `programs` on the answers `typed`, the
    generator files taken from `source`/data/rggen. Returns what it printed
    and the records of each of `files` (paths in the working directory,
    such as "zetoprnt/NAME"). A run that ends with another status than 0
    raises RuntimeError."""
    work = tempfile.mkdtemp(prefix=f"{program}-reference-")
    try:
        for d in DATA_DIRECTORIES:
            os.mkdir(os.path.join(work, d))
        rggen = os.path.join(source, "data", "rggen")
        for f in os.listdir(rggen):
            shutil.copy(os.path.join(rggen, f), os.path.join(work, "rggen", f))
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        result = subprocess.run([os.path.join(programs, program)], cwd=work, env=env,
                                input=typed, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise RuntimeError(f"{program} ended with {result.returncode}: {result.stderr}")
        return result.stdout, [records(os.path.join(work, f)) for f in files]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def program_and_source_folders():
    """The --programs and --source folders of a check's command line."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--programs", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    return os.path.abspath(args.programs), os.path.abspath(args.source)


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
