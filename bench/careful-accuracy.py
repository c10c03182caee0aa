#!/usr/bin/env python3
"""Accuracy of careful detection on held-out short files, beside the default
detection and, where installed, enca and uchardet.

The files are cut from the Lithuanian texts of Firefox ESR's language pack
(Debian package firefox-esr-l10n-lt), which the model of careful detection
never saw (it is built from LibreOffice's, see scripts/build-lithuanian-model.py).
Each piece holds at least one Lithuanian letter and is written in the nine
encodings with the system's iconv (characters a code page lacks are
transliterated, as `iconv -c -t CODE//TRANSLIT` does): ASCII, CP775, CP770,
CP771 (KBL), CP1257, ISO-8859-13, ISO-8859-4, UTF-8 with and without a byte
order mark. Sizes go from 64 to 32768 characters (the size of the
single-byte files). The files are generated under --work and not kept in the
repository; the same --seed gives the same files.

    apt-get download firefox-esr-l10n-lt    # or install it
    bench/careful-accuracy.py --cli build/cli/trelvane-cli --deb firefox-esr-l10n-lt_*.deb

Prints Markdown tables: accuracy by encoding, by size, and careful detection
by both.
"""

import argparse
import glob
import io
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

PACKAGE = "firefox-esr-l10n-lt"
LANGUAGE_PACK = "usr/lib/firefox-esr/browser/extensions/langpack-lt@firefox-esr.mozilla.org.xpi"
LETTERS = set("ĄČĘĖĮŠŲŪŽąčęėįšųūž")
SIZES = [64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768]

# (name, iconv code or None for UTF-8, expected CharsetIndex)
ENCODINGS = [
    ("ASCII", "ASCII", 0),
    ("775", "CP775", 1),
    ("770", "CP770", 2),
    ("KBL (771)", "CP771", 3),
    ("1257", "CP1257", 4),
    ("ISO-8859-13", "ISO-8859-13", 4),
    ("ISO-8859-4", "ISO-8859-4", 5),
    ("UTF-8 BOM", None, 6),
    ("UTF-8", None, 7),
]

# What the general-purpose detectors answer, as a CharsetIndex. They do not
# tell a byte order mark apart, so UTF-8 counts as right for UTF-8 BOM files.
PEER_NAMES = {
    "ASCII": 0, "US-ASCII": 0, "ANSI_X3.4-1968": 0,
    "IBM775": 1, "CP775": 1,
    "CP770": 2, "CP771": 3, "CP773": 3, "KBL": 3,
    "CP1257": 4, "WINDOWS-1257": 4, "ISO-8859-13": 4,
    "ISO-8859-4": 5,
    "UTF-8": 7,
}


def read_language_pack(root):
    path = os.path.join(root, LANGUAGE_PACK)
    if not os.path.exists(path):
        sys.exit(f"no {path}; install {PACKAGE} or pass --deb")
    messages = []
    with zipfile.ZipFile(path) as pack:
        for name in sorted(pack.namelist()):
            if not name.endswith((".ftl", ".properties")):
                continue
            for line in io.TextIOWrapper(pack.open(name), encoding="utf-8"):
                line = line.rstrip("\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                match = re.match(r"\s*[-.\w]+\s*=\s*(.*)$", line)
                value = match.group(1) if match else (line.strip() if line[:1].isspace() else "")
                value = re.sub(r"\{[^}]*\}|<[^>]*>|%(\d\$)?[SsdI]", " ", value)
                value = re.sub(r"[ \t]+", " ", value).strip()
                if value:
                    messages.append(value)
    return messages


def pieces(messages, rng, per_size):
    """Pieces of each size that start at a message and hold a letter."""
    starts = []
    text = ""
    for message in messages:
        starts.append(len(text))
        text += message + "\n"
    result = []
    for size in SIZES:
        made = 0
        for _ in range(per_size * 50):
            if made == per_size:
                break
            start = rng.choice(starts)
            piece = text[start:start + size]
            if len(piece) == size and LETTERS & set(piece):
                result.append((size, piece))
                made += 1
    return result


def encode(text, code):
    if code is None:
        return text.encode("utf-8")
    env = dict(os.environ, LC_ALL="C.UTF-8")
    return subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", code + "//TRANSLIT"],
                          input=text.encode("utf-8"), capture_output=True, env=env).stdout


