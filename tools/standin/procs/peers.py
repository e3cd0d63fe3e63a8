"""The stock profile's peers, lists and classification procedures:
view_sic_industry (the securities that share a SIC code, an industry code
or a ticker's classification), view_list_by_security (the lists that hold a
security, from its list history), the "sic" and "Industry Groups" lookups,
fn_get_company_id, and the classification properties that set_properties
stores (a company's SIC and industry code, a SIC's default industry).

A stock's or fund's classification is generated from its id (the SIC codes
of procs/profile.py, industry codes 100 to 139) until set_properties writes
one; what is written is kept in the database and answered from then on,
also by view_variant_fundamentals.
"""
from procs import ProcError, ResultSet, Update, function, procedure
from procs import core, listhistory, profile, records

_SCHEMA = """
CREATE TABLE IF NOT EXISTS peer_classes(security_id INTEGER PRIMARY KEY, sic_code TEXT, industry_code TEXT);
CREATE TABLE IF NOT EXISTS peer_sic_defaults(sic_code TEXT PRIMARY KEY, industry_code TEXT);
"""

_GROUPS = ["Technology", "Health Care", "Financials", "Utilities", "Industrials"]
_INDUSTRIES = ["Hardware", "Software", "Services", "Equipment", "Supplies", "Networks", "Storage", "Devices"]
_MORE_SICS = [("1311", "CRUDE PETROLEUM & NATURAL GAS"), ("3674", "SEMICONDUCTORS & RELATED DEVICES"),
              ("6798", "REAL ESTATE INVESTMENT TRUSTS")]
COMPANY_ID_BASE = 5000  # as view_security_info answers company_id


def _industry_name(code):
    return _INDUSTRIES[code % len(_INDUSTRIES)] if code else "Unassigned"


def _group_name(code):
    return _GROUPS[code % len(_GROUPS)] if code else ""


core.LOOKUPS["sic"] = (["sic_code", "sic_code_desc"], [list(s) for s in profile._SICS + _MORE_SICS])
core.LOOKUPS["industry groups"] = (
    ["industry_code", "group_name", "industry_name"],
    [[0, "", "Unassigned"]] + [[c, _group_name(c), "%s %s" % (_group_name(c), _industry_name(c))]
                               for c in range(100, 140)])


def _ready(ctx):
    ctx.db.executescript(_SCHEMA)


def _generated(sid):
    return profile._SICS[sid % len(profile._SICS)][0], str(100 + sid % 40)


def classification(ctx, sid):
    """(SIC code, industry code) of a security, as stored or generated."""
    _ready(ctx)
    row = ctx.db.execute("SELECT sic_code, industry_code FROM peer_classes WHERE security_id = ?", (sid,)).fetchone()
    return (row[0], row[1]) if row else _generated(sid)


def _all_classes(ctx):
    _ready(ctx)
    return {r[0]: (r[1], r[2]) for r in ctx.db.execute("SELECT security_id, sic_code, industry_code FROM peer_classes")}


def _sic_desc(code):
    for c, d in profile._SICS + _MORE_SICS:
        if c == code:
            return d
    return ""


def industry_desc(code):
    try:
        number = int(code)
    except (TypeError, ValueError):
        return ""
    return ("%s %s" % (_group_name(number), _industry_name(number))).upper() if number else ""


@function("fn_get_company_id")
def fn_get_company_id(ctx, symbol):
    sid = records.fn_get_security_id(ctx, symbol)
    return COMPANY_ID_BASE + sid if sid is not None else None


def _code(value, what):
    text = "" if value is None else str(value)
    if not text.isalnum() or not text[0].isdigit():
        raise ProcError("Incorrect %s %r" % (what, value))
    return text


