"""The work filter of a session, saved filters and the dated condition table:
work_filter_view_detail, work_filter_set_state, work_filter_clear,
work_filter_load, work_filter_execute, work_filter_status, work_filter_save,
filter_view_detail, filter_set_properties and filter_history_config.

Each session has one work filter: catalogue conditions (filter_columns) each
required true ('Y') or false ('N'). Whether a security meets a condition on a
trading date is kept in filter_conditions, made for a date the first time a
run asks for it: a condition f holds for security s on the k-th trading date
back from the latest when (s + f + k) % 3 == 0 for the first three conditions,
else when (7 s + 13 f + k) % 5 < 2.

work_filter_execute(date or NULL, 'N' all / 'Y' any, source instance or NULL
for every security, result instance or NULL for the source, flag) writes the
passing securities into the result and answers one row per item with
filter_desc, filter_state, affected (the securities the item removed) and
remaining (those left after it). With no source, flag 'N' and a pattern match
waiting, it runs the chart's pattern filter instead (procs/chartservice.py).

Saved filters are the FILTER documents with their items in
saved_filter_items; work_filter_load copies one into the work filter, which
work_filter_status then reports unchanged. Filter 99 ("Broken Definition")
loads but fails when it is run.
"""
from procs import ProcError, ResultSet, Update, procedure
from procs.chartservice import _schema as _chart_schema, pattern_filter_execute
from procs.worklists import _owner, _ready, add_items, clear_items, instance_pairs, touch

BROKEN_FILTER = 99

_SCHEMA = """
CREATE TABLE IF NOT EXISTS work_filter_items(owner TEXT, filter_id INTEGER, state TEXT,
                                             PRIMARY KEY(owner, filter_id));
CREATE TABLE IF NOT EXISTS work_filters(owner TEXT PRIMARY KEY, filter_id INTEGER, changed INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS saved_filter_items(filter_user_id INTEGER, filter_id INTEGER, state TEXT,
                                              PRIMARY KEY(filter_user_id, filter_id));
CREATE TABLE IF NOT EXISTS filter_conditions(trade_date INTEGER, security_id INTEGER, filter_id INTEGER, met INTEGER,
                                             PRIMARY KEY(trade_date, filter_id, security_id));
CREATE TABLE IF NOT EXISTS filter_history(filter_id INTEGER PRIMARY KEY, sticky TEXT, static_display TEXT,
                                          color INTEGER);
CREATE TABLE IF NOT EXISTS workfilter_meta(key TEXT PRIMARY KEY, value TEXT);
"""

# Saved filters: (id, title, name, set, items). Filter 70001 has an id past
# 16 bits on purpose.
_SAVED = [
    (1, "New 52-Week High", "Close at a new 52-week high", 1, [(1, "Y")]),
    (2, "New 52-Week Low", "Close at a new 52-week low", 1, [(2, "Y")]),
    (3, "Volume Spike", "Volume above twice its 50-day average", 1, [(3, "Y")]),
    (70001, "Dividend Trend", "High yield above the 200-day average", 2, [(70001, "Y"), (4, "Y"), (3, "N")]),
]
# Filter history settings of the catalogue: (id, sticky, static display, colour).
_HISTORY = [(1, "Y", "N", 0x00FF00), (2, "N", "Y", 0x0000FF), (5, "Y", "Y", 0xFFFF00), (70001, "N", "N", 0xFF8000)]


def ready(ctx):
    _ready(ctx.db)
    ctx.db.executescript(_SCHEMA)
    if ctx.db.execute("SELECT value FROM workfilter_meta WHERE key = 'seeded'").fetchone():
        return
    for fid, title, name, set_id, items in _SAVED:
        ctx.db.execute("INSERT OR REPLACE INTO documents VALUES(?, 'FILTER', ?, ?, ?, '', 'N', ?, 'N', "
                       "'2026-11-30 10:00:00', 'yes')", (fid, set_id, title, name,
                                                         "Private" if set_id == 1 else "Public"))
        ctx.db.executemany("INSERT OR REPLACE INTO saved_filter_items VALUES(?, ?, ?)",
                           [(fid, f, s) for f, s in items])
    ctx.db.executemany("INSERT OR REPLACE INTO filter_history VALUES(?, ?, ?, ?)", _HISTORY)
    ctx.db.execute("INSERT INTO workfilter_meta VALUES('seeded', '1')")


