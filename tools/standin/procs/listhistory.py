"""The list and filter membership history of a security
(view_list_history_by_security, view_filter_history_by_security): the
periods in which it belonged to a few generated lists, each with its band
colour, sticky switch, stop-loss percentage and the triggers that moved it
in and out, and to the filters of the catalogue. Made from the database's
seed, the same on every start. The security comes as its id, or as
fn_security_id of its symbol (already evaluated).
"""
import random

from procs import ResultSet, procedure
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
