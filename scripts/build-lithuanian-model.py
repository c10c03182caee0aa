#!/usr/bin/env python3
"""Builds engine/detect/src/lithuanian_model.cpp, the letter-pair model of careful
detection, from the Lithuanian texts of LibreOffice's language pack.

The text is the Lithuanian side (msgstr) of every message catalogue of the
Debian package libreoffice-l10n-lt. Only this script needs the package; the
build uses the generated file, which is committed.

    # with the package installed (apt-get install libreoffice-l10n-lt):
    scripts/build-lithuanian-model.py
    # or from the package file alone (apt-get download libreoffice-l10n-lt):
    scripts/build-lithuanian-model.py --deb libreoffice-l10n-lt_*.deb

The model: every character is folded to one of a few symbols (the letters
a-z and ą č ę ė į š ų ū ž in either case, space, digit, ASCII punctuation,
typographic marks (quotes, dashes, the ellipsis), other symbols
(box-drawing pieces, signs, rare marks), a foreign letter, and junk: controls
and unassigned codes). The table holds
round(8 * log2 P(next symbol | symbol)) with add-half smoothing. For every
single-byte CharsetIndex 1..5 the script also maps each byte 0x80..0xFF to the
symbol it reads as, using the system's iconv for each code page the charset
stands for (where those code pages differ, the reading that is more frequent
in Lithuanian text wins).
"""

import argparse
import glob
import math
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
from gettext import GNUTranslations

PACKAGE = "libreoffice-l10n-lt"
CATALOGUES = "usr/lib/libreoffice/program/resource/lt/LC_MESSAGES/*.mo"

LITHUANIAN = "ąčęėįšųūž"
LATIN = "abcdefghijklmnopqrstuvwxyz"
SYMBOLS = (["space", "digit"] + list(LATIN) + list(LITHUANIAN) + list(LATIN.upper()) +
           list(LITHUANIAN.upper()) + ["punct", "typographic", "symbol", "foreign", "junk"])
SPACE, DIGIT = 0, 1
PUNCT, TYPOGRAPHIC, SYMBOL, FOREIGN, JUNK = range(len(SYMBOLS) - 5, len(SYMBOLS))
# The punctuation of typeset text beyond ASCII: quotation marks, dashes, the
# ellipsis. Rarer marks count as symbols.
TYPOGRAPHIC_MARKS = "„“”‘’«»–—…"
SCALE = 8       # table entries are SCALE * log2 P
SMOOTHING = 0.5

# CharsetIndex -> the code pages it stands for (iconv names).
CHARSETS = {
    1: ["CP775", "CP772", "CP774"],
    2: ["CP770"],
    3: ["CP771", "CP773"],
    4: ["CP1257", "ISO-8859-13"],
    5: ["ISO-8859-4"],
}


def symbol_of(ch):
    if ch in LATIN + LITHUANIAN + LATIN.upper() + LITHUANIAN.upper():
        return SYMBOLS.index(ch)
    if unicodedata.category(ch) == "Cc" and ch not in "\t\n\v\f\r":
        return JUNK
    if ch.isspace():
        return SPACE
    if "0" <= ch <= "9":
        return DIGIT
    category = unicodedata.category(ch)
    if category[0] == "L":
        return FOREIGN
    if ch < "\x80":
        return PUNCT
    if ch in TYPOGRAPHIC_MARKS:
        return TYPOGRAPHIC
    if category[0] in "PSNZ":
        return SYMBOL  # box drawing, arrows, signs: rare in running text
    return JUNK


def clean(text):
    # Mnemonic markers, placeholders and markup are not prose.
    text = re.sub(r"<[^>]*>", " ", text)
    text = re.sub(r"\$\([A-Za-z0-9_]+\)|%[A-Za-z0-9_]+%?|\{[^}]*\}", " ", text)
    return text.replace("~", "").replace("_", "")


def read_catalogues(root):
    texts = []
    files = sorted(glob.glob(os.path.join(root, CATALOGUES)))
    if not files:
        sys.exit(f"no message catalogues under {root}; install {PACKAGE} or pass --deb")
    for name in files:
        with open(name, "rb") as f:
            catalogue = GNUTranslations(f)._catalog
        for key, value in sorted(catalogue.items(), key=lambda kv: str(kv[0])):
            if key != "" and value:
                texts.append(clean(value))
    return texts