def _trade_dates(db):
    return [r[0] for r in db.execute("SELECT trade_date FROM trade_dates ORDER BY trade_date DESC LIMIT 60")]


def _run_date(db, date):
    """The trading date a run looks at and its distance from the latest."""
    dates = _trade_dates(db)
    if not dates:
        return 0, 0
    if date is None:
        return dates[0], 0
    for back, d in enumerate(dates):
        if d <= int(date):
            return d, back
    return dates[-1], len(dates) - 1


def _conditions(db, date, back, filter_id):
    """The securities meeting condition `filter_id` on `date`."""
    have = db.execute("SELECT 1 FROM filter_conditions WHERE trade_date = ? AND filter_id = ? LIMIT 1",
                      (date, filter_id)).fetchone()
    if not have:
        rows = []
        for (sid,) in db.execute("SELECT security_id FROM securities WHERE security_type = 'stock'").fetchall():
            if filter_id <= 3:
                met = (sid + filter_id + back) % 3 == 0
            else:
                met = (7 * sid + 13 * filter_id + back) % 5 < 2
            rows.append((date, sid, filter_id, 1 if met else 0))
        db.executemany("INSERT OR REPLACE INTO filter_conditions VALUES(?, ?, ?, ?)", rows)
    return {r[0] for r in db.execute("SELECT security_id FROM filter_conditions WHERE trade_date = ? AND "
                                     "filter_id = ? AND met = 1", (date, filter_id))}


def _items(ctx):
    return ctx.db.execute("SELECT i.filter_id, i.state, COALESCE(c.filter_name, '') FROM work_filter_items i "
                          "LEFT JOIN filter_columns c ON c.filter_id = i.filter_id WHERE i.owner = ? "
                          "ORDER BY i.rowid", (_owner(ctx),)).fetchall()


def _mark_changed(ctx):
    ctx.db.execute("INSERT OR IGNORE INTO work_filters VALUES(?, NULL, 0)", (_owner(ctx),))
    ctx.db.execute("UPDATE work_filters SET changed = 1 WHERE owner = ?", (_owner(ctx),))


def _done(ctx):
    return Update(0) if ctx.update else ResultSet(["result"], [[0]])


@procedure("work_filter_view_detail")
def work_filter_view_detail(ctx, category=None):
    """The work filter's items (NULL), or a category's catalogue conditions
    with their state in the work filter."""
    ready(ctx)
    if category is None:
        return ResultSet(["filter_id", "filter_name", "filter_state"],
                         [[f, n, s] for f, s, n in _items(ctx)])
    states = {f: s for f, s, _ in _items(ctx)}
    rows = ctx.db.execute("SELECT filter_id, filter_name FROM filter_columns WHERE filter_cat_id = ? "
                          "ORDER BY filter_id", (int(category),)).fetchall()
    return ResultSet(["filter_id", "filter_name", "State"], [[f, n, states.get(f, "")] for f, n in rows])


@procedure("work_filter_set_state")
def work_filter_set_state(ctx, filter_id, state):
    ready(ctx)
    fid = int(filter_id)
    if ctx.db.execute("SELECT 1 FROM filter_columns WHERE filter_id = ?", (fid,)).fetchone() is None:
        raise ProcError("Incorrect filter id %d" % fid)
    word = str(state or "").upper()
    if word == "DELETE":
        ctx.db.execute("DELETE FROM work_filter_items WHERE owner = ? AND filter_id = ?", (_owner(ctx), fid))
    elif word in ("Y", "N"):
        cur = ctx.db.execute("UPDATE work_filter_items SET state = ? WHERE owner = ? AND filter_id = ?",
                             (word.lower(), _owner(ctx), fid))
        if cur.rowcount == 0:
            ctx.db.execute("INSERT INTO work_filter_items VALUES(?, ?, ?)", (_owner(ctx), fid, word.lower()))
    else:
        raise ProcError("Incorrect state '%s'" % state)
    _mark_changed(ctx)
    return _done(ctx)


