"""Procedures of work lists, documents and the filter catalogue:
work_list_clear, work_list_add, work_list_delete, work_list_view,
work_list_reset, work_list_clear_detail, work_list_merge, doc_view,
filter_view_cat and filter_view_columns.

Work lists are instances of the caller's session: each session has its own
numbered instances (a call without a session uses the user's number, or 0),
which come into being when a call names them and go with work_list_reset.
Most work-list procedures answer with the instance table (INSTANCE_COLUMNS),
one row per instance of the session; work_list_clear(0) only lists them.
The stored lists of the document catalogue have contents; the "Big Number
List" (70000) holds 10,000 securities of a bulk table outside the price
database (symbols K00000 to K11999), so paging a long list is real.
Documents (lists, filters, models, reports and attachments, in document
sets) and the filter catalogue are made in the instance's database on first
use. Attachments of documents share the attachments table of the annotation
procedures, numbered from 9001 on.
"""
from procs import ProcError, ResultSet, procedure

_SCHEMA = """
CREATE TABLE IF NOT EXISTS work_list_items(owner TEXT, list_id INTEGER, position INTEGER, ticker TEXT,
                                           composite_code TEXT, PRIMARY KEY(owner, list_id, ticker, composite_code));
CREATE TABLE IF NOT EXISTS documents(doc_id INTEGER, doc_type TEXT, set_id INTEGER, title TEXT, name TEXT,
                                     attach_type TEXT, send_to TEXT, rights TEXT, hidden TEXT, last_edit TEXT,
                                     owner TEXT, PRIMARY KEY(doc_type, doc_id));
CREATE TABLE IF NOT EXISTS attachments(attachment_id INTEGER PRIMARY KEY, attachment_type TEXT,
                                       attachment_data TEXT);
CREATE TABLE IF NOT EXISTS filter_categories(filter_cat_id INTEGER PRIMARY KEY, filter_cat_name TEXT);
CREATE TABLE IF NOT EXISTS filter_columns(filter_id INTEGER PRIMARY KEY, filter_cat_id INTEGER, filter_name TEXT,
                                          filter_desc TEXT, old_filter_id INTEGER, history_enabled TEXT);
CREATE TABLE IF NOT EXISTS worklists_meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS work_list_instances(owner TEXT, instance_id INTEGER, item_index INTEGER, list_id INTEGER,
    list_name TEXT, list_desc TEXT, list_type_id INTEGER, access_id INTEGER, stop_loss_pct INTEGER,
    owner_id INTEGER, sort_by TEXT, ascending TEXT, send_to TEXT, audit_changes TEXT, last_date TEXT,
    list_set_id INTEGER, PRIMARY KEY(owner, instance_id));
CREATE TABLE IF NOT EXISTS bulk_securities(security_id INTEGER PRIMARY KEY, symbol TEXT UNIQUE, company_name TEXT,
                                           price REAL, volume INTEGER);
CREATE INDEX IF NOT EXISTS work_list_items_order ON work_list_items(owner, list_id, position);
CREATE TABLE IF NOT EXISTS stored_list_items(list_id INTEGER, position INTEGER, ticker TEXT, composite_code TEXT,
                                             PRIMARY KEY(list_id, ticker, composite_code));
"""

# Securities outside the generated price database, only for work lists: the
# "Big Number List" (70000) holds BULK_LIST_SIZE of them.
BULK_SECURITIES = 12000
BULK_LIST_SIZE = 10000
BULK_ID_BASE = 100000
_BULK_WORDS = ["Amber", "Birch", "Cobalt", "Delta", "Ember", "Fjord", "Granite", "Harbor", "Indigo", "Juniper",
               "Krypton", "Lumen", "Maple", "Nimbus", "Onyx", "Pioneer", "Quarry", "Ridge", "Summit", "Tundra"]
_BULK_KINDS = ["Holdings", "Industries", "Systems", "Partners", "Labs", "Works", "Trust", "Group"]

# Stored lists other modules add when the documents are made: f(db).
SEEDERS = []
# Document lists: (id, title, send to, rights, hidden).
_LISTS = [(12, "Watch List", "Y", "Private", "N"), (14, "Tech Leaders", "y", "Shared", "N"),
          (15, "Old Ideas", "N", "Private", "N"), (16, "Hidden Picks", "Y", "Private", "Y"),
          (17, "", "Y", "Private", "N"), (70000, "Big Number List", "Y", "Public", "N")]
