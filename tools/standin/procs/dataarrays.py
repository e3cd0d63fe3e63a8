"""Data arrays and the list conditions of work-list instances:
work_data_array_view_detail and the body of data_array_list (registered in
listbrowse.py), over generated arrays of one value per security.

Arrays: 1 "Last Price" and 2 "Daily Volume" (the newest bar; the bulk
securities carry their own), 3 "Is Stock" (boolean, 1 for a stock, 0 else),
4 "Symbol" (text, for LIKE). A condition keeps the securities whose value
passes both (value, operator) tests, sorted by the value (DESC or ASC) and cut
to its limit (0: all); its action says what happens to the instance:
  ADD      keep the instance's securities that pass (a cleared instance with no
           conditions yet starts from every security)
  OR       add every security that passes
  DELETE   remove the securities that pass
  REPLACE  the instance becomes every security that passes
Each condition is kept with the instance (its result count too) until
work_list_clear empties the instance.
"""
from procs import ProcError, ResultSet, procedure
from procs.worklists import _owner, _ready, add_items, clear_items, instance_pairs, instance_table, touch

_SCHEMA = """
CREATE TABLE IF NOT EXISTS data_array_conditions(owner TEXT, list_id INTEGER, seq INTEGER, data_array_id INTEGER,
    r1 TEXT, op1 TEXT, r2 TEXT, op2 TEXT, sort_order TEXT, action TEXT, limit_count INTEGER, result_count INTEGER,
    PRIMARY KEY(owner, list_id, seq));
"""

ARRAYS = {1: "Last Price", 2: "Daily Volume", 3: "Is Stock", 4: "Symbol"}
# Presets: (category, id, description, preset, r1, op1, r2, op2, sort, param type).
PRESETS = [
    ("Price", 1, "Last Price", "Above 50", "50", ">", "", "", "desc", "number"),
    ("Price", 1, "Last Price", "10 to 20", "10", ">=", "20", "<=", "asc", "number"),
    ("Price", 1, "Last Price", "Below 5", "5", "<", "", "", "asc", "number"),
    ("Volume", 2, "Daily Volume", "Above 1 Million", "1000000", ">", "", "", "desc", "number"),
    ("Volume", 2, "Daily Volume", "Below 100,000", "100000", "<", "", "", "asc", "number"),
    ("Kind", 3, "Is Stock", "Stocks Only", "1", ">=", "", "", "asc", "boolean"),
    ("Kind", 4, "Symbol", "Starts with A", "A%", "LIKE", "", "", "asc", "text"),
]
_TESTS = {">": lambda a, b: a > b, ">=": lambda a, b: a >= b, "<": lambda a, b: a < b,
          "<=": lambda a, b: a <= b, "=": lambda a, b: a == b, "<>": lambda a, b: a != b}


def ready(db):
    _ready(db)
    db.executescript(_SCHEMA)


def forget(ctx, lid):
    """The conditions of an instance go when it is cleared."""
    ready(ctx.db)
    ctx.db.execute("DELETE FROM data_array_conditions WHERE owner = ? AND list_id = ?", (_owner(ctx), lid))


def _values(ctx, array_id, pairs=None):
    """(ticker, code, value) of every security, or of the given pairs, with a value."""
    db = ctx.db
    rows = db.execute(
        "SELECT s.symbol, 'us', s.security_type, "
        "(SELECT close FROM bars WHERE security_id = s.security_id ORDER BY trade_date DESC LIMIT 1), "
        "(SELECT volume FROM bars WHERE security_id = s.security_id ORDER BY trade_date DESC LIMIT 1) "
        "FROM securities s ORDER BY s.security_id").fetchall()
    rows += [(r[0], "us", "stock", r[1], r[2]) for r in
             db.execute("SELECT symbol, price, volume FROM bulk_securities ORDER BY security_id").fetchall()]
    if pairs is not None:
        wanted = {t.upper() for t, _ in pairs}
        rows = [r for r in rows if r[0].upper() in wanted]
    out = []
    for ticker, code, kind, price, volume in rows:
        value = {1: price, 2: volume, 3: 1 if kind == "stock" else 0, 4: ticker}[array_id]
        if value is not None:
            out.append((ticker, code, value))
    return out


def _passes(ctx, value, tests):
    for operand, op in tests:
        if op == "LIKE":
            if not ctx.db.execute("SELECT ? LIKE ?", (str(value), operand)).fetchone()[0]:
                return False
            continue
        try:
            if not _TESTS[op](float(value), float(operand)):
                return False
        except ValueError:
            raise ProcError("Incorrect value '%s'" % operand)
    return True


def run(ctx, array_id, r1, op1, r2, op2, instance, action, sort, limit):
    ready(ctx.db)
    if instance is None:
        raise ProcError("Incorrect list id NULL")
    lid = int(instance)
    aid = int(array_id if array_id is not None else -1)
    if aid not in ARRAYS:
        raise ProcError("Incorrect data array %s" % array_id)
    action = str(action or "").upper()
    if action not in ("ADD", "OR", "DELETE", "REPLACE"):
        raise ProcError("Incorrect mode '%s'" % action)
    tests = []
    for value, op in ((r1, op1), (r2, op2)):
        if value is None or op is None:
            continue
        op = str(op).upper()
        if op not in _TESTS and op != "LIKE":
            raise ProcError("Incorrect operator '%s'" % op)
        tests.append((str(value), op))
    touch(ctx, lid)
    owner = _owner(ctx)
    current = instance_pairs(ctx, lid)
    stored = ctx.db.execute("SELECT COUNT(*) FROM data_array_conditions WHERE owner = ? AND list_id = ?",
                            (owner, lid)).fetchone()[0]
    if action == "ADD":
        base = _values(ctx, aid, None if (not current and stored == 0) else current)
    else:
        base = _values(ctx, aid)
    hits = [h for h in base if _passes(ctx, h[2], tests)]
    descending = str(sort or "").upper() != "ASC"
    hits.sort(key=lambda h: h[2], reverse=descending)
    if limit:
        hits = hits[:int(limit)]
    pairs = [(t, c) for t, c, _ in hits]
    if action in ("ADD", "REPLACE"):
        clear_items(ctx, lid)
        add_items(ctx, lid, pairs)
    elif action == "OR":
        add_items(ctx, lid, pairs)
    else:
        gone = {t.upper() for t, _ in pairs}
        keep = [p for p in current if p[0].upper() not in gone]
        clear_items(ctx, lid)
        add_items(ctx, lid, keep)
    count = len(instance_pairs(ctx, lid))
    ctx.db.execute("INSERT INTO data_array_conditions VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   (owner, lid, stored + 1, aid, r1, op1, r2, op2, sort, action, int(limit or 0), count))
    return instance_table(ctx)


@procedure("work_data_array_view_detail")
def work_data_array_view_detail(ctx, instance):
    ready(ctx.db)
    rows = ctx.db.execute(
        "SELECT data_array_id, r1, op1, r2, op2, sort_order, action, limit_count, result_count "
        "FROM data_array_conditions WHERE owner = ? AND list_id = ? ORDER BY seq",
        (_owner(ctx), int(instance or 0))).fetchall()
    return ResultSet(["data_array_desc", "range_1_operator", "range_1_param", "range_2_operator", "range_2_param",
                      "sort_order", "work_list_action", "limit_count", "result_count", "data_array_id"],
                     [[ARRAYS[r[0]], r[2] or "", r[1] or "", r[4] or "", r[3] or "", r[5] or "", r[6],
                       r[7], r[8], r[0]] for r in rows])