def write_files(work, samples):
    files = []  # (path, encoding name, expected, size)
    for n, (size, text) in enumerate(samples):
        for name, code, expected in ENCODINGS:
            data = encode(text, code)
            if expected == 6:
                data = b"\xef\xbb\xbf" + data
            path = os.path.join(work, f"{n:05d}-{size}-{re.sub(r'[^0-9A-Za-z-]', '', name)}.txt")
            with open(path, "wb") as f:
                f.write(data)
            files.append((path, name, expected, size))
    return files


def run_trelvane(cli, paths):
    careful, vote = {}, {}
    for start in range(0, len(paths), 500):
        batch = paths[start:start + 500]
        out = subprocess.run([cli, "detect", "--careful", "--json"] + batch,
                             capture_output=True, check=True, text=True).stdout
        for line in out.splitlines():
            record = json.loads(line)
            careful[record["file"]] = record["index"]
            vote[record["file"]] = record["vote"]["index"]
    return careful, vote


def run_peer(command, paths):
    answers = {}
    for path in paths:
        out = subprocess.run(command + [path], capture_output=True, text=True).stdout.strip()
        answers[path] = PEER_NAMES.get(out.split(":")[-1].strip().upper(), -2)
    return answers


def percent(right, total):
    return f"{100.0 * right / total:.1f}" if total else "-"


def table(title, keys, files, detectors, key_of):
    lines = [f"| {title} | " + " | ".join(name for name, _ in detectors) + " |",
             "|---|" + "---:|" * len(detectors)]
    totals = [0] * len(detectors)
    for key in keys:
        chosen = [f for f in files if key_of(f) == key]
        cells = []
        for i, (_, answers) in enumerate(detectors):
            right = sum(answers[f[0]] == f[2] for f in chosen)
            totals[i] += right
            cells.append(percent(right, len(chosen)))
        lines.append(f"| {key} | " + " | ".join(cells) + " |")
    lines.append("| all | " + " | ".join(f"**{percent(t, len(files))}**" for t in totals) + " |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default="build/cli/trelvane-cli")
    parser.add_argument("--deb", help=f"a {PACKAGE} package file instead of the installed one")
    parser.add_argument("--work", default="build/careful-accuracy")
    parser.add_argument("--per-size", type=int, default=100, help="pieces per size")
    parser.add_argument("--seed", type=int, default=16)
    parser.add_argument("--no-peers", action="store_true", help="leave enca and uchardet out")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as unpacked:
        root = "/"
        if args.deb:
            subprocess.run(["dpkg-deb", "-x", args.deb, unpacked], check=True)
            root = unpacked
        messages = read_language_pack(root)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    files = write_files(args.work, pieces(messages, random.Random(args.seed), args.per_size))
    paths = [f[0] for f in files]

    careful, vote = run_trelvane(args.cli, paths)
    detectors = [("careful", careful), ("default", vote)]
    if shutil.which("enca") and not args.no_peers:
        enca = run_peer(["enca", "-L", "lithuanian", "-i"], paths)
        detectors.append(("enca", enca))
    if shutil.which("uchardet") and not args.no_peers:
        detectors.append(("uchardet", run_peer(["uchardet"], paths)))
    # The peers do not name a byte order mark.
    for name, answers in detectors[2:]:
        for path, _, expected, _ in files:
            if expected == 6 and answers[path] == 7:
                answers[path] = 6

    print(f"{len(files)} files: {len(files) // len(ENCODINGS)} pieces of Firefox ESR's "
          f"Lithuanian texts in {len(ENCODINGS)} encodings, seed {args.seed}.\n")
    print(table("encoding", [e[0] for e in ENCODINGS], files, detectors, lambda f: f[1]))
    print()
    print(table("size", SIZES, files, detectors, lambda f: f[3]))
    print()
    lines = ["| careful, % | " + " | ".join(str(s) for s in SIZES) + " |",
             "|---|" + "---:|" * len(SIZES)]
    for name, _, _ in ENCODINGS:
        cells = []
        for size in SIZES:
            chosen = [f for f in files if f[1] == name and f[3] == size]
            cells.append(percent(sum(careful[f[0]] == f[2] for f in chosen), len(chosen)))
        lines.append(f"| {name} | " + " | ".join(cells) + " |")
    print("\n".join(lines))
    misses = [f for f in files if careful[f[0]] != f[2]]
    if misses:
        print(f"\nCareful misses ({len(misses)}), first ones:")
        for path, name, expected, size in misses[:20]:
            print(f"  {path}: {name}, chose {careful[path]}")


if __name__ == "__main__":
    main()
