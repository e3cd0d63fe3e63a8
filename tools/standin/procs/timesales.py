"""Time and sales: get_tos_summary(symbol, 0, 0, 1), the per-minute summary
of a security's newest trading day, from the one-minute bars the records
module generates for it (procs/records.py).

Columns: Minute ("HH:MM"), Highest, Lowest, VWAP, Total Volume, Trade
Count, Largest Chg, Total Value, Block Count, Block Volume, Largest Block,
Largest Block Chg and Page No (the minute's page of ticks, from 1). Rows
run from the first minute of the day to the last. An unknown symbol gives
the columns without rows.
"""
from procs import ResultSet, procedure
from procs import records

BLOCK = 10000           # shares in a block trade
SHARES_PER_TRADE = 300  # trades of a minute: its volume over this, at least 1

COLUMNS = ["Minute", "Highest", "Lowest", "VWAP", "Total Volume", "Trade Count", "Largest Chg",
           "Total Value", "Block Count", "Block Volume", "Largest Block", "Largest Block Chg", "Page No"]


def summary_rows(db, sid):
    """One row per minute of the newest day of the security's one-minute bars."""
    records._make_intraday(db, sid)
    newest = db.execute("SELECT MAX(stamp) FROM intraday_bars WHERE security_id = ?", (sid,)).fetchone()[0]
    if newest is None:
        return []
    day = newest // 10000
    bars = db.execute("SELECT stamp, open, high, low, close, volume FROM intraday_bars "
                      "WHERE security_id = ? AND stamp >= ? AND stamp < ? ORDER BY stamp",
                      (sid, day * 10000, (day + 1) * 10000)).fetchall()
    rows = []
    for page, (stamp, o, h, lo, c, v) in enumerate(bars, start=1):
        hhmm = stamp % 10000
        vwap = round((h + lo + c) / 3.0, 4)
        blocks = v // BLOCK
        rows.append(["%02d:%02d" % (hhmm // 100, hhmm % 100), h, lo, vwap, v, max(1, v // SHARES_PER_TRADE),
                     round(h - lo, 2), round(vwap * v, 2), blocks, blocks * BLOCK, BLOCK if blocks else 0,
                     round(c - o, 2) if blocks else 0.0, page])
    return rows


@procedure("get_tos_summary")
def get_tos_summary(ctx, symbol, _from=0, _to=0, _kind=1):
    records._ready(ctx)
    sid = records.fn_get_security_id(ctx, symbol) if symbol is not None else None
    return ResultSet(COLUMNS, summary_rows(ctx.db, sid) if sid is not None else [])
