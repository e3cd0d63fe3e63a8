"""Procedures of server quote polling: work_list_view_qs (quote refreshes and
updates of a work list, and alarms).

Quotes come from each security's newest generated bar (a symbol outside the
generated securities, such as an index, from a price derived from its name)
and move with the clock: the last price walks a little every five seconds, so successive polls
see changed quotes. QUOTE_UPDATES returns only the rows whose quote changed
since the caller's previous poll of that list. Alarms are generated from the
same prices: a symbol more than half a percent above its previous close has
fired its upper limit (kind 5), one more than half a percent below its lower
limit (kind 8); ALARM_REFRESH also returns two fixed alarms, one raised on
this workstation (workstation id 0 shows everywhere) and one on another.
"""
import datetime
import hashlib
import math
import time

from procs import ProcError, ResultSet, procedure
from procs.worklists import _list_id, _owner, _ready

_SCHEMA = """
CREATE TABLE IF NOT EXISTS quote_poll_state(owner TEXT, list_id INTEGER, ticker TEXT, last REAL,
                                            PRIMARY KEY(owner, list_id, ticker));
"""

_QUOTE_COLUMNS = ["security_name", "daily_open", "daily_high", "daily_low", "daily_close", "prev", "prev_unadj",
                  "bid", "ask", "bid_size", "ask_size", "daily_volume", "trade_size", "trade_time"]
_ALARM_COLUMNS = ["alarm_id", "alarm_desc", "security_name", "started_above", "last_update", "workstation_id",
                  "last", "last_close", "volume"]


def _phase(ticker):
    return int(hashlib.sha1(ticker.encode()).hexdigest()[:6], 16) / float(0xFFFFFF) * 2 * math.pi


def _quote(db, ticker, now):
    row = db.execute("SELECT b.close, b.volume, s.symbol FROM securities s JOIN bars b ON b.security_id = s.security_id "
                     "WHERE s.symbol = ? COLLATE NOCASE ORDER BY b.trade_date DESC LIMIT 1", (ticker,)).fetchone()
    if row is None:
        # A symbol outside the generated securities (an index such as I:DJI)
        # gets a price derived from its name.
        if not ticker or len(ticker) > 15 or not ticker.replace(":", "").replace(".", "").isalnum():
            return None
        base = 10 + (int(hashlib.sha1(ticker.upper().encode()).hexdigest()[:8], 16) % 49000) / 100.0
        row = (base, 10000, ticker.upper())
    prev, volume, symbol = float(row[0]), int(row[1] or 0), row[2]
    step = int(now // 5)
    move = 0.012 * math.sin(step / 6.0 + _phase(symbol))
    last = round(prev * (1 + move), 2)
    open_ = round(prev * (1 + 0.004 * math.cos(_phase(symbol))), 2)
    high = max(last, open_, round(prev * (1 + abs(move)), 2))
    low = min(last, open_, round(prev * (1 - abs(move)), 2))
    stamp = datetime.datetime.fromtimestamp(step * 5)
    # The day's volume so far, at the scale of the daily bars: the newest
    # bar's volume grown with the part of the session (9:30 to 16:00) passed.
    minutes = stamp.hour * 60 + stamp.minute - (9 * 60 + 30)
    session = min(max(minutes / 390.0, 0.0), 1.0)
    day_volume = int(volume * (0.05 + 0.95 * session))
    return {
        "security_name": symbol, "daily_open": open_, "daily_high": high, "daily_low": low, "daily_close": last,
        "prev": prev, "prev_unadj": prev, "bid": round(last - 0.01, 2), "ask": round(last + 0.01, 2),
        "bid_size": 3 + step % 7, "ask_size": 2 + step % 5, "daily_volume": day_volume,
        "trade_size": 100 * (1 + step % 9), "trade_time": stamp.strftime("%Y-%m-%d %H:%M:%S"),
    }


def _tickers(ctx, list_id):
    return [r[0] for r in ctx.db.execute("SELECT ticker FROM work_list_items WHERE owner = ? AND list_id = ? "
                                         "ORDER BY position", (_owner(ctx), list_id)).fetchall()]


def _alarm(kind, quote, workstation, started_above, now):
    direction = "above" if kind == 5 else "below"
    return [kind, "%s crossed its %s limit" % (quote["security_name"], direction), quote["security_name"],
            started_above, datetime.datetime.fromtimestamp(now).strftime("%Y-%m-%d %H:%M:%S"), workstation,
            quote["daily_close"], quote["prev"], quote["daily_volume"]]


@procedure("work_list_view_qs")
def work_list_view_qs(ctx, list_id, mode):
    _ready(ctx.db)
    ctx.db.executescript(_SCHEMA)
    mode = str(mode or "").upper()
    now = time.time()
    if mode in ("QUOTE_REFRESH", "QUOTE_UPDATES"):
        lid = _list_id(list_id)
        rows = []
        for ticker in _tickers(ctx, lid):
            q = _quote(ctx.db, ticker, now)
            if q is None:
                continue
            key = (_owner(ctx), lid, ticker)
            seen = ctx.db.execute("SELECT last FROM quote_poll_state WHERE owner = ? AND list_id = ? AND ticker = ?",
                                  key).fetchone()
            ctx.db.execute("INSERT OR REPLACE INTO quote_poll_state VALUES(?, ?, ?, ?)", key + (q["daily_close"],))
            if mode == "QUOTE_UPDATES" and seen is not None and seen[0] == q["daily_close"]:
                continue
            rows.append([q[c] for c in _QUOTE_COLUMNS])
        return ResultSet(_QUOTE_COLUMNS, rows)
    if mode in ("ALARM_REFRESH", "ALARM_UPDATES"):
        tickers = _tickers(ctx, _list_id(list_id)) if list_id is not None else []
        if mode == "ALARM_REFRESH":
            tickers = ["IBM", "MSFT"] + tickers
        workstation = int(ctx.user["workstation_id"]) if ctx.user else 0
        rows = []
        for ticker in dict.fromkeys(tickers):
            q = _quote(ctx.db, ticker, now)
            if q is None:
                continue
            if q["daily_close"] > q["prev"] * 1.005:
                rows.append(_alarm(5, q, workstation, "0", now))
            elif q["daily_close"] < q["prev"] * 0.995:
                rows.append(_alarm(8, q, workstation, "1", now))
        if mode == "ALARM_REFRESH":
            ibm = _quote(ctx.db, "IBM", now)
            if ibm is not None:
                rows.append(_alarm(5, ibm, 0, "0", now))
                rows.append(_alarm(8, ibm, workstation + 1000, "1", now))  # another workstation's
        return ResultSet(_ALARM_COLUMNS, rows)
    raise ProcError("Incorrect mode '%s'" % mode)