# Attachments: (id, title, name, type, data).
_ATTACHMENTS = [(9001, "Notes.txt", "notes", "txt", "Plain notes kept on the server."),
                (9002, "../../x", "escape", "bin", "bytes of an attachment with a path for a title"),
                (9003, "Momentum.chm", "macro", "chm", "chart macro bytes")]
_CATEGORIES = [(1, "Price"), (2, "Volume"), (3, "Trend"), (4, "Fundamentals")]
_FILTERS = [  # (id, category, name, description, old number, history)
    (1, 1, "New 52-Week High", "Close at a new 52-week high", 5, "Y"),
    (2, 1, "New 52-Week Low", "Close at a new 52-week low", 6, "y"),
    (3, 2, "Volume Spike", "Volume above twice its 50-day average", 17, "N"),
    (4, 3, "Above 200-Day Average", "Close above its 200-day moving average", 191, ""),
    (5, 3, "Golden Cross", "50-day average crossed above the 200-day average", 192, "Y"),
    (7, 4, "Low P/E", "Price to earnings below 12", 0, "x"),
    (9, 2, "Volume Dry-Up", "Volume below half its 50-day average", 1, "Y"),
    (70001, 4, "High Dividend", "Yield above 5 percent", 30, "Y"),
]


def _ready(db):
    db.executescript(_SCHEMA)
    if db.execute("SELECT value FROM worklists_meta WHERE key = 'seeded'").fetchone() is not None:
        return
    for doc_id, title, send_to, rights, hidden in _LISTS:
        db.execute("INSERT INTO documents VALUES(?, 'LIST', 1, ?, ?, '', ?, ?, ?, '2026-11-30 10:00:00', 'yes')",
                   (doc_id, title, title, send_to, rights, hidden))
    for doc_id, title, name, kind, data in _ATTACHMENTS:
        db.execute("INSERT INTO documents VALUES(?, 'ATTACHMENT', 1, ?, ?, ?, 'N', 'Private', 'N', "
                   "'2026-11-30 10:00:00', 'yes')", (doc_id, title, name, kind))
        db.execute("INSERT OR REPLACE INTO attachments VALUES(?, ?, ?)", (doc_id, kind, data))
    # A filter model of the user's, for the document manager's model commands.
    db.execute("INSERT OR IGNORE INTO documents VALUES(80001, 'MODEL', 1, 'Momentum \"Swing\" Model', 'MOMENTUM', '', "
               "'N', 'Private', 'N', '2026-11-30 10:00:00', 'yes')")
    for filter_id, _, name, desc, _, _ in _FILTERS[:3]:
        db.execute("INSERT INTO documents VALUES(?, 'FILTER', 1, ?, ?, '', 'N', 'Private', 'N', "
                   "'2026-11-30 10:00:00', 'yes')", (filter_id, name, desc))
    db.executemany("INSERT INTO filter_categories VALUES(?, ?)", _CATEGORIES)
    db.executemany("INSERT INTO filter_columns VALUES(?, ?, ?, ?, ?, ?)", _FILTERS)
    _seed_lists(db)
    for seed in SEEDERS:
        seed(db)
    db.execute("INSERT INTO worklists_meta VALUES('seeded', '1')")


def _seed_lists(db):
    """The bulk securities and the contents of the stored lists, from the seed."""
    import random
    row = db.execute("SELECT value FROM meta WHERE key = 'seed'").fetchone()
    rng = random.Random(int(row[0]) if row else 1)
    bulk = []
    for i in range(BULK_SECURITIES):
        symbol = "K%05d" % i
        name = "%s %s %s" % (rng.choice(_BULK_WORDS), rng.choice(_BULK_WORDS), rng.choice(_BULK_KINDS))
        bulk.append((BULK_ID_BASE + i, symbol, name, round(rng.uniform(1, 300), 2), rng.randint(1000, 9000000)))
    db.executemany("INSERT INTO bulk_securities VALUES(?, ?, ?, ?, ?)", bulk)
    symbols = [r[0] for r in db.execute("SELECT symbol FROM securities WHERE security_type = 'stock' "
                                        "ORDER BY security_id").fetchall()]
    sizes = {12: 12, 14: 25, 15: 8, 16: 5, 17: 3}
    items = []
    for list_id, size in sizes.items():
        for position, symbol in enumerate(rng.sample(symbols, min(size, len(symbols))), 1):
            items.append((list_id, position, symbol, "us"))
    for position in range(1, BULK_LIST_SIZE + 1):
        items.append((70000, position, bulk[position - 1][1], "us"))
    db.executemany("INSERT INTO stored_list_items VALUES(?, ?, ?, ?)", items)


