"""Stored-list properties, defaults, filter alarms and document commands:
list_history_config, doc_delete, doc_hide, list_clear_detail,
set_default, filter_alarm_view,
filter_alarm_set_properties and filter_alarm_delete (list_set_properties,
in listbrowse.py, stores the rest through set_list_properties here).

A stored list's properties beyond its title and name live in
list_properties: type, access, daily history, stop loss and the chart band
(colour, shading, shown while another list is active). User defaults
("def_list_id", "tag_all_list_id") are kept per user. Filter alarms are
rows (alarm kind, owner id, filter id, state, digest): 'LIST_FILTER_ITEM'
alarms belong to a stored list; the default alarm items ('FILTER_ITEM',
owner 0) are the filters a new list's alarm grid offers.
"""
from procs import ProcError, ResultSet, Update, procedure
from procs.worklists import _ready

_SCHEMA = """
CREATE TABLE IF NOT EXISTS list_properties(list_id INTEGER PRIMARY KEY, list_type_id INTEGER, access_id INTEGER,
    history TEXT, stop_loss_pct INTEGER, color INTEGER, sticky TEXT, static TEXT);
CREATE TABLE IF NOT EXISTS user_defaults(owner TEXT, name TEXT, value INTEGER, PRIMARY KEY(owner, name));
CREATE TABLE IF NOT EXISTS filter_alarms(alarm_kind TEXT, owner_id INTEGER, filter_id INTEGER, filter_state TEXT,
    digest TEXT, PRIMARY KEY(alarm_kind, owner_id, filter_id));
CREATE TABLE IF NOT EXISTS list_type_names(id INTEGER PRIMARY KEY, name TEXT);
"""
_TYPE_NAMES = [(i, n) for i, n in enumerate(["Normal", "Basket", "Portfolio", "Index", "Group", "Sub-Sector",
                                              "Sector", "Dynamic"], 1)]
# The default alarm items: filters of the catalogue a list's alarms offer.
_DEFAULT_ITEMS = [1, 2, 5]
# Seeded properties of the stored lists: (id, type, access, history, stop loss, colour, sticky, static).
_SEEDED = [(12, 1, 0, "Y", 0, 0x0000FF, "Y", "N"), (14, 2, 1, "Y", 8, 0x32CD32, "N", "Y"),
           (15, 1, 0, "N", 0, 0, "N", "N"), (16, 3, 0, "N", 0, 0, "N", "N"), (17, 1, 0, "N", 0, 0, "N", "N"),
           (70000, 4, 3, "N", 0, 0, "N", "N")]
# Seeded alarms of list 12: (filter id, state).
_SEEDED_ALARMS = [(1, "Y"), (5, "N")]


def ready(db):
    _ready(db)
    db.executescript(_SCHEMA)
    if db.execute("SELECT 1 FROM worklists_meta WHERE key = 'props'").fetchone() is not None:
        return
    db.executemany("INSERT OR IGNORE INTO list_properties VALUES(?, ?, ?, ?, ?, ?, ?, ?)", _SEEDED)
    db.executemany("INSERT OR IGNORE INTO list_type_names VALUES(?, ?)", _TYPE_NAMES)
    for fid in _DEFAULT_ITEMS:
        db.execute("INSERT OR IGNORE INTO filter_alarms VALUES('FILTER_ITEM', 0, ?, 'Y', 'ADHOC')", (fid,))
    for fid, state in _SEEDED_ALARMS:
        db.execute("INSERT OR IGNORE INTO filter_alarms VALUES('LIST_FILTER_ITEM', 12, ?, ?, 'DAILY_DIGEST')",
                   (fid, state))
    db.execute("INSERT INTO worklists_meta VALUES('props', '1')")


def properties(db, list_id):
    """(type, access, history, stop loss, colour, sticky, static) of a stored list."""
    ready(db)
    row = db.execute("SELECT list_type_id, access_id, history, stop_loss_pct, color, sticky, static "
                     "FROM list_properties WHERE list_id = ?", (int(list_id),)).fetchone()
    return tuple(row) if row else (1, 0, "N", 0, 0, "N", "N")


def set_list_properties(db, list_id, **fields):
    ready(db)
    db.execute("INSERT OR IGNORE INTO list_properties VALUES(?, 1, 0, 'N', 0, 0, 'N', 'N')", (int(list_id),))
    for name, value in fields.items():
        db.execute("UPDATE list_properties SET %s = ? WHERE list_id = ?" % name, (value, int(list_id)))


def _flag(value):
    return "Y" if str(value or "").upper() == "Y" else "N"


def _stored_list(db, list_id):
    if db.execute("SELECT 1 FROM documents WHERE doc_type = 'LIST' AND doc_id = ?", (list_id,)).fetchone() is None:
        raise ProcError("Incorrect list id %d" % list_id)


@procedure("list_history_config")
def list_history_config(ctx, list_id, _unused, color, sticky, static):
    ready(ctx.db)
    lid = int(list_id or 0)
    _stored_list(ctx.db, lid)
    set_list_properties(ctx.db, lid, color=int(color or 0), sticky=_flag(sticky), static=_flag(static))
    return Update(lid) if ctx.update else ResultSet(["result"], [[lid]])


