"""The application's tools: list_update, which makes a list security (a
security whose bars are the equal-weight average of a stored list's
members, under the symbol the user gave), and the daily filter-alarm digest
that filter_alarm_view (listprops.py) hands over here when it is asked to
fill two work-list instances.

The digest: every 'FILTER_ITEM' alarm of a security (owner = the security
id) that is on ('Y') and delivered as 'DAILY_DIGEST', whose condition the
security meets on the latest trading date, puts that security into both
instances."""

from procs import ProcError, ResultSet, procedure
from procs import worklists
from procs.listprops import ready as _alarms_ready


@procedure("list_update")
def list_update(ctx, list_id, symbol, title, _desc=None, _kind=None, _a=None, _b=None):
    db = ctx.db
    worklists._ready(db)
    if list_id is None or not str(symbol or "").strip():
        raise ProcError("Incorrect list security")
    lid = int(list_id)
    members = [r[0] for r in db.execute(
        "SELECT s.security_id FROM stored_list_items i JOIN securities s ON s.symbol = i.ticker "
        "WHERE i.list_id = ? ORDER BY i.position", (lid,)).fetchall()]
    if not members:
        raise ProcError("Incorrect list id %d" % lid)
    symbol = str(symbol).strip().upper()
    row = db.execute("SELECT security_id, security_type FROM securities WHERE symbol = ?", (symbol,)).fetchone()
    if row is not None and row[1] != "list":
        raise ProcError("Symbol %s is in use" % symbol)
    if row is None:
        sid = db.execute("SELECT COALESCE(MAX(security_id), 0) + 1 FROM securities").fetchone()[0]
        first_last = db.execute("SELECT MIN(first_date), MAX(last_date) FROM securities WHERE security_id IN (%s)"
                                % ",".join("?" * len(members)), members).fetchone()
        db.execute("INSERT INTO securities VALUES(?, ?, ?, NULL, NULL, 'list', ?, ?, 0)",
                   (sid, symbol, str(title or symbol), first_last[0], first_last[1]))
    else:
        sid = row[0]
        db.execute("DELETE FROM bars WHERE security_id = ?", (sid,))
    db.execute("INSERT INTO bars SELECT ?, trade_date, AVG(open), AVG(high), AVG(low), AVG(close), SUM(volume), 1.0 "
               "FROM bars WHERE security_id IN (%s) GROUP BY trade_date" % ",".join("?" * len(members)),
               [sid] + members)
    return ResultSet(["security_id", "symbol"], [(sid, symbol)])


def filter_alarm_digest(ctx, kind, digest, second_list, first_list):
    """The securities of the triggered alarms into both instances; the instance table."""
    from procs.workfilter import _conditions, _run_date, ready as _filters_ready
    _filters_ready(ctx)
    _alarms_ready(ctx.db)
    worklists._ready(ctx.db)
    date, back = _run_date(ctx.db, None)
    found = []
    for owner, fid in ctx.db.execute("SELECT owner_id, filter_id FROM filter_alarms WHERE alarm_kind = ? AND "
                                     "filter_state = 'Y' AND digest = ? AND owner_id > 0 ORDER BY owner_id",
                                     (str(kind or "").upper(), str(digest or ""))).fetchall():
        if owner not in found and owner in _conditions(ctx.db, date, back, fid):
            found.append(owner)
    pairs = [(r[0], "us") for sid in found
             for r in ctx.db.execute("SELECT symbol FROM securities WHERE security_id = ?", (sid,)).fetchall()]
    for lid in (int(second_list), int(first_list)):
        worklists.touch(ctx, lid)
        worklists.clear_items(ctx, lid)
        worklists.add_items(ctx, lid, pairs)
    return worklists.instance_table(ctx)
