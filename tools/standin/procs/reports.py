"""Server reports, query tables and custom reports.

report_view, report_view_views, report_open, report_run, report_view_columns,
report_modify_column, report_move_column, report_save,
report_view_set_default, report_view_set_visible, list_info,
custom_report_view, view_institutional_holdings, setup_security and the
lookup 'Report Column Categories'.

A report has views; a view is an ordered set of report columns with sort keys
and filters, and may name a stored list it always runs over. report_open
copies a view's symbols (from a work-list instance of the session or the
view's list) and its columns into a result instance; the column calls change
that instance's columns, report_run computes its rows from the generated
price database (the last bars of each security) and report_save turns the
instance's layout into a saved view. Every value reaches SQL as a parameter.
"""
from procs import ProcError, ResultSet, Update, procedure
from procs.core import LOOKUPS
from procs import profile
from procs.records import cik_of
from procs.worklists import _owner, _ready as _lists_ready, instance_pairs, touch, clear_items, add_items

_SCHEMA = """
CREATE TABLE IF NOT EXISTS rpt_reports(report_id INTEGER PRIMARY KEY, name TEXT, title TEXT, rights TEXT,
                                       owner TEXT, row_limit INTEGER, list_id INTEGER);
CREATE TABLE IF NOT EXISTS rpt_views(report_id INTEGER, view_id INTEGER, descr TEXT, is_default TEXT, visible TEXT,
                                     list_id INTEGER, filter_id INTEGER, row_limit INTEGER, rights TEXT,
                                     PRIMARY KEY(report_id, view_id));
CREATE TABLE IF NOT EXISTS rpt_view_columns(report_id INTEGER, view_id INTEGER, column_id INTEGER,
    report_order INTEGER, sort_order INTEGER, sort_direction TEXT, operand TEXT, high_range TEXT,
    low_operand TEXT, low_range TEXT, PRIMARY KEY(report_id, view_id, column_id));
CREATE TABLE IF NOT EXISTS rpt_instances(owner TEXT, instance_id INTEGER, report_id INTEGER, view_id INTEGER,
                                         row_limit INTEGER, PRIMARY KEY(owner, instance_id));
CREATE TABLE IF NOT EXISTS rpt_instance_columns(owner TEXT, instance_id INTEGER, column_id INTEGER,
    report_order INTEGER, sort_order INTEGER, sort_direction TEXT, operand TEXT, high_range TEXT,
    low_operand TEXT, low_range TEXT, PRIMARY KEY(owner, instance_id, column_id));
CREATE TABLE IF NOT EXISTS rpt_meta(key TEXT PRIMARY KEY, value TEXT);
"""

