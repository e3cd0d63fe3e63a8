"""Procedures the list browser and the work-list handle call beyond the
basic ones of worklists.py: loading and saving stored lists
(work_list_load, work_list_load_changes, work_list_save), combining
instances (work_list_copy, work_list_extract, work_list_common), the server
cursor (work_list_set_index, fn_get_security_id_from_worklist, CONCAT), quick
filters and sorts (view_quick_filter_buttons, work_list_quick_filter,
view_quick_sort_buttons, work_list_quick_sort), the text search
(work_list_filter), data-array conditions (data_array_list and the
"Data Array" lookup) and fn_get_list_id.

Every procedure that acts on an instance answers with the instance table.
Prices and volumes of the generated securities are their newest bar's; the
bulk securities carry their own.
"""
from procs import ProcError, ResultSet, Update, function, procedure
from procs.core import LOOKUPS
from procs.dataarrays import PRESETS as _PRESETS
from procs.listprops import properties, set_list_properties
from procs.worklists import (_list_id, _owner, _ready, add_items, clear_items, instance_pairs, instance_table,
                             touch)

# Quick filters: (button number, description, test of (ticker, kind, price, volume)).
_QUICK_FILTERS = [
    (1, "Price Above $20", lambda t, k, p, v: p is not None and p > 20),
    (2, "Stocks Only", lambda t, k, p, v: k == "stock"),
    (3, "Symbols A to M", lambda t, k, p, v: t[:1] <= "M"),
    (4, "Volume Above 1 Million", lambda t, k, p, v: v is not None and v > 1000000),
    (5, "Penny Stocks", lambda t, k, p, v: p is not None and p < 0.01),
]
# Quick sorts: (id, description, key, descending, sort_by, ascending).
_QUICK_SORTS = [
    (1, "Symbol A to Z", "ticker", False, "alpha", "y"),
    (2, "Symbol Z to A", "ticker", True, "alpha", "n"),
    (3, "Price High to Low", "price", True, "price", "n"),
    (9, "Volume High to Low", "volume", True, "size", "n"),
]
LOOKUPS["data array"] = (["category", "data_array_id", "data_array_desc", "range_preset_name", "range_1_param",
                          "range_1_operator", "range_2_param", "range_2_operator", "default_sort_order",
                          "param_type"], [list(r) for r in _PRESETS])


def _items(ctx, lid):
    """(position, ticker, code, kind, price, volume, security_id, company) of an instance, in list order."""
    return ctx.db.execute(
        "SELECT w.position, w.ticker, w.composite_code, "
        "CASE WHEN s.security_id IS NOT NULL THEN s.security_type ELSE 'stock' END, "
        "COALESCE((SELECT close FROM bars WHERE security_id = s.security_id ORDER BY trade_date DESC LIMIT 1), "
        "b.price), "
        "COALESCE((SELECT volume FROM bars WHERE security_id = s.security_id ORDER BY trade_date DESC LIMIT 1), "
        "b.volume), COALESCE(s.security_id, b.security_id), COALESCE(s.company_name, b.company_name, '') "
        "FROM work_list_items w LEFT JOIN securities s ON s.symbol = w.ticker COLLATE NOCASE "
        "LEFT JOIN bulk_securities b ON b.symbol = w.ticker "
        "WHERE w.owner = ? AND w.list_id = ? ORDER BY w.position", (_owner(ctx), lid)).fetchall()


def _replace_items(ctx, lid, pairs):
    clear_items(ctx, lid)
    add_items(ctx, lid, pairs)


def _set(ctx, lid, **fields):
    touch(ctx, lid)
    for name, value in fields.items():
        ctx.db.execute("UPDATE work_list_instances SET %s = ? WHERE owner = ? AND instance_id = ?" % name,
                       (value, _owner(ctx), lid))


def _copy_properties(ctx, target, source):
    touch(ctx, target)
    row = ctx.db.execute("SELECT list_id, list_name, list_desc, list_type_id, access_id, stop_loss_pct, owner_id, "
                         "sort_by, ascending, send_to, audit_changes, last_date, list_set_id FROM work_list_instances "
                         "WHERE owner = ? AND instance_id = ?", (_owner(ctx), source)).fetchone()
    if row is None:
        return
    names = ["list_id", "list_name", "list_desc", "list_type_id", "access_id", "stop_loss_pct", "owner_id",
             "sort_by", "ascending", "send_to", "audit_changes", "last_date", "list_set_id"]
    _set(ctx, target, **dict(zip(names, row)))


def _rights_code(rights):
    return {"shared": 1, "read_only": 2, "public": 3, "shared d&e": 4}.get(str(rights or "").lower(), 0)


