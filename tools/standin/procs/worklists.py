"""Procedures of work lists, documents and the filter catalogue:
work_list_clear, work_list_add, work_list_delete, work_list_view, doc_view,
filter_view_cat and filter_view_columns.

Work lists are instances of the caller's session: each session has its own
numbered lists (a call without a session uses the user's number, or 0).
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
"""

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
    for filter_id, _, name, desc, _, _ in _FILTERS[:3]:
        db.execute("INSERT INTO documents VALUES(?, 'FILTER', 1, ?, ?, '', 'N', 'Private', 'N', "
                   "'2026-11-30 10:00:00', 'yes')", (filter_id, name, desc))
    db.executemany("INSERT INTO filter_categories VALUES(?, ?)", _CATEGORIES)
    db.executemany("INSERT INTO filter_columns VALUES(?, ?, ?, ?, ?, ?)", _FILTERS)
    db.execute("INSERT INTO worklists_meta VALUES('seeded', '1')")


def _owner(ctx):
    if ctx.session:
        return "s:" + ctx.session
    return "u:%d" % (ctx.user["user_id"] if ctx.user else 0)


def _list_id(value):
    if value is None:
        raise ProcError("Incorrect list id NULL")
    return int(value)


def _symbols(delimiter, text):
    """(ticker, code) pairs of a delimited symbol text; "IBM:ca" has code ca."""
    delimiter = delimiter or "~"
    out = []
    for item in str(text or "").split(delimiter):
        item = item.strip()
        if not item:
            continue
        ticker, _, code = item.partition(":")
        out.append((ticker.upper(), (code or "us").lower()))
    return out


@procedure("work_list_clear")
def work_list_clear(ctx, list_id):
    _ready(ctx.db)
    ctx.db.execute("DELETE FROM work_list_items WHERE owner = ? AND list_id = ?", (_owner(ctx), _list_id(list_id)))
    return ResultSet(["result"], [[1]])


@procedure("work_list_add")
def work_list_add(ctx, list_id, delimiter, text):
    _ready(ctx.db)
    owner, lid = _owner(ctx), _list_id(list_id)
    row = ctx.db.execute("SELECT COALESCE(MAX(position), 0) FROM work_list_items WHERE owner = ? AND list_id = ?",
                         (owner, lid)).fetchone()
    position = row[0]
    added = 0
    for ticker, code in _symbols(delimiter, text):
        position += 1
        cur = ctx.db.execute("INSERT OR IGNORE INTO work_list_items VALUES(?, ?, ?, ?, ?)",
                             (owner, lid, position, ticker, code))
        added += cur.rowcount
    return ResultSet(["added"], [[added]])


@procedure("work_list_delete")
def work_list_delete(ctx, list_id, delimiter, text):
    _ready(ctx.db)
    owner, lid = _owner(ctx), _list_id(list_id)
    removed = 0
    for ticker, code in _symbols(delimiter, text):
        cur = ctx.db.execute("DELETE FROM work_list_items WHERE owner = ? AND list_id = ? AND ticker = ? AND "
                             "composite_code = ?", (owner, lid, ticker, code))
        removed += cur.rowcount
    return ResultSet(["removed"], [[removed]])


@procedure("work_list_view")
def work_list_view(ctx, list_id, _first=0, _second=0):
    _ready(ctx.db)
    rows = ctx.db.execute(
        "SELECT w.ticker, w.composite_code, s.security_id, s.company_name FROM work_list_items w "
        "LEFT JOIN securities s ON s.symbol = w.ticker COLLATE NOCASE WHERE w.owner = ? AND w.list_id = ? "
        "ORDER BY w.position", (_owner(ctx), _list_id(list_id))).fetchall()
    return ResultSet(["Ticker", "composite_code", "security_id", "company_name"], rows)


_DOC_COLUMNS = {
    "LIST": (["ID", "List Title", "Send To", "Rights", "Last Edit", "Owner"],
             "doc_id, title, send_to, rights, last_edit, owner"),
    "ATTACHMENT": (["ID", "Attachment Title", "Attachment Name", "Attachment Type", "Rights", "Last Edit", "Owner"],
                   "doc_id, title, name, attach_type, rights, last_edit, owner"),
    "FILTER": (["ID", "Filter Title", "Filter Desc", "Rights", "Last Edit", "Owner"],
               "doc_id, title, name, rights, last_edit, owner"),
    "MODEL": (["ID", "Title", "Rights", "Last Edit", "Owner"], "doc_id, title, rights, last_edit, owner"),
    "REPORT": (["ID", "Report Title", "Rights", "Last Edit", "Owner"], "doc_id, title, rights, last_edit, owner"),
}


@procedure("doc_view")
def doc_view(ctx, kind, set_id, hidden="N"):
    _ready(ctx.db)
    kind = str(kind or "").upper()
    if kind not in _DOC_COLUMNS:
        raise ProcError("Incorrect document kind '%s'" % kind)
    columns, fields = _DOC_COLUMNS[kind]
    sql = "SELECT %s FROM documents WHERE doc_type = ? AND set_id = ?" % fields
    if str(hidden or "N").upper() != "Y":
        sql += " AND hidden <> 'Y'"
    rows = ctx.db.execute(sql + " ORDER BY doc_id", (kind, int(set_id or 0))).fetchall()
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
    return ResultSet(["filter_id", "filter_cat_id", "filter_name", "filter_desc", "old_filter_id", "history_enabled"],
                     rows)
