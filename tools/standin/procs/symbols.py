"""Procedures of the symbol entry: the security directory lookup and the
user's recently used securities.

symbol_directory_lookup(text, exchange) finds securities whose ticker starts
with the text or whose company name holds it, without regard to case: the
exact ticker first, then the other ticker matches, then name matches, each in
ticker order, at most 50 rows. Columns "Ticker", "Company Name", "Exchange",
"Security Type" and "ID".

mru_add(kind, security_id) records a security (kind 'SECURITY') as used now
by the caller's user; an unknown security (NULL) is ignored.

work_list_mru(list) fills the caller's work list with the user's recent
securities, newest first, and answers the instance table row of that list
("instance_id", "security_count").
"""
import time

from procs import ProcError, ResultSet, procedure
from procs import worklists

_SCHEMA = """
CREATE TABLE IF NOT EXISTS recent_securities(user_key TEXT, security_id INTEGER, used_at REAL, seq INTEGER,
                                             PRIMARY KEY(user_key, security_id));
"""
_MAX_ROWS = 50
_MAX_RECENT = 100


def _user_key(ctx):
    return "u:%d" % (ctx.user["user_id"] if ctx.user else 0)


@procedure("symbol_directory_lookup")
def symbol_directory_lookup(ctx, text, _exchange=None):
    text = "" if text is None else str(text).strip()
    if not text:
        return ResultSet(["Ticker", "Company Name", "Exchange", "Security Type", "ID"], [])
    pattern = text.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_")
    rows = ctx.db.execute(
        "SELECT s.symbol, s.company_name, COALESCE(e.code, ''), COALESCE(s.security_type, ''), s.security_id, "
        "CASE WHEN s.symbol = ? COLLATE NOCASE THEN 0 "
        "     WHEN s.symbol LIKE ? ESCAPE '\\' THEN 1 ELSE 2 END AS rank "
        "FROM securities s LEFT JOIN exchanges e ON e.exchange_id = s.exchange_id "
        "WHERE s.symbol LIKE ? ESCAPE '\\' OR s.company_name LIKE ? ESCAPE '\\' "
        "ORDER BY rank, s.symbol LIMIT ?",
        (text, pattern + "%", pattern + "%", "%" + pattern + "%", _MAX_ROWS)).fetchall()
    return ResultSet(["Ticker", "Company Name", "Exchange", "Security Type", "ID"], [list(r[:5]) for r in rows])


@procedure("mru_add")
def mru_add(ctx, kind, security_id):
    if str(kind or "").upper() != "SECURITY":
        raise ProcError("Incorrect recent kind '%s'" % kind)
    ctx.db.executescript(_SCHEMA)
    if security_id is None:
        return ResultSet(["result"], [[0]])
    key = _user_key(ctx)
    seq = ctx.db.execute("SELECT COALESCE(MAX(seq), 0) + 1 FROM recent_securities WHERE user_key = ?",
                         (key,)).fetchone()[0]
    ctx.db.execute("INSERT OR REPLACE INTO recent_securities VALUES(?, ?, ?, ?)",
                   (key, int(security_id), time.time(), seq))
    ctx.db.execute("DELETE FROM recent_securities WHERE user_key = ? AND security_id NOT IN "
                   "(SELECT security_id FROM recent_securities WHERE user_key = ? ORDER BY seq DESC LIMIT ?)",
                   (key, key, _MAX_RECENT))
    return ResultSet(["result"], [[1]])


@procedure("work_list_mru")
def work_list_mru(ctx, list_id):
    if list_id is None:
        raise ProcError("Incorrect list id NULL")
    ctx.db.executescript(_SCHEMA)
    worklists._ready(ctx.db)
    owner, lid = worklists._owner(ctx), int(list_id)
    rows = ctx.db.execute(
        "SELECT s.symbol FROM recent_securities r JOIN securities s ON s.security_id = r.security_id "
        "WHERE r.user_key = ? ORDER BY r.seq DESC", (_user_key(ctx),)).fetchall()
    ctx.db.execute("DELETE FROM work_list_items WHERE owner = ? AND list_id = ?", (owner, lid))
    for position, (symbol,) in enumerate(rows, 1):
        ctx.db.execute("INSERT OR IGNORE INTO work_list_items VALUES(?, ?, ?, ?, 'us')",
                       (owner, lid, position, symbol.upper()))
    return ResultSet(["instance_id", "security_count"], [[lid, len(rows)]])