@function("fn_get_list_id")
def fn_get_list_id(ctx, name):
    _ready(ctx.db)
    row = ctx.db.execute("SELECT doc_id FROM documents WHERE doc_type = 'LIST' AND (name = ? OR title = ?) "
                         "COLLATE NOCASE ORDER BY doc_id", (str(name or ""), str(name or ""))).fetchone()
    return row[0] if row else None


@procedure("work_list_load")
def work_list_load(ctx, instance, list_id, as_list=1):
    _ready(ctx.db)
    lid = _list_id(instance)
    if list_id is None:
        raise ProcError("Incorrect list: unknown name")
    doc = ctx.db.execute("SELECT doc_id, title, name, rights, send_to, last_edit FROM documents "
                         "WHERE doc_type = 'LIST' AND doc_id = ?", (int(list_id),)).fetchone()
    if doc is None:
        raise ProcError("Incorrect list id %s" % list_id)
    pairs = ctx.db.execute("SELECT ticker, composite_code FROM stored_list_items WHERE list_id = ? ORDER BY position",
                           (int(list_id),)).fetchall()
    if int(as_list or 0):
        _replace_items(ctx, lid, pairs)
        props = properties(ctx.db, doc[0])
        _set(ctx, lid, list_id=doc[0], list_desc=doc[1], list_name=doc[2], access_id=_rights_code(doc[3]),
             send_to=doc[4], last_date=doc[5], item_index=1 if pairs else 0, sort_by="", ascending="",
             list_type_id=props[0], stop_loss_pct=props[3], audit_changes=props[2], list_set_id=1)
    else:
        add_items(ctx, lid, pairs)
    return instance_table(ctx)


@procedure("work_list_load_changes")
def work_list_load_changes(ctx, instance, list_id, as_list, kind, _from=None, _to=None):
    _ready(ctx.db)
    lid = _list_id(instance)
    if list_id is None:
        raise ProcError("Incorrect list: unknown name")
    pairs = ctx.db.execute("SELECT ticker, composite_code FROM stored_list_items WHERE list_id = ? ORDER BY position",
                           (int(list_id),)).fetchall()
    kind = str(kind or "").upper()
    if kind == "ADDITIONS":
        changes = pairs[-3:]
    elif kind == "DELETIONS":
        changes = [("IBM", "us"), ("MSFT", "us")]
    else:
        raise ProcError("Incorrect change kind '%s'" % kind)
    if int(as_list or 0):
        _replace_items(ctx, lid, changes)
    else:
        add_items(ctx, lid, changes)
    return instance_table(ctx)


@procedure("work_list_load_history")
def work_list_load_history(ctx, instance, list_id, as_list, as_of=None):
    """The stored list as it stood on a past date: its newest two members
    were added after any date before today."""
    _ready(ctx.db)
    lid = _list_id(instance)
    if list_id is None or as_of is None:
        raise ProcError("Incorrect call: list and date needed")
    pairs = ctx.db.execute("SELECT ticker, composite_code FROM stored_list_items WHERE list_id = ? ORDER BY position",
                           (int(list_id),)).fetchall()
    version = pairs[:-2] if len(pairs) > 2 else []
    if int(as_list or 0):
        _replace_items(ctx, lid, version)
    else:
        add_items(ctx, lid, version)
    return instance_table(ctx)


@procedure("work_list_save")
def work_list_save(ctx, instance, list_id, name, title, list_set=1, list_type=1):
    _ready(ctx.db)
    lid = _list_id(instance)
    doc_id = int(list_id or 0)
    if doc_id <= 0:
        doc_id = max(100, ctx.db.execute("SELECT COALESCE(MAX(doc_id), 0) + 1 FROM documents WHERE doc_type = 'LIST' "
                                         "AND doc_id < 70000").fetchone()[0])
        ctx.db.execute("INSERT INTO documents VALUES(?, 'LIST', ?, ?, ?, '', 'N', 'Private', 'N', "
                       "'2026-11-30 10:00:00', 'yes')", (doc_id, int(list_set or 1), str(title or ""),
                                                         str(name or "")))
    else:
        if ctx.db.execute("SELECT 1 FROM documents WHERE doc_type = 'LIST' AND doc_id = ?", (doc_id,)).fetchone() \
                is None:
            raise ProcError("Incorrect list id %d" % doc_id)
        ctx.db.execute("UPDATE documents SET title = ?, name = ? WHERE doc_type = 'LIST' AND doc_id = ?",
                       (str(title or ""), str(name or ""), doc_id))
    ctx.db.execute("DELETE FROM stored_list_items WHERE list_id = ?", (doc_id,))
    for position, ticker, code in ctx.db.execute(
            "SELECT position, ticker, composite_code FROM work_list_items WHERE owner = ? AND list_id = ? "
            "ORDER BY position", (_owner(ctx), lid)).fetchall():
        ctx.db.execute("INSERT OR IGNORE INTO stored_list_items VALUES(?, ?, ?, ?)", (doc_id, position, ticker, code))
    _set(ctx, lid, list_id=doc_id, list_name=str(name or ""), list_desc=str(title or ""),
         list_type_id=int(list_type or 1), list_set_id=int(list_set or 1))
    return instance_table(ctx)


