#!/usr/bin/env python3
"""Writes a small, consistent local data folder from a description.

    datafix.py SPEC.json OUT_FOLDER

SPEC is a JSON object; every part is optional:
  "indexVersion": 1 or 2        layout of kestro.sym / kestro.nme (default 1)
  "layout": 1 or 2, "barCount": S   price-record layout (default 2, 60 bars)
  "perFile": n                  securities per lettered price file, in index
                                order (default: all in datafile.-A-)
  "securities": [{"symbol", "name", "date": YYYYMMDD of the newest bar,
                  "bars": [[open, high, low, close, volume], ...] oldest first
                  or "gen": {"days": n, "price": p, "seed": s}}]
  "standin": {"seed": 1, "cache": DIR, "count": n, "days": n}
                                securities taken from the stand-in server's
                                generated database (same symbols, names and
                                bars), appended after "securities"; the
                                database is cached in DIR, else in
                                $PV_STANDIN_CACHE, else ~/.cache/palvenor
  tools/datafix/demo.json describes the demo's data folder.
  "legacy": [RECORD, ...]       appended in order to DATAFILE.nnn and linked
                                through DBINDEX.nnn and the price records'
                                old-record directories. RECORD:
        {"file": 6, "kind": 6|1|7|12|13, "symbols": ["IBM", ...],
         "owner": [k0,k1,k2], "user": u, "shareKey": [..], "share": b,
         "number": n, "link": true (false: append without linking),
         kind 6: "refDate", "refPrice", "date", "price", "glyph", "display",
                 "style": [a, b, c], "text", "comment"
         kind 1: "first", "last"
         kind 7: "created", "attribute", "flags", "start", "end",
                 "startValue", "endValue", "note"
         kind 12: "spacing", "codes": ["AEF", ...], "dates": [...] or
                  "newest": d (generated), "values": [[...per code...]],
                  "ints": ["QYL", ...] codes whose values are integers
         kind 13: "entries": [[code, type, value], ...]}
  "conditions", "conditions2": {"names": [...], "nameWidth": 32,
        "groups": [{"name", "members": [i, ...]}], "groupNameWidth": 24,
        "rowBytes": 24, "rows": {"IBM": [bit, ...]}}   (bit 0 is set for
        every security named in "rows")
  "days": {"YYYYMMDD": {"version": 1001, "keyLength": 8, "valueLength": 24,
        "entries": {"IBM": [bit, ...]}}}              (bit 0 set for each)
  "values": {"STEM": {"IBM": value, ...}}   STEM.IDX value files
  "rlstr": {"IBM": [first, second]}          RLSTRVAL.IDX (-1 = none)
  "newsCodes": "text of djncodes.dat"
  "trend": [{"symbol", "deleted", "startValue", "endValue", "start", "end",
             "created", "note", ...}]        Trend.dat and Trend.idx

Everything is little-endian and byte-exact; the folder gets manifest.json
with the security index of every symbol.
"""
import datetime
import json
import os
import random
import sqlite3
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pricefix"))
sys.path.insert(0, os.path.join(HERE, "..", "standin"))

import pricefix  # noqa: E402


def cp(text):
    return text.encode("cp1252")


def padded(text, size, pad=b" "):
    raw = cp(text)[:size]
    return raw + pad * (size - len(raw))


def gen_bars(spec, seed_default):
    rng = random.Random(spec.get("seed", seed_default))
    price = float(spec.get("price", 50.0))
    out = []
    for _ in range(int(spec.get("days", 40))):
        o = price
        price = max(1.0, price * (1 + rng.uniform(-0.03, 0.03)))
        h = max(o, price) * 1.01
        lo = min(o, price) * 0.99
        out.append([round(o, 2), round(h, 2), round(lo, 2), round(price, 2), float(rng.randint(1000, 90000))])
    return out


