"""The filter results of one security: filter_view_security(security, -1,
NULL, 'PASS_ONLY' or 'ALL') answers one row per catalogue condition with the
security's state on the latest trading date (the dated condition table of
workfilter.py), the condition's history settings and the security's
'FILTER_ITEM' alarm on it (the alarm table of listprops.py, owner = the
security id).
"""
from procs import ProcError, ResultSet, procedure
from procs.listprops import ready as _alarms_ready
from procs.workfilter import _conditions, _run_date, history_columns, ready as _filters_ready


@procedure("filter_view_security")
def filter_view_security(ctx, security, _unused=None, _also=None, mode="ALL"):
    _filters_ready(ctx)
    _alarms_ready(ctx.db)
    if security is None:
        raise ProcError("Incorrect security NULL")
    sid = int(security)
    date, back = _run_date(ctx.db, None)
    history = history_columns(ctx.db)
    alarms = dict(ctx.db.execute("SELECT filter_id, filter_state FROM filter_alarms WHERE alarm_kind = 'FILTER_ITEM' "
                                 "AND owner_id = ?", (sid,)).fetchall())
    rows = []
    for fid, name, enabled in ctx.db.execute("SELECT filter_id, filter_name, history_enabled FROM filter_columns "
                                             "ORDER BY filter_id").fetchall():
        state = "Y" if sid in _conditions(ctx.db, date, back, fid) else "N"
        if str(mode or "").upper() == "PASS_ONLY" and state != "Y":
            continue
        _sticky, static, color = history.get(fid, ("", "", ""))
        rows.append([fid, name, state, enabled or "N", static or "N", "" if color in ("", None) else color,
                     alarms.get(fid, "")])
    return ResultSet(["filter_id", "filter_name", "filter_state", "history_enabled", "static_display", "color",
                      "fa_filter_state"], rows)
