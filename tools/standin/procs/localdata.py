"""Procedures the local data object calls besides the price histories and
security information: the company directory search."""
from procs import ProcError, ResultSet, procedure


@procedure("security_directory_find")
def security_directory_find(ctx, field, text):
    """Securities whose company name (field COMPANY_NAME) contains the text, or
    whose ticker (field TICKER) starts with it, without regard to case, in
    ticker order."""
    field = str(field or "").upper()
    text = "" if text is None else str(text)
    pattern = text.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_")
    if field == "COMPANY_NAME":
        where, arg = "company_name LIKE ? ESCAPE '\\'", "%" + pattern + "%"
    elif field == "TICKER":
        where, arg = "symbol LIKE ? ESCAPE '\\'", pattern + "%"
    else:
        raise ProcError("Incorrect directory field '%s'" % field)
    rows = ctx.db.execute(
        "SELECT s.symbol, s.company_name, s.security_id, e.name FROM securities s "
        "LEFT JOIN exchanges e ON e.exchange_id = s.exchange_id WHERE " + where + " ORDER BY s.symbol",
        (arg,)).fetchall()
    return ResultSet(["Ticker", "Company Name", "security_id", "exchange_name"], [list(r) for r in rows])