def standin_securities(spec):
    import dbgen
    cache = (spec.get("cache") or os.environ.get("PV_STANDIN_CACHE") or
             os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "palvenor",
                          "standin-cache"))
    path = dbgen.cached_database(cache, int(spec.get("seed", 1)))
    db = sqlite3.connect(path)
    out = []
    rows = db.execute("SELECT security_id, symbol, company_name FROM securities ORDER BY security_id LIMIT ?",
                      (int(spec.get("count", 10)),)).fetchall()
    for sid, symbol, name in rows:
        bars = db.execute("SELECT trade_date, open, high, low, close, volume FROM bars WHERE security_id = ? "
                          "ORDER BY trade_date DESC LIMIT ?", (sid, int(spec.get("days", 60)))).fetchall()
        bars.reverse()
        out.append({"symbol": symbol, "name": name, "securityId": sid,
                    "date": bars[-1][0] if bars else 0,
                    "bars": [[b[1], b[2], b[3], b[4], b[5] * 0.01] for b in bars]})
    return out


class Folder:
    def __init__(self, spec, out):
        self.spec = spec
        self.out = out
        self.version = int(spec.get("indexVersion", 1))
        self.layout = int(spec.get("layout", 2))
        self.bar_count = int(spec.get("barCount", 60))
        secs = list(spec.get("securities", []))
        if "standin" in spec:
            secs += standin_securities(spec["standin"])
        for i, s in enumerate(secs):
            if "bars" not in s:
                s["bars"] = gen_bars(s.get("gen", {}), i + 1)
        self.secs = secs
        self.index = {}
        for i, s in enumerate(secs):
            self.index.setdefault(s["symbol"].upper(), i)
        self.dirs = [[[0, 0] for _ in range(11)] for _ in secs]

    def path(self, name):
        return os.path.join(self.out, name)

    def write(self, name, data):
        p = self.path(name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)

    # ----- symbol and name indexes -----
    def indexes(self):
        c = len(self.secs)
        if self.version <= 1:
            sym = struct.pack("<H", c)
            sym += b"".join(padded(s["symbol"], 5) for s in self.secs)
            sym += b"".join(struct.pack("<H", i) for i in range(c))
            width = 25
        else:
            sym = struct.pack("<I", c)
            sym += b"".join(padded(s["symbol"], 14, b"\0") for s in self.secs)
            sym += b"".join(struct.pack("<I", i) for i in range(c))
            width = 40
        nme = struct.pack("<H", c)
        nme += b"".join(padded(s.get("name", ""), width) for s in self.secs)
        nme += b"".join(struct.pack("<H", i) for i in range(c))
        self.write("kestro.sym", sym)
        self.write("kestro.nme", nme)

    # ----- legacy store -----
    def legacy(self):
        files = {}
        for r in self.spec.get("legacy", []):
            n = int(r.get("file", 6))
            data, index = files.setdefault(n, [bytearray(), bytearray()])
            body = legacy_body(r)
            symbols = ",".join(r.get("symbols", []))
            raw_list = cp(symbols)
            head = bytes(r.get("owner", [0, 0, 0])) + bytes([r.get("user", 0)])
            head += bytes(r.get("shareKey", [0, 0, 0])) + bytes([r.get("share", 0)])
            head += struct.pack("<ihi", r.get("number", 0), r["kind"], len(body)) + b"\0" * 4
            head += bytes([len(raw_list)])
            offset = len(data)
            record = head + raw_list + body + struct.pack("<i", r.get("trailer", 27 + len(raw_list) + len(body)))
            data += record
            if not r.get("link", True):
                continue
            for sym in r.get("symbols", []):
                k = self.index.get(sym.upper())
                if k is None:
                    continue
                d = self.dirs[k]
                slot = next((e for e in range(10, -1, -1) if d[e][0] in (n, 0)), None)
                if slot is None:
                    continue
                prev = d[slot][1] if d[slot][0] == n else -1
                entry = len(index)
                index += struct.pack("<ii", offset, prev)
                d[slot] = [n, entry]
        for n, (data, index) in files.items():
            self.write("DATAFILE.%03d" % n, bytes(data))
            self.write("DBINDEX.%03d" % n, bytes(index))

    # ----- price files -----
    def prices(self):
        per = int(self.spec.get("perFile", 0)) or max(1, len(self.secs))
        groups = [[] for _ in range(26)]
        for i, s in enumerate(self.secs):
            groups[min(25, i // per)].append(i)
        first = []
        nxt = 0
        for letter in range(26):
            first.append(nxt)
            nxt += len(groups[letter])
            if not groups[letter]:
                continue
            data = b""
            for i in groups[letter]:
                s = self.secs[i]
                rec = {"ticker": s["symbol"], "company": s.get("name", ""), "date": s.get("date", 0),
                       "validBars": len(s["bars"]), "securityId": s.get("securityId", i + 1),
                       "oldDir": self.dirs[i]}
                if self.layout == 2:
                    rec["bars"] = s["bars"][-self.bar_count:]
                    data += pricefix.record_v2(rec, self.bar_count)
                else:
                    rec["bars"] = [[b[1], b[2], b[3], b[4]] for b in s["bars"][-550:]]
                    data += pricefix.record_v1(rec)
            self.write("datafile.-%c-" % chr(ord("A") + letter), data)
        return first

    # ----- condition, day, value and news-code files -----
    def conditions(self, spec, fc_name, fd_name):
        names = spec.get("names", [])
        r = len(names)
        wa = int(spec.get("nameWidth", 32))
        wb = int(spec.get("rowWidthB", 4))
        wg = int(spec.get("groupNameWidth", 24))
        groups = spec.get("groups", [])
        table_a = b"".join(padded(n, wa - 1, b"\0") + b"\0" for n in names)
        table_b = b"\0" * (r * wb)
        table_g = b""
        for g in groups:
            flags = [0] * r
            for m in g.get("members", []):
                if 0 <= m < r:
                    flags[m] = 1
            table_g += padded(g["name"], wg - 1, b"\0") + b"\0" + struct.pack("<h", g.get("count", sum(flags)))
            table_g += b"".join(struct.pack("<h", f) for f in flags)
        off_a = 24
        off_b = off_a + len(table_a)
        off_g = off_b + len(table_b)
        fc = struct.pack("<hhhhhhIII", 0, r, wa, wb, wg, len(groups), off_g, off_a, off_b)
        self.write(fc_name, fc + table_a + table_b + table_g)
        rb = int(spec.get("rowBytes", 24))
        rows = bytearray(rb * len(self.secs))
        for sym, bits in spec.get("rows", {}).items():
            k = self.index.get(sym.upper())
            if k is None:
                continue
            for b in [0] + list(bits):
                rows[k * rb + b // 8] |= 1 << (b % 8)
        p = 6
        head = struct.pack("<hi", 0, p)
        data_head = b"\0" * 8 + struct.pack("<hhhi", len(self.secs), 0, rb, 18)
        self.write(fd_name, head + data_head + bytes(rows))

    def days(self):
        for date, d in self.spec.get("days", {}).items():
            k = int(d.get("keyLength", 8))
            v = int(d.get("valueLength", 24))
            entries = b""
            for sym, bits in d.get("entries", {}).items():
                value = bytearray(v)
                for b in [0] + list(bits):
                    if b // 8 < v:
                        value[b // 8] |= 1 << (b % 8)
                entries += padded(sym, k) + bytes(value)
            count = d.get("count", len(d.get("entries", {})))
            head = struct.pack("<hi", int(d.get("version", 1001)), 16) + b"\0" * 4 + struct.pack("<hhh", count, k, v)
            self.write(os.path.join("FILTERS", "%s.FDT" % date), head + entries)

    def values(self):
        c = len(self.secs)
        for stem, vals in self.spec.get("values", {}).items():
            out = bytearray(b"\0" * 4 + b"\0" * (5 * c))
            for sym, value in vals.items():
                k = self.index.get(sym.upper())
                if k is not None:
                    out[4 + 5 * k:9 + 5 * k] = b"\1" + struct.pack("<f", value)
            self.write(stem + ".IDX", bytes(out))
        if "rlstr" in self.spec:
            out = bytearray(b"\0" * 6 + b"\xff" * (2 * c))
            for sym, (a, b) in self.spec["rlstr"].items():
                k = self.index.get(sym.upper())
                if k is not None:
                    out[6 + 2 * k:8 + 2 * k] = struct.pack("<bb", a, b)
            self.write("RLSTRVAL.IDX", bytes(out))
        if "newsCodes" in self.spec:
            self.write("djncodes.dat", cp(self.spec["newsCodes"]))

    def trend(self):
        recs = self.spec.get("trend")
        if recs is None:
            return
        dat = b""
        newest = {}
        order = []
        for t in recs:
            sym = t["symbol"]
            note = cp(t.get("note", ""))
            prev = newest.get(sym, (-1, 0))
            pos = len(dat)
            rec = struct.pack("<i", t.get("deleted", 0)) + padded(sym, 16, b"\0")
            rec += struct.pack("<ffii", t.get("startValue", 0.0), t.get("endValue", 0.0), t.get("start", 0),
                               t.get("end", 0))
            rec += struct.pack("<hhiihhHiii", t.get("startTime", 0), t.get("endTime", 0), t.get("attribute", 0),
                               t.get("created", 0), t.get("style", 0), t.get("scale", 0), len(note),
                               t.get("colour", 0), t.get("extend", 0), prev[0])
            assert len(rec) == 66
            dat += rec + note
            if sym not in newest:
                order.append(sym)
            newest[sym] = (pos, prev[1] + 1)
        self.write("Trend.dat", dat)
        if self.spec.get("trendIndex", True) and order:
            idx = b"\0" * 16 + struct.pack("<iH", -1, 0)
            for sym in order:
                pos, count = newest[sym]
                idx += padded(sym, 16, b"\0") + struct.pack("<iH", pos, count)
            self.write("Trend.idx", idx)


def legacy_body(r):
    kind = r["kind"]
    if kind == 1:
        return struct.pack("<ii", r.get("first", 0), r.get("last", 0))
    if kind == 6:
        text = cp(r.get("text", ""))
        comment = cp(r.get("comment", ""))
        style = r.get("style", [0, 0, 0])
        return (struct.pack("<ifif", r.get("refDate", 0), r.get("refPrice", 0.0), r.get("date", 0), r.get("price", 0.0))
                + bytes([r.get("glyph", 0), r.get("display", 1)] + list(style) + [len(text)]) + text
                + struct.pack("<i", len(comment)) + comment)
    if kind == 7:
        note = cp(r.get("note", ""))
        return (struct.pack("<ii", r.get("created", 0), r.get("attribute", 0)) + bytes([r.get("flags", 0), 0, 0])
                + struct.pack("<iiff", r.get("start", 0), r.get("end", 0), r.get("startValue", 0.0),
                              r.get("endValue", 0.0)) + b"\0" * 5 + struct.pack("<i", len(note)) + note)
    if kind == 12:
        codes = r.get("codes", [])
        ints = set(r.get("ints", []))
        values = r.get("values", [])
        n = len(values[0]) if values else 0
        generated = "newest" in r
        body = b"\0" * 8 + struct.pack("<bBHB", r.get("spacing", 0), len(codes), n, 1 if generated else 0) + b"\0" * 4
        body += b"".join(cp(c)[:3].ljust(3, b" ") for c in codes)
        if generated:
            body += struct.pack("<i", r["newest"])
        else:
            body += b"".join(struct.pack("<i", d) for d in r.get("dates", []))
        for code, vals in zip(codes, values):
            fmt = "<i" if code in ints else "<f"
            body += b"".join(struct.pack(fmt, int(v) if code in ints else v) for v in vals)
        return body
    if kind == 13:
        entries = r.get("entries", [])
        body = b"\0" * 8 + struct.pack("<H", len(entries))
        body += b"".join(cp(e[0])[:3].ljust(3, b" ") for e in entries)
        body += b"".join(struct.pack("<h", e[1]) for e in entries)
        for code, typ, value in entries:
            if typ > 0:
                body += padded(value, typ, b"\0")
            elif typ == -1:
                body += struct.pack("<h", value)
            elif typ == -2:
                body += struct.pack("<f", value)
            elif typ == -3:
                body += struct.pack("<i", value)
            elif typ == -4:
                body += struct.pack("<d", value)
            elif typ == -5:
                body += struct.pack("<B", value)
            elif typ == -6:
                body += padded(value, 48, b"\0")
        return body
    return cp(r.get("body", ""))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        spec = json.load(f)
    out = argv[2]
    os.makedirs(out, exist_ok=True)
    folder = Folder(spec, out)
    folder.indexes()
    folder.legacy()
    first = folder.prices()
    if "conditions" in spec:
        folder.conditions(spec["conditions"], "kestro.fc", "kestro.fd")
    if "conditions2" in spec:
        folder.conditions(spec["conditions2"], "kestro.fc2", "kestro.fd2")
    folder.days()
    folder.values()
    folder.trend()
    manifest = {"count": len(folder.secs), "firstIndex": first,
                "symbols": [s["symbol"] for s in folder.secs],
                "dates": [s.get("date", 0) for s in folder.secs]}
    with open(os.path.join(out, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
