#!/usr/bin/env python3
# Writes cp932.tsv, the reference mapping of Windows code page 932 that tst_textcodec checks the
# codec against. Python's own "cp932" codec carries Microsoft's table (with the five single bytes
# 0x80, 0xA0, 0xFD-0xFF that Windows maps to U+0080 and U+F8F0-U+F8F3, and the user-defined area
# 0xF040-0xF9FC as U+E000-U+E757), so it gives the decode direction. For characters with several
# codes it writes the lowest, which is not what Windows writes: where a character has both an
# NEC-selected IBM code (rows ED/EE) and an IBM code (rows FA-FC), Windows writes the IBM code
# (U+FF07 as FA 56, not EE FB), and so do ICU's "windows-31j" and glibc. The double-byte codes of
# the encode direction are therefore ICU's (through its uconv tool), kept only where they read
# back as the same character. The data was made with:
#
#     python3 tests/lyrics/data/make_cp932_table.py > tests/lyrics/data/cp932.tsv
#
# Lines:  "D <bytes> <code point>"  every single byte and every double-byte code that decodes;
#         "E <code point> <bytes>"  every BMP character the code page holds, with the bytes
#                                   Windows writes for it (for duplicates, the preferred code).
# Bytes and code points are upper-case hex. Codes missing from the D lines do not decode.

import subprocess
import sys


def icu_codes(chars):
    """The bytes ICU's windows-31j writes for each character, one call for all of them."""
    text = "".join(c + "\n" for c in chars).encode("utf-8")
    out = subprocess.run(["uconv", "-c", "-f", "utf-8", "-t", "windows-31j"], input=text,
                         capture_output=True, check=True).stdout
    lines = out.split(b"\n")
    return dict(zip(chars, lines))


def decode(b):
    try:
        s = b.decode("cp932")
    except UnicodeDecodeError:
        return None
    return s if len(s) == 1 else None


def main():
    out = []
    for b in range(0x100):
        s = decode(bytes([b]))
        if s is not None:
            out.append("D %02X %04X" % (b, ord(s)))
    for lead in range(0x81, 0x100):
        if decode(bytes([lead])) is not None:
            continue
        for trail in range(0x40, 0x100):
            s = decode(bytes([lead, trail]))
            if s is not None:
                out.append("D %02X%02X %04X" % (lead, trail, ord(s)))
    encoded = []
    for cp in range(0x10000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        try:
            encoded.append((chr(cp), chr(cp).encode("cp932")))
        except UnicodeEncodeError:
            continue
    icu = icu_codes([c for c, b in encoded if len(b) == 2])
    changed = 0
    for c, b in encoded:
        i = icu.get(c)
        if i is not None and len(i) == 2 and i != b and decode(i) == c:
            b = i
            changed += 1
        out.append("E %04X %s" % (ord(c), b.hex().upper()))
    print("\n".join(out))
    print("%d duplicates written as ICU writes them" % changed, file=sys.stderr)


main()