@procedure("set_default")
def set_default(ctx, name, value):
    ready(ctx.db)
    name = str(name or "")
    if name not in ("def_list_id", "tag_all_list_id"):
        raise ProcError("Incorrect default '%s'" % name)
    ctx.db.execute("INSERT OR REPLACE INTO user_defaults VALUES(?, ?, ?)",
                   ("u:%d" % (ctx.user["user_id"] if ctx.user else 0), name, int(value or 0)))
    return ResultSet(["result"], [[1]])


@procedure("filter_alarm_view")
def filter_alarm_view(ctx, owner_id, _unused, kind, digest=None, _a=None, _b=None):
    ready(ctx.db)
    # With two work-list instances: the securities whose alarms triggered go
    # into both (the daily digest of the trendline and alarm tools).
    if owner_id is None and _a is not None and _b is not None:
        from procs.apptools import filter_alarm_digest
        return filter_alarm_digest(ctx, kind, digest, _a, _b)
    kind = str(kind or "").upper()
    sql = ("SELECT a.filter_id, f.filter_name, a.filter_state, a.digest FROM filter_alarms a "
           "JOIN filter_columns f ON f.filter_id = a.filter_id WHERE a.alarm_kind = ? AND a.owner_id = ?")
    args = [kind, int(owner_id or 0)]
    # 'ADHOC' asks for the alarms whatever their delivery.
    if digest is not None and str(digest).upper() != "ADHOC":
        sql += " AND a.digest = ?"
        args.append(str(digest))
    rows = ctx.db.execute(sql + " ORDER BY a.filter_id", args).fetchall()
    return ResultSet(["filter_id", "filter_name", "filter_state", "digest"], rows)


@procedure("filter_alarm_set_properties")
def filter_alarm_set_properties(ctx, owner_id, filter_id, kind, state, _unused, digest):
    ready(ctx.db)
    if filter_id is None:
        raise ProcError("Incorrect filter id NULL")
    ctx.db.execute("INSERT OR REPLACE INTO filter_alarms VALUES(?, ?, ?, ?, ?)",
                   (str(kind or "").upper(), int(owner_id or 0), int(filter_id), _flag(state), str(digest or "")))
    return Update(1) if ctx.update else ResultSet(["result"], [[1]])


@procedure("filter_alarm_delete")
def filter_alarm_delete(ctx, owner_id, filter_id, kind):
    """One alarm, or every alarm of the owner with a NULL filter; a NULL kind
    is every kind, a NULL owner every owner."""
    ready(ctx.db)
    sql = "DELETE FROM filter_alarms WHERE 1 = 1"
    args = []
    if kind is not None:
        sql += " AND alarm_kind = ?"
        args.append(str(kind).upper())
    if owner_id is not None:
        sql += " AND owner_id = ?"
        args.append(int(owner_id))
    if filter_id is not None:
        sql += " AND filter_id = ?"
        args.append(int(filter_id))
    count = ctx.db.execute(sql, args).rowcount
    return Update(count) if ctx.update else ResultSet(["result"], [[count]])


@procedure("doc_delete")
def doc_delete(ctx, kind, doc_id):
    """Deletes a document of the user's (a list with its contents)."""
    ready(ctx.db)
    kind, did = str(kind or "").upper(), int(doc_id or 0)
    cur = ctx.db.execute("DELETE FROM documents WHERE doc_type = ? AND doc_id = ?", (kind, did))
    if cur.rowcount == 0:
        raise ProcError("Incorrect document %s %d" % (kind, did))
    if kind == "LIST":
        ctx.db.execute("DELETE FROM stored_list_items WHERE list_id = ?", (did,))
        ctx.db.execute("DELETE FROM list_properties WHERE list_id = ?", (did,))
    return ResultSet(["result"], [[1]])


@procedure("doc_hide")
def doc_hide(ctx, kind, doc_id):
    """Hides a shown document and shows a hidden one."""
    ready(ctx.db)
    kind, did = str(kind or "").upper(), int(doc_id or 0)
    cur = ctx.db.execute("UPDATE documents SET hidden = CASE WHEN hidden = 'Y' THEN 'N' ELSE 'Y' END "
                         "WHERE doc_type = ? AND doc_id = ?", (kind, did))
    if cur.rowcount == 0:
        raise ProcError("Incorrect document %s %d" % (kind, did))
    return ResultSet(["result"], [[1]])


@procedure("list_clear_detail")
def list_clear_detail(ctx, kind, list_id):
    """Empties a stored list."""
    ready(ctx.db)
    if str(kind or "").upper() != "LIST":
        raise ProcError("Incorrect document kind '%s'" % kind)
    lid = int(list_id or 0)
    _stored_list(ctx.db, lid)
    ctx.db.execute("DELETE FROM stored_list_items WHERE list_id = ?", (lid,))
    # A portfolio list's positions go with it (procs/portfolio.py).
    ctx.db.execute("CREATE TABLE IF NOT EXISTS portfolio_items(list_id INTEGER, position INTEGER, ticker TEXT, "
                   "shares TEXT, basis TEXT, PRIMARY KEY(list_id, position))")
    ctx.db.execute("DELETE FROM portfolio_items WHERE list_id = ?", (lid,))
    return ResultSet(["result"], [[1]])
