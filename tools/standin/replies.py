"""Replies in the result-set text grammar of the servers.

A reply holds result sets one after another. Each set is a header line
(``result_set=N;delimiter=~;field_count=C;row_count=R;``), a line of column
names and one line per row, fields separated by the delimiter. A set without
rows is announced with row_count=0 (the client reads it as no set).
"""

_DELIMITERS = "~|^`\x1f"


class ResultSet:
    def __init__(self, columns, rows=()):
        self.columns = list(columns)
        self.rows = [list(r) for r in rows]


class Update:
    """The reply of an update: ``insert_id=N;`` or a one-cell result set."""

    def __init__(self, value, insert=True):
        self.value = int(value)
        self.insert = insert


class RawReply:
    """Text sent as it stands."""

    def __init__(self, text):
        self.text = text


def cell_text(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, float):
        text = "%.4f" % value
        text = text.rstrip("0").rstrip(".")
        return text if text not in ("", "-0") else "0"
    return str(value)


def _pick_delimiter(texts):
    for d in _DELIMITERS:
        if not any(d in t for t in texts):
            return d
    return "~"


def format_sets(sets):
    out = []
    for index, rs in enumerate(sets):
        names = [cell_text(c) for c in rs.columns]
        rows = [[cell_text(v) for v in row] for row in rs.rows]
        d = _pick_delimiter(names + [v for row in rows for v in row])
        out.append("result_set=%d;delimiter=%s;field_count=%d;row_count=%d;\n" % (index, d, len(names), len(rows)))
        out.append(d.join(names) + "\n")
        for row in rows:
            out.append(d.join(row) + "\n")
    return "".join(out)


def error_reply(message):
    """The error form: the client shows the third '~' field of a first line
    that contains "Incorrect"."""
    text = " ".join(str(message).replace("~", "-").split())
    if len(text) < 2:
        text = "Incorrect call"
    return "error~Incorrect call~%s~\n" % text


def format_reply(result, update_form):
    if isinstance(result, RawReply):
        return result.text
    if isinstance(result, Update):
        if update_form and result.insert:
            return "insert_id=%d;\n" % result.value
        return format_sets([ResultSet(["result"], [[result.value]])])
    if isinstance(result, ResultSet):
        return format_sets([result])
    if result is None:
        return ""
    return format_sets(list(result))