@procedure("view_sic_industry")
def view_sic_industry(ctx, sic_code, industry_code, security_id, _kind=None):
    """The peers: by industry code, else by SIC code, else by the industry
    of the given security; stocks and funds by symbol, at most 40."""
    columns = ["security_id", "security_name", "security_desc", "Last", "% Chg", "sic_code", "industry_code",
               "industry_name"]
    want_sic = _code(sic_code, "SIC code") if sic_code is not None else None
    want_ind = _code(industry_code, "industry code") if industry_code is not None else None
    if want_sic is None and want_ind is None:
        if security_id is None:
            return ResultSet(columns, [])
        want_ind = classification(ctx, int(security_id))[1]
    rows = []
    stored = _all_classes(ctx)
    for sid, symbol, name in ctx.db.execute("SELECT security_id, symbol, company_name FROM securities "
                                            "WHERE security_type != 'index' ORDER BY symbol").fetchall():
        sic, ind = stored.get(sid) or _generated(sid)
        if (want_ind is not None and ind != want_ind) or (want_ind is None and sic != want_sic):
            continue
        closes = [r[0] for r in ctx.db.execute("SELECT close FROM bars WHERE security_id = ? "
                                                "ORDER BY trade_date DESC LIMIT 2", (sid,)).fetchall()]
        last = closes[0] if closes else ""
        change = "%.2f%%" % ((closes[0] - closes[1]) / closes[1] * 100) if len(closes) == 2 and closes[1] else ""
        rows.append([sid, symbol, name, last, change, sic, ind, industry_desc(ind)])
        if len(rows) >= 40:
            break
    return ResultSet(columns, rows)


@procedure("view_list_by_security")
def view_list_by_security(ctx, security_id):
    """The lists of the security's list history (with the last day it joined
    one) and the market list, which keeps no history."""
    columns = ["List Title", "List Type", "ID", "Last Date"]
    if security_id is None:
        return ResultSet(columns, [])
    history = listhistory.view_list_history_by_security(ctx, security_id)
    last = {}
    names = {}
    for row in history.rows:
        list_id, name, date_on = row[0], row[1], row[5]
        names[list_id] = name
        last[list_id] = max(last.get(list_id, 0), int(date_on))
    out = [[names[i], "Stored", i, "%04d-%02d-%02d" % (d // 10000, d // 100 % 100, d % 100)]
           for i, d in sorted(last.items())]
    out.append(["All Stocks", "Market", 1, ""])
    return ResultSet(columns, out)


def _set_company_class(ctx, company, name, value):
    sid = int(company) - COMPANY_ID_BASE if company is not None and str(company).lstrip("-").isdigit() else None
    if sid is None or profile._security(ctx, sid) is None:
        raise ProcError("Incorrect company %r" % company)
    sic, industry = classification(ctx, sid)
    code = None if value is None else _code(value, name)
    if name == "sic":
        sic = code or ""
    else:
        industry = code or "0"
    ctx.db.execute("INSERT OR REPLACE INTO peer_classes(security_id, sic_code, industry_code) VALUES(?, ?, ?)",
                   (sid, sic, industry))
    return Update(0, insert=False)


def _set_sic_default(ctx, sic, _name, value):
    _ready(ctx)
    ctx.db.execute("INSERT OR REPLACE INTO peer_sic_defaults(sic_code, industry_code) VALUES(?, ?)",
                   (_code(sic, "SIC code"), _code(value, "industry code")))
    return Update(0, insert=False)


profile.PROPERTY_HANDLERS["sic"] = _set_company_class
profile.PROPERTY_HANDLERS["industry_code"] = _set_company_class
profile.PROPERTY_HANDLERS["sic_to_industry_code"] = _set_sic_default


def _fundamental_classes(ctx, sid, values):
    sic, industry = classification(ctx, sid)
    values["sic_code"], values["sic_code_desc"] = sic, _sic_desc(sic)
    values["Industry Code"], values["Industry Description"] = industry, industry_desc(industry)


profile.CLASSIFICATION_HOOKS.append(_fundamental_classes)
