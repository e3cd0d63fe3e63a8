"""The user's web links (bookmarks), feedback reports and the workstation's
contact details.

Bookmarks: lookup('User Bookmarks') answers the caller's own links (a user
starts with the links of the generated lookup table), and
user_bookmark_set_properties / user_bookmark_delete change them; an id of
another user's link is refused. Feedback: bug_list_cat_view() lists the
topics, bug_list_set_properties (procs/chartservice.py) files a report
through record_report(), bug_list_view('KESTRO') lists the caller's reports
and bug_list_response answers one. Workstation: workstation_view and
workstation_set_properties read and write the logged-on workstation's
details only.
"""
import datetime
import json

from procs import ProcError, ResultSet, Update, procedure
from procs.core import LOOKUPS

_SCHEMA = """
CREATE TABLE IF NOT EXISTS user_bookmarks(bookmark_id INTEGER PRIMARY KEY, user_id INTEGER, caption TEXT,
                                          url TEXT, delimit TEXT, on_browse TEXT, display TEXT);
CREATE TABLE IF NOT EXISTS user_bookmarks_seeded(user_id INTEGER PRIMARY KEY);
CREATE TABLE IF NOT EXISTS feedback_reports(bug_id INTEGER PRIMARY KEY, user_id INTEGER, filed TEXT,
                                            category INTEGER, subject TEXT, comment TEXT, security_id INTEGER,
                                            priority TEXT, product TEXT, status TEXT, response TEXT,
                                            assignee INTEGER);
CREATE TABLE IF NOT EXISTS workstation_profiles(workstation_id INTEGER PRIMARY KEY, workstation_desc TEXT,
                                                email_address TEXT, telephone TEXT, cell TEXT, im_type TEXT,
                                                screen_name TEXT);
"""

# Feedback topics: an id of 10 or more asks the client for a subject.
CATEGORIES = [(1, "Data Problem"), (2, "Program Problem"), (3, "Chart Problem"), (4, "Quote Problem"),
              (10, "Feature Request"), (12, "Question")]

_BOOKMARK_COLUMNS = ["bookmark_id", "name", "url", "caption", "delimit", "on_browse", "display"]
_REPORT_COLUMNS = ["ID", "date", "category", "Status", "Bug Description", "Bug Comment", "Bug Response"]
_PROFILE_COLUMNS = ["workstation_id", "workstation_desc", "email_address", "telephone", "cell", "im_type",
                    "screen_name"]


def _schema(ctx):
    ctx.db.executescript(_SCHEMA)


def _user_id(ctx):
    if not ctx.user:
        raise ProcError("Not logged on")
    return int(ctx.user["user_id"])


def _switch(value):
    return "y" if str(value or "").strip().lower() in ("y", "yes", "1") else "n"


def _seed_bookmarks(ctx, uid):
    if ctx.db.execute("SELECT 1 FROM user_bookmarks_seeded WHERE user_id = ?", (uid,)).fetchone():
        return
    ctx.db.execute("INSERT INTO user_bookmarks_seeded VALUES(?)", (uid,))
    rows = ctx.db.execute("SELECT columns, row_values FROM lookups WHERE lookup_name = 'User Bookmarks' "
                          "ORDER BY row_no").fetchall()
    for columns, values in rows:
        row = dict(zip(json.loads(columns), json.loads(values)))
        ctx.db.execute("INSERT INTO user_bookmarks(user_id, caption, url, delimit, on_browse, display) "
                       "VALUES(?, ?, ?, ?, ?, ?)",
                       (uid, row.get("name", ""), row.get("url", ""), row.get("delimit", ""),
                        _switch(row.get("on_browse")), _switch(row.get("display"))))


def bookmark_lookup(ctx):
    _schema(ctx)
    uid = int(ctx.user["user_id"]) if ctx.user else 0
    _seed_bookmarks(ctx, uid)
    rows = ctx.db.execute("SELECT bookmark_id, caption, url, caption, delimit, on_browse, display "
                          "FROM user_bookmarks WHERE user_id = ? ORDER BY bookmark_id", (uid,)).fetchall()
    return ResultSet(_BOOKMARK_COLUMNS, [list(r) for r in rows])


LOOKUPS["user bookmarks"] = bookmark_lookup


def _own_bookmark(ctx, uid, bookmark_id):
    if bookmark_id is None:
        raise ProcError("Incorrect bookmark id NULL")
    row = ctx.db.execute("SELECT user_id FROM user_bookmarks WHERE bookmark_id = ?", (int(bookmark_id),)).fetchone()
    if row is None or row[0] != uid:
        raise ProcError("Incorrect bookmark id %s" % bookmark_id)
    return int(bookmark_id)