# The column catalogue: id, category, description, style, decimals, attrib, data type, value key.
CATEGORIES = [(1, "Prices"), (2, "Volume"), (3, "Fundamentals"), (4, "Technical")]
COLUMNS = [
    (1, 1, "Ticker", "", 0, 0, "string", "symbol"),
    (0, 1, "Company Name", "", 0, 0, "string", "company"),
    (2, 1, "Last", "4", 2, 1, "float", "last"),
    (129, 1, "Open", "4", 2, 0, "float", "open"),
    (3, 1, "High", "4", 2, 0, "float", "high"),
    (4, 1, "Low", "4", 2, 0, "float", "low"),
    (5, 1, "Net Ch", "2", 2, 1, "float", "change"),
    (26, 1, "% Ch 1 Dy", "5", 2, 0, "float", "pct_change"),
    (33, 1, "Yr High", "4", 2, 0, "float", "yr_high"),
    (34, 1, "Yr Low", "4", 2, 0, "float", "yr_low"),
    (6, 2, "Vol", "2", 0, 0, "float", "volume"),
    (106, 2, "Avg Vol", "2", 0, 0, "float", "avg_volume"),
    (7, 2, "Vol %", "5", 1, 2, "float", "vol_pct"),
    (41, 3, "Mkt Cap (mil)", "3", 1, 0, "currency", "mkt_cap"),
    (49, 3, "Shares (mil)", "2", 2, 0, "float", "shares"),
    (45, 3, "Annual Div", "", 2, 0, "currency", "dividend"),
    (40, 3, "Yield (%)", "", 2, 0, "float", "yield"),
    (127, 3, "Group Name", "10", 0, 0, "string", "group"),
    (119, 3, "Last Date", "6", 0, 0, "float", "last_date"),
    (90, 3, "CUSIP", "", 0, 0, "string", "cusip"),
    (80, 4, "RS Rank", "7", 0, 0, "float", "rs_rank"),
    (107, 4, "Beta", "8", 2, 2, "float", "beta"),
    (126, 4, "RSI", "9", 1, 8, "float", "rsi"),
    (21, 4, "% MA 200", "5", 1, 0, "float", "pct_ma200"),
]
_BY_ID = {c[0]: c for c in COLUMNS}
DEFAULT_COLUMNS = [1, 0, 2, 5, 26, 6]
# Reports: id, name, title, rights, owner, row limit, list id; and views:
# (view id, description, default, visible, list id, columns, sort (column, direction)).
_REPORTS = [
    (1, "DEFAULT", "Default Report", "Private", "yes", 0, 0,
     [(1, "Default", "Yes", "Yes", 0, DEFAULT_COLUMNS, None)]),
    (5, "untitled", "(untitled)", "Private", "yes", 0, 0,
     [(1, "Scratch", "Yes", "Yes", 0, DEFAULT_COLUMNS, None)]),
    (7, "MOMENTUM", "Momentum Leaders", "Shared", "yes", 0, 0,
     [(1, "Prices", "No", "Yes", 0, [1, 0, 2, 129, 3, 4, 5, 26, 33, 34], (26, "D")),
      (2, "Volume", "No", "Yes", 0, [1, 0, 2, 6, 106, 7], (6, "D")),
      (3, "Overview", "Yes", "Yes", 0, [1, 0, 2, 5, 26, 6, 41, 40, 127, 119, 80, 107, 126], None),
      (4, "Retired", "No", "No", 0, [1, 2], None)]),
    (8, "DIVIDENDS", "Dividend Screen", "Public", "no", 0, 14,
     [(1, "Yield", "Yes", "Yes", 14, [1, 0, 2, 45, 40, 49, 90], (40, "D"))]),
    (9, "HIDDEN", "Hidden Views", "Private", "yes", 0, 0,
     [(1, "One", "No", "No", 0, DEFAULT_COLUMNS, None), (2, "Two", "No", "No", 0, DEFAULT_COLUMNS, None)]),
]

COLUMN_HEADERS = ["report_column_id", "report_column_desc", "column_cat_id", "decimals", "Attrib",
                  "report_column_style_id", "data_type", "sort_order", "sort_direction", "report_order", "operand",
                  "high_range", "low_operand", "low_range", "Selected"]

LOOKUPS["report column categories"] = (["column_cat_id", "column_cat_desc"], [list(c) for c in CATEGORIES])


def _ready(db):
    _lists_ready(db)
    db.executescript(_SCHEMA)
    if db.execute("SELECT value FROM rpt_meta WHERE key = 'seeded'").fetchone() is not None:
        return
    for rid, name, title, rights, owner, limit, list_id, views in _REPORTS:
        db.execute("INSERT INTO rpt_reports VALUES(?, ?, ?, ?, ?, ?, ?)", (rid, name, title, rights, owner, limit,
                                                                          list_id))
        for vid, desc, default, visible, vlist, columns, sort in views:
            db.execute("INSERT INTO rpt_views VALUES(?, ?, ?, ?, ?, ?, 0, 0, ?)",
                       (rid, vid, desc, default, visible, vlist, rights))
            for order, cid in enumerate(columns, 1):
                key = 1 if sort and sort[0] == cid else 0
                db.execute("INSERT INTO rpt_view_columns VALUES(?, ?, ?, ?, ?, ?, '', '', '', '')",
                           (rid, vid, cid, order, key, sort[1] if key else ""))
    db.execute("INSERT INTO rpt_meta VALUES('seeded', '1')")


