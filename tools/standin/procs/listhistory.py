"""List and filter membership histories.

By security (view_list_history_by_security, view_filter_history_by_security):
the periods in which a security belonged to a few generated lists, each with
its band colour, sticky switch, stop-loss percentage and the triggers that
moved it in and out, and to the filters of the catalogue. The security comes
as its id, or as fn_security_id of its symbol (already evaluated).

By list (view_list_history_by_list, list_history_current): a stored list
that keeps a daily history ("history" 'Y' in its properties) has periods for
each of its members, the last one still open (date_off 0), and for a few
securities that left it. view_list_history_by_list gives every period of one
list; list_history_current the open periods of every such list, as report
rows (the security id first). A list without a daily history has none.

All of it is made from the database's seed, the same on every start.
"""
import random

from procs import ProcError, ResultSet, procedure
from procs import listprops
from procs.records import _seed
from procs.worklists import _ready

_TRIGGERS = ["Open", "Price Cross", "New High", "Unknown Code", ""]
_LISTS = [(101, "Leaders", 0x00A5FF, "y", 0.0), (102, "New Highs", 0x32CD32, "y", 8.0),
          (103, "Breakouts", 0xFF901E, "n", 0.0), (104, "Watch", 0xB469FF, "y", 12.0)]


@procedure("view_list_history_by_security")
def view_list_history_by_security(ctx, security_id):
    sid = int(security_id or 0)
    db = ctx.db
    dates = [r[0] for r in db.execute("SELECT trade_date FROM bars WHERE security_id = ? ORDER BY trade_date DESC "
                                      "LIMIT 400", (sid,)).fetchall()]
    columns = ["list_id", "list_name", "color", "sticky", "stop_loss_pct", "date_on", "date_off", "Trigger On",
               "Trigger Off", "Duration"]
    if len(dates) < 40:
        return ResultSet(columns, [])
    dates.reverse()
    rng = random.Random(_seed(db) * 7927 + sid)
    rows = []
    for list_id, name, colour, sticky, stop in rng.sample(_LISTS, rng.randint(1, 3)):
        start = rng.randint(0, len(dates) // 2)
        for _ in range(rng.randint(1, 2)):
            if start >= len(dates) - 5:
                break
            end = min(len(dates) - 1, start + rng.randint(10, 80))
            open_end = end == len(dates) - 1 or rng.random() < 0.2
            rows.append((list_id, name, colour, sticky, stop, dates[start], 0 if open_end else dates[end],
                         rng.choice(_TRIGGERS), "" if open_end else rng.choice(_TRIGGERS),
                         (len(dates) - 1 if open_end else end) - start))
            if open_end:
                break
            start = end + rng.randint(10, 60)
    return ResultSet(columns, rows)


@procedure("view_filter_history_by_security")
def view_filter_history_by_security(ctx, security_id, filter_id):
    sid, fid = int(security_id or 0), int(filter_id or 0)
    db = ctx.db
    columns = ["filter_id", "filter_name", "date_on", "date_off"]
    _ready(db)
    name = db.execute("SELECT filter_name FROM filter_columns WHERE filter_id = ?", (fid,)).fetchone()
    dates = [r[0] for r in db.execute("SELECT trade_date FROM bars WHERE security_id = ? ORDER BY trade_date DESC "
                                      "LIMIT 300", (sid,)).fetchall()]
    if name is None or len(dates) < 40:
        return ResultSet(columns, [])
    dates.reverse()
    rng = random.Random(_seed(db) * 104729 + sid * 31 + fid)
    rows = []
    start = rng.randint(0, len(dates) // 3)
    while start < len(dates) - 5:
        end = min(len(dates) - 1, start + rng.randint(5, 40))
        open_end = end == len(dates) - 1
        rows.append((fid, name[0], dates[start], 0 if open_end else dates[end]))
        start = end + rng.randint(10, 60)
    return ResultSet(columns, rows)


def _list_periods(db, list_id):
    """(ticker, company, security id, date on, date off, trigger on, trigger
    off, duration) of a stored list's history, by member, oldest first."""
    if listprops.properties(db, list_id)[2].upper() != "Y":
        return []
    dates = [r[0] for r in db.execute("SELECT trade_date FROM trade_dates ORDER BY trade_date DESC "
                                      "LIMIT 400").fetchall()]
    if len(dates) < 40:
        return []
    dates.reverse()
    last = len(dates) - 1
    members = [r[0] for r in db.execute("SELECT ticker FROM stored_list_items WHERE list_id = ? ORDER BY position",
                                        (list_id,)).fetchall()]
    rng = random.Random(_seed(db) * 6151 + list_id)
    others = [r[0] for r in db.execute("SELECT symbol FROM securities WHERE security_type = 'stock' "
                                       "ORDER BY security_id").fetchall() if r[0] not in members]
    former = rng.sample(others, min(3, len(others)))
    rows = []
    for ticker in members + former:
        info = db.execute("SELECT security_id, symbol, company_name FROM securities WHERE symbol = ? "
                          "COLLATE NOCASE", (ticker,)).fetchone()
        if info is None:
            continue
        current = ticker in members
        start = rng.randint(0, last // 2)
        periods = []
        if rng.random() < 0.4:
            end = start + rng.randint(5, 30)
            periods.append((start, end))
            start = end + rng.randint(5, 40)
        start = min(start, last - 1)
        periods.append((start, None if current else min(last, start + rng.randint(5, 60))))
        for on, off in periods:
            rows.append((info[1], info[2], info[0], dates[on], 0 if off is None else dates[off],
                         rng.choice(_TRIGGERS), "" if off is None else rng.choice(_TRIGGERS),
                         (last if off is None else off) - on))
    return rows


@procedure("view_list_history_by_list")
def view_list_history_by_list(ctx, list_id):
    _ready(ctx.db)
    if list_id is None:
        raise ProcError("Incorrect list id NULL")
    lid = int(list_id)
    if ctx.db.execute("SELECT 1 FROM documents WHERE doc_type = 'LIST' AND doc_id = ?", (lid,)).fetchone() is None:
        raise ProcError("Incorrect list id %d" % lid)
    rows = [(sid, ticker, company, on, off, t_on, t_off, days)
            for ticker, company, sid, on, off, t_on, t_off, days in _list_periods(ctx.db, lid)]
    return ResultSet(["security_id", "ticker", "company_name", "date_on", "date_off", "Trigger On", "Trigger Off",
                      "Duration"], rows)


@procedure("list_history_current")
def list_history_current(ctx):
    _ready(ctx.db)
    rows = []
    for lid, title in ctx.db.execute("SELECT doc_id, title FROM documents WHERE doc_type = 'LIST' "
                                     "ORDER BY doc_id").fetchall():
        for ticker, company, sid, on, off, t_on, _t_off, days in _list_periods(ctx.db, lid):
            if off == 0:
                rows.append((sid, ticker, company, title, on, days, t_on))
    return ResultSet(["security_id", "Symbol", "Company Name", "List", "Date On", "Days On", "Trigger On"], rows)