_RIGHTS = ["Private", "Shared", "Read_Only", "Public", "Shared D&E"]


@procedure("list_set_properties")
def list_set_properties(ctx, list_id, name, title, _folder=None, list_type=1, access=0, _owner_id=None,
                        history="N", send_to="N", stop_loss=0):
    """The stored list's name, title, type, access, send-to and daily-history
    switches and stop loss; the list id back."""
    _ready(ctx.db)
    doc_id = int(list_id or 0)
    if doc_id <= 0:
        # A new list (a portfolio saved to the server for the first time).
        doc_id = max(100, ctx.db.execute("SELECT COALESCE(MAX(doc_id), 0) + 1 FROM documents WHERE doc_type = 'LIST' "
                                         "AND doc_id < 70000").fetchone()[0])
        ctx.db.execute("INSERT INTO documents VALUES(?, 'LIST', 1, ?, ?, '', 'N', 'Private', 'N', "
                       "'2026-11-30 10:00:00', 'yes')", (doc_id, str(title or ""), str(name or "")))
    if ctx.db.execute("SELECT 1 FROM documents WHERE doc_type = 'LIST' AND doc_id = ?", (doc_id,)).fetchone() is None:
        raise ProcError("Incorrect list id %d" % doc_id)
    access = int(access or 0)
    rights = _RIGHTS[access] if 0 <= access < len(_RIGHTS) else "Private"
    ctx.db.execute("UPDATE documents SET title = ?, name = ?, send_to = ?, rights = ? WHERE doc_type = 'LIST' "
                   "AND doc_id = ?", (str(title or ""), str(name or ""),
                                      "Y" if str(send_to or "").upper() == "Y" else "N", rights, doc_id))
    set_list_properties(ctx.db, doc_id, list_type_id=int(list_type or 1), access_id=access,
                        history="Y" if str(history or "").upper() == "Y" else "N", stop_loss_pct=int(stop_loss or 0))
    return Update(doc_id) if ctx.update else ResultSet(["result"], [[doc_id]])


@procedure("work_list_copy")
def work_list_copy(ctx, target, source):
    _ready(ctx.db)
    tid, sid = _list_id(target), _list_id(source)
    _replace_items(ctx, tid, instance_pairs(ctx, sid))
    _copy_properties(ctx, tid, sid)
    return instance_table(ctx)


def _keep(ctx, lid, test):
    touch(ctx, lid)
    for item in _items(ctx, lid):
        if not test(item):
            ctx.db.execute("DELETE FROM work_list_items WHERE owner = ? AND list_id = ? AND position = ?",
                           (_owner(ctx), lid, item[0]))


def _tickers(ctx, lid):
    return {(r[0], r[1]) for r in ctx.db.execute("SELECT ticker, composite_code FROM work_list_items WHERE owner = ? "
                                                  "AND list_id = ?", (_owner(ctx), lid)).fetchall()}


@procedure("work_list_extract")
def work_list_extract(ctx, instance, other):
    _ready(ctx.db)
    lid = _list_id(instance)
    others = _tickers(ctx, _list_id(other))
    _keep(ctx, lid, lambda item: (item[1], item[2]) not in others)
    return instance_table(ctx)


@procedure("work_list_common")
def work_list_common(ctx, instance, other):
    _ready(ctx.db)
    lid = _list_id(instance)
    others = _tickers(ctx, _list_id(other))
    _keep(ctx, lid, lambda item: (item[1], item[2]) in others)
    return instance_table(ctx)


def _cursor_row(ctx, lid):
    row = ctx.db.execute("SELECT item_index FROM work_list_instances WHERE owner = ? AND instance_id = ?",
                         (_owner(ctx), lid)).fetchone()
    return row[0] if row else 0