@procedure("work_filter_clear")
def work_filter_clear(ctx, flag=None):
    """Empties the work filter (and a waiting pattern match); 1 also forgets
    the saved filter it came from."""
    ready(ctx)
    _chart_schema(ctx)
    owner = _owner(ctx)
    ctx.db.execute("DELETE FROM chart_filter_results WHERE owner = ?", (owner,))
    ctx.db.execute("DELETE FROM work_filter_items WHERE owner = ?", (owner,))
    if str(flag) == "1":
        ctx.db.execute("DELETE FROM work_filters WHERE owner = ?", (owner,))
    else:
        _mark_changed(ctx)
    return _done(ctx)


@procedure("work_filter_load")
def work_filter_load(ctx, filter_id):
    ready(ctx)
    fid = int(filter_id or 0)
    row = ctx.db.execute("SELECT title FROM documents WHERE doc_type = 'FILTER' AND doc_id = ?", (fid,)).fetchone()
    if row is None and fid != BROKEN_FILTER:
        raise ProcError("Incorrect filter id %d" % fid)
    owner = _owner(ctx)
    ctx.db.execute("DELETE FROM work_filter_items WHERE owner = ?", (owner,))
    ctx.db.execute("INSERT INTO work_filter_items SELECT ?, filter_id, lower(state) FROM saved_filter_items "
                   "WHERE filter_user_id = ? ORDER BY rowid", (owner, fid))
    ctx.db.execute("INSERT OR REPLACE INTO work_filters VALUES(?, ?, 0)", (owner, fid))
    return ResultSet(["filter_id", "filter_name"], [[fid, row[0] if row else "Broken Definition"]])


@procedure("work_filter_status")
def work_filter_status(ctx):
    ready(ctx)
    row = ctx.db.execute("SELECT filter_id, changed FROM work_filters WHERE owner = ?", (_owner(ctx),)).fetchone()
    return ResultSet(["filter_user_id", "has_changed"], [[row[0] if row else None, row[1] if row else 0]])


@procedure("work_filter_save")
def work_filter_save(ctx, mode):
    """-1: a new saved filter of the work filter's items (its id answered);
    0: over the saved filter the work filter was loaded from."""
    ready(ctx)
    owner = _owner(ctx)
    if int(mode) == -1:
        fid = ctx.db.execute("SELECT MAX(70002, COALESCE(MAX(doc_id), 0) + 1) FROM documents "
                             "WHERE doc_type = 'FILTER'").fetchone()[0]
        ctx.db.execute("INSERT INTO documents VALUES(?, 'FILTER', 1, '(untitled)', '', '', 'N', 'Private', 'N', "
                       "datetime('now'), 'yes')", (fid,))
    else:
        row = ctx.db.execute("SELECT filter_id FROM work_filters WHERE owner = ?", (owner,)).fetchone()
        if not row or row[0] is None:
            raise ProcError("Incorrect call: no saved filter loaded")
        fid = row[0]
    ctx.db.execute("DELETE FROM saved_filter_items WHERE filter_user_id = ?", (fid,))
    ctx.db.execute("INSERT INTO saved_filter_items SELECT ?, filter_id, upper(state) FROM work_filter_items "
                   "WHERE owner = ? ORDER BY rowid", (fid, owner))
    ctx.db.execute("INSERT OR REPLACE INTO work_filters VALUES(?, ?, 0)", (owner, fid))
    return ResultSet(["filter_user_id"], [[fid]])