def pair_counts(texts):
    counts = [[0] * len(SYMBOLS) for _ in SYMBOLS]
    unigrams = [0] * len(SYMBOLS)
    for text in texts:
        previous = SPACE  # each message starts a line
        for ch in text + "\n":
            symbol = symbol_of(ch)
            counts[previous][symbol] += 1
            unigrams[symbol] += 1
            previous = symbol
    return counts, unigrams


def score_table(counts):
    table = []
    for row in counts:
        total = sum(row) + SMOOTHING * len(SYMBOLS)
        table.append([round(SCALE * math.log2((n + SMOOTHING) / total)) for n in row])
    return table


def decode_byte(code_page, byte):
    result = subprocess.run(["iconv", "-f", code_page, "-t", "UTF-8"], input=bytes([byte]),
                            capture_output=True)
    if result.returncode != 0:
        return None
    text = result.stdout.decode("utf-8")
    return text if len(text) == 1 else None


def byte_symbols(unigrams):
    maps = {}
    for charset, code_pages in CHARSETS.items():
        row = []
        for byte in range(0x80, 0x100):
            readings = [decode_byte(code_page, byte) for code_page in code_pages]
            symbols = [symbol_of(ch) for ch in readings if ch is not None] or [JUNK]
            row.append(max(symbols, key=lambda s: (unigrams[s] if s != JUNK else -1, -s)))
        maps[charset] = row
    return maps


def package_version(deb):
    if deb:
        return subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True,
                              text=True, check=True).stdout.strip()
    result = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", PACKAGE],
                            capture_output=True, text=True)
    return result.stdout.strip() or "unknown"


def write_model(path, version, characters, table, maps):
    names = ", ".join(s if len(s) == 1 else f"<{s}>" for s in SYMBOLS)
    out = []
    out.append("// Generated by scripts/build-lithuanian-model.py from the Lithuanian texts of")
    out.append(f"// {PACKAGE} {version} ({characters} characters). Do not edit.")
    out.append("#include \"lithuanian_model.h\"")
    out.append("")
    out.append("namespace trelvane::detail {")
    out.append("")
    out.append("// One table row a line.")
    out.append("// clang-format off")
    out.append(f"// Symbols: {names}.")
    out.append(f"static_assert(kModelSymbolCount == {len(SYMBOLS)});")
    out.append("")
    out.append(f"// {SCALE} * log2 P(column symbol follows row symbol).")
    out.append("const std::int16_t kModelPairScore[kModelSymbolCount][kModelSymbolCount] = {")
    for symbol, row in zip(SYMBOLS, table):
        cells = ", ".join(f"{v:4d}" for v in row)
        out.append(f"    {{{cells}}},  // {symbol}")
    out.append("};")
    out.append("")
    out.append("// The symbol of each byte 0x80..0xFF, by single-byte CharsetIndex 1..5.")
    out.append("const std::uint8_t kModelHighByteSymbol[5][128] = {")
    for charset, row in maps.items():
        out.append(f"    {{  // {'/'.join(CHARSETS[charset])}")
        for start in range(0, 128, 16):
            cells = ", ".join(f"{v:2d}" for v in row[start:start + 16])
            out.append(f"        {cells},  // {0x80 + start:02X}")
        out.append("    },")
    out.append("};")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace trelvane::detail")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--deb", help=f"a {PACKAGE} package file to read instead of the "
                        "installed package")
    parser.add_argument("--output", default=os.path.join(here, "..", "engine", "detect", "src",
                                                         "lithuanian_model.cpp"))
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as unpacked:
        root = "/"
        if args.deb:
            subprocess.run(["dpkg-deb", "-x", args.deb, unpacked], check=True)
            root = unpacked
        texts = read_catalogues(root)
    counts, unigrams = pair_counts(texts)
    characters = sum(len(t) for t in texts)
    write_model(args.output, package_version(args.deb), characters, score_table(counts),
                byte_symbols(unigrams))
    print(f"{args.output}: {len(texts)} messages, {characters} characters")


if __name__ == "__main__":
    main()
