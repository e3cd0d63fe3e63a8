"""The list and filter membership history of a security
(view_list_history_by_security): the periods in which it belonged to a few
generated lists, each with its band colour, sticky switch and stop-loss
percentage. Made from the database's seed, the same on every start.
"""
import random

from procs import ResultSet, procedure
from procs.records import _seed

_LISTS = [(101, "Leaders", 0x00A5FF, "y", 0.0), (102, "New Highs", 0x32CD32, "y", 8.0),
          (103, "Breakouts", 0xFF901E, "n", 0.0), (104, "Watch", 0xB469FF, "y", 12.0)]


@procedure("view_list_history_by_security")
def view_list_history_by_security(ctx, security_id):
    sid = int(security_id or 0)
    db = ctx.db
    dates = [r[0] for r in db.execute("SELECT trade_date FROM bars WHERE security_id = ? ORDER BY trade_date DESC "
                                      "LIMIT 400", (sid,)).fetchall()]
    columns = ["list_id", "list_name", "color", "sticky", "stop_loss_pct", "date_on", "date_off"]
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
            rows.append((list_id, name, colour, sticky, stop, dates[start], 0 if open_end else dates[end]))
            if open_end:
                break
            start = end + rng.randint(10, 60)
    return ResultSet(columns, rows)
