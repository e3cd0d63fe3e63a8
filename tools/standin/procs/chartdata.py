"""Procedures of the chart data besides the price histories of view_quotes:
the relative-strength rank history of a security (view_quant_rank_results).

The market series of the relative-strength studies come from view_quotes
(an index symbol's daily, weekly or monthly bars and closes), so they need
nothing here.

Ranks are made from the database's seed: for each security a walk of whole
numbers 1-99 over the trading dates, the same on every start.
"""
import datetime
import random

from procs import ProcError, ResultSet, procedure
from procs.records import _iso, _security, _seed

# Period codes of the call: 4 daily, 3 weekly, 2 monthly.
_PERIODS = {4: "daily", 3: "weekly", 2: "monthly"}


def _rank_walk(db, sid):
    """(trade_date, rank) of every trading date of the security, oldest first."""
    dates = [r[0] for r in db.execute("SELECT trade_date FROM bars WHERE security_id = ? ORDER BY trade_date",
                                      (sid,)).fetchall()]
    rng = random.Random(_seed(db) * 104729 + sid)
    rank = rng.randint(20, 80)
    out = []
    for d in dates:
        rank = min(99, max(1, rank + rng.choice((-2, -1, -1, 0, 0, 0, 1, 1, 2))))
        out.append((d, rank))
    return out


def _period_key(period, ymd):
    if period == 3:
        d = datetime.date(ymd // 10000, ymd // 100 % 100, ymd % 100)
        return (d - datetime.timedelta(days=d.weekday())).toordinal()
    if period == 2:
        return ymd // 100
    return ymd


@procedure("view_quant_rank_results")
def view_quant_rank_results(ctx, security_id, _kind=1, _a=0, _b=0, period=4, count=0):
    """The security's RS rank ("spx") per period, newest first: the rank of the
    last trading date of each day, week or month; `count` rows (0: all)."""
    period = int(period or 4)
    if period not in _PERIODS:
        raise ProcError("Incorrect period %s" % period)
    sid = _security(ctx, security_id)[0]
    rows = []
    last_key = None
    for d, rank in reversed(_rank_walk(ctx.db, sid)):
        key = _period_key(period, d)
        if key == last_key:
            continue
        last_key = key
        rows.append([_iso(d), sid, rank])
    count = int(count or 0)
    if count > 0:
        rows = rows[:count]
    return ResultSet(["trade_date", "security_id", "spx"], rows)
