"""The financial statements pane's procedures: xbrl (a statement's items by
period, hiding an item, showing all again, one item's records),
xbrl_map_tag, xbrl_rebuild, and the dividend history: dividend_view,
dividend_set_properties, dividend_delete, dividend_reset, with the function
fn_get_currency_id.

Filings are generated from the security id and the database's seed, so one
database always answers the same: every stock and fund files six fiscal
years and twenty quarters of each statement; one revenue figure is restated
(its record carries the flag "RESTATED"), and the cost of revenue lacks the
third newest period. Indexes file nothing. Records come newest period first,
grouped by tag. Two of three securities pay dividends (not ids divisible by
3): twelve quarterly cash dividends and a split, newest first.

What the user changes (hidden items, merged tags, dividend edits) lives in
the instance's own tables; "xbrl_rebuild" and "dividend_reset" start a
company or a security over.
"""
import random

from procs import ProcError, ResultSet, Update, function, procedure
from procs import records

_SCHEMA = """
CREATE TABLE IF NOT EXISTS xbrl_hidden(sid INTEGER, statement TEXT, period TEXT, tag TEXT,
                                       PRIMARY KEY(sid, statement, period, tag));
CREATE TABLE IF NOT EXISTS xbrl_maps(sid INTEGER, statement TEXT, merged TEXT, kept TEXT,
                                     PRIMARY KEY(sid, statement, merged));
CREATE TABLE IF NOT EXISTS dividends_made(sid INTEGER PRIMARY KEY);
CREATE TABLE IF NOT EXISTS dividends(sid INTEGER, number INTEGER, type TEXT, ex_date TEXT, amount REAL,
                                     pay_date TEXT, record_date TEXT, declared TEXT, prev_ex TEXT, frequency INTEGER,
                                     currency TEXT, xrate REAL, last REAL, flags TEXT, commentary TEXT,
                                     PRIMARY KEY(sid, number));
"""

CURRENCIES = {"USD": 1, "CAD": 2, "EUR": 3, "GBP": 4, "JPY": 5}
_CURRENCY_CODES = {v: k for k, v in CURRENCIES.items()}

# The items of each statement: tag, base value (thousands), unit, flag.
_ITEMS = {
    "IS": [("Revenues", 900000, "USD", ""), ("CostOfRevenue", 520000, "USD", ""),
           ("GrossProfit", 380000, "USD", ""), ("SellingGeneralAndAdministrativeExpense", 150000, "USD", ""),
           ("ResearchAndDevelopmentExpense", 80000, "USD", ""), ("OperatingIncomeLoss", 150000, "USD", ""),
           ("NetIncomeLoss", 95000, "USD", ""), ("EarningsPerShareBasic", 2.4, "USD/shares", "DEC"),
           ("GrossMargin", 42.2, "percent", "")],
    "BS": [("CashAndCashEquivalentsAtCarryingValue", 120000, "USD", ""), ("AccountsReceivableNetCurrent", 90000, "USD", ""),
           ("InventoryNet", 70000, "USD", ""), ("Assets", 1400000, "USD", ""), ("Liabilities", 800000, "USD", ""),
           ("LongTermDebtNoncurrent", 300000, "USD", ""), ("StockholdersEquity", 600000, "USD", "")],
    "CF": [("NetCashProvidedByUsedInOperatingActivities", 160000, "USD", ""),
           ("PaymentsToAcquirePropertyPlantAndEquipment", -60000, "USD", ""),
           ("NetCashProvidedByUsedInInvestingActivities", -75000, "USD", ""),
           ("PaymentsOfDividends", -30000, "USD", ""),
           ("NetCashProvidedByUsedInFinancingActivities", -50000, "USD", "")],
    "CI": [("ComprehensiveIncomeNetOfTax", 97000, "USD", ""),
           ("OtherComprehensiveIncomeLossNetOfTax", 2000, "USD", "")],
    "EQ": [("CommonStockValue", 40000, "USD", ""), ("RetainedEarningsAccumulatedDeficit", 420000, "USD", ""),
           ("TreasuryStockValue", -25000, "USD", "")],
    "UN": [("EntityCommonStockSharesOutstanding", 40000, "shares", ""), ("NumberOfEmployees", 12, "pure", "")],
    "OR": [("ReturnOnEquity", 15.8, "percent", ""), ("CurrentRatio", 1.85, "pure", "DEC"),
           ("DebtToEquity", 0.5, "pure", "DEC")],
}
_YEARS = 6
_QUARTERS = 20
_COLUMNS = ["tag", "value", "fiscal_year", "fiscal_qtr", "ccy", "flag"]


