"""The stock profile's procedures: view_dividend_info_by_id, inventory_view,
reference_view, reference_view_data and set_properties (the company summary
of a CIK), and the profile columns that view_variant_fundamentals and
view_institutional_holdings (by CIK) add to their replies.

Every figure is generated from the security id and the database's seed, so
one database always answers the same: stocks and funds have fundamentals,
indices have none; two of three stocks pay dividends (not ids divisible by
3); every fourth stock has a reference series (ids 1, 5, 9, ...); the user
holds lots of two securities of three (not ids 2, 5, 8, ...).
"""
import random

from procs import ProcError, ResultSet, Update, procedure
from procs import records

_SCHEMA = """
CREATE TABLE IF NOT EXISTS profile_summaries(cik INTEGER PRIMARY KEY, summary TEXT);
"""

FUNDAMENTAL_COLUMNS = [
    "Street", "Suite", "City", "State", "Zip", "Tel", "Fax", "Website", "Long Description", "CUSIP", "FIGI",
    "Security Type", "Exchange", "Sector Description", "Group Description", "Industry Code",
    "Industry Description", "sic_code", "Used Def Code", "sic_code_desc", "EPS", "Last Trade", "Price To Book",
    "Latest Price/Cash Flow", "5yr Sales Growth", "Instit Owner", "Beta", "Debt to Equity", "TTM Revenue",
    "Latest Shares out", "Latest Shares Report Date", "Short Shares", "Short Date", "Employees", "year_end",
    "Latest Fiscal Date"]

_CITIES = [("Boston", "MA", "02110"), ("Austin", "TX", "73301"), ("Denver", "CO", "80202"),
           ("Toronto", "ff", "M5H 2N2"), ("Seattle", "WA", "98101")]
_SICS = [("3571", "ELECTRONIC COMPUTERS"), ("2834", "PHARMACEUTICAL PREPARATIONS"), ("6022", "STATE COMMERCIAL BANKS"),
         ("4911", "ELECTRIC SERVICES"), ("7372", "PREPACKAGED SOFTWARE")]
_INSTITUTIONS = ["Harbor Capital", "Northfield Advisors", "Granite Trust", "Bluewater Partners", "Cedar Asset Mgmt",
                 "Summit Pension Fund", "Lakeside Investors", "Ironwood Holdings"]


def _ready(ctx):
    ctx.db.executescript(_SCHEMA)


def _rng(ctx, sid, salt):
    return random.Random(records._seed(ctx.db) * 7919 + sid * 104729 + salt)


def _security(ctx, sid):
    return ctx.db.execute("SELECT s.security_id, s.symbol, s.company_name, s.security_type, s.shares_outstanding, "
                          "e.name, g.name, sec.name FROM securities s "
                          "LEFT JOIN exchanges e ON e.exchange_id = s.exchange_id "
                          "LEFT JOIN industry_groups g ON g.group_id = s.group_id "
                          "LEFT JOIN sectors sec ON sec.sector_id = g.sector_id WHERE s.security_id = ?",
                          (sid,)).fetchone()


def _last_close(ctx, sid):
    row = ctx.db.execute("SELECT close, trade_date FROM bars WHERE security_id = ? ORDER BY trade_date DESC LIMIT 1",
                         (sid,)).fetchone()
    return (row[0], row[1]) if row else (0.0, 0)


def _sid_of_cik(value):
    text = str(value if value is not None else "").strip()
    return int(text) - 1000 if text.isdigit() and int(text) > 1000 else None


