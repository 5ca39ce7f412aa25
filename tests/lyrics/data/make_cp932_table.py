#!/usr/bin/env python3
# Writes cp932.tsv, the reference mapping of Windows code page 932 that tst_textcodec checks the
# codec against. Python's own "cp932" codec carries Microsoft's table (with the five single bytes
# 0x80, 0xA0, 0xFD-0xFF that Windows maps to U+0080 and U+F8F0-U+F8F3, and the user-defined area
# 0xF040-0xF9FC as U+E000-U+E757), so the data was made once with:
#
#     python3 tests/lyrics/data/make_cp932_table.py > tests/lyrics/data/cp932.tsv
#
# Lines:  "D <bytes> <code point>"  every single byte and every double-byte code that decodes;
#         "E <code point> <bytes>"  every BMP character the code page holds, with the bytes
#                                   Windows writes for it (for duplicates, the preferred code).
# Bytes and code points are upper-case hex. Codes missing from the D lines do not decode.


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
    for cp in range(0x10000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        try:
            b = chr(cp).encode("cp932")
        except UnicodeEncodeError:
            continue
        out.append("E %04X %s" % (cp, b.hex().upper()))
    print("\n".join(out))


main()