@procedure("user_bookmark_set_properties")
def user_bookmark_set_properties(ctx, bookmark_id, caption, url, on_browse, display, delimit):
    _schema(ctx)
    uid = _user_id(ctx)
    _seed_bookmarks(ctx, uid)
    if not url:
        raise ProcError("Incorrect url")
    values = (str(caption or ""), str(url), (str(delimit or "") or "~")[:1], _switch(on_browse), _switch(display))
    if bookmark_id is None:
        cur = ctx.db.execute("INSERT INTO user_bookmarks(user_id, caption, url, delimit, on_browse, display) "
                             "VALUES(?, ?, ?, ?, ?, ?)", (uid,) + values)
        bid = cur.lastrowid
    else:
        bid = _own_bookmark(ctx, uid, bookmark_id)
        ctx.db.execute("UPDATE user_bookmarks SET caption = ?, url = ?, delimit = ?, on_browse = ?, display = ? "
                       "WHERE bookmark_id = ?", values + (bid,))
    return Update(bid) if ctx.update else ResultSet(["result"], [[bid]])


@procedure("user_bookmark_delete")
def user_bookmark_delete(ctx, bookmark_id):
    _schema(ctx)
    uid = _user_id(ctx)
    bid = _own_bookmark(ctx, uid, bookmark_id)
    ctx.db.execute("DELETE FROM user_bookmarks WHERE bookmark_id = ?", (bid,))
    return Update(1, insert=False) if ctx.update else ResultSet(["result"], [[1]])


@procedure("bug_list_cat_view")
def bug_list_cat_view(ctx):
    return ResultSet(["bl_cat_id", "bl_cat_desc"], [list(c) for c in CATEGORIES])


def record_report(ctx, category, subject, comment, security_id, priority, product):
    """Files a feedback report of the caller; its id."""
    _schema(ctx)
    uid = int(ctx.user["user_id"]) if ctx.user else 0
    filed = datetime.datetime.now().strftime("%Y-%m-%d")
    cur = ctx.db.execute("INSERT INTO feedback_reports(user_id, filed, category, subject, comment, security_id, "
                         "priority, product, status, response, assignee) VALUES(?, ?, ?, ?, ?, ?, ?, ?, 'Open', '', 0)",
                         (uid, filed, int(category or 0), str(subject or ""), str(comment or ""),
                          int(security_id or 0), str(priority or ""), str(product or "")))
    return cur.lastrowid


@procedure("bug_list_view")
def bug_list_view(ctx, product=None):
    _schema(ctx)
    uid = _user_id(ctx)
    names = dict(CATEGORIES)
    rows = ctx.db.execute("SELECT bug_id, filed, category, status, subject, comment, response FROM feedback_reports "
                          "WHERE user_id = ? AND product = ? ORDER BY bug_id",
                          (uid, str(product or ""))).fetchall()
    return ResultSet(_REPORT_COLUMNS, [[b, f, names.get(c, str(c)), s, subj, com, resp]
                                       for b, f, c, s, subj, com, resp in rows])


@procedure("bug_list_response")
def bug_list_response(ctx, bug_id, response, assignee, status):
    _schema(ctx)
    uid = _user_id(ctx)
    row = ctx.db.execute("SELECT user_id FROM feedback_reports WHERE bug_id = ?", (int(bug_id or 0),)).fetchone()
    if row is None or row[0] != uid:
        raise ProcError("Incorrect report id %s" % bug_id)
    fields = {"response": str(response or ""), "assignee": int(assignee or 0)}
    if status:
        fields["status"] = str(status).capitalize()
    ctx.db.execute("UPDATE feedback_reports SET %s WHERE bug_id = ?" % ", ".join("%s = ?" % k for k in fields),
                   tuple(fields.values()) + (int(bug_id),))
    return ResultSet(["result"], [[int(bug_id)]])


def _own_workstation(ctx, workstation_id):
    if not ctx.user or workstation_id is None or int(workstation_id) != int(ctx.user["workstation_id"]):
        raise ProcError("Incorrect workstation id %s" % workstation_id)
    wid = int(workstation_id)
    if not ctx.db.execute("SELECT 1 FROM workstation_profiles WHERE workstation_id = ?", (wid,)).fetchone():
        ctx.db.execute("INSERT INTO workstation_profiles VALUES(?, ?, ?, '', '', 'AIM', '')",
                       (wid, str(ctx.user.get("name") or ""), str(ctx.user.get("email") or "")))
    return wid


@procedure("workstation_view")
def workstation_view(ctx, workstation_id, _a=None, _b=None):
    _schema(ctx)
    wid = _own_workstation(ctx, workstation_id)
    row = ctx.db.execute("SELECT %s FROM workstation_profiles WHERE workstation_id = ?" % ", ".join(_PROFILE_COLUMNS),
                         (wid,)).fetchone()
    return ResultSet(_PROFILE_COLUMNS, [list(row)])


@procedure("workstation_set_properties")
def workstation_set_properties(ctx, workstation_id, _a, desc, _b, _c, _d, _e, _f, _g, email, telephone, _h, _i,
                               _j, cell, im_type, screen_name):
    _schema(ctx)
    wid = _own_workstation(ctx, workstation_id)
    # NULL leaves a field as it was.
    fields = {"workstation_desc": desc, "email_address": email, "telephone": telephone, "cell": cell,
              "im_type": im_type, "screen_name": screen_name}
    given = {k: str(v) for k, v in fields.items() if v is not None}
    if given:
        ctx.db.execute("UPDATE workstation_profiles SET %s WHERE workstation_id = ?"
                       % ", ".join("%s = ?" % k for k in given), tuple(given.values()) + (wid,))
    return ResultSet(["result"], [[wid]])