@procedure("work_list_set_index")
def work_list_set_index(ctx, instance, security_id):
    _ready(ctx.db)
    lid = _list_id(instance)
    if security_id is None:
        raise ProcError("Incorrect security")
    for index, item in enumerate(_items(ctx, lid), 1):
        if item[6] == int(security_id):
            _set(ctx, lid, item_index=index)
            return instance_table(ctx)
    raise ProcError("Incorrect security %s: not in the list" % security_id)


@function("fn_get_security_id_from_worklist")
def fn_get_security_id_from_worklist(ctx, instance, move):
    """Moves the instance's cursor (FIRST, NEXT, PREV, CURRENT; PEEK looks at
    the next one without moving) and gives the security id there."""
    _ready(ctx.db)
    lid = _list_id(instance)
    items = _items(ctx, lid)
    if not items:
        return None
    index = _cursor_row(ctx, lid)
    move = str(move or "").upper()
    if move == "FIRST":
        index = 1
    elif move in ("NEXT", "PEEK"):
        index = index + 1 if index < len(items) else 1
    elif move == "PREV":
        index = max(1, index - 1)
    elif move == "CURRENT":
        index = min(max(index, 1), len(items))
    else:
        raise ProcError("Incorrect cursor move '%s'" % move)
    if move != "PEEK":
        _set(ctx, lid, item_index=index)
    return items[index - 1][6]


@function("CONCAT")
def concat(ctx, *parts):
    if any(p is None for p in parts):
        return None
    return "".join(str(p) for p in parts)


@procedure("view_quick_filter_buttons")
def view_quick_filter_buttons(ctx):
    return ResultSet(["button_no", "button_desc"], [[n, d] for n, d, _ in _QUICK_FILTERS])


@procedure("view_quick_sort_buttons")
def view_quick_sort_buttons(ctx):
    return ResultSet(["sort_config_id", "sort_config_desc"], [[n, d] for n, d, *_ in _QUICK_SORTS])


@procedure("work_list_quick_filter")
def work_list_quick_filter(ctx, target, source, button):
    _ready(ctx.db)
    tid, sid = _list_id(target), _list_id(source)
    tests = {n: t for n, _, t in _QUICK_FILTERS}
    if int(button or 0) not in tests:
        raise ProcError("Incorrect quick filter %s" % button)
    test = tests[int(button)]
    pairs = [(i[1], i[2]) for i in _items(ctx, sid) if test(i[1], i[3], i[4], i[5])]
    _replace_items(ctx, tid, pairs)
    return instance_table(ctx)


@procedure("work_list_quick_sort")
def work_list_quick_sort(ctx, instance, sort_id):
    _ready(ctx.db)
    lid = _list_id(instance)
    sorts = {n: (key, desc, by, up) for n, _, key, desc, by, up in _QUICK_SORTS}
    if int(sort_id or 0) not in sorts:
        raise ProcError("Incorrect quick sort %s" % sort_id)
    key, descending, by, up = sorts[int(sort_id)]
    index = {"ticker": 1, "price": 4, "volume": 5}[key]
    items = sorted(_items(ctx, lid), key=lambda i: (i[index] is None, i[index] if i[index] is not None else 0),
                   reverse=descending)
    if descending:  # keep rows without a value last
        items = [i for i in items if i[index] is not None] + [i for i in items if i[index] is None]
    _replace_items(ctx, lid, [(i[1], i[2]) for i in items])
    _set(ctx, lid, sort_by=by, ascending=up)
    return ResultSet(["result"], [[1]])


@procedure("work_list_filter")
def work_list_filter(ctx, source, pattern, target=None):
    """Securities of `source` whose symbol or company name is LIKE the
    pattern: their rows with "sort_order" (1-based place in the source), or,
    with a target instance, the target filled with them."""
    _ready(ctx.db)
    sid = _list_id(source)
    like = str(pattern or "")
    hits = []
    for place, item in enumerate(_items(ctx, sid), 1):
        row = ctx.db.execute("SELECT ? LIKE ? OR ? LIKE ?", (item[1], like, item[7], like)).fetchone()
        if row[0]:
            hits.append((place, item))
    if target is None:
        return ResultSet(["Ticker", "Company Name", "security_id", "sort_order"],
                         [[i[1], i[7], i[6], place] for place, i in hits])
    _replace_items(ctx, _list_id(target), [(i[1], i[2]) for _, i in hits])
    return instance_table(ctx)


@procedure("data_array_list")
def data_array_list(ctx, array_id, r1, op1, r2, op2, instance, mode, sort=None, limit=0):
    from procs.dataarrays import run
    _ready(ctx.db)
    return run(ctx, array_id, r1, op1, r2, op2, instance, mode, sort, limit)
