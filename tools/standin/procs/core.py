"""Procedures of the session core: code tables, trading dates, holidays,
lookups and the security id function."""
from procs import ProcError, ResultSet, function, procedure


def _iso(ymd):
    return "%04d-%02d-%02d" % (ymd // 10000, ymd // 100 % 100, ymd % 100)


def date_number(value):
    """A date argument as YYYYMMDD: an integer, or a text YYYYMMDD or YYYY-MM-DD."""
    if value is None:
        return None
    if isinstance(value, (int, float)):
        return int(value)
    text = str(value).strip()
    if len(text) >= 10 and text[4] == "-":
        return int(text[0:4]) * 10000 + int(text[5:7]) * 100 + int(text[8:10])
    if len(text) >= 8 and text[:8].isdigit():
        return int(text[:8])
    raise ProcError("Incorrect date value '%s'" % text)


@function("fn_security_id")
def fn_security_id(ctx, symbol, exchange=None):
    if symbol is None:
        return None
    # The cash entry of a portfolio list (procs/portfolio.py).
    if str(symbol).strip().lower() == "-cash-":
        return 0
    row = ctx.db.execute("SELECT security_id FROM securities WHERE symbol = ? COLLATE NOCASE",
                         (str(symbol).strip(),)).fetchone()
    return row[0] if row else None


# A code table's columns; the news views also read a code's category, id and
# name (procs/news.py), which follow the four columns of the table.
_CODE_COLUMNS = ["code", "value", "code_text", "code_desc", "category_id", "code_id", "code_name"]


@procedure("get_codes")
def get_codes(ctx, table):
    from procs import news
    if table is None:
        return ResultSet(_CODE_COLUMNS, [])
    rows = ctx.db.execute(
        "SELECT code, value, text, text2 FROM codes WHERE table_no = ? ORDER BY code", (int(table),)).fetchall()
    out = [list(r) + list(news.news_columns(table, r[0], r[2])) for r in rows]
    out += [[code_id, 0, name, desc, category, code_id, name] for category, code_id, name, desc in news.extra_rows(table)]
    return ResultSet(_CODE_COLUMNS, out)


@procedure("get_dates")
def get_dates(ctx, count, before=None):
    limit = int(count) if count is not None else 13000
    if limit <= 0:
        limit = 13000
    last = date_number(before)
    if last is None:
        rows = ctx.db.execute("SELECT trade_date FROM trade_dates ORDER BY trade_date DESC LIMIT ?",
                              (limit,)).fetchall()
    else:
        rows = ctx.db.execute(
            "SELECT trade_date FROM trade_dates WHERE trade_date <= ? ORDER BY trade_date DESC LIMIT ?",
            (last, limit)).fetchall()
    return ResultSet(["trade_date"], [[_iso(r[0])] for r in rows])


@procedure("view_holidays")
def view_holidays(ctx, year=None):
    if year is None:
        rows = ctx.db.execute("SELECT holiday_date, name FROM holidays ORDER BY holiday_date").fetchall()
    else:
        y = int(year)
        rows = ctx.db.execute(
            "SELECT holiday_date, name FROM holidays WHERE holiday_date BETWEEN ? AND ? ORDER BY holiday_date",
            (y * 10000, y * 10000 + 9999)).fetchall()
    return ResultSet(["trade_date", "holiday_name"], [[_iso(d), n] for d, n in rows])


# Lookups other modules answer: lower-case name -> (columns, rows), or a
# function of the call's context that returns the result set.
LOOKUPS = {}


@procedure("lookup")
def lookup(ctx, name):
    import json
    if str(name or "").lower() in LOOKUPS:
        entry = LOOKUPS[str(name).lower()]
        if callable(entry):  # a lookup that depends on the caller
            return entry(ctx)
        columns, rows = entry
        return ResultSet(columns, rows)
    rows = ctx.db.execute("SELECT columns, row_values FROM lookups WHERE lookup_name = ? COLLATE NOCASE "
                          "ORDER BY row_no", (str(name),)).fetchall()
    if not rows:
        raise ProcError("Incorrect lookup name '%s'" % name)
    columns = json.loads(rows[0][0])
    return ResultSet(columns, [json.loads(r[1]) for r in rows])
