"""The leader board: view_leaderboard(list_code, cap_code, instance).

The market's leaders of the newest trading day among the generated stocks,
in one of four capitalisation groups (the stocks split into quarters by
market value: the newest close times the shares outstanding) and one of six
lists: most active (VOLUME), percent gainers and losers (PCTGAINER,
PCTLOSER), gainers and losers by price (GAINER, LOSER), and the volume as a
share of the stock's 20-day average (PCTAVGVOL). Returns up to 25 rows
(security_id, security_name, security_desc, last, prev, volume) and puts the
same symbols, in order, into work-list instance `instance` of the session.
"""
from procs import ProcError, ResultSet, procedure
from procs.worklists import _list_id, _ready, add_items, clear_items

_CAPS = ("LARGECAP", "MIDCAP", "SMALLCAP", "MICROCAP")
_LISTS = ("VOLUME", "PCTGAINER", "PCTLOSER", "GAINER", "LOSER", "PCTAVGVOL")
_COLUMNS = ["security_id", "security_name", "security_desc", "last", "prev", "volume"]
_ROWS = 25


def _stocks(db):
    """(id, symbol, name, shares, last, prev, volume, average volume) of the
    stocks traded on the newest day."""
    days = [r[0] for r in db.execute("SELECT trade_date FROM trade_dates ORDER BY trade_date DESC LIMIT 21")]
    if len(days) < 2:
        return []
    rows = db.execute(
        "SELECT s.security_id, s.symbol, s.company_name, s.shares_outstanding, b.trade_date, b.close, b.volume "
        "FROM securities s JOIN bars b ON b.security_id = s.security_id "
        "WHERE s.security_type = 'stock' AND b.trade_date >= ? ORDER BY s.security_id, b.trade_date DESC",
        (days[-1],)).fetchall()
    stocks, current = [], None
    for sid, symbol, name, shares, date, close, volume in rows:
        if current is None or current[0] != sid:
            if date != days[0]:
                current = (sid, None)
                continue
            current = (sid, [sid, symbol, name, shares or 0, close, None, volume or 0, [volume or 0]])
            stocks.append(current[1])
        elif current[1] is not None:
            entry = current[1]
            if entry[5] is None:
                entry[5] = close
            entry[7].append(volume or 0)
    return [s[:7] + [sum(s[7]) / len(s[7])] for s in stocks if s[5]]


@procedure("view_leaderboard")
def view_leaderboard(ctx, list_code, cap_code, instance):
    list_code, cap_code = (list_code or "").upper(), (cap_code or "").upper()
    if list_code not in _LISTS:
        raise ProcError("Unknown leader list %s" % list_code)
    if cap_code not in _CAPS:
        raise ProcError("Unknown capitalisation group %s" % cap_code)
    lid = _list_id(instance)
    _ready(ctx.db)
    stocks = sorted(_stocks(ctx.db), key=lambda s: s[4] * s[3], reverse=True)
    quarter = (len(stocks) + 3) // 4
    group = stocks[_CAPS.index(cap_code) * quarter:(_CAPS.index(cap_code) + 1) * quarter]
    change = lambda s: s[4] - s[5]  # noqa: E731
    percent = lambda s: (s[4] - s[5]) / s[5]  # noqa: E731
    if list_code == "VOLUME":
        chosen = sorted(group, key=lambda s: s[6], reverse=True)
    elif list_code == "PCTGAINER":
        chosen = sorted((s for s in group if change(s) > 0), key=percent, reverse=True)
    elif list_code == "PCTLOSER":
        chosen = sorted((s for s in group if change(s) < 0), key=percent)
    elif list_code == "GAINER":
        chosen = sorted((s for s in group if change(s) > 0), key=change, reverse=True)
    elif list_code == "LOSER":
        chosen = sorted((s for s in group if change(s) < 0), key=change)
    else:
        chosen = sorted(group, key=lambda s: s[6] / s[7] if s[7] else 0, reverse=True)
    chosen = chosen[:_ROWS]
    if lid > 0:
        clear_items(ctx, lid)
        add_items(ctx, lid, [(s[1], "") for s in chosen])
    rows = [(s[0], s[1], s[2], "%.2f" % s[4], "%.2f" % s[5], str(int(s[6]))) for s in chosen]
    return ResultSet(_COLUMNS, rows)