@procedure("filter_view_detail")
def filter_view_detail(ctx, filter_id):
    """The conditions of a saved filter."""
    ready(ctx)
    rows = ctx.db.execute("SELECT s.filter_id, COALESCE(c.filter_name, ''), s.state FROM saved_filter_items s "
                          "LEFT JOIN filter_columns c ON c.filter_id = s.filter_id WHERE s.filter_user_id = ? "
                          "ORDER BY s.rowid", (int(filter_id),)).fetchall()
    return ResultSet(["filter_id", "filter_name", "filter_state"], rows)


@procedure("filter_set_properties")
def filter_set_properties(ctx, filter_id, name, desc, kind, access):
    ready(ctx)
    if str(kind or "").upper() not in ("LONG", "SHORT"):
        raise ProcError("Incorrect filter type '%s'" % kind)
    rights = {0: "Private", 1: "Shared", 2: "Read Only", 3: "Public"}.get(int(access or 0), "Private")
    cur = ctx.db.execute("UPDATE documents SET title = ?, name = ?, attach_type = ?, rights = ?, "
                         "last_edit = datetime('now') WHERE doc_type = 'FILTER' AND doc_id = ?",
                         (desc or "", name or "", str(kind).upper(), rights, int(filter_id)))
    if cur.rowcount == 0:
        raise ProcError("Incorrect filter id %s" % filter_id)
    return _done(ctx)


@procedure("filter_history_config")
def filter_history_config(ctx, filter_id, _unused, color, shade, display):
    ready(ctx)
    fid = int(filter_id)
    if str(display or "").upper() == "DELETE":
        ctx.db.execute("DELETE FROM filter_history WHERE filter_id = ?", (fid,))
    else:
        ctx.db.execute("INSERT OR REPLACE INTO filter_history VALUES(?, ?, ?, ?)",
                       (fid, str(shade or "N").upper(), str(display or "N").upper(), int(color or 0)))
    return _done(ctx)


def history_columns(db):
    """filter_id -> (sticky, static_display, color) for filter_view_columns."""
    db.executescript(_SCHEMA)
    return {r[0]: r[1:] for r in db.execute("SELECT filter_id, sticky, static_display, color FROM filter_history")}


@procedure("work_filter_execute")
def work_filter_execute(ctx, date, pass_any, source, result, flag):
    if source is None and str(flag or "").upper() == "N":
        return pattern_filter_execute(ctx, result)
    ready(ctx)
    db = ctx.db
    owner = _owner(ctx)
    loaded = db.execute("SELECT filter_id FROM work_filters WHERE owner = ?", (owner,)).fetchone()
    if loaded and loaded[0] == BROKEN_FILTER:
        raise ProcError("Incorrect filter definition")
    if source is not None:
        pairs = instance_pairs(ctx, int(source))
    else:
        pairs = [(r[0], "us") for r in db.execute("SELECT symbol FROM securities WHERE security_type = 'stock' "
                                                  "ORDER BY security_id")]
    ids = {r[0].upper(): r[1] for r in db.execute("SELECT symbol, security_id FROM securities")}
    day, back = _run_date(db, date)
    any_mode = str(pass_any or "N").upper() == "Y"
    remaining = list(pairs)
    passed_any = set()
    rows = []
    for fid, state, name in _items(ctx):
        met = _conditions(db, day, back, fid)
        want = state.lower() == "y"

        def holds(pair):
            return (ids.get(pair[0].upper()) in met) == want
        if any_mode:
            failing = [p for p in pairs if not holds(p)]
            passed_any.update(p for p in pairs if holds(p))
            left = len(passed_any)
            affected = len(failing)
        else:
            kept = [p for p in remaining if holds(p)]
            affected = len(remaining) - len(kept)
            remaining = kept
            left = len(remaining)
        rows.append([name, "True" if want else "False", affected, left])
    if any_mode and rows:
        remaining = [p for p in pairs if p in passed_any]
    target = int(result) if result is not None else int(source)
    touch(ctx, target)
    clear_items(ctx, target)
    add_items(ctx, target, remaining)
    return ResultSet(["filter_desc", "filter_state", "affected", "remaining"], rows)
