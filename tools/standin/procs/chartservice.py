"""The chart window's service calls: fix requests, price-cache resets and
warm-ups, symbol aliases, pattern matching against the chart's recent closes, the
volume traded at each price level, and fundamentals by CIK.

Every request is kept (tables chart_fix_requests, chart_cache_resets,
chart_aliases) so tests can see what arrived; a call naming no known
security is refused with the error reply.
"""
import math

from procs import ProcError, ResultSet, procedure
from procs import profile
from procs import web
from procs.records import cik_of
from procs.worklists import _owner, add_items, clear_items, instance_table, _list_id, _ready

_SCHEMA = """
CREATE TABLE IF NOT EXISTS chart_fix_requests(request_id INTEGER PRIMARY KEY, owner TEXT, symbol TEXT,
                                              note TEXT, security_id INTEGER, priority TEXT, product TEXT);
CREATE TABLE IF NOT EXISTS chart_cache_resets(owner TEXT, security_id INTEGER, cache TEXT);
CREATE TABLE IF NOT EXISTS chart_aliases(security_id INTEGER, alias TEXT, owner TEXT,
                                         PRIMARY KEY(security_id, alias));
CREATE TABLE IF NOT EXISTS chart_filter_results(owner TEXT, position INTEGER, security_id INTEGER);
"""

# Correlation of the last closes that a pattern match asks for.
PATTERN_BARS = 30
PATTERN_LOOSE = 0.60
PATTERN_TIGHT = 0.70


def _schema(ctx):
    ctx.db.executescript(_SCHEMA)


def _known(ctx, security_id):
    if security_id is None:
        raise ProcError("Incorrect security")
    row = ctx.db.execute("SELECT security_id, symbol FROM securities WHERE security_id = ?",
                         (int(security_id),)).fetchone()
    if row is None:
        raise ProcError("Incorrect security id %s" % security_id)
    return row


@procedure("bug_list_set_properties")
def bug_list_set_properties(ctx, bug_id, status, symbol, note, security_id, priority, product):
    """A feedback report (status is its category, symbol its subject, note
    its comment), kept for bug_list_view (procs/web.py); one with a subject is
    also kept as a data fix request (security id 0 when the client does not
    know it). Answers the request number."""
    _schema(ctx)
    report = web.record_report(ctx, status, symbol, note, security_id, priority, product)
    if not symbol:
        return ResultSet(["bug_id"], [[report]])
    cur = ctx.db.execute("INSERT INTO chart_fix_requests(owner, symbol, note, security_id, priority, product) "
                         "VALUES(?, ?, ?, ?, ?, ?)",
                         (_owner(ctx), str(symbol), str(note or ""), int(security_id or 0), str(priority or ""),
                          str(product or "")))
    return ResultSet(["bug_id"], [[cur.lastrowid]])


def _reset(ctx, security_id, cache):
    _schema(ctx)
    sid, _symbol = _known(ctx, security_id)
    ctx.db.execute("INSERT INTO chart_cache_resets VALUES(?, ?, ?)", (_owner(ctx), sid, cache))
    return ResultSet(["result"], [["cleared"]])


@procedure("quotes_clear_interval_cache")
def quotes_clear_interval_cache(ctx, security_id):
    return _reset(ctx, security_id, "interval")


@procedure("reset_cache")
def reset_cache(ctx, security_id):
    return _reset(ctx, security_id, "intraday")


@procedure("update_cache")
def update_cache(ctx, security_id):
    """Browsing forward through a list on an intraday chart: the server
    readies its cache for the symbol that comes next."""
    _schema(ctx)
    sid, _symbol = _known(ctx, security_id)
    ctx.db.execute("INSERT INTO chart_cache_resets VALUES(?, ?, ?)", (_owner(ctx), sid, "warm"))
    return ResultSet(["result"], [["warmed"]])


@procedure("alias_ticker")
def alias_ticker(ctx, security_id, alias):
    _schema(ctx)
    sid, _symbol = _known(ctx, security_id)
    if not alias:
        raise ProcError("Incorrect alias")
    ctx.db.execute("INSERT OR REPLACE INTO chart_aliases VALUES(?, ?, ?)", (sid, str(alias), _owner(ctx)))
    return ResultSet(["security_id", "alias"], [[sid, str(alias)]])


