"""The work filter of a session and the document sets:
work_filter_load, work_filter_execute and doc_view_sets.

work_filter_load(filter id) makes a filter of the catalogue the session's
work filter; filter 99 ("Broken Definition") loads but fails when it is
run. work_filter_execute(list id or date, 'N', source instance, result
instance, 'Y') fills the result work list with the source list's securities
that pass the filter (a security passes filter f when its security id plus
f is a multiple of 3) and answers one row with the "remaining" count. With
no source list it runs the pattern filter of a chart instead
(procs/chartservice.py).
"""
from procs import ProcError, ResultSet, procedure
from procs.chartservice import pattern_filter_execute
from procs.worklists import _owner, _ready, touch

BROKEN_FILTER = 99

_SETS = [(1, "My Lists", "list"), (2, "Sector Lists", "list"), (1, "My Filters", "filter"),
         (1, "My Reports", "report")]


def _loaded(ctx):
    ctx.db.execute("CREATE TABLE IF NOT EXISTS work_filters(owner TEXT PRIMARY KEY, filter_id INTEGER)")


@procedure("work_filter_load")
def work_filter_load(ctx, filter_id):
    _ready(ctx.db)
    fid = int(filter_id or 0)
    known = ctx.db.execute("SELECT filter_name FROM filter_columns WHERE filter_id = ?", (fid,)).fetchone()
    if known is None and fid != BROKEN_FILTER:
        raise ProcError("Incorrect filter id %d" % fid)
    _loaded(ctx)
    ctx.db.execute("INSERT OR REPLACE INTO work_filters VALUES(?, ?)", (_owner(ctx), fid))
    return ResultSet(["filter_id", "filter_name"], [[fid, known[0] if known else "Broken Definition"]])


@procedure("work_filter_execute")
def work_filter_execute(ctx, _list_or_date, _history, source, result, _replace):
    if source is None:
        return pattern_filter_execute(ctx, result)
    _ready(ctx.db)
    owner = _owner(ctx)
    _loaded(ctx)
    row = ctx.db.execute("SELECT filter_id FROM work_filters WHERE owner = ?", (owner,)).fetchone()
    fid = row[0] if row else None
    if fid is None:
        raise ProcError("Incorrect call: no work filter loaded")
    if fid == BROKEN_FILTER:
        raise ProcError("Incorrect filter definition")
    src, dst = int(source), int(result)
    db = ctx.db
    touch(ctx, dst)
    db.execute("DELETE FROM work_list_items WHERE owner = ? AND list_id = ?", (owner, dst))
    rows = db.execute("SELECT w.position, w.ticker, w.composite_code FROM work_list_items w "
                      "JOIN securities s ON s.symbol = w.ticker COLLATE NOCASE "
                      "WHERE w.owner = ? AND w.list_id = ? AND (s.security_id + ?) % 3 = 0 ORDER BY w.position",
                      (owner, src, fid)).fetchall()
    for position, (_, ticker, code) in enumerate(rows, 1):
        db.execute("INSERT OR IGNORE INTO work_list_items VALUES(?, ?, ?, ?, ?)", (owner, dst, position, ticker, code))
    return ResultSet(["filter_id", "remaining"], [[fid, len(rows)]])


@procedure("doc_view_sets")
def doc_view_sets(ctx):
    return ResultSet(["set_id", "set_desc", "doc_type"], _SETS)
