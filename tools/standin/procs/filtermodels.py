"""Filter models: filter_model_list, filter_model_set_properties,
filter_model_delete_param and filter_model_add_param, and the MODEL
documents' properties that doc_view reads (procs/worklists.py).

A model is a MODEL document with its properties in filter_models and its
parameters numbered 1 to n in filter_model_params: (filter, source list,
pass any, 'ADD' or 'DELETE'). Deleting a parameter leaves the others'
numbers alone; an added one takes the next number. Model 4101 ("Breakout
Model") is seeded with seven parameters, model 4102 ("Quiet Shorts") with two.
"""
from procs import ProcError, ResultSet, Update, procedure
from procs.worklists import _ready

_SCHEMA = """
CREATE TABLE IF NOT EXISTS filter_models(model_id INTEGER PRIMARY KEY, name TEXT, title TEXT, type TEXT,
    cycle TEXT, stop_loss REAL, access_id INTEGER);
CREATE TABLE IF NOT EXISTS filter_model_params(model_id INTEGER, param_no INTEGER, filter_user_id INTEGER,
    source_list_id INTEGER, pass_any TEXT, action TEXT, PRIMARY KEY(model_id, param_no));
CREATE TABLE IF NOT EXISTS filter_models_meta(key TEXT PRIMARY KEY, value TEXT);
"""
_RIGHTS = {0: "Private", 1: "Shared", 2: "Read_Only", 3: "Public", 4: "Shared D&E"}
# (id, name, title, type, cycle, stop loss, access, params)
_SEEDED = [
    (4101, "Breakout_Model", "Breakout Model", "LONG", "WEEKLY", 8, 1,
     [(1, 14, "Y", "ADD"), (2, None, "N", "ADD"), (3, 12, "N", "ADD"), (70001, None, "Y", "ADD"), (1, 12, "N", "ADD"),
      (2, 14, "N", "ADD"), (3, None, "Y", "DELETE")]),
    (4102, "Quiet_Shorts", "Quiet Shorts", "SHORT", "DAILY", 5, 0, [(3, 12, "N", "ADD"), (1, None, "Y", "DELETE")]),
]


class _Db:
    def __init__(self, db):
        self.db = db


def ready(db):
    _ready(db)
    # The models name saved filters (70001 among them): those exist first.
    from procs.workfilter import ready as filters_ready
    filters_ready(_Db(db))
    db.executescript(_SCHEMA)
    if db.execute("SELECT 1 FROM filter_models_meta WHERE key = 'seeded'").fetchone():
        return
    for mid, name, title, kind, cycle, stop, access, params in _SEEDED:
        _store(db, mid, name, title, kind, cycle, stop, access)
        for no, (fid, lid, any_, action) in enumerate(params, 1):
            db.execute("INSERT INTO filter_model_params VALUES(?, ?, ?, ?, ?, ?)", (mid, no, fid, lid, any_, action))
    db.execute("INSERT INTO filter_models_meta VALUES('seeded', '1')")


def _store(db, mid, name, title, kind, cycle, stop, access):
    db.execute("INSERT OR REPLACE INTO filter_models VALUES(?, ?, ?, ?, ?, ?, ?)",
               (mid, name, title, kind, cycle, stop, access))
    db.execute("INSERT OR REPLACE INTO documents VALUES(?, 'MODEL', 1, ?, ?, '', 'N', ?, 'N', "
               "'2026-11-30 10:00:00', 'yes')", (mid, title, name, _RIGHTS.get(access, "Private")))


def _model(db, model_id):
    if model_id is None or db.execute("SELECT 1 FROM filter_models WHERE model_id = ?",
                                      (int(model_id),)).fetchone() is None:
        raise ProcError("Incorrect model id %s" % model_id)
    return int(model_id)


@procedure("filter_model_list")
def filter_model_list(ctx, model_id):
    ready(ctx.db)
    mid = _model(ctx.db, model_id)
    rows = ctx.db.execute("SELECT filter_user_id, COALESCE(source_list_id, ''), pass_any, LOWER(action) "
                          "FROM filter_model_params WHERE model_id = ? ORDER BY param_no", (mid,)).fetchall()
    return ResultSet(["filter_user_id", "source_list_id", "pass_any", "Action"], rows)


@procedure("filter_model_set_properties")
def filter_model_set_properties(ctx, model_id, name, title, kind, _unused, cycle, stop_loss, access):
    ready(ctx.db)
    kind = str(kind or "").upper()
    cycle = str(cycle or "").upper()
    if kind not in ("LONG", "SHORT") or cycle not in ("DAILY", "WEEKLY", "MONTHLY", "QUARTERLY"):
        raise ProcError("Incorrect model type or cycle")
    mid = int(model_id if model_id is not None else -1)
    if mid < 1:
        mid = max(5000, ctx.db.execute("SELECT COALESCE(MAX(model_id), 0) + 1 FROM filter_models").fetchone()[0])
    else:
        _model(ctx.db, mid)
    _store(ctx.db, mid, str(name or ""), str(title or ""), kind, cycle, float(stop_loss or 0), int(access or 0))
    return Update(mid) if ctx.update else ResultSet(["model_id"], [[mid]])


@procedure("filter_model_delete_param")
def filter_model_delete_param(ctx, model_id, number):
    ready(ctx.db)
    mid = _model(ctx.db, model_id)
    count = ctx.db.execute("DELETE FROM filter_model_params WHERE model_id = ? AND param_no = ?",
                           (mid, int(number or 0))).rowcount
    return ResultSet(["result"], [[count]])


@procedure("filter_model_add_param")
def filter_model_add_param(ctx, model_id, _unused, filter_id, list_id, pass_any, action, _also=None):
    ready(ctx.db)
    mid = _model(ctx.db, model_id)
    action = str(action or "").upper()
    if action not in ("ADD", "DELETE") or filter_id is None:
        raise ProcError("Incorrect model parameter")
    no = ctx.db.execute("SELECT COALESCE(MAX(param_no), 0) + 1 FROM filter_model_params WHERE model_id = ?",
                        (mid,)).fetchone()[0]
    ctx.db.execute("INSERT INTO filter_model_params VALUES(?, ?, ?, ?, ?, ?)",
                   (mid, no, int(filter_id), None if list_id is None else int(list_id),
                    "Y" if str(pass_any or "").upper() == "Y" else "N", action))
    return ResultSet(["result"], [[no]])