def _owner(ctx):
    if ctx.session:
        return "s:" + ctx.session
    return "u:%d" % (ctx.user["user_id"] if ctx.user else 0)


def _list_id(value):
    if value is None:
        raise ProcError("Incorrect list id NULL")
    return int(value)


def _symbols(delimiter, text):
    """(ticker, code) pairs of a delimited symbol text; "IBM:ca" has code ca.
    A code is up to three letters after the last colon; an index symbol
    ("I:DJI", the "I:" prefix) is read whole."""
    delimiter = delimiter or "~"
    out = []
    for item in str(text or "").split(delimiter):
        item = item.strip()
        if not item:
            continue
        ticker, colon, code = item.rpartition(":")
        if not colon or ticker.upper() == "I" or not (code.isalpha() and len(code) <= 3):
            ticker, code = item, ""
        out.append((ticker.upper(), (code or "us").lower()))
    return out


# The instance table: one row per work-list instance of the session.
INSTANCE_COLUMNS = ["instance_id", "security_count", "item_index", "list_id", "list_name", "list_desc",
                    "list_type_id", "access_id", "stop_loss_pct", "owner_id", "sort_by", "ascending", "send_to",
                    "audit_changes", "last_date", "list_set_id"]


def touch(ctx, lid):
    """Makes instance `lid` of the session exist (instances come into being by use)."""
    if lid <= 0:
        return
    owner_id = 1000000 + (ctx.user["user_id"] if ctx.user else 0)
    ctx.db.execute("INSERT OR IGNORE INTO work_list_instances VALUES(?, ?, 0, -1, '', '', 1, 0, 0, ?, '', '', 'N', "
                   "'N', '', 0)", (_owner(ctx), lid, owner_id))


def instance_table(ctx):
    """The instance table of the caller's session, by ascending number: every
    instance a call has named, and every one that holds securities."""
    owner = _owner(ctx)
    rows = ctx.db.execute(
        "SELECT n.id, (SELECT COUNT(*) FROM work_list_items w WHERE w.owner = ? AND w.list_id = n.id), "
        "COALESCE(i.item_index, 0), COALESCE(i.list_id, -1), COALESCE(i.list_name, ''), COALESCE(i.list_desc, ''), "
        "COALESCE(i.list_type_id, 1), COALESCE(i.access_id, 0), COALESCE(i.stop_loss_pct, 0), "
        "COALESCE(i.owner_id, 0), COALESCE(i.sort_by, ''), COALESCE(i.ascending, ''), COALESCE(i.send_to, 'N'), "
        "COALESCE(i.audit_changes, 'N'), COALESCE(i.last_date, ''), COALESCE(i.list_set_id, 0) "
        "FROM (SELECT instance_id AS id FROM work_list_instances WHERE owner = ? "
        "      UNION SELECT DISTINCT list_id FROM work_list_items WHERE owner = ? AND list_id > 0) n "
        "LEFT JOIN work_list_instances i ON i.owner = ? AND i.instance_id = n.id ORDER BY n.id",
        (owner, owner, owner, owner)).fetchall()
    return ResultSet(INSTANCE_COLUMNS, rows)


def next_position(ctx, lid):
    row = ctx.db.execute("SELECT COALESCE(MAX(position), 0) FROM work_list_items WHERE owner = ? AND list_id = ?",
                         (_owner(ctx), lid)).fetchone()
    return row[0]


def add_items(ctx, lid, pairs):
    """Appends (ticker, code) pairs not yet in the instance; the number added."""
    touch(ctx, lid)
    position = next_position(ctx, lid)
    added = 0
    for ticker, code in pairs:
        position += 1
        cur = ctx.db.execute("INSERT OR IGNORE INTO work_list_items VALUES(?, ?, ?, ?, ?)",
                             (_owner(ctx), lid, position, ticker, code))
        added += cur.rowcount
    return added