def ensure_report(db, name, title, columns):
    """The id of the report titled `title`, made first (one default view over
    the active list with `columns`) when the server holds none."""
    _ready(db)
    row = db.execute("SELECT report_id FROM rpt_reports WHERE title = ? COLLATE NOCASE", (title,)).fetchone()
    if row:
        return row[0]
    rid = db.execute("SELECT COALESCE(MAX(report_id), 0) + 1 FROM rpt_reports").fetchone()[0]
    db.execute("INSERT INTO rpt_reports VALUES(?, ?, ?, 'Private', 'yes', 0, 0)", (rid, name, title))
    db.execute("INSERT INTO rpt_views VALUES(?, 1, ?, 'Yes', 'Yes', 0, 0, 0, 'Private')", (rid, title))
    for order, cid in enumerate(columns, 1):
        db.execute("INSERT INTO rpt_view_columns VALUES(?, 1, ?, ?, 0, '', '', '', '', '')", (rid, cid, order))
    return rid


def _int(value, what):
    try:
        return int(value)
    except (TypeError, ValueError):
        raise ProcError("Incorrect %s %r" % (what, value))


def _report_row(db, rid):
    return db.execute("SELECT report_id, name, title, rights, owner, row_limit, list_id FROM rpt_reports "
                      "WHERE report_id = ?", (rid,)).fetchone()


@procedure("report_view")
def report_view(ctx, report_id=-1):
    _ready(ctx.db)
    rid = _int(report_id if report_id is not None else -1, "report id")
    sql = "SELECT report_id, name, title, rights, owner, row_limit, list_id FROM rpt_reports"
    args = ()
    if rid > 0:
        sql += " WHERE report_id = ?"
        args = (rid,)
    rows = ctx.db.execute(sql + " ORDER BY (title <> '(untitled)'), report_id", args).fetchall()
    return ResultSet(["report_id", "Report Name", "Report Title", "Rights", "Owner", "Row Limit", "List ID"],
                     [list(r) for r in rows])


@procedure("report_view_views")
def report_view_views(ctx, report_id):
    _ready(ctx.db)
    rows = ctx.db.execute("SELECT report_id, view_id, descr, is_default, visible, list_id, filter_id, row_limit, "
                          "rights, 1000042 FROM rpt_views WHERE report_id = ? ORDER BY view_id",
                          (_int(report_id, "report id"),)).fetchall()
    return ResultSet(["report_id", "report_view_id", "report_view_desc", "Default", "Visible", "list_id",
                      "filter_id", "row_limit", "Rights", "owner_id"],
                     [[r[0], r[1], r[2], r[3], r[4], r[5] if r[5] else "", r[6], r[7], r[8], r[9]] for r in rows])


def _default_view(db, rid):
    row = db.execute("SELECT view_id FROM rpt_views WHERE report_id = ? ORDER BY (is_default <> 'Yes'), view_id",
                     (rid,)).fetchone()
    return row[0] if row else None


@procedure("report_open")
def report_open(ctx, report_id, view_id, list_instance, result_instance, mode=1, run="Y"):
    _ready(ctx.db)
    result = _int(result_instance, "result instance")
    if result <= 0:
        raise ProcError("Incorrect result instance")
    rid = 1 if report_id is None or _int(report_id, "report id") < 0 else _int(report_id, "report id")
    if report_id is None:
        rid = 0  # a new report: the default columns
    vid = None
    if rid > 0:
        if _report_row(ctx.db, rid) is None:
            raise ProcError("Incorrect report id %s" % report_id)
        vid = _int(view_id, "view id") if view_id is not None and _int(view_id, "view id") > 0 else None
        if vid is None:
            vid = _default_view(ctx.db, rid)
    view = None
    if vid is not None:
        view = ctx.db.execute("SELECT list_id, row_limit FROM rpt_views WHERE report_id = ? AND view_id = ?",
                              (rid, vid)).fetchone()
        if view is None:
            raise ProcError("Incorrect view id %s" % view_id)
    owner = _owner(ctx)
    # The symbols: the named instance, else the view's stored list.
    # The symbols are read before the result is emptied: the list and the
    # result may be one instance.
    if list_instance is not None:
        pairs = instance_pairs(ctx, _int(list_instance, "list instance"))
    elif view is not None and view[0]:
        pairs = ctx.db.execute("SELECT ticker, composite_code FROM stored_list_items WHERE list_id = ? "
                               "ORDER BY position", (view[0],)).fetchall()
    else:
        pairs = []
    touch(ctx, result)
    clear_items(ctx, result)
    add_items(ctx, result, pairs)
    ctx.db.execute("DELETE FROM rpt_instance_columns WHERE owner = ? AND instance_id = ?", (owner, result))
    ctx.db.execute("INSERT OR REPLACE INTO rpt_instances VALUES(?, ?, ?, ?, ?)",
                   (owner, result, rid, vid if vid is not None else 0, view[1] if view else 0))
    if vid is not None:
        ctx.db.execute("INSERT INTO rpt_instance_columns SELECT ?, ?, column_id, report_order, sort_order, "
                       "sort_direction, operand, high_range, low_operand, low_range FROM rpt_view_columns "
                       "WHERE report_id = ? AND view_id = ?", (owner, result, rid, vid))
    else:
        for order, cid in enumerate(DEFAULT_COLUMNS, 1):
            ctx.db.execute("INSERT INTO rpt_instance_columns VALUES(?, ?, ?, ?, 0, '', '', '', '', '')",
                           (owner, result, cid, order))
    return _run(ctx, result)


