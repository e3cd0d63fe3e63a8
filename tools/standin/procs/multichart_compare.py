"""Procedures of the group membership chart: work_list_comparison (how the
members of a work-list instance spread over sectors, sub-sectors, industry
groups, market-cap classes or components, optionally beside a second
instance, the market list) and list_sub_set (the members of an instance that
are in a stored list, as report rows).

Category codes ("cat_name"): a sector is one digit (the generated sectors
1 to 9, the tenth 0), a sub-sector that digit and 1 or 2 (an industry
group's place in its sector: the first two groups are sub-sector 1, the
third sub-sector 2), a group the sub-sector's two digits and the group's
place. Market-cap classes are 1 Large, 2 Mid, 3 Small, 4 Micro; components
1 Stocks, 2 Funds, 3 Indexes. Each industry group has a stored list (ids
71001 on, its member stocks), and the market list "SPX" (71000) holds every
generated stock; they are made with the other stored lists, hidden.

The comparison charts' close histories are view_quotes (records.py); the
group set is the "Group Set" lookup of the database.
"""
from procs import ProcError, ResultSet, procedure
from procs import worklists
from procs.worklists import instance_pairs

MARKET_LIST_ID = 71000
GROUP_LIST_BASE = 71000
_KINDS = {"sector": 0, "sub-sector": 1, "group": 2, "mktcap": 3, "component": 4}
_CAP_CLASSES = [(10e9, "1", "Large Cap"), (2e9, "2", "Mid Cap"), (300e6, "3", "Small Cap"), (0, "4", "Micro Cap")]
_COMPONENTS = {"stock": ("1", "Stocks"), "fund": ("2", "Funds"), "index": ("3", "Indexes")}


def _seed(db):
    """The market list and a stored list per industry group."""
    stocks = db.execute("SELECT symbol, group_id FROM securities WHERE security_type = 'stock' "
                        "ORDER BY security_id").fetchall()
    db.execute("INSERT OR IGNORE INTO documents VALUES(?, 'LIST', 3, 'SPX', 'SPX', '', 'N', 'Public', 'Y', "
               "'2026-11-30 10:00:00', 'yes')", (MARKET_LIST_ID,))
    db.executemany("INSERT OR IGNORE INTO stored_list_items VALUES(?, ?, ?, 'us')",
                   [(MARKET_LIST_ID, i, s) for i, (s, _g) in enumerate(stocks, 1)])
    for gid, name in db.execute("SELECT group_id, name FROM industry_groups ORDER BY group_id").fetchall():
        lid = GROUP_LIST_BASE + gid
        db.execute("INSERT OR IGNORE INTO documents VALUES(?, 'LIST', 3, ?, ?, '', 'N', 'Public', 'Y', "
                   "'2026-11-30 10:00:00', 'yes')", (lid, name, name))
        members = [s for s, g in stocks if g == gid]
        db.executemany("INSERT OR IGNORE INTO stored_list_items VALUES(?, ?, ?, 'us')",
                       [(lid, i, s) for i, s in enumerate(members, 1)])


worklists.SEEDERS.append(_seed)


def _securities(db):
    """symbol (upper) -> (type, group id, sector id, group place in sector, sector name, group name, cap)."""
    rows = db.execute(
        "SELECT s.symbol, s.security_type, s.group_id, g.sector_id, sec.name, g.name, s.shares_outstanding, "
        "(SELECT close FROM bars b WHERE b.security_id = s.security_id ORDER BY trade_date DESC LIMIT 1) "
        "FROM securities s LEFT JOIN industry_groups g ON g.group_id = s.group_id "
        "LEFT JOIN sectors sec ON sec.sector_id = g.sector_id").fetchall()
    places, counts = {}, {}
    for gid, sector in db.execute("SELECT group_id, sector_id FROM industry_groups ORDER BY group_id").fetchall():
        counts[sector] = counts.get(sector, 0) + 1
        places[gid] = (sector, counts[sector])
    out = {}
    for symbol, kind, gid, sector, sname, gname, shares, close in rows:
        cap = (shares or 0) * (close or 0)
        place = places.get(gid, (None, 0))[1] if gid else 0
        out[symbol.upper()] = (kind, gid, sector, place, sname, gname, cap)
    return out