def instance_pairs(ctx, lid):
    """(ticker, code) pairs of an instance, in list order."""
    return ctx.db.execute("SELECT ticker, composite_code FROM work_list_items WHERE owner = ? AND list_id = ? "
                          "ORDER BY position", (_owner(ctx), lid)).fetchall()


def clear_items(ctx, lid):
    ctx.db.execute("DELETE FROM work_list_items WHERE owner = ? AND list_id = ?", (_owner(ctx), lid))


@procedure("work_list_clear")
def work_list_clear(ctx, list_id):
    _ready(ctx.db)
    lid = _list_id(list_id)
    if lid != 0:
        from procs.dataarrays import forget
        touch(ctx, lid)
        clear_items(ctx, lid)
        forget(ctx, lid)
        ctx.db.execute("UPDATE work_list_instances SET item_index = 0 WHERE owner = ? AND instance_id = ?",
                       (_owner(ctx), lid))
    return instance_table(ctx)


@procedure("work_list_add")
def work_list_add(ctx, list_id, delimiter, text):
    _ready(ctx.db)
    lid = _list_id(list_id)
    pairs = _symbols(delimiter, text)
    if not pairs:
        raise ProcError("Incorrect symbol list")
    add_items(ctx, lid, pairs)
    return instance_table(ctx)


@procedure("work_list_delete")
def work_list_delete(ctx, list_id, delimiter, text):
    _ready(ctx.db)
    owner, lid = _owner(ctx), _list_id(list_id)
    touch(ctx, lid)
    for ticker, code in _symbols(delimiter, text):
        ctx.db.execute("DELETE FROM work_list_items WHERE owner = ? AND list_id = ? AND ticker = ? AND "
                       "composite_code = ?", (owner, lid, ticker, code))
    return instance_table(ctx)


@procedure("work_list_view")
def work_list_view(ctx, list_id, first=0, count=0):
    """Rows of an instance in list order: all of them for (id, 0, 0), else
    `count` rows from the 0-based row `first`."""
    _ready(ctx.db)
    first, count = int(first or 0), int(count or 0)
    sql = ("SELECT w.ticker, w.composite_code, COALESCE(s.security_id, b.security_id), "
           "COALESCE(s.company_name, b.company_name) FROM work_list_items w "
           "LEFT JOIN securities s ON s.symbol = w.ticker COLLATE NOCASE "
           "LEFT JOIN bulk_securities b ON b.symbol = w.ticker "
           "WHERE w.owner = ? AND w.list_id = ? ORDER BY w.position")
    args = (_owner(ctx), _list_id(list_id))
    if count > 0:
        sql += " LIMIT ? OFFSET ?"
        args += (count, max(first, 0))
    rows = [(t, c, sid, name, name, sid, "", "") for t, c, sid, name in ctx.db.execute(sql, args).fetchall()]
    return ResultSet(["Ticker", "composite_code", "security_id", "company_name", "Company Name", "Security ID",
                      "limit_value", "stop_value"], rows)


@procedure("work_list_reset")
def work_list_reset(ctx, list_id):
    _ready(ctx.db)
    lid = _list_id(list_id)
    clear_items(ctx, lid)
    ctx.db.execute("DELETE FROM work_list_instances WHERE owner = ? AND instance_id = ?", (_owner(ctx), lid))
    return ResultSet(["result"], [[1]])


@procedure("work_list_clear_detail")
def work_list_clear_detail(ctx, list_id):
    _ready(ctx.db)
    lid = _list_id(list_id)
    touch(ctx, lid)
    clear_items(ctx, lid)
    return instance_table(ctx)


@procedure("work_list_merge")
def work_list_merge(ctx, list_id, other):
    _ready(ctx.db)
    add_items(ctx, _list_id(list_id), instance_pairs(ctx, _list_id(other)))
    return instance_table(ctx)


