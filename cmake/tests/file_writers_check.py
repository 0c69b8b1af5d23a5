#!/usr/bin/env python3
"""Every file the suite writes goes through platform/file's WholeFile / WriteWholeFile: whole on the
disk or absent, and a full disk never reported as a success. This check fails when a source outside
platform/file opens a file for writing another way, naming each offender as file:line.

Usage:
  file_writers_check.py <source tree>          proves the scanner on its fixture, then checks the tree
  file_writers_check.py --scan <source tree>   checks the tree only

What counts as opening a file for writing (comments and preprocessor lines left out):
  - QSaveFile (its commit() says yes after a flush a full disk refused);
  - a QIODevice / QFile / QFileDevice open mode that writes (WriteOnly, ReadWrite, Append, Truncate,
    NewOnly), wherever it is written;
  - std::ofstream, std::fstream;
  - fopen / freopen / fdopen with a mode that is not a plain read ("r", "rb");
  - POSIX open / openat / creat with a writing flag (O_WRONLY, O_RDWR, O_CREAT, O_APPEND, O_TRUNC);
  - QFile::copy (a copy is a write, made outside WholeFile);
  - a printer's setOutputFileName (the printer would write the PDF itself);
  - libzip's zip_open creating or truncating an archive file.

Allowed by rule, since what is checked is the system's own writes:
  - platform/file/, the one place that writes files;
  - test code: folders named tests/ (fixtures the tests build) and testing/ (test support such as the
    full file system the tests write on);
  - bench/: measuring programs that write their own loads, never shipped;
  - the build folders and cmake/ (this check's own fixture).
Other exceptions are named below, each with its reason. An exception that no longer matches any line
fails the check too: the list says only what is true of the tree.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".h", ".hpp")

# Folders skipped wherever they are (test code), and at the root only.
SKIPPED_ANYWHERE = {"tests", "testing"}
SKIPPED_AT_ROOT = {"bench", "cmake", "scripts", "docs", ".ci", ".git"}
SKIPPED_PATHS = {"platform/file"}

WRITERS = [
    ("QSaveFile", re.compile(r"\bQSaveFile\b")),
    ("a write open mode",
     re.compile(r"\b(QIODevice|QFile|QFileDevice|QIODeviceBase)::(OpenModeFlag::)?"
                r"(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b")),
    ("std::ofstream", re.compile(r"\b(std::)?(basic_)?(ofstream|fstream)\b")),
    ("POSIX open for writing",
     re.compile(r"\b(open|openat|open64)\s*\(.*\bO_(WRONLY|RDWR|CREAT|APPEND|TRUNC)\b")),
    ("creat", re.compile(r"\bcreat\s*\(")),
    ("QFile::copy", re.compile(r"\bQFile::copy\s*\(")),
    ("setOutputFileName", re.compile(r"\bsetOutputFileName\s*\(")),
    ("zip_open creating", re.compile(r"\bzip_open\s*\(.*\bZIP_(CREATE|TRUNCATE)\b")),
]
FOPEN = re.compile(r"\b(fopen|fopen64|freopen|fdopen)\s*\(")
READ_MODE = re.compile(r'^"r[bt]?"$')
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')

# (path, a regular expression the line matches, why this write may stay as it is)
EXCEPTIONS = [
    ("platform/log/log_file.cpp", r"O_WRONLY \| O_APPEND",
     "the program's own log: lines appended one by one to an owner-only file that is never handed to "
     "the user; a line a full disk refuses is lost alone, and the log never throws"),
    ("framework/instance_controller.cpp", r"O_RDWR \| O_CREAT",
     "the single-instance lock: an empty file held open and locked, into which nothing is written"),
    ("platform/config/ini_file.cpp", r"O_WRONLY \| O_CREAT \| O_EXCL",
     "settings and secret files: a temporary file owner-only from its creation (which QSaveFile cannot "
     "promise a new file), every write, the sync and the close checked, then renamed over the target: "
     "the same whole-or-nothing write, with the permission a secret needs"),
    ("platform/zip/zip_archive.cpp", r"openat\(",
     "an extraction writes several files put in place together or not at all: each one streamed to "
     "a temporary file opened relative to the folder without following links, synced and checked "
     "before any takes its name"),
    ("mirelo/save_restore.cpp", r"QIODevice::Append",
     "the account's rights added at the end of the dump the server's tool wrote, a private work file; "
     "the write and its flush are checked and the dump is checked again when it is read"),
    ("mirelo/mirelo_main.cpp", r"O_WRONLY \| O_CREAT \| O_EXCL",
     "the option file that gives the server's tools the password for one run: owner-only from its "
     "creation, its write and close checked, removed after the run"),
]


def strip_comments(text):
    """The text without its // and /* */ comments, line breaks kept; string literals left whole."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def sources(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        rel = "" if rel == "." else rel
        kept = []
        for d in dirs:
            path = f"{rel}/{d}" if rel else d
            if d in SKIPPED_ANYWHERE or path in SKIPPED_PATHS:
                continue
            if not rel and (d in SKIPPED_AT_ROOT or d.startswith("build")):
                continue
            kept.append(d)
        dirs[:] = sorted(kept)
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                yield (f"{rel}/{f}" if rel else f), os.path.join(folder, f)


