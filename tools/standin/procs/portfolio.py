"""Server portfolio lists: import_portfolio and work_list_view_format.

A portfolio list is a stored list whose rows also carry shares and a total
cost ("basis"). import_portfolio appends one row (a security, or the cash
entry that fn_security_id('-cash-', 0) names) to a stored list; the first
row of a security also makes it a member of the list, so loading the list
into a work-list instance brings its symbols. work_list_view_format answers
the rows of the stored list an instance was loaded from: Ticker, Company
Name, Shares and Basis (the cash entry with the Ticker "-cash-"); for an
instance of a list without portfolio rows, its symbols with empty Shares and
Basis.
"""
from procs import ProcError, ResultSet, Update, procedure
from procs.listprops import _stored_list, ready
from procs.worklists import _list_id, _owner

_SCHEMA = """
CREATE TABLE IF NOT EXISTS portfolio_items(list_id INTEGER, position INTEGER, ticker TEXT, shares TEXT,
                                           basis TEXT, PRIMARY KEY(list_id, position));
"""
# What fn_security_id answers for the cash entry.
CASH_SECURITY = 0


def _ready(db):
    ready(db)
    db.executescript(_SCHEMA)


def _number_text(value, what):
    if isinstance(value, (int, float)):
        return ("%.6f" % value).rstrip("0").rstrip(".") if isinstance(value, float) else str(value)
    raise ProcError("Incorrect %s '%s'" % (what, value))


@procedure("import_portfolio")
def import_portfolio(ctx, list_id, security, shares, basis, first="Y"):
    _ready(ctx.db)
    lid = int(list_id or 0)
    _stored_list(ctx.db, lid)
    if security is None:
        raise ProcError("Incorrect security: unknown symbol")
    if security == CASH_SECURITY:
        ticker = "-cash-"
    else:
        row = ctx.db.execute("SELECT symbol FROM securities WHERE security_id = ?", (int(security),)).fetchone()
        if row is None:
            raise ProcError("Incorrect security %s" % security)
        ticker = row[0]
    position = ctx.db.execute("SELECT COALESCE(MAX(position), 0) + 1 FROM portfolio_items WHERE list_id = ?",
                              (lid,)).fetchone()[0]
    ctx.db.execute("INSERT INTO portfolio_items VALUES(?, ?, ?, ?, ?)",
                   (lid, position, ticker, _number_text(shares, "shares"), _number_text(basis, "basis")))
    if ticker != "-cash-" and str(first or "").upper() == "Y":
        last = ctx.db.execute("SELECT COALESCE(MAX(position), 0) FROM stored_list_items WHERE list_id = ?",
                              (lid,)).fetchone()[0]
        ctx.db.execute("INSERT OR IGNORE INTO stored_list_items VALUES(?, ?, ?, 'us')", (lid, last + 1, ticker))
    return Update(position) if ctx.update else ResultSet(["result"], [[position]])


@procedure("work_list_view_format")
def work_list_view_format(ctx, instance, _first=0, _count=0, view="QUOTE", _sort=None):
    _ready(ctx.db)
    lid = _list_id(instance)
    if str(view or "").upper() != "QUOTE":
        raise ProcError("Incorrect view format '%s'" % view)
    columns = ["Ticker", "Company Name", "Shares", "Basis"]
    row = ctx.db.execute("SELECT list_id FROM work_list_instances WHERE owner = ? AND instance_id = ?",
                         (_owner(ctx), lid)).fetchone()
    stored = row[0] if row else -1
    items = ctx.db.execute("SELECT p.ticker, COALESCE(s.company_name, ''), p.shares, p.basis FROM portfolio_items p "
                           "LEFT JOIN securities s ON s.symbol = p.ticker WHERE p.list_id = ? ORDER BY p.position",
                           (stored,)).fetchall()
    if items:
        return ResultSet(columns, [list(r) for r in items])
    symbols = ctx.db.execute("SELECT i.ticker, COALESCE(s.company_name, '') FROM work_list_items i "
                             "LEFT JOIN securities s ON s.symbol = i.ticker WHERE i.owner = ? AND i.list_id = ? "
                             "ORDER BY i.position", (_owner(ctx), lid)).fetchall()
    return ResultSet(columns, [[t, n, "", ""] for t, n in symbols])
