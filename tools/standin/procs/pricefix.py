"""Price corrections (Edit Price Data): insert_quote_fix replaces one bar of
a security, so the next history or interval request shows it. On the data
server the bar is a daily bar (the date of the stamp yyyymmddhhmmss); on the
interval server ("interval", server kind 23) a one-minute bar at the stamp's
time. Every fix is kept in quote_fixes so tests can see what arrived; an
unknown security or an impossible bar is refused with the error reply.
"""
from procs import ProcError, ResultSet, procedure
from procs.records import _make_intraday

_SCHEMA = """
CREATE TABLE IF NOT EXISTS quote_fixes(fix_id INTEGER PRIMARY KEY, security_id INTEGER, stamp INTEGER,
                                       open REAL, high REAL, low REAL, close REAL, volume INTEGER, server TEXT);
"""


@procedure("insert_quote_fix")
def insert_quote_fix(ctx, security_id, stamp, open_, high, low, close, volume):
    ctx.db.executescript(_SCHEMA)
    if security_id is None:
        raise ProcError("Incorrect security")
    sid = int(security_id)
    if ctx.db.execute("SELECT 1 FROM securities WHERE security_id = ?", (sid,)).fetchone() is None:
        raise ProcError("Incorrect security id %s" % sid)
    try:
        stamp = int(stamp)
        o, h, lo, c = (float(v) for v in (open_, high, low, close))
        vol = int(volume)
    except (TypeError, ValueError):
        raise ProcError("Incorrect quote values")
    if not (0 < lo <= min(o, c) and max(o, c) <= h) or vol < 0:
        raise ProcError("Incorrect quote values")
    date, hhmm = stamp // 1000000, (stamp // 100) % 10000
    if date < 19000101 or date > 99991231:
        raise ProcError("Incorrect date %s" % stamp)
    interval = str(ctx.server or "").lower() == "interval"
    if interval:
        _make_intraday(ctx.db, sid)
        ctx.db.execute("INSERT OR REPLACE INTO intraday_bars VALUES(?,?,?,?,?,?,?)",
                       (sid, date * 10000 + hhmm, o, h, lo, c, vol))
    else:
        row = ctx.db.execute("SELECT split_factor FROM bars WHERE security_id = ? AND trade_date = ?",
                             (sid, date)).fetchone()
        split = row[0] if row else 1.0
        ctx.db.execute("INSERT OR REPLACE INTO bars VALUES(?,?,?,?,?,?,?,?)", (sid, date, o, h, lo, c, vol, split))
    cur = ctx.db.execute("INSERT INTO quote_fixes(security_id, stamp, open, high, low, close, volume, server) "
                         "VALUES(?,?,?,?,?,?,?,?)", (sid, stamp, o, h, lo, c, vol, str(ctx.server or "")))
    return ResultSet(["fix_id"], [[cur.lastrowid]])