def _instance_columns(ctx, result):
    return ctx.db.execute("SELECT column_id, report_order, sort_order, sort_direction, operand, high_range, "
                          "low_operand, low_range FROM rpt_instance_columns WHERE owner = ? AND instance_id = ? "
                          "AND report_order > 0 ORDER BY report_order", (_owner(ctx), result)).fetchall()


def _values(db, symbol):
    """The generated values of one security's columns (None: no value)."""
    sec = db.execute("SELECT s.security_id, s.symbol, s.company_name, s.shares_outstanding, g.name "
                     "FROM securities s LEFT JOIN industry_groups g ON g.group_id = s.group_id "
                     "WHERE s.symbol = ? COLLATE NOCASE", (symbol,)).fetchone()
    if sec is None:
        bulk = db.execute("SELECT security_id, symbol, company_name, price, volume FROM bulk_securities "
                          "WHERE symbol = ?", (symbol,)).fetchone()
        if bulk is None:
            return None
        return {"id": bulk[0], "symbol": bulk[1], "company": bulk[2], "last": bulk[3], "volume": bulk[4]}
    sid = sec[0]
    bars = db.execute("SELECT trade_date, open, high, low, close, volume FROM bars WHERE security_id = ? "
                      "ORDER BY trade_date DESC LIMIT 252", (sid,)).fetchall()
    v = {"id": sid, "symbol": sec[1], "company": sec[2], "group": sec[4] or "",
         "shares": (sec[3] or 0) / 1e6, "cusip": "%09d" % (sid * 7919 % 1000000000)}
    if bars:
        d, o, h, lo, c, vol = bars[0]
        prev = bars[1][4] if len(bars) > 1 else c
        avg = sum(b[5] for b in bars[:50]) / min(len(bars), 50)
        closes = [b[4] for b in bars]
        ma = sum(closes[:200]) / min(len(closes), 200)
        ups = [max(closes[i] - closes[i + 1], 0) for i in range(min(14, len(closes) - 1))]
        downs = [max(closes[i + 1] - closes[i], 0) for i in range(min(14, len(closes) - 1))]
        rsi = 100.0 if not sum(downs) else 100 - 100 / (1 + sum(ups) / sum(downs))
        import datetime
        serial = (datetime.date(d // 10000, d // 100 % 100, d % 100) - datetime.date(1899, 12, 30)).days
        v.update({"last": c, "open": o, "high": h, "low": lo, "change": round(c - prev, 4),
                  "pct_change": round((c - prev) / prev, 6) if prev else 0, "volume": vol,
                  "avg_volume": round(avg), "vol_pct": round(vol / avg, 4) if avg else 0,
                  "yr_high": max(b[2] for b in bars), "yr_low": min(b[3] for b in bars),
                  "mkt_cap": round(c * (sec[3] or 0) / 1e6, 1), "last_date": serial,
                  "pct_ma200": round((c - ma) / ma, 6) if ma else 0, "rsi": round(rsi, 2),
                  "beta": round(0.5 + (sid * 37 % 100) / 66.0, 2), "rs_rank": sid * 13 % 99 + 1})
        if sid % 3:
            div = round(c * (sid % 7) / 100, 2)
            v.update({"dividend": div, "yield": round(100 * div / c, 2) if c else 0})
    return v


def _passes(value, operand, high, low_operand, low):
    def cmp(op, limit):
        try:
            x, y = float(value), float(limit)
        except (TypeError, ValueError):
            return str(value) == str(limit) if op == "=" else False
        return {"<=": x <= y, ">=": x >= y, "=": x == y, "<": x < y, ">": x > y}.get(op, True)
    if operand and high not in (None, ""):
        if value is None or not cmp(operand, high):
            return False
    if low_operand and low not in (None, ""):
        if value is None or not cmp(low_operand, low):
            return False
    return True


def _run(ctx, result):
    columns = _instance_columns(ctx, result)
    limit = ctx.db.execute("SELECT row_limit FROM rpt_instances WHERE owner = ? AND instance_id = ?",
                           (_owner(ctx), result)).fetchone()
    rows = []
    for ticker, _code in instance_pairs(ctx, result):
        v = _values(ctx.db, ticker)
        if v is None:
            continue
        cells = [v.get(_BY_ID[c[0]][7]) if c[0] in _BY_ID else None for c in columns]
        if all(_passes(cells[i], c[4], c[5], c[6], c[7]) for i, c in enumerate(columns)):
            rows.append((v["id"], cells))
    keys = sorted((c for c in columns if c[2] and c[2] > 0), key=lambda c: c[2])
    for key in reversed(keys):
        i = columns.index(key)
        desc = str(key[3] or "").upper() == "D"
        rows.sort(key=lambda r: (r[1][i] is None, r[1][i] if r[1][i] is not None else 0), reverse=False)
        if desc:
            present = [r for r in rows if r[1][i] is not None]
            missing = [r for r in rows if r[1][i] is None]
            rows = list(reversed(present)) + missing
    if limit and limit[0] and limit[0] > 0:
        rows = rows[:limit[0]]
    names = ["security_id"] + [_BY_ID[c[0]][2] if c[0] in _BY_ID else str(c[0]) for c in columns]
    out = [[sid] + ["<null>" if x is None else x for x in cells] for sid, cells in rows]
    return ResultSet(names, out)


@procedure("report_run")
def report_run(ctx, result_instance):
    _ready(ctx.db)
    return _run(ctx, _int(result_instance, "result instance"))


def _columns_reply(ctx, result, category=None):
    owner = _owner(ctx)
    if category is None:
        rows = ctx.db.execute("SELECT column_id, report_order, sort_order, sort_direction, operand, high_range, "
                              "low_operand, low_range FROM rpt_instance_columns WHERE owner = ? AND "
                              "instance_id = ? AND report_order > 0 ORDER BY report_order",
                              (owner, result)).fetchall()
        out = []
        for cid, order, sort, direction, op, high, lop, low in rows:
            c = _BY_ID.get(cid)
            if c is None:
                continue
            out.append([cid, c[2], c[1], c[4], c[5], c[3], c[6], sort, direction, order, op, high, lop, low, "yes"])
        return ResultSet(COLUMN_HEADERS, out)
    chosen = {r[0] for r in ctx.db.execute("SELECT column_id FROM rpt_instance_columns WHERE owner = ? AND "
                                           "instance_id = ? AND report_order > 0", (owner, result)).fetchall()}
    out = [[c[0], c[2], c[1], c[4], c[5], c[3], c[6], 0, "", 0, "", "", "", "",
            "yes" if c[0] in chosen else "no"] for c in COLUMNS if c[1] == category]
    return ResultSet(COLUMN_HEADERS, out)


@procedure("report_view_columns")
def report_view_columns(ctx, category, result_instance, order="REPORT_ORDER"):
    _ready(ctx.db)
    result = _int(result_instance, "result instance") if result_instance is not None else 0
    if str(order or "").upper() == "CATEGORY_ORDER":
        return _columns_reply(ctx, result, _int(category, "category"))
    return _columns_reply(ctx, result)


def _renumber(ctx, result, moving, after_position):
    """Puts column `moving` right after the column at `after_position` (0: first)."""
    owner = _owner(ctx)
    ids = [r[0] for r in ctx.db.execute("SELECT column_id FROM rpt_instance_columns WHERE owner = ? AND "
                                        "instance_id = ? AND report_order > 0 AND column_id <> ? "
                                        "ORDER BY report_order", (owner, result, moving)).fetchall()]
    ids.insert(max(0, min(after_position, len(ids))), moving)
    for order, cid in enumerate(ids, 1):
        ctx.db.execute("UPDATE rpt_instance_columns SET report_order = ? WHERE owner = ? AND instance_id = ? AND "
                       "column_id = ?", (order, owner, result, cid))


@procedure("report_modify_column")
def report_modify_column(ctx, result_instance, column_id, sort_order, report_order, operand, high_range,
                         sort_direction, low_operand, low_range):
    _ready(ctx.db)
    result, cid = _int(result_instance, "result instance"), _int(column_id, "column id")
    if result <= 0:
        raise ProcError("Incorrect result instance")
    if cid not in _BY_ID:
        raise ProcError("Incorrect column id %s" % column_id)
    owner, order = _owner(ctx), _int(report_order, "report order")
    ctx.db.execute("INSERT OR IGNORE INTO rpt_instance_columns VALUES(?, ?, ?, 0, 0, '', '', '', '', '')",
                   (owner, result, cid))
    ctx.db.execute("UPDATE rpt_instance_columns SET sort_order = ?, operand = ?, high_range = ?, sort_direction = ?, "
                   "low_operand = ?, low_range = ? WHERE owner = ? AND instance_id = ? AND column_id = ?",
                   (_int(sort_order or 0, "sort order"), str(operand or ""), str(high_range or ""),
                    str(sort_direction or ""), str(low_operand or ""), str(low_range or ""), owner, result, cid))
    if order <= 0:
        ctx.db.execute("UPDATE rpt_instance_columns SET report_order = 0 WHERE owner = ? AND instance_id = ? AND "
                       "column_id = ?", (owner, result, cid))
        _renumber_all(ctx, result)
    else:
        _renumber(ctx, result, cid, order - 1)
    return _columns_reply(ctx, result)


def _renumber_all(ctx, result):
    owner = _owner(ctx)
    ids = [r[0] for r in ctx.db.execute("SELECT column_id FROM rpt_instance_columns WHERE owner = ? AND "
                                        "instance_id = ? AND report_order > 0 ORDER BY report_order",
                                        (owner, result)).fetchall()]
    for order, cid in enumerate(ids, 1):
        ctx.db.execute("UPDATE rpt_instance_columns SET report_order = ? WHERE owner = ? AND instance_id = ? AND "
                       "column_id = ?", (order, owner, result, cid))


@procedure("report_move_column")
def report_move_column(ctx, result_instance, column_id, predecessor_id):
    _ready(ctx.db)
    result, cid = _int(result_instance, "result instance"), _int(column_id, "column id")
    owner = _owner(ctx)
    position = 0
    if predecessor_id is not None:
        row = ctx.db.execute("SELECT report_order FROM rpt_instance_columns WHERE owner = ? AND instance_id = ? AND "
                             "column_id = ? AND report_order > 0", (owner, result, _int(predecessor_id, "column id"))
                             ).fetchone()
        if row is None:
            raise ProcError("Incorrect predecessor %s" % predecessor_id)
        mine = ctx.db.execute("SELECT report_order FROM rpt_instance_columns WHERE owner = ? AND instance_id = ? "
                              "AND column_id = ?", (owner, result, cid)).fetchone()
        position = row[0] if not mine or mine[0] > row[0] else row[0] - 1
    _renumber(ctx, result, cid, position)
    return _columns_reply(ctx, result)


_ACCESS = ["Private", "Shared", "Read_Only", "Public"]


@procedure("report_save")
def report_save(ctx, result_instance, name, row_limit, list_id, filter_id, access):
    _ready(ctx.db)
    result = _int(result_instance, "result instance")
    owner = _owner(ctx)
    inst = ctx.db.execute("SELECT report_id, view_id FROM rpt_instances WHERE owner = ? AND instance_id = ?",
                          (owner, result)).fetchone()
    if inst is None:
        raise ProcError("Incorrect result instance %s" % result_instance)
    rid, vid = inst
    access = _int(access or 0, "access")
    rights = _ACCESS[access] if 0 <= access < len(_ACCESS) else "Private"
    name = str(name or "New View")
    if rid <= 0:
        rid = ctx.db.execute("SELECT COALESCE(MAX(report_id), 0) + 1 FROM rpt_reports").fetchone()[0]
        ctx.db.execute("INSERT INTO rpt_reports VALUES(?, ?, ?, ?, 'yes', 0, 0)", (rid, name.upper()[:20], name,
                                                                                   rights))
        vid = 0
    existing = ctx.db.execute("SELECT view_id FROM rpt_views WHERE report_id = ? AND descr = ? COLLATE NOCASE",
                              (rid, name)).fetchone()
    if existing:
        vid = existing[0]
    else:
        vid = ctx.db.execute("SELECT COALESCE(MAX(view_id), 0) + 1 FROM rpt_views WHERE report_id = ?",
                             (rid,)).fetchone()[0]
        ctx.db.execute("INSERT INTO rpt_views VALUES(?, ?, ?, 'No', 'Yes', 0, 0, 0, ?)", (rid, vid, name, rights))
    ctx.db.execute("UPDATE rpt_views SET list_id = ?, filter_id = ?, row_limit = ?, rights = ? WHERE report_id = ? "
                   "AND view_id = ?", (_int(list_id or 0, "list id"), _int(filter_id or 0, "filter id"),
                                       max(0, _int(row_limit or 0, "row limit")), rights, rid, vid))
    ctx.db.execute("DELETE FROM rpt_view_columns WHERE report_id = ? AND view_id = ?", (rid, vid))
    ctx.db.execute("INSERT INTO rpt_view_columns SELECT ?, ?, column_id, report_order, sort_order, sort_direction, "
                   "operand, high_range, low_operand, low_range FROM rpt_instance_columns WHERE owner = ? AND "
                   "instance_id = ? AND report_order > 0", (rid, vid, owner, result))
    ctx.db.execute("UPDATE rpt_instances SET report_id = ?, view_id = ? WHERE owner = ? AND instance_id = ?",
                   (rid, vid, owner, result))
    return Update(vid) if ctx.update else ResultSet(["report_id", "report_view_id"], [[rid, vid]])


@procedure("report_view_set_default")
def report_view_set_default(ctx, report_id, view_id):
    _ready(ctx.db)
    rid, vid = _int(report_id, "report id"), _int(view_id, "view id")
    ctx.db.execute("UPDATE rpt_views SET is_default = CASE view_id WHEN ? THEN 'Yes' ELSE 'No' END "
                   "WHERE report_id = ?", (vid, rid))
    return Update(vid) if ctx.update else ResultSet(["result"], [[1]])


@procedure("report_view_set_visible")
def report_view_set_visible(ctx, report_id, view_id, visible):
    _ready(ctx.db)
    ctx.db.execute("UPDATE rpt_views SET visible = ? WHERE report_id = ? AND view_id = ?",
                   ("Yes" if str(visible or "").upper() == "Y" else "No", _int(report_id, "report id"),
                    _int(view_id, "view id")))
    return Update(1) if ctx.update else ResultSet(["result"], [[1]])


@procedure("list_info")
def list_info(ctx, list_id):
    _ready(ctx.db)
    rows = ctx.db.execute("SELECT doc_id, title, name FROM documents WHERE doc_type = 'LIST' AND doc_id = ?",
                          (_int(list_id, "list id"),)).fetchall()
    return ResultSet(["List ID", "List Title", "List Name"], [list(r) for r in rows])


# ----- custom reports and query tables -----

_CUSTOM = [(1, "Price History", "security_id,trade_date,end_date"),
           (2, "List Members", "list_id"),
           (3, "Instance Members", "instance_id"),
           (4, "Most Active", "trade_date"),
           (5, "Company Facts", "security_id")]


@procedure("custom_report_view")
def custom_report_view(ctx, report_id=None, security_id=None, list_id=None, instance_id=None, trade_date=None,
                       end_date=None):
    _lists_ready(ctx.db)
    if report_id is None:
        return ResultSet(["custom_report_id", "custom_report_desc", "params"], [list(c) for c in _CUSTOM])
    rid = _int(report_id, "report id")
    if rid == 1:
        if security_id is None:
            raise ProcError("Incorrect security")
        start = _int(trade_date, "trade date") if trade_date is not None else 0
        end = _int(end_date, "end date") if end_date is not None else 99999999
        rows = ctx.db.execute("SELECT s.symbol, b.trade_date, b.open, b.high, b.low, b.close, b.volume FROM bars b "
                              "JOIN securities s ON s.security_id = b.security_id WHERE b.security_id = ? AND "
                              "b.trade_date BETWEEN ? AND ? ORDER BY b.trade_date DESC LIMIT 500",
                              (_int(security_id, "security"), start, end)).fetchall()
        return ResultSet(["ticker", "trade_date", "open", "high", "low", "close", "volume"], [list(r) for r in rows])
    if rid == 2:
        rows = ctx.db.execute("SELECT i.ticker, COALESCE(s.company_name, ''), i.position FROM stored_list_items i "
                              "LEFT JOIN securities s ON s.symbol = i.ticker COLLATE NOCASE WHERE i.list_id = ? "
                              "ORDER BY i.position", (_int(list_id, "list id") if list_id is not None else 0,)
                              ).fetchall()
        return ResultSet(["ticker", "company_name", "position"], [list(r) for r in rows])
    if rid == 3:
        lid = _int(instance_id, "instance id") if instance_id is not None else 0
        return ResultSet(["ticker", "composite_code"], [list(p) for p in instance_pairs(ctx, lid)])
    if rid == 4:
        day = _int(trade_date, "trade date") if trade_date is not None else \
            ctx.db.execute("SELECT MAX(trade_date) FROM trade_dates").fetchone()[0]
        rows = ctx.db.execute("SELECT s.symbol, s.company_name, b.close, b.volume FROM bars b JOIN securities s "
                              "ON s.security_id = b.security_id WHERE b.trade_date = ? ORDER BY b.volume DESC "
                              "LIMIT 25", (day,)).fetchall()
        return ResultSet(["ticker", "company_name", "close", "volume"], [list(r) for r in rows])
    if rid == 5:
        rows = ctx.db.execute("SELECT s.symbol, s.company_name, s.shares_outstanding, s.security_id FROM securities s "
                              "WHERE s.security_id = ?", (_int(security_id, "security") if security_id is not None
                                                          else 0,)).fetchall()
        return ResultSet(["ticker", "company_name", "shares_outstanding", "cik"],
                         [[r[0], r[1], r[2], cik_of(r[3])] for r in rows])
    raise ProcError("Incorrect custom report %s" % report_id)


@procedure("view_institutional_holdings")
def view_institutional_holdings(ctx, institution_id, security_id=None, as_of=None):
    """The holdings of one institution: a generated stake in every fifth
    stock, from the institution number. Without an institution, the
    institutions holding the company of a CIK (procs/profile.py)."""
    if institution_id is None and security_id is not None:
        return profile.holders(ctx, security_id)
    inst = _int(institution_id, "institution id")
    rows = ctx.db.execute("SELECT security_id, symbol, company_name, shares_outstanding FROM securities "
                          "WHERE security_type = 'stock' AND (security_id + ?) % 5 = 0 ORDER BY symbol LIMIT 40",
                          (inst,)).fetchall()
    out = [[sid, symbol, name, cik_of(sid), (shares or 0) * ((sid * inst) % 9 + 1) // 1000]
           for sid, symbol, name, shares in rows]
    return ResultSet(["security_id", "ticker", "company_name", "cik", "shares_held"], out)


@procedure("setup_security")
def setup_security(ctx, ticker, company_name, cik):
    """Records a security's set-up; answers the security's id (0 for a new one)."""
    row = ctx.db.execute("SELECT security_id FROM securities WHERE symbol = ? COLLATE NOCASE",
                         (str(ticker or ""),)).fetchone()
    return Update(row[0] if row else 0) if ctx.update else ResultSet(["security_id"], [[row[0] if row else 0]])
