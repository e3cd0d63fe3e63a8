"""The trendline analysis: view_logon_info() with the user's last analysis
date, and run_trendline_analysis(date, list, list), which puts every security
whose close crossed one of the user's stored trendlines since that date into
both work lists and, with a date, keeps it as the new last analysis date.
The first analysis makes the user's "Trendline Report", the server report
over the violations that the program opens by its title."""

from procs import ResultSet, procedure
from procs import records, reports, worklists

_SCHEMA = """
CREATE TABLE IF NOT EXISTS trend_analysis_dates(user_id INTEGER PRIMARY KEY, trendline_date TEXT);
"""

_FIRST_DATE = "2026-11-02 00:00:00"


def _last_date(db, user_id):
    db.executescript(_SCHEMA)
    row = db.execute("SELECT trendline_date FROM trend_analysis_dates WHERE user_id = ?", (user_id,)).fetchone()
    return row[0] if row else _FIRST_DATE


def _ymd(text):
    text = str(text or "")
    if len(text) < 10:
        return 0
    return int(text[0:4]) * 10000 + int(text[5:7]) * 100 + int(text[8:10])


@procedure("view_logon_info")
def view_logon_info(ctx):
    user = records._user_id(ctx)
    ws = int(ctx.user.get("workstation_id") or 0)
    return ResultSet(["workstation_id", "user_id", "trendline_date"], [(ws, user, _last_date(ctx.db, user))])


def _value_at(line, day_index, dates):
    """The line's price on a trading day (by trading-day position), straight or semi-log."""
    import math
    start, end, v1, v2, scale = line
    i1, i2 = dates.get(start), dates.get(end)
    if i1 is None or i2 is None or i1 == i2:
        return None
    t = (day_index - i1) / float(i2 - i1)
    if scale == "semi-log" and v1 > 0 and v2 > 0:
        return math.exp(math.log(v1) + t * (math.log(v2) - math.log(v1)))
    return v1 + t * (v2 - v1)


@procedure("run_trendline_analysis")
def run_trendline_analysis(ctx, since, first_list, second_list):
    db = ctx.db
    user = records._user_id(ctx)
    records._ready(ctx)
    worklists._ready(db)
    since_ymd = int(since) if since is not None else _ymd(_last_date(db, user))
    trade = [r[0] for r in db.execute("SELECT trade_date FROM trade_dates ORDER BY trade_date").fetchall()]
    index = {d: i for i, d in enumerate(trade)}
    found = []
    lines = db.execute("SELECT security_id, start_date, end_date, start_value, end_value, scale FROM annotations "
                       "WHERE owner_id = ? AND annotation_type = 'trendline' ORDER BY security_id",
                       (user,)).fetchall()
    for sid, start, end, v1, v2, scale in lines:
        if sid in found:
            continue
        bars = db.execute("SELECT trade_date, close FROM bars WHERE security_id = ? AND trade_date >= ? "
                          "ORDER BY trade_date", (sid, max(since_ymd, _ymd(end)))).fetchall()
        line = (_ymd(start), _ymd(end), v1, v2, scale)
        sides = set()
        for day, close in bars:
            value = _value_at(line, index.get(day, 0), index)
            if value is not None:
                sides.add(close > value)
        if len(sides) > 1:
            found.append(sid)
    pairs = [(r[0], "us") for sid in found
             for r in db.execute("SELECT symbol FROM securities WHERE security_id = ?", (sid,)).fetchall()]
    for lid in (int(first_list), int(second_list)):
        worklists.touch(ctx, lid)
        worklists.clear_items(ctx, lid)
        worklists.add_items(ctx, lid, pairs)
    reports.ensure_report(db, "TRENDLINE", "Trendline Report", reports.DEFAULT_COLUMNS)
    if since is not None and int(since) > 0:
        db.execute("INSERT OR REPLACE INTO trend_analysis_dates VALUES(?, ?)", (user, records._iso(int(since))))
    return worklists.instance_table(ctx)
