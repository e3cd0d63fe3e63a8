"""Procedures the local data object calls besides the price histories and
security information: the company directory search."""
from procs import ProcError, ResultSet, procedure


# A security's business description, made from its industry group and
# sector (funds and indices have none of their own).
_BUSINESS_DESC = ("CASE WHEN g.name IS NULL THEN s.company_name ELSE s.company_name || ' operates in ' || "
                  "g.name || ' within the ' || sec.name || ' sector.' END")


@procedure("security_directory_find")
def security_directory_find(ctx, field, text):
    """Securities whose company name (field COMPANY_NAME) or business
    description (field BUSINESS_DESC) contains the text, or whose ticker
    (field TICKER) starts with it, without regard to case, in ticker order.
    "Security Description" is the company name."""
    field = str(field or "").upper()
    text = "" if text is None else str(text)
    pattern = text.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_")
    if field == "COMPANY_NAME":
        where, arg = "s.company_name LIKE ? ESCAPE '\\'", "%" + pattern + "%"
    elif field == "TICKER":
        where, arg = "s.symbol LIKE ? ESCAPE '\\'", pattern + "%"
    elif field == "BUSINESS_DESC":
        where, arg = _BUSINESS_DESC + " LIKE ? ESCAPE '\\'", "%" + pattern + "%"
    else:
        raise ProcError("Incorrect directory field '%s'" % field)
    rows = ctx.db.execute(
        "SELECT s.symbol, s.company_name, s.security_id, e.name, s.company_name, " + _BUSINESS_DESC + " "
        "FROM securities s LEFT JOIN exchanges e ON e.exchange_id = s.exchange_id "
        "LEFT JOIN industry_groups g ON g.group_id = s.group_id "
        "LEFT JOIN sectors sec ON sec.sector_id = g.sector_id WHERE " + where + " ORDER BY s.symbol",
        (arg,)).fetchall()
    return ResultSet(["Ticker", "Company Name", "security_id", "exchange_name", "Security Description",
                      "BUSINESS_DESC"], [list(r) for r in rows])
