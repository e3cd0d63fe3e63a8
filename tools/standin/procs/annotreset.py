"""Resetting a chart's drawings and the annotation subscriber table.

annotation_reset(owner, security, kind) deletes the caller's own drawings of
one kind ('TRENDLINE', 'STOPLOSS', 'Commentary', any case) on a security;
owner 0 names the caller, any other owner is refused, as the server refuses
to reset another user's records.

annotation_subscriber_view(user) lists the categories the user can subscribe
to (columns category, publisher name, enabled, color, publisher_id, Cat ID);
annotation_subscribe(publisher, category, 'Y'|'N', color) changes one of
them and answers the changed row. Only the caller's own table can be read.
Each user's table is made on first use from fixed publishers and categories.
"""
from procs import ProcError, ResultSet, Update, procedure
from procs import records

_SCHEMA = """
CREATE TABLE IF NOT EXISTS annotation_subscribers(user_id INTEGER, publisher_id INTEGER, publisher_name TEXT,
    cat_id INTEGER, category TEXT, enabled TEXT, color INTEGER, PRIMARY KEY(user_id, publisher_id, cat_id));
"""

# publisher id, publisher name, category id, category, subscribed at first, colour (0: default)
_CATALOGUE = [
    (1, "Kestro Research", 1, "Trendlines", "Y", 0),
    (1, "Kestro Research", 2, "Annotations", "Y", 0x0000FF),
    (1, "Kestro Research", 3, "Breakout Alerts", "N", 0x00C000),
    (2, "Market Desk", 4, "Daily Commentary", "y", 0),
    (2, "Market Desk", 9, "Markups", "N", 0xC08000),
]

_COLUMNS = ["category", "publisher name", "enabled", "color", "publisher_id", "Cat ID"]


def _table(ctx):
    owner = records._user_id(ctx)
    db = ctx.db
    db.executescript(_SCHEMA)
    if db.execute("SELECT 1 FROM annotation_subscribers WHERE user_id = ?", (owner,)).fetchone() is None:
        db.executemany("INSERT INTO annotation_subscribers VALUES(?, ?, ?, ?, ?, ?, ?)",
                       [(owner, p, pn, c, cn, e, col) for p, pn, c, cn, e, col in _CATALOGUE])
    return owner


@procedure("annotation_reset")
def annotation_reset(ctx, owner, security_id, kind):
    records._ready(ctx)
    caller = records._user_id(ctx)
    if owner not in (None, 0) and int(owner) != caller:
        raise ProcError("Incorrect access: the records of user %s belong to another user" % owner)
    if security_id is None:
        raise ProcError("Incorrect security")
    kind_key = records._lower(kind)
    if kind_key not in ("trendline", "stoploss", "commentary"):
        raise ProcError("Incorrect annotation type '%s'" % kind)
    cur = ctx.db.execute("DELETE FROM annotations WHERE owner_id = ? AND security_id = ? AND annotation_type = ?",
                         (caller, int(security_id), kind_key))
    return Update(cur.rowcount, insert=False)


@procedure("annotation_subscriber_view")
def annotation_subscriber_view(ctx, user_id):
    owner = _table(ctx)
    if int(user_id or 0) != owner:
        raise ProcError("Incorrect access: the subscriber table of user %s belongs to another user" % user_id)
    rows = ctx.db.execute("SELECT category, publisher_name, enabled, color, publisher_id, cat_id "
                          "FROM annotation_subscribers WHERE user_id = ? ORDER BY publisher_id, cat_id",
                          (owner,)).fetchall()
    return ResultSet(_COLUMNS, rows)


@procedure("annotation_subscribe")
def annotation_subscribe(ctx, publisher_id, cat_id, enabled, color):
    owner = _table(ctx)
    flag = str(enabled or "").strip().upper()
    if flag not in ("Y", "N"):
        raise ProcError("Incorrect subscription state '%s'" % enabled)
    cur = ctx.db.execute("UPDATE annotation_subscribers SET enabled = ?, color = ? WHERE user_id = ? AND "
                         "publisher_id = ? AND cat_id = ?",
                         (flag, int(color or 0), owner, int(publisher_id or 0), int(cat_id or 0)))
    if cur.rowcount == 0:
        raise ProcError("Incorrect category %s of publisher %s" % (cat_id, publisher_id))
    return ResultSet(["publisher_id", "Cat ID", "enabled"], [[int(publisher_id), int(cat_id), flag]])
