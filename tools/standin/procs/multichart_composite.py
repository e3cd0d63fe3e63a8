"""Procedures of the composite trend chart: the series catalogue
(lookup('Composite Trend Series')), the directory of composite lists
(view_security_directory) and composite_trend_view.

A composite list is a security of its own whose members are stocks: 900000
"All Stocks", 900000 + sector id "<sector> Stocks", and 900099 "Broad Market
500", five hundred members (the stocks, then the bulk securities K00000...,
each of which stands on the bars of a stock: K%05d on stock n mod the stock
count). The browse list is a work-list instance of the caller; its tickers
are members when they are stocks or bulk securities.

composite_trend_view(series, instance, security, NULL, kind) computes the
series over the members, one row per trading day, newest first: ct_value,
count (the members with a bar that day) and trade_date; 'CT_OHLCV' adds the
prices (last, open, high, low, volume) of the security when it has bars,
else the members' equal-weight average. 'CT_LAST' adds only last.
"""
from procs import ProcError, ResultSet, procedure
from procs.core import LOOKUPS, _iso

# (series_id, series_desc, plot)
SERIES = [(1, "Advance/Decline Line", "cumulative"), (2, "Advances - Declines", "updn"),
          (3, "Average Percent Change", "line"), (4, "Percent of Members Up", "line"),
          (5, "Up Volume Percent", "line")]
LOOKUPS["composite trend series"] = (["series_id", "series_desc", "plot"], [list(s) for s in SERIES])

ALL_STOCKS = 900000
BROAD_500 = 900099
BROAD_SIZE = 500


def _stocks(db):
    return [r[0] for r in db.execute("SELECT security_id FROM securities WHERE security_type = 'stock' "
                                     "ORDER BY security_id").fetchall()]


@procedure("view_security_directory")
def view_security_directory(ctx, kind=None):
    rows = [[ALL_STOCKS, "All Stocks", "CL:ALL"]]
    for sid, name in ctx.db.execute("SELECT sector_id, name FROM sectors ORDER BY sector_id").fetchall():
        rows.append([ALL_STOCKS + sid, "%s Stocks" % name, "CL:S%d" % sid])
    rows.append([BROAD_500, "Broad Market 500", "CL:B500"])
    return ResultSet(["security_id", "security_desc", "symbol"], rows)


def _members(ctx, instance, security):
    """{security_id: weight} of the composite's members."""
    stocks = _stocks(ctx.db)
    weights = {}

    def add(sid):
        weights[sid] = weights.get(sid, 0) + 1

    def add_bulk(number):
        if stocks:
            add(stocks[number % len(stocks)])

    if instance is not None:
        from procs.worklists import _ready, instance_pairs
        _ready(ctx.db)
        for ticker, _ in instance_pairs(ctx, int(instance)):
            row = ctx.db.execute("SELECT security_id, security_type FROM securities WHERE symbol = ?",
                                 (ticker,)).fetchone()
            if row and row[1] == "stock":
                add(row[0])
            elif len(ticker) == 6 and ticker[0] in "Kk" and ticker[1:].isdigit():
                add_bulk(int(ticker[1:]))
        return weights
    if security == ALL_STOCKS:
        for sid in stocks:
            add(sid)
    elif security == BROAD_500:
        for n in range(BROAD_SIZE):
            if n < len(stocks):
                add(stocks[n])
            else:
                add_bulk(n - len(stocks))
    elif security is not None and ALL_STOCKS < security < BROAD_500:
        for (sid,) in ctx.db.execute("SELECT s.security_id FROM securities s JOIN industry_groups g "
                                     "ON s.group_id = g.group_id WHERE g.sector_id = ? AND s.security_type = "
                                     "'stock' ORDER BY s.security_id", (security - ALL_STOCKS,)).fetchall():
            add(sid)
    else:
        raise ProcError("Incorrect composite list %s" % security)
    return weights


def _daily(ctx, weights):
    """Per trading day, oldest first: (day, count, adv, dec, avg_pct, up_volume_pct, open, high, low, close,
    volume) over the members, kept for the stand-in's life (the bars do not change)."""
    key = tuple(sorted(weights.items()))
    cache = ctx.state.__dict__.setdefault("composite_days", {})
    if key in cache:
        return cache[key]
    days = {}
    for sid, weight in weights.items():
        prev = None
        for day, o, h, lo, c, v in ctx.db.execute("SELECT trade_date, open, high, low, close, volume FROM bars "
                                                  "WHERE security_id = ? ORDER BY trade_date", (sid,)):
            a = days.get(day)
            if a is None:
                a = days[day] = [0, 0, 0, 0.0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]
            a[0] += weight
            v = v or 0
            if prev is not None and prev > 0:
                chg = c - prev
                if chg > 0:
                    a[1] += weight
                    a[5] += weight * v
                elif chg < 0:
                    a[2] += weight
                a[3] += weight * 100.0 * chg / prev
                a[4] += weight
            a[6] += weight * v
            a[7] += weight * o
            a[8] += weight * h
            a[9] += weight * lo
            a[10] += weight * c
            a[11] += weight * v
            prev = c
    out = []
    for day in sorted(days):
        n, adv, dec, pct, pct_n, up_v, all_v, o, h, lo, c, v = days[day]
        out.append((day, n, adv, dec, pct / pct_n if pct_n else 0.0, 100.0 * up_v / all_v if all_v else 0.0,
                    o / n, h / n, lo / n, c / n, int(v)))
    if len(cache) > 64:
        cache.clear()
    cache[key] = out
    return out


def _value(series, count, adv, dec, avg_pct, up_volume):
    if series == 1 or series == 2:
        return adv - dec
    if series == 3:
        return round(avg_pct or 0.0, 4)
    if series == 4:
        return round(100.0 * adv / count, 4) if count else 0.0
    if series == 5:
        return round(up_volume or 0.0, 4)
    raise ProcError("Incorrect composite series %s" % series)


@procedure("composite_trend_view")
def composite_trend_view(ctx, series, instance, security, _unused=None, kind="CT_LAST"):
    kind = str(kind or "").upper()
    if kind not in ("CT_LAST", "CT_OHLCV"):
        raise ProcError("Incorrect composite view '%s'" % kind)
    series = int(series) if series is not None else 1
    security = int(security) if security is not None else None
    weights = _members(ctx, instance, security)
    if not weights:
        return ResultSet(["ct_value", "count", "trade_date", "last"], [])
    rows = list(reversed(_daily(ctx, weights)))
    own = {}
    if kind == "CT_OHLCV" and security is not None:
        own = {r[0]: r[1:] for r in ctx.db.execute(
            "SELECT trade_date, close, open, high, low, volume FROM bars WHERE security_id = ?", (security,))}
    out = []
    for day, count, adv, dec, avg_pct, up_volume, o, h, lo, c, v in rows:
        value = _value(series, count, adv, dec, avg_pct, up_volume)
        row = [value, count, _iso(day) + " 00:00:00"]
        if kind == "CT_OHLCV":
            prices = own.get(day) if own else None
            if prices is None and own:
                prices = (None, None, None, None, None)
            if prices is None:
                prices = (c, o, h, lo, v)
            row += [None if p is None else round(p, 4) for p in prices[:4]] + [prices[4]]
        else:
            row.append(round(c, 4))
        out.append(row)
    columns = ["ct_value", "count", "trade_date", "last"]
    if kind == "CT_OHLCV":
        columns += ["open", "high", "low", "volume"]
    return ResultSet(columns, out)