def writes_in(line):
    if line.lstrip().startswith("#"):
        return []  # an #include names a header; the use is found where it is
    found = [what for what, pattern in WRITERS if pattern.search(line)]
    m = FOPEN.search(line)
    if m:
        modes = STRING.findall(line[m.end():])
        if not modes or not all(READ_MODE.match(s) for s in modes[-1:]):
            found.append(m.group(1) + " for writing")
    return found


def scan(root, exceptions):
    """The offenders of the tree as (path, line number, what, text), and the exceptions used."""
    offenders, used = [], set()
    for rel, path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = strip_comments(f.read()).split("\n")
        for number, line in enumerate(lines, 1):
            found = writes_in(line)
            if not found:
                continue
            allowed = [k for k, (p, rx, _) in enumerate(exceptions) if p == rel and re.search(rx, line)]
            if allowed:
                used.update(allowed)
                continue
            offenders.append((rel, number, ", ".join(found), line.strip()))
    return offenders, used


def check_tree(root):
    offenders, used = scan(root, EXCEPTIONS)
    stale = [EXCEPTIONS[k] for k in range(len(EXCEPTIONS)) if k not in used]
    for rel, number, what, text in offenders:
        print(f"{rel}:{number}: {what}: {text}")
    for p, rx, _ in stale:
        print(f"{p}: the exception /{rx}/ matches no line any more: remove it from {__file__}")
    if offenders:
        print(f"{len(offenders)} file write(s) outside platform/file's WholeFile / WriteWholeFile: "
              "write the file through WholeFile (whole or not at all, a full disk an error), or name "
              "the exception with its reason in this check.")
    return not offenders and not stale


# The fixture's offenders: every way of writing, once each; its other files write nothing or are
# allowed by rule.
FIXTURE_EXPECTED = [
    ("ledrin/demo/writer.cpp", 9, "QSaveFile"),
    ("ledrin/demo/writer.cpp", 14, "a write open mode"),
    ("ledrin/demo/writer.cpp", 17, "a write open mode"),
    ("ledrin/demo/writer.cpp", 21, "std::ofstream"),
    ("ledrin/demo/writer.cpp", 25, "fopen for writing"),
    ("ledrin/demo/writer.cpp", 29, "POSIX open for writing"),
    ("ledrin/demo/writer.cpp", 33, "QFile::copy"),
    ("ledrin/demo/writer.cpp", 36, "setOutputFileName"),
]


def prove_on_fixture():
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "file_writers_check")
    offenders, _ = scan(fixture, [])
    got = [(rel, number, what) for rel, number, what, _ in offenders]
    if got != FIXTURE_EXPECTED:
        print("The check does not find the fixture's offenders as expected.")
        print("expected:", *FIXTURE_EXPECTED, sep="\n  ")
        print("found:", *got, sep="\n  ")
        return False
    print(f"File-writers check: the fixture's {len(got)} offenders found, its readers and allowed files passed")
    return True


def main(argv):
    if len(argv) == 3 and argv[1] == "--scan":
        return 0 if check_tree(argv[2]) else 1
    if len(argv) != 2:
        print(__doc__)
        return 2
    if not prove_on_fixture():
        return 1
    return 0 if check_tree(argv[1]) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