def _ready(ctx):
    ctx.db.executescript(_SCHEMA)


def _security_of_cik(ctx, company):
    """The security of a CIK (a number, or the text fn_get_cik gives)."""
    text = str(company if company is not None else "").strip()
    if not text.isdigit() or int(text) <= 1000:
        return None
    sid = int(text) - 1000
    row = ctx.db.execute("SELECT security_type FROM securities WHERE security_id = ?", (sid,)).fetchone()
    if row is None or row[0] == "index":
        return None
    return sid


def _last_year(ctx, sid):
    row = ctx.db.execute("SELECT MAX(trade_date) FROM bars WHERE security_id = ?", (sid,)).fetchone()
    return (row[0] // 10000 if row and row[0] else 2024) - 1


def _periods(ctx, sid, statement, period):
    """(fiscal_year, fiscal_qtr) newest first."""
    year = _last_year(ctx, sid)
    if period == "12M":
        return [(year - i, "") for i in range(_YEARS)]
    out = []
    y, q = year, 4
    for _ in range(_QUARTERS):
        out.append((y, str(q)))
        q -= 1
        if q == 0:
            y, q = y - 1, 4
    return out


def _filings(ctx, sid, statement, period):
    """Every item's records of one statement: {tag: [record, ...]} in item order."""
    items = _ITEMS.get(statement.upper())
    if items is None:
        raise ProcError("Incorrect statement %r" % statement)
    if period not in ("12M", "3M", "PIT"):
        raise ProcError("Incorrect period %r" % period)
    periods = _periods(ctx, sid, statement, period)
    scale = 1.0 if period in ("12M", "PIT") else 0.25
    out = {}
    for n, (tag, base, unit, flag) in enumerate(items):
        rng = random.Random(records._seed(ctx.db) * 7919 + sid * 104729 + n * 31 + len(period))
        size = 0.4 + (sid % 7) * 0.25
        rows = []
        for k, (fy, fq) in enumerate(periods):
            if tag == "CostOfRevenue" and k == 2:
                continue  # a period the filings do not report
            growth = (1 - 0.06 * k / (4 if fq else 1))
            if unit in ("percent", "pure"):
                value = round(base * rng.uniform(0.85, 1.15), 3 if flag else 1)
            elif unit == "USD/shares":
                value = round(base * size * growth * rng.uniform(0.8, 1.2) * (scale * 4 if fq else 1), 2)
            else:
                value = int(base * size * growth * scale * rng.uniform(0.9, 1.1))
            row_flag = flag
            if tag == "Revenues" and k == 1:
                row_flag = "RESTATED"  # a restated period
                value = int(value * 0.97)
            rows.append([tag, value, str(fy), fq, unit, row_flag])
        out[tag] = rows
    return out


def _visible(ctx, sid, statement, period):
    """The statement as the company's choices leave it: hidden items out,
    a merged tag's periods added to the kept tag where it has none."""
    filings = _filings(ctx, sid, statement, period)
    maps = ctx.db.execute("SELECT merged, kept FROM xbrl_maps WHERE sid = ? AND statement = ?",
                          (sid, statement.upper())).fetchall()
    for merged, kept in maps:
        if merged not in filings or kept not in filings:
            continue
        have = {(r[2], r[3]) for r in filings[kept]}
        extra = [[kept] + r[1:] for r in filings.pop(merged) if (r[2], r[3]) not in have]
        order = [(fy, fq) for fy, fq in _periods(ctx, sid, statement, period)]
        filings[kept] = sorted(filings[kept] + extra, key=lambda r: order.index((int(r[2]), r[3])))
    hidden = {r[0] for r in ctx.db.execute("SELECT tag FROM xbrl_hidden WHERE sid = ? AND statement = ? AND period = ?",
                                           (sid, statement.upper(), period))}
    return {tag: rows for tag, rows in filings.items() if tag not in hidden}


@procedure("xbrl")
def xbrl(ctx, company, statement, period, tag=None, mode=None):
    """mode 1 lists the statement; -1 hides `tag`, or with no tag shows all
    again; NULL with a tag lists that item's records."""
    _ready(ctx)
    sid = _security_of_cik(ctx, company)
    statement = str(statement or "")
    period = str(period or "")
    if mode is not None and int(mode) == -1:
        if sid is None:
            raise ProcError("Incorrect CIK %r" % company)
        _filings(ctx, sid, statement, period)  # checks the statement and period
        if tag is None:
            ctx.db.execute("DELETE FROM xbrl_hidden WHERE sid = ? AND statement = ? AND period = ?",
                           (sid, statement.upper(), period))
        else:
            ctx.db.execute("INSERT OR IGNORE INTO xbrl_hidden(sid, statement, period, tag) VALUES(?, ?, ?, ?)",
                           (sid, statement.upper(), period, str(tag)))
        return Update(1, insert=False)
    if sid is None:
        return ResultSet(_COLUMNS, [])
    filings = _visible(ctx, sid, statement, period)
    if tag is not None:
        return ResultSet(_COLUMNS, filings.get(str(tag), []))
    return ResultSet(_COLUMNS, [row for rows in filings.values() for row in rows])


@procedure("xbrl_map_tag")
def xbrl_map_tag(ctx, company, statement, merged, kept):
    _ready(ctx)
    sid = _security_of_cik(ctx, company)
    if sid is None:
        raise ProcError("Incorrect CIK %r" % company)
    items = {t for t, _b, _u, _f in _ITEMS.get(str(statement or "").upper(), [])}
    if str(merged) not in items or str(kept) not in items or merged == kept:
        raise ProcError("Incorrect tags %r, %r" % (merged, kept))
    ctx.db.execute("INSERT OR REPLACE INTO xbrl_maps(sid, statement, merged, kept) VALUES(?, ?, ?, ?)",
                   (sid, str(statement).upper(), str(merged), str(kept)))
    return Update(1, insert=False)


@procedure("xbrl_rebuild")
def xbrl_rebuild(ctx, company):
    _ready(ctx)
    sid = _security_of_cik(ctx, company)
    if sid is None:
        raise ProcError("Incorrect CIK %r" % company)
    ctx.db.execute("DELETE FROM xbrl_maps WHERE sid = ?", (sid,))
    ctx.db.execute("DELETE FROM xbrl_hidden WHERE sid = ?", (sid,))
    return Update(1, insert=False)


# ----- dividends -----

_DIVIDEND_COLUMNS = ["security_id", "Number", "Type", "Ex-Date", "Amount", "Pay Date", "Record Date", "Declared",
                     "Prev ExDate", "Frequency", "Currency", "XRate", "last", "prev div", "chg", "yield", "flags",
                     "commentary"]


@function("fn_get_currency_id")
def fn_get_currency_id(ctx, code):
    return CURRENCIES.get(str(code or "").strip().upper())


def _dividend_security(ctx, security_id):
    if security_id is None or not str(security_id).lstrip("-").isdigit():
        return None
    sid = int(security_id)
    row = ctx.db.execute("SELECT security_type FROM securities WHERE security_id = ?", (sid,)).fetchone()
    return sid if row is not None else None


def _seed_dividends(ctx, sid, again=False):
    _ready(ctx)
    if not again and ctx.db.execute("SELECT 1 FROM dividends_made WHERE sid = ?", (sid,)).fetchone():
        return
    ctx.db.execute("DELETE FROM dividends WHERE sid = ?", (sid,))
    ctx.db.execute("INSERT OR IGNORE INTO dividends_made(sid) VALUES(?)", (sid,))
    kind = ctx.db.execute("SELECT security_type FROM securities WHERE security_id = ?", (sid,)).fetchone()
    if sid % 3 == 0 or kind is None or kind[0] == "index":
        return
    rng = random.Random(records._seed(ctx.db) * 7919 + sid * 104729 + 77)
    year = _last_year(ctx, sid)
    amount = round(0.1 + (sid % 9) * 0.07, 2)
    last = round(20 + (sid % 13) * 6.5, 2)
    number = 1
    for k in range(12):
        y, q = year - 2 + k // 4, k % 4
        month = 3 + 3 * q
        ex = "%04d-%02d-%02d" % (y, month, 10 + sid % 8)
        if k in (4, 8):
            amount = round(amount * 1.08, 2)
        last = round(last * rng.uniform(0.95, 1.07), 2)
        ctx.db.execute("INSERT INTO dividends VALUES(?, ?, 'CASH', ?, ?, ?, ?, ?, NULL, 4, 'USD', 1, ?, '', '')",
                       (sid, number, ex, amount, "%04d-%02d-%02d" % (y, month, 25), ex,
                        "%04d-%02d-%02d" % (y, month - 1, 15), last))
        number += 1
        if k == 6:
            ctx.db.execute("INSERT INTO dividends VALUES(?, ?, 'split', ?, 2, NULL, NULL, NULL, NULL, 0, 'USD', 1, "
                           "?, '2:1', 'Two for one')",
                           (sid, number, "%04d-%02d-%02d" % (y, month, 20), last))
            number += 1


def _dividend_rows(ctx, sid):
    rows = ctx.db.execute("SELECT number, type, ex_date, amount, pay_date, record_date, declared, prev_ex, frequency, "
                          "currency, xrate, last, flags, commentary FROM dividends WHERE sid = ? "
                          "ORDER BY ex_date, number", (sid,)).fetchall()
    out = []
    prev = None
    prev_ex = None
    for (number, kind, ex, amount, pay, rec, declared, prev_stored, freq, ccy, xrate, last, flags,
         comment) in rows:
        cash = kind.upper() == "CASH"
        prev_div = prev if cash else None
        chg = round(amount - prev, 4) if cash and prev is not None else None
        yld = round(amount * (freq or 0) / last * 100, 3) if cash and last else None
        out.append([sid, number, kind, ex, amount, pay or "", rec or "", declared or "",
                    prev_stored or (prev_ex if cash else "") or "", freq, ccy, xrate, last,
                    "" if prev_div is None else prev_div, "" if chg is None else chg, "" if yld is None else yld,
                    flags or "", comment or ""])
        if cash:
            prev, prev_ex = amount, ex
    out.reverse()
    return out


@procedure("dividend_view")
def dividend_view(ctx, security_id):
    sid = _dividend_security(ctx, security_id)
    if sid is None:
        return ResultSet(_DIVIDEND_COLUMNS, [])
    _seed_dividends(ctx, sid)
    return ResultSet(_DIVIDEND_COLUMNS, _dividend_rows(ctx, sid))


@procedure("dividend_set_properties")
def dividend_set_properties(ctx, security_id, frequency, ex_date, pay_date, record_date, declared, amount,
                            currency_id, xrate, kind, prev_ex, last, flags, commentary):
    """Stores one dividend: the one of the same ex-date and type is
    changed, else a new one is added."""
    sid = _dividend_security(ctx, security_id)
    if sid is None:
        raise ProcError("Incorrect security %r" % security_id)
    if not ex_date or amount is None:
        raise ProcError("A dividend needs an ex-date and an amount")
    if currency_id is None or int(currency_id) not in _CURRENCY_CODES:
        raise ProcError("Incorrect currency")
    _seed_dividends(ctx, sid)
    kind = str(kind or "CASH")
    values = (str(pay_date) if pay_date else None, str(record_date) if record_date else None,
              str(declared) if declared else None, str(prev_ex) if prev_ex else None, int(frequency or 0),
              _CURRENCY_CODES[int(currency_id)], float(xrate if xrate is not None else 1), float(last or 0),
              str(flags) if flags else "", str(commentary) if commentary else "")
    row = ctx.db.execute("SELECT number FROM dividends WHERE sid = ? AND ex_date = ? AND type = ? COLLATE NOCASE",
                         (sid, str(ex_date), kind)).fetchone()
    if row:
        ctx.db.execute("UPDATE dividends SET amount = ?, pay_date = ?, record_date = ?, declared = ?, prev_ex = ?, "
                       "frequency = ?, currency = ?, xrate = ?, last = ?, flags = ?, commentary = ? "
                       "WHERE sid = ? AND number = ?", (float(amount),) + values + (sid, row[0]))
        return Update(row[0], insert=False)
    number = (ctx.db.execute("SELECT MAX(number) FROM dividends WHERE sid = ?", (sid,)).fetchone()[0] or 0) + 1
    ctx.db.execute("INSERT INTO dividends(sid, number, type, ex_date, amount, pay_date, record_date, declared, "
                   "prev_ex, frequency, currency, xrate, last, flags, commentary) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   (sid, number, kind, str(ex_date), float(amount)) + values)
    return Update(number, insert=False)


@procedure("dividend_delete")
def dividend_delete(ctx, security_id, number, date):
    sid = _dividend_security(ctx, security_id)
    if sid is None:
        raise ProcError("Incorrect security %r" % security_id)
    _seed_dividends(ctx, sid)
    gone = ctx.db.execute("DELETE FROM dividends WHERE sid = ? AND number = ? AND ex_date = ?",
                          (sid, int(number or 0), str(date or ""))).rowcount
    if not gone:
        raise ProcError("No dividend %s of %s" % (number, date))
    return Update(1, insert=False)


@procedure("dividend_reset")
def dividend_reset(ctx, security_id):
    sid = _dividend_security(ctx, security_id)
    if sid is None:
        raise ProcError("Incorrect security %r" % security_id)
    _seed_dividends(ctx, sid, again=True)
    return Update(1, insert=False)
