"""Send a security to a stored list ("Send Symbol To" of a chart).

list_send_to(list_id, security, action, flag, NULL): `security` is a
security id (or fn_security_id(...), which gives NULL for an unknown
symbol); 'ADD' puts the security's ticker at the end of the list. An unknown
list, an unknown security or another action is refused with the error reply.
"""
from procs import ProcError, ResultSet, procedure
from procs.worklists import _ready


@procedure("list_send_to")
def list_send_to(ctx, list_id, security, action=None, flag=None, extra=None):
    _ready(ctx.db)
    if str(action or "").upper() != "ADD":
        raise ProcError("unknown action")
    doc = ctx.db.execute("SELECT doc_id FROM documents WHERE doc_type = 'LIST' AND doc_id = ?",
                         (list_id,)).fetchone()
    if doc is None:
        raise ProcError("unknown list")
    row = None
    if isinstance(security, int):
        row = ctx.db.execute("SELECT symbol FROM securities WHERE security_id = ?", (security,)).fetchone()
    if row is None:
        raise ProcError("unknown security")
    last = ctx.db.execute("SELECT COALESCE(MAX(position), 0) FROM stored_list_items WHERE list_id = ?",
                          (list_id,)).fetchone()[0]
    ctx.db.execute("INSERT OR IGNORE INTO stored_list_items VALUES(?, ?, ?, 'us')", (list_id, last + 1, row[0]))
    return ResultSet(["result"], [[1]])
