"""The quote monitor bar's upload of the user's stops and limits:
user_stop_limit_set_properties(security, stop, limit, 0, 0, 0).

The security comes as fn_get_security_id('SYM'); an unknown symbol (NULL) is
refused with the error reply, as a negative stop or limit is. The values
are kept per user and security in user_stop_limits.
"""
from procs import ProcError, Update, procedure

_SCHEMA = """
CREATE TABLE IF NOT EXISTS user_stop_limits(owner TEXT, security_id INTEGER, stop_value REAL, limit_value REAL,
                                            PRIMARY KEY(owner, security_id));
"""


def _user(ctx):
    return "u:%d" % (ctx.user["user_id"] if ctx.user else 0)


@procedure("user_stop_limit_set_properties")
def user_stop_limit_set_properties(ctx, security_id, stop, limit, flag1=0, flag2=0, flag3=0):
    ctx.db.executescript(_SCHEMA)
    if security_id is None:
        raise ProcError("unknown security")
    stop, limit = float(stop or 0), float(limit or 0)
    if stop < 0 or limit < 0:
        raise ProcError("negative stop or limit")
    ctx.db.execute("INSERT OR REPLACE INTO user_stop_limits VALUES(?, ?, ?, ?)",
                   (_user(ctx), int(security_id), stop, limit))
    return Update(1, insert=False)