def _category(info, kind):
    """(code, description) of a security in a breakdown, or None."""
    stype, gid, sector, place, sname, gname, cap = info
    if kind == 4:
        return _COMPONENTS.get(stype)
    if kind == 3:
        if stype != "stock":
            return None
        for low, code, name in _CAP_CLASSES:
            if cap >= low:
                return code, name
        return None
    if not gid:
        return None
    digit = str(sector % 10)
    sub = 1 if place <= 2 else 2
    if kind == 0:
        return digit, "%s: %s" % (digit, sname)
    if kind == 1:
        return digit + str(sub), "%s%d: %s %s" % (digit, sub, sname, "Core" if sub == 1 else "Other")
    return "%s%d%d" % (digit, sub, place), "%s%d%d: %s" % (digit, sub, place, gname)


def _shares(ctx, instance, kind, secs):
    """code -> [description, count, cap, group id] and the totals."""
    cats, count, cap = {}, 0, 0.0
    for ticker, _code in instance_pairs(ctx, instance):
        info = secs.get(str(ticker).upper())
        if info is None:
            continue
        cat = _category(info, kind)
        if cat is None:
            continue
        entry = cats.setdefault(cat[0], [cat[1], 0, 0.0, info[1] if kind == 2 else None])
        entry[1] += 1
        entry[2] += info[6]
        count += 1
        cap += info[6]
    return cats, count, cap


def _pct(part, whole):
    return round(part * 100.0 / whole, 2) if whole else 0.0


@procedure("work_list_comparison")
def work_list_comparison(ctx, instance, market=None, _a=None, kind=None, _b=None, _c=None):
    worklists._ready(ctx.db)
    if instance is None:
        raise ProcError("Incorrect list instance NULL")
    k = _KINDS.get(str(kind or "").lower())
    if k is None:
        raise ProcError("Incorrect breakdown '%s'" % kind)
    secs = _securities(ctx.db)
    mine, n1, c1 = _shares(ctx, int(instance), k, secs)
    columns = ["cat_name", "cat_desc", "count_1", "pct_1", "mktcap_pct_1", "list_id_1"]
    theirs, n2, c2 = ({}, 0, 0.0)
    if market is not None:
        theirs, n2, c2 = _shares(ctx, int(market), k, secs)
        columns += ["count_2", "pct_2", "mktcap_pct_2"]
    rows = []
    for code in sorted(set(mine) | set(theirs), key=lambda c: (len(c), c), reverse=True):
        entry = mine.get(code) or [theirs[code][0], 0, 0.0, theirs[code][3]]
        list_id = GROUP_LIST_BASE + entry[3] if entry[3] else ""
        row = [code, entry[0], entry[1], _pct(entry[1], n1), _pct(entry[2], c1), list_id]
        if market is not None:
            other = theirs.get(code, [entry[0], 0, 0.0, None])
            row += [other[1], _pct(other[1], n2), _pct(other[2], c2)]
        rows.append(row)
    return ResultSet(columns, rows)


@procedure("list_sub_set")
def list_sub_set(ctx, instance, list_id):
    worklists._ready(ctx.db)
    if instance is None or list_id is None:
        raise ProcError("Incorrect list")
    members = {r[0].upper() for r in ctx.db.execute("SELECT ticker FROM stored_list_items WHERE list_id = ?",
                                                    (int(list_id),)).fetchall()}
    rows = []
    for ticker, _code in instance_pairs(ctx, int(instance)):
        if ticker.upper() not in members:
            continue
        row = ctx.db.execute(
            "SELECT s.security_id, s.symbol, s.company_name, g.name, "
            "(SELECT close FROM bars b WHERE b.security_id = s.security_id ORDER BY trade_date DESC LIMIT 1) "
            "FROM securities s LEFT JOIN industry_groups g ON g.group_id = s.group_id "
            "WHERE s.symbol = ? COLLATE NOCASE", (ticker,)).fetchone()
        if row:
            rows.append(list(row))
    return ResultSet(["security_id", "Symbol", "Company Name", "Industry Group", "Last"], rows)