def fundamentals(ctx, sid):
    """The profile columns of a stock or fund (None for an index or an unknown id)."""
    _ready(ctx)
    row = _security(ctx, sid)
    if row is None or row[3] == "index":
        return None
    _sid, symbol, name, kind, shares, exchange, group, sector = row
    rng = _rng(ctx, sid, 1)
    city, state, zipcode = _CITIES[sid % len(_CITIES)]
    sic, sic_desc = _SICS[sid % len(_SICS)]
    last, last_date = _last_close(ctx, sid)
    stored = ctx.db.execute("SELECT summary FROM profile_summaries WHERE cik = ?", (1000 + sid,)).fetchone()
    description = stored[0] if stored else "%s designs, makes and sells %s products worldwide." % (
        name, (group or "diversified").lower())
    eps = round(rng.uniform(-1, 8), 2)
    shares = shares or rng.randint(5, 900) * 1000000
    year_end = ["1231", "0630", "0930", "12", "0331"][sid % 5]
    values = {
        "Street": "%d %s Street" % (100 + sid, ["Main", "Market", "Harbor", "Elm"][sid % 4]),
        "Suite": "Suite %d" % (200 + sid % 50) if sid % 3 else "",
        "City": city, "State": state, "Zip": zipcode,
        "Tel": "(555) 01%02d-%04d" % (sid % 100, sid * 7 % 10000),
        "Fax": "(555) 02%02d-%04d" % (sid % 100, sid * 11 % 10000) if sid % 2 else "",
        "Website": "www.%s.example" % symbol.lower().replace(":", ""),
        "Long Description": description,
        "CUSIP": "%09d" % (sid * 7919 % 1000000000),
        "FIGI": "BBG%09d" % (sid * 104729 % 1000000000),
        "Security Type": kind.capitalize(), "Exchange": exchange or "",
        "Sector Description": sector or "", "Group Description": group or "",
        "Industry Code": str(100 + sid % 40), "Industry Description": (group or "Diversified").upper(),
        "sic_code": sic, "Used Def Code": "y" if sid % 4 == 0 else "n", "sic_code_desc": sic_desc,
        "EPS": eps, "Last Trade": round(last * 1.02, 2) if last else "",
        "Price To Book": round(rng.uniform(0.5, 9), 2), "Latest Price/Cash Flow": round(rng.uniform(3, 30), 2),
        "5yr Sales Growth": round(rng.uniform(-5, 25), 1), "Instit Owner": round(rng.uniform(10, 90), 1),
        "Beta": round(rng.uniform(0.4, 2.0), 2), "Debt to Equity": "%0.2f" % rng.uniform(0, 3),
        "TTM Revenue": rng.randint(50, 90000), "Latest Shares out": shares,
        "Latest Shares Report Date": "%04d-%02d-28" % (last_date // 10000 or 2024, 1 + sid % 12),
        "Short Shares": int(shares * rng.uniform(0.001, 0.05)),
        "Short Date": "%04d-%02d-15" % (last_date // 10000 or 2024, 1 + (sid + 3) % 12),
        "Employees": str(rng.randint(20, 200000)), "year_end": year_end,
        "Latest Fiscal Date": "%04d-%s-%s" % ((last_date // 10000 or 2024) - 1, year_end[:2].zfill(2)
                                               if len(year_end) == 4 else "12", "30"),
    }
    for hook in CLASSIFICATION_HOOKS:
        hook(ctx, sid, values)
    return values


def fundamentals_reply(ctx, cik, columns, row):
    """view_variant_fundamentals: the given columns and row, with the
    profile's columns after them for a company that has them."""
    sid = _sid_of_cik(cik)
    extra = fundamentals(ctx, sid) if sid is not None and row else None
    if extra is None:
        return ResultSet(columns + FUNDAMENTAL_COLUMNS, [])
    return ResultSet(columns + FUNDAMENTAL_COLUMNS, [list(row) + [extra[c] for c in FUNDAMENTAL_COLUMNS]])


def holders(ctx, cik):
    """view_institutional_holdings(NULL, CIK, NULL): the institutions holding
    the company, largest first."""
    sid = _sid_of_cik(cik)
    columns = ["Institution", "Market Value", "Quantity", "% of portfolio", "target", "re-bal", "Report Date",
               "Institution ID"]
    row = _security(ctx, sid) if sid is not None else None
    if row is None or row[3] == "index":
        return ResultSet(columns, [])
    rng = _rng(ctx, sid, 2)
    last, last_date = _last_close(ctx, sid)
    out = []
    for name in rng.sample(_INSTITUTIONS, 3 + sid % 5):
        quantity = rng.randint(10, 5000) * 100
        out.append([name, round(quantity * last, 2), quantity, round(rng.uniform(0.1, 6), 2),
                    rng.randint(0, 5), rng.randint(-3, 3), str(last_date), 7001 + _INSTITUTIONS.index(name)])
    out.sort(key=lambda r: -r[1])
    return ResultSet(columns, out)


@procedure("view_dividend_info_by_id")
def view_dividend_info_by_id(ctx, security_id):
    columns = ["Dividend", "Dividend Amount", "Dividend ExDate", "5yr Div Growth", "5yr Avg Yield", "Dividend Code",
               "Next Div Expected"]
    sid = int(security_id) if security_id is not None and str(security_id).lstrip("-").isdigit() else None
    row = _security(ctx, sid) if sid is not None else None
    if row is None or row[3] == "index" or sid % 3 == 0:
        return ResultSet(columns, [])
    rng = _rng(ctx, sid, 3)
    last, last_date = _last_close(ctx, sid)
    annual = round(last * rng.uniform(0.005, 0.05), 2)
    year = last_date // 10000 or 2024
    ex = "%04d-%02d-%02d 00:00:00" % (year, 1 + sid % 12, 1 + sid % 28)
    return ResultSet(columns, [[annual, round(annual / 4, 2), ex, round(rng.uniform(-5, 15), 2),
                                round(rng.uniform(0.5, 4), 2), ["CA", "CS", "ST", "XX"][sid % 4],
                                "%d Weeks %d Days" % (sid % 12, sid % 7)]])


@procedure("inventory_view")
def inventory_view(ctx, security_id, kind=None, _owner=None):
    """The user's lots of one security (every third one has some)."""
    columns = ["Account", "Symbol", "Quantity", "Cost", "Open Date", "Market Value"]
    if str(kind or "").upper() != "SECURITY":
        raise ProcError("Incorrect inventory kind %r" % kind)
    sid = int(security_id) if security_id is not None and str(security_id).lstrip("-").isdigit() else None
    row = _security(ctx, sid) if sid is not None else None
    if row is None or sid % 3 == 2:
        return ResultSet(columns, [])
    rng = _rng(ctx, sid, 4)
    last, last_date = _last_close(ctx, sid)
    out = []
    for lot in range(1 + sid % 3):
        quantity = rng.randint(1, 40) * 25
        out.append(["Account %d" % (lot + 1), row[1], quantity, round(last * rng.uniform(0.6, 1.2), 2),
                    str(last_date - 10000 * (lot + 1)), round(quantity * last, 2)])
    return ResultSet(columns, out)


@procedure("reference_view")
def reference_view(ctx, security_id):
    columns = ["ID", "Reference Name", "Reference Desc"]
    sid = int(security_id) if security_id is not None and str(security_id).lstrip("-").isdigit() else None
    row = _security(ctx, sid) if sid is not None else None
    if row is None or row[3] == "index" or sid % 4 != 1:
        return ResultSet(columns, [])
    return ResultSet(columns, [[sid, "Short Ratio", "Days of short interest of %s" % row[1]]])


@procedure("reference_view_data")
def reference_view_data(ctx, reference_id, interval=None):
    if str(interval or "").upper() != "DAILY":
        raise ProcError("Incorrect interval %r" % interval)
    sid = int(reference_id) if reference_id is not None and str(reference_id).lstrip("-").isdigit() else None
    rows = ctx.db.execute("SELECT trade_date FROM bars WHERE security_id = ? ORDER BY trade_date DESC LIMIT 120",
                          (sid,)).fetchall() if sid else []
    rng = _rng(ctx, sid or 0, 5)
    value = rng.uniform(1, 6)
    out = []
    for (day,) in reversed(rows):
        value = max(0.1, value + rng.uniform(-0.2, 0.2))
        out.append([round(value, 2), "%04d-%02d-%02d" % (day // 10000, day // 100 % 100, day % 100)])
    return ResultSet(["reference_value", "trade_date"], out)


# Other properties, by lower-case name: handler(ctx, owner, name, value),
# the value being the third argument (procs/peers.py adds the classification).
PROPERTY_HANDLERS = {}
# Called with (ctx, security id, values) after a company's profile columns are
# made, to replace the ones kept elsewhere.
CLASSIFICATION_HOOKS = []


@procedure("set_properties")
def set_properties(ctx, cik, name, _kind=0, _unused=None, value=None):
    """Stores a company property: the long business description here."""
    _ready(ctx)
    handler = PROPERTY_HANDLERS.get(str(name or "").lower())
    if handler is not None:
        return handler(ctx, cik, str(name).lower(), _kind)
    if str(name or "").lower() != "long_bus_desc":
        raise ProcError("Incorrect property %r" % name)
    sid = _sid_of_cik(cik)
    if sid is None or _security(ctx, sid) is None:
        raise ProcError("Incorrect CIK %r" % cik)
    ctx.db.execute("INSERT OR REPLACE INTO profile_summaries(cik, summary) VALUES(?, ?)",
                   (1000 + sid, str(value or "")))
    return Update(0, insert=False)