_DOC_COLUMNS = {
    "LIST": (["ID", "List Title", "List Name", "List Type", "Rights", "Count", "Last Edit", "Last Used", "History",
              "Hidden", "Owner", "Send To", "Static", "sticky", "Color Value", "List Set", "stop_loss_pct"],
             "doc_id, title, name, COALESCE((SELECT t.name FROM list_type_names t WHERE t.id = "
             "(SELECT p.list_type_id FROM list_properties p WHERE p.list_id = doc_id)), 'Normal'), rights, "
             "(SELECT COUNT(*) FROM stored_list_items i WHERE i.list_id = doc_id), last_edit, last_edit, "
             "COALESCE((SELECT p.history FROM list_properties p WHERE p.list_id = doc_id), 'N'), hidden, owner, "
             "send_to, COALESCE((SELECT p.static FROM list_properties p WHERE p.list_id = doc_id), 'N'), "
             "COALESCE((SELECT p.sticky FROM list_properties p WHERE p.list_id = doc_id), 'N'), "
             "COALESCE((SELECT p.color FROM list_properties p WHERE p.list_id = doc_id), 0), set_id, "
             "COALESCE((SELECT p.stop_loss_pct FROM list_properties p WHERE p.list_id = doc_id), 0)"),
    "ATTACHMENT": (["ID", "Attachment Title", "Attachment Name", "Attachment Type", "Rights", "Last Edit", "Owner"],
                   "doc_id, title, name, attach_type, rights, last_edit, owner"),
    "FILTER": (["ID", "Filter Title", "Filter Desc", "Filter Name", "Category", "Rights", "Last Edit", "Owner"],
               "doc_id, title, name, name, CASE set_id WHEN 1 THEN 'My Filters' ELSE 'Filter Library' END, rights, "
               "last_edit, owner"),
    "MODEL": (["ID", "Title", "Rights", "Last Edit", "Owner", "Name", "Cycle", "Type", "Stop Loss %"],
              "doc_id, title, rights, last_edit, owner, name, "
              "COALESCE((SELECT m.cycle FROM filter_models m WHERE m.model_id = doc_id), 'DAILY'), "
              "COALESCE((SELECT m.type FROM filter_models m WHERE m.model_id = doc_id), 'LONG'), "
              "COALESCE((SELECT m.stop_loss FROM filter_models m WHERE m.model_id = doc_id), 0)"),
    "REPORT": (["ID", "Report Title", "Rights", "Last Edit", "Owner"], "doc_id, title, rights, last_edit, owner"),
}


@procedure("doc_view")
def doc_view(ctx, kind, set_id, hidden="N"):
    _ready(ctx.db)
    kind = str(kind or "").upper()
    if kind not in _DOC_COLUMNS:
        raise ProcError("Incorrect document kind '%s'" % kind)
    columns, fields = _DOC_COLUMNS[kind]
    if kind == "LIST":
        from procs.listprops import ready
        ready(ctx.db)
    if kind == "MODEL":
        from procs.filtermodels import ready as models_ready
        models_ready(ctx.db)
    # No set: the most recent documents of every set.
    sql = "SELECT %s FROM documents WHERE doc_type = ? AND (? IS NULL OR set_id = ?)" % fields
    if str(hidden or "N").upper() != "Y":
        sql += " AND hidden <> 'Y'"
    order = " ORDER BY doc_id" if set_id is not None else " ORDER BY last_edit DESC, doc_id"
    rows = ctx.db.execute(sql + order, (kind, set_id, int(set_id or 0))).fetchall()
    return ResultSet(columns, rows)


@procedure("filter_view_cat")
def filter_view_cat(ctx):
    _ready(ctx.db)
    rows = ctx.db.execute("SELECT filter_cat_id, filter_cat_name FROM filter_categories ORDER BY filter_cat_id")
    return ResultSet(["filter_cat_id", "filter_cat_name"], rows.fetchall())


@procedure("filter_view_columns")
def filter_view_columns(ctx):
    _ready(ctx.db)
    rows = ctx.db.execute("SELECT filter_id, filter_cat_id, filter_name, filter_desc, old_filter_id, history_enabled "
                          "FROM filter_columns ORDER BY filter_id").fetchall()
    return ResultSet(["filter_id", "filter_cat_id", "filter_name", "filter_desc", "old_filter_id", "history_enabled",
                      "sticky", "static_display", "color"], _with_history(ctx, rows))


def _with_history(ctx, rows):
    """The catalogue rows with their filter history settings (procs/workfilter.py)."""
    from procs.workfilter import history_columns
    history = history_columns(ctx.db)
    return [list(r) + list(history.get(r[0], ("", "", ""))) for r in rows]