def _closes(ctx, security_id, count):
    rows = ctx.db.execute("SELECT close FROM bars WHERE security_id = ? ORDER BY trade_date DESC LIMIT ?",
                          (security_id, count)).fetchall()
    return [r[0] for r in reversed(rows)]


def _correlation(a, b):
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    if va <= 0 or vb <= 0:
        return 0.0
    return sum((x - ma) * (y - mb) for x, y in zip(a, b)) / math.sqrt(va * vb)


@procedure("filter_pattern_match")
def filter_pattern_match(ctx, security_id, suffix=None):
    """The stocks whose last closes move like the security's: the work
    filter's result, read by work_filter_execute."""
    _schema(ctx)
    sid, _symbol = _known(ctx, security_id)
    threshold = PATTERN_TIGHT if str(suffix or "").upper() == "_TIGHT" else PATTERN_LOOSE
    target = _closes(ctx, sid, PATTERN_BARS)
    owner = _owner(ctx)
    ctx.db.execute("DELETE FROM chart_filter_results WHERE owner = ?", (owner,))
    if len(target) < PATTERN_BARS:
        return ResultSet(["security_count"], [[0]])
    hits = []
    for (other,) in ctx.db.execute("SELECT security_id FROM securities WHERE security_type = 'stock' "
                                   "AND security_id <> ? ORDER BY security_id", (sid,)).fetchall():
        closes = _closes(ctx, other, PATTERN_BARS)
        if len(closes) == PATTERN_BARS and _correlation(target, closes) >= threshold:
            hits.append(other)
    for position, other in enumerate(hits, 1):
        ctx.db.execute("INSERT INTO chart_filter_results VALUES(?, ?, ?)", (owner, position, other))
    return ResultSet(["security_count"], [[len(hits)]])


def pattern_filter_execute(ctx, instance):
    """work_filter_execute with no source list after a pattern match (see
    procs/listfilters.py): fills the work list `instance` with the pattern
    filter's result and answers the instance table."""
    _schema(ctx)
    _ready(ctx.db)
    lid = _list_id(instance)
    rows = ctx.db.execute("SELECT s.symbol FROM chart_filter_results r JOIN securities s "
                          "ON s.security_id = r.security_id WHERE r.owner = ? ORDER BY r.position",
                          (_owner(ctx),)).fetchall()
    clear_items(ctx, lid)
    add_items(ctx, lid, [(r[0], "us") for r in rows])
    return instance_table(ctx)


@procedure("volume_at_price")
def volume_at_price(ctx, security_id, kind, start, end, step):
    """Volume traded at each price level (the closes in levels of `step`)
    between two dates YYYYMMDD; columns last, volume."""
    sid, _symbol = _known(ctx, security_id)
    step = float(step or 0)
    if step <= 0:
        raise ProcError("Incorrect step")
    bars = ctx.db.execute("SELECT close, volume FROM bars WHERE security_id = ? AND trade_date BETWEEN ? AND ? "
                          "ORDER BY trade_date", (sid, int(start or 0), int(end or 0))).fetchall()
    levels = {}
    for close, volume in bars:
        level = math.floor(close / step)
        levels[level] = levels.get(level, 0) + int(volume)
    rows = [["%0.2f" % (level * step), volume] for level, volume in sorted(levels.items())]
    return ResultSet(["last", "volume"], rows)


@procedure("view_variant_fundamentals")
def view_variant_fundamentals(ctx, cik):
    """Fundamentals of the company with a CIK (one row)."""
    if not cik:
        return ResultSet(["CIK", "Company Name", "Ticker", "shares_outstanding"], [])
    text = str(cik)
    if not text.isdigit():
        return ResultSet(["CIK", "Company Name", "Ticker", "shares_outstanding"], [])
    sid = int(text) - 1000
    row = ctx.db.execute("SELECT symbol, company_name, shares_outstanding FROM securities WHERE security_id = ?",
                         (sid,)).fetchone()
    # the stock profile's columns follow (procs/profile.py)
    return profile.fundamentals_reply(ctx, text, ["CIK", "Company Name", "Ticker", "shares_outstanding"],
                                      [cik_of(sid), row[1], row[0], row[2]] if row else None)
