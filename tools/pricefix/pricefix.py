#!/usr/bin/env python3
"""Writes local price-record files, byte for byte, for tests.

    pricefix.py SPEC.json OUT_FILE

SPEC is a JSON object:
    {"layout": 1 or 2,
     "barCount": S,                 (layout 2: bars per record; default 1300)
     "records": [RECORD, ...]}      (written one after the other, record 0 first)

A layout-2 record (236-byte header, then S bars of 20 bytes):
    ticker (14), company (40), cusip (9), cik (10), sequence (8): texts,
    NUL-padded, or space-padded with "pad": " "
    securityId, status, date (YYYYMMDD or YYMMDD), validBars, upper, lower,
    exchange, sharesOut, oldDir: [[fileNumber, indexOffset], ...] (up to 11)
    bars: [[open, high, low, close, volume], ...] oldest first; when fewer than
    S are given they are placed at the END (newest) and the slots before stay 0
    filler: byte value for the header's unread areas (default 0)

A layout-1 record (10,000 bytes):
    ticker (5), company (25), date, validBars, upper, lower,
    status (true writes 0xFF), sharesOut, oldDir, block: [200 floats],
    bars: [[high, low, close, volume], ...] up to 550, placed at the end,
    pnf: {date, count, spare, step, value, top, bottom,
          columns: [[box, monthKey], ...] up to 70}
Every value is little-endian; bands and bytes are written as signed bytes.
"""
import json
import struct
import sys


def text(value, size, pad=b"\0"):
    raw = value.encode("cp1252")[:size]
    return raw + pad * (size - len(raw))


def old_dir(entries):
    out = b""
    for i in range(11):
        fn, off = entries[i] if i < len(entries) else (0, 0)
        out += struct.pack("<Bi", fn, off)
    return out


def sbyte(v):
    return struct.pack("<b", v) if v < 128 else struct.pack("<B", v)


def record_v2(r, slots):
    pad = r.get("pad", "\0").encode("ascii")
    fill = bytes([r.get("filler", 0)])
    h = text(r.get("ticker", ""), 14, pad)
    h += text(r.get("company", ""), 40, pad)
    h += text(r.get("cusip", ""), 9, pad)
    h += text(r.get("cik", ""), 10, pad)
    h += text(r.get("sequence", ""), 8, pad)
    h += struct.pack("<i", r.get("securityId", 0))
    h += struct.pack("<B", r.get("status", 0))
    h += struct.pack("<i", r.get("date", 0))
    h += struct.pack("<h", r.get("validBars", 0))
    h += sbyte(r.get("upper", 0)) + sbyte(r.get("lower", 0))
    h += struct.pack("<B", r.get("exchange", 0))
    h += fill * 3
    h += struct.pack("<f", r.get("sharesOut", 0.0))
    h += fill * 79
    h += old_dir(r.get("oldDir", []))
    assert len(h) == 236, len(h)
    bars = r.get("bars", [])
    if len(bars) > slots:
        raise SystemExit("more bars than slots")
    body = b"\0" * (20 * (slots - len(bars)))
    for b in bars:
        body += struct.pack("<5f", *b)
    return h + body


def record_v1(r):
    out = text(r.get("ticker", ""), 5) + text(r.get("company", ""), 25)
    out += struct.pack("<ih", r.get("date", 0), r.get("validBars", 0))
    out += sbyte(r.get("upper", 0)) + sbyte(r.get("lower", 0))
    out += b"\xff" if r.get("status") else b"\0"
    out += b"\0\0" + struct.pack("<f", r.get("sharesOut", 0.0))
    out += old_dir(r.get("oldDir", []))
    block = r.get("block", [])
    out += struct.pack("<200f", *(list(block) + [0.0] * (200 - len(block))))
    bars = r.get("bars", [])
    if len(bars) > 550:
        raise SystemExit("more than 550 bars")
    out += b"\0" * (16 * (550 - len(bars)))
    for b in bars:
        out += struct.pack("<4f", *b)
    p = r.get("pnf", {})
    out += struct.pack("<ihhhihh", p.get("date", 0), p.get("count", 0), p.get("spare", 0),
                       p.get("step", 0), p.get("value", 0), p.get("top", 0), p.get("bottom", 0))
    out += b"\0\0"
    cols = p.get("columns", [])
    for i in range(70):
        box, key = cols[i] if i < len(cols) else (0, 0)
        out += struct.pack("<hh", box, key)
    assert len(out) == 10000, len(out)
    return out


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        spec = json.load(f)
    layout = spec.get("layout", 2)
    slots = spec.get("barCount", 1300)
    data = b"".join(record_v2(r, slots) if layout == 2 else record_v1(r) for r in spec["records"])
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
