"""The stored procedures of the stand-in.

Each procedure is a small Python function registered under its name without
the "wp_" prefix; each function that may stand nested inside a call (such as
fn_security_id) is registered with @function. Every module of this package
is imported at start-up, so a new module is all a new procedure needs:

    from procs import procedure, ResultSet

    @procedure("view_things")
    def view_things(ctx, kind, name=None):
        rows = ctx.db.execute("SELECT ...", (kind,)).fetchall()
        return ResultSet(["thing_id", "thing_name"], rows)

Arguments arrive as Python values: str, int, float, None (NULL); nested
calls are already evaluated. A procedure returns a ResultSet, a list of
them, an Update (for calls sent as updates) or a RawReply; raising
ProcError (or any exception) sends the error reply. ``ctx`` carries:
db (sqlite3 connection), user (dict of the session's user, or None),
server (the "server" value of the request), update (True for the update
form, RT=0), and state (the stand-in's shared state).
"""
import importlib
import pkgutil

from replies import RawReply, ResultSet, Update  # noqa: F401  (re-exported)

PROCEDURES = {}
FUNCTIONS = {}


class ProcError(Exception):
    """A procedure's refusal; its text becomes the error reply."""


def procedure(name):
    def register(func):
        # two modules answering one procedure would hide each other's form
        if name.lower() in PROCEDURES:
            raise RuntimeError("procedure %s is defined twice" % name)
        PROCEDURES[name.lower()] = func
        return func
    return register


def function(name):
    def register(func):
        FUNCTIONS[name.lower()] = func
        return func
    return register


def load_all():
    for info in pkgutil.iter_modules(__path__):
        importlib.import_module("%s.%s" % (__name__, info.name))
