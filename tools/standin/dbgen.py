"""Deterministic generator of the stand-in's database.

Everything comes from random.Random(seed), so a seed always gives the same
database: users with salted password hashes, fictional securities with
company names, exchanges, sectors and industry groups, ten years of daily
bars with splits and gaps, the trading dates and holidays, code tables and
lookups. Databases are cached by seed in a folder the caller names.
"""
import datetime
import fcntl
import hashlib
import json
import os
import random
import sqlite3

SCHEMA_VERSION = 3
PBKDF2_ROUNDS = 20000
FIRST_DAY = datetime.date(2016, 12, 1)
LAST_DAY = datetime.date(2026, 11, 30)

# The demo users: (e-mail, password, name, workstation id, real time).
USERS = [
    ("demo", "demo", "Demo User", 42, "y"),
    ("demo@kestro.invalid", "demo", "Demo User (e-mail)", 43, "y"),
    ("eod@kestro.invalid", "eod", "End-of-day User", 44, "n"),
]

EXCHANGES = [(1, "KSE", "Kestro Stock Exchange"), (2, "PVX", "Palvenor Exchange"),
             (3, "OTB", "Over-the-Board Market"), (4, "IDX", "Index Board")]

SECTORS = {
    "Technology": ["Software", "Semiconductors", "Computer Hardware"],
    "Health Care": ["Pharmaceuticals", "Medical Devices", "Health Services"],
    "Financials": ["Banks", "Insurance", "Asset Management"],
    "Energy": ["Oil and Gas", "Energy Equipment", "Renewables"],
    "Industrials": ["Machinery", "Aerospace", "Transportation"],
    "Consumer Staples": ["Food Products", "Household Goods", "Beverages"],
    "Consumer Discretionary": ["Retail", "Automotive", "Leisure"],
    "Utilities": ["Electric Utilities", "Water Utilities", "Gas Utilities"],
    "Materials": ["Chemicals", "Metals and Mining", "Paper and Packaging"],
    "Communication": ["Telecom Services", "Media", "Publishing"],
}

_SYLLABLES = ["var", "nex", "tor", "bel", "cor", "dan", "el", "fin", "gal", "hel", "ix", "jor", "kal", "lum",
              "mar", "nor", "ol", "pra", "quin", "ros", "sol", "tal", "ur", "vel", "wen", "xan", "yor", "zel",
              "bri", "cal", "dro", "fen", "gor", "lin", "mos", "pel", "ran", "sta", "tri", "ven"]
_SUFFIXES = ["Corp", "Inc", "Holdings", "Group", "Technologies", "Industries", "Systems", "Partners", "Labs",
             "Resources", "Brands", "Networks"]
_ETF_WORDS = ["Broad Market", "Dividend", "Growth", "Value", "Small Cap", "Bond", "Momentum", "Quality"]

STOCKS = 270
FUNDS = 20
INDICES = 10
# Fixed market indexes after the generated securities: symbol, name, price.
FIXED_INDICES = [("I:DJI", "Dow Jones Industrial Average", 34000.0), ("I:SPX", "S&P 500 Index", 4400.0),
                 ("I:COMP", "Nasdaq Composite Index", 13500.0)]


def password_hash(password, salt, rounds=PBKDF2_ROUNDS):
    return hashlib.pbkdf2_hmac("sha256", password.encode("latin-1"), salt, rounds)


def _easter(year):
    a = year % 19
    b, c = divmod(year, 100)
    d, e = divmod(b, 4)
    f = (b + 8) // 25
    g = (b - f + 1) // 3
    h = (19 * a + b - d - g + 15) % 30
    i, k = divmod(c, 4)
    ll = (32 + 2 * e + 2 * i - h - k) % 7
    m = (a + 11 * h + 22 * ll) // 451
    month = (h + ll - 7 * m + 114) // 31
    day = (h + ll - 7 * m + 114) % 31 + 1
    return datetime.date(year, month, day)


def _nth_weekday(year, month, weekday, n):
    d = datetime.date(year, month, 1)
    d += datetime.timedelta(days=(weekday - d.weekday()) % 7)
    if n > 0:
        return d + datetime.timedelta(weeks=n - 1)
    last = datetime.date(year + (month == 12), month % 12 + 1, 1) - datetime.timedelta(days=1)
    return last - datetime.timedelta(days=(last.weekday() - weekday) % 7)


def _observed(d):
    if d.weekday() == 5:
        return d - datetime.timedelta(days=1)
    if d.weekday() == 6:
        return d + datetime.timedelta(days=1)
    return d


def holidays(first, last):
    out = {}
    for year in range(first.year, last.year + 1):
        days = [
            (_observed(datetime.date(year, 1, 1)), "New Year's Day"),
            (_nth_weekday(year, 1, 0, 3), "Founders' Day"),
            (_nth_weekday(year, 2, 0, 3), "Presidents' Day"),
            (_easter(year) - datetime.timedelta(days=2), "Good Friday"),
            (_nth_weekday(year, 5, 0, -1), "Memorial Day"),
            (_observed(datetime.date(year, 7, 4)), "Independence Day"),
            (_nth_weekday(year, 9, 0, 1), "Labor Day"),
            (_nth_weekday(year, 11, 3, 4), "Thanksgiving Day"),
            (_observed(datetime.date(year, 12, 25)), "Christmas Day"),
        ]
        for d, name in days:
            if first <= d <= last and d.weekday() < 5:
                out[d] = name
    return out


def _ymd(d):
    return d.year * 10000 + d.month * 100 + d.day


def _company_name(rng, used):
    while True:
        word = "".join(rng.choice(_SYLLABLES) for _ in range(rng.choice((2, 2, 3)))).capitalize()
        name = "%s %s" % (word, rng.choice(_SUFFIXES))
        if name not in used:
            used.add(name)
            return word, name


def _accented(name):
    """The name with the first e, o, a or u (in that order of search) of its
    first word accented: real company names carry letters outside ASCII, and
    the wire carries them in Windows-1252."""
    end = name.find(" ") if " " in name else len(name)
    for plain, accent in (("e", "\u00e9"), ("o", "\u00f6"), ("a", "\u00e4"), ("u", "\u00fc")):
        i = name.find(plain, 0, end)
        if i >= 0:
            return name[:i] + accent + name[i + 1:]
    return name


def _symbol(rng, word, used, length):
    letters = [c for c in word.upper() if c.isalpha()]
    base = "".join(letters[:length])
    candidates = [base] + ["".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(length))
                           for _ in range(50)]
    for c in candidates:
        if len(c) == length and c not in used:
            used.add(c)
            return c
    raise RuntimeError("no free symbol")


SCHEMA = """
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE users(user_id INTEGER PRIMARY KEY, email TEXT UNIQUE COLLATE NOCASE, name TEXT, salt BLOB,
                   pwd_hash BLOB, rounds INTEGER, workstation_id INTEGER, real_time_enabled TEXT);
CREATE TABLE exchanges(exchange_id INTEGER PRIMARY KEY, code TEXT, name TEXT);
CREATE TABLE sectors(sector_id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE industry_groups(group_id INTEGER PRIMARY KEY, sector_id INTEGER, name TEXT);
CREATE TABLE securities(security_id INTEGER PRIMARY KEY, symbol TEXT UNIQUE COLLATE NOCASE, company_name TEXT,
                        exchange_id INTEGER, group_id INTEGER, security_type TEXT, first_date INTEGER,
                        last_date INTEGER, shares_outstanding INTEGER);
CREATE TABLE trade_dates(trade_date INTEGER PRIMARY KEY);
CREATE TABLE holidays(holiday_date INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE bars(security_id INTEGER, trade_date INTEGER, open REAL, high REAL, low REAL, close REAL,
                  volume INTEGER, split_factor REAL, PRIMARY KEY(security_id, trade_date)) WITHOUT ROWID;
CREATE TABLE splits(security_id INTEGER, trade_date INTEGER, factor REAL, PRIMARY KEY(security_id, trade_date));
CREATE TABLE codes(table_no INTEGER, code INTEGER, value INTEGER, text TEXT, text2 TEXT,
                   PRIMARY KEY(table_no, code));
CREATE TABLE lookups(lookup_name TEXT, row_no INTEGER, columns TEXT, row_values TEXT,
                     PRIMARY KEY(lookup_name, row_no));
"""


def _bars(rng, security_id, days, start, price, volume, split_rate):
    """Daily bars from index `start` of `days`, with an occasional gap and split."""
    rows = []
    splits = []
    gap_at = rng.randrange(start, len(days)) if rng.random() < 0.15 else -1
    gap_len = rng.randint(3, 15)
    split_days = set()
    if rng.random() < split_rate:
        split_days.add(rng.randrange(start + 20, len(days)) if start + 20 < len(days) else len(days) - 1)
    drift = rng.uniform(-0.0001, 0.0006)
    vol = rng.uniform(0.008, 0.03)
    gauss = rng.gauss
    for i in range(start, len(days)):
        if gap_at <= i < gap_at + gap_len:
            continue
        factor = 1.0
        if i in split_days:
            factor = rng.choice((2.0, 3.0, 1.5))
            price /= factor
            volume *= factor
            splits.append((security_id, days[i], factor))
        open_ = price * (1 + gauss(0, vol / 3))
        price = max(0.5, price * (1 + drift + gauss(0, vol)))
        high = max(open_, price) * (1 + abs(gauss(0, vol / 2)))
        low = min(open_, price) * (1 - abs(gauss(0, vol / 2)))
        v = int(volume * (0.5 + rng.random()))
        rows.append((security_id, days[i], round(open_, 2), round(high, 2), round(low, 2), round(price, 2),
                     v, factor))
    return rows, splits


def generate(path, seed):
    rng = random.Random(seed)
    tmp = path + ".tmp%d" % os.getpid()
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    db.executescript("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;" + SCHEMA)
    db.execute("INSERT INTO meta VALUES('schema', ?), ('seed', ?)", (str(SCHEMA_VERSION), str(seed)))

    for i, (email, pwd, name, wid, rt) in enumerate(USERS, 1):
        salt = bytes(rng.getrandbits(8) for _ in range(16))
        db.execute("INSERT INTO users VALUES(?,?,?,?,?,?,?,?)",
                   (i, email, name, salt, password_hash(pwd, salt), PBKDF2_ROUNDS, wid, rt))

    db.executemany("INSERT INTO exchanges VALUES(?,?,?)", EXCHANGES)
    group_ids = []
    gid = 0
    for sid, (sector, groups) in enumerate(SECTORS.items(), 1):
        db.execute("INSERT INTO sectors VALUES(?,?)", (sid, sector))
        for g in groups:
            gid += 1
            group_ids.append(gid)
            db.execute("INSERT INTO industry_groups VALUES(?,?,?)", (gid, sid, g))

    hol = holidays(FIRST_DAY, LAST_DAY)
    days = []
    d = FIRST_DAY
    while d <= LAST_DAY:
        if d.weekday() < 5 and d not in hol:
            days.append(_ymd(d))
        d += datetime.timedelta(days=1)
    db.executemany("INSERT INTO trade_dates VALUES(?)", [(x,) for x in days])
    db.executemany("INSERT INTO holidays VALUES(?,?)", [(_ymd(k), v) for k, v in sorted(hol.items())])

    used_names, used_symbols = set(), set()
    securities = []
    all_bars = []
    all_splits = []
    sec_id = 0
    for n in range(STOCKS + FUNDS + INDICES):
        sec_id += 1
        if n < STOCKS:
            word, name = _company_name(rng, used_names)
            symbol = _symbol(rng, word, used_symbols, rng.choice((3, 4, 4)))
            if n % 8 == 0 and n > 0:
                name = _accented(name)
            kind, exchange, group = "stock", rng.choice((1, 1, 2, 2, 3)), rng.choice(group_ids)
            price, volume, split_rate = rng.uniform(3, 250), rng.randint(50_000, 5_000_000), 0.12
        elif n < STOCKS + FUNDS:
            word = _company_name(rng, used_names)[0]
            name = "%s %s Fund" % (word, rng.choice(_ETF_WORDS))
            symbol = _symbol(rng, word, used_symbols, 3)
            kind, exchange, group = "fund", 2, None
            price, volume, split_rate = rng.uniform(20, 150), rng.randint(100_000, 3_000_000), 0.0
        else:
            word = _company_name(rng, used_names)[0]
            name = "%s Composite Index" % word
            symbol = "$" + _symbol(rng, word, used_symbols, 3)
            kind, exchange, group = "index", 4, None
            price, volume, split_rate = rng.uniform(500, 5000), rng.randint(10_000_000, 90_000_000), 0.0
        start = 0 if rng.random() < 0.85 else rng.randrange(1, len(days) - 60)
        bars, splits = _bars(rng, sec_id, days, start, price, volume, split_rate)
        all_bars.extend(bars)
        all_splits.extend(splits)
        securities.append((sec_id, symbol, name, exchange, group, kind, bars[0][1], bars[-1][1],
                           rng.randint(5, 900) * 1_000_000 if kind == "stock" else None))
    # The market indexes the program names with a colon ("I:DJI"): the status
    # bar's index panes and the intra-day bar's charts. Their own generator
    # leaves everything drawn above as it was.
    fixed = random.Random(seed * 7919 + 17)
    for symbol, name, price in FIXED_INDICES:
        sec_id += 1
        bars, _splits = _bars(fixed, sec_id, days, 0, price, fixed.randint(50_000_000, 90_000_000), 0.0)
        all_bars.extend(bars)
        securities.append((sec_id, symbol, name, 4, None, "index", bars[0][1], bars[-1][1], None))
    db.executemany("INSERT INTO securities VALUES(?,?,?,?,?,?,?,?,?)", securities)
    db.executemany("INSERT INTO bars VALUES(?,?,?,?,?,?,?,?)", all_bars)
    db.executemany("INSERT INTO splits VALUES(?,?,?)", all_splits)

    codes = []
    for code, name in enumerate(["Earnings", "Dividends", "Mergers", "Analyst Ratings", "Offerings",
                                 "Management", "Products", "Legal", "Economy", "Markets"], 1):
        codes.append((1, code, code * 10, name, "%s news" % name))
    for ex_id, code, name in EXCHANGES:
        codes.append((2, ex_id, ex_id, code, name))
    for code, name in enumerate(["Stock", "Fund", "Index"], 1):
        codes.append((3, code, 0, name, name.lower()))
    db.executemany("INSERT INTO codes VALUES(?,?,?,?,?)", codes)

    lookups = {
        "Access": (["access_id", "access_name"],
                   [[0, "Private"], [1, "Shared"], [2, "Read Only"], [3, "Public"]]),
        "List Type": (["list_type_id", "list_type_name"],
                      [[i, n] for i, n in enumerate(["Normal", "Basket", "Portfolio", "Index", "Group",
                                                     "Sub-Sector", "Sector", "Dynamic"], 1)]),
        "User Bookmarks": (["bookmark_id", "name", "url", "delimit", "on_browse", "display"],
                           [[1, "Company Profile", "http://127.0.0.1/profile?symbol=", "", "y", "y"],
                            [2, "News", "http://127.0.0.1/news?symbol=", "", "n", "y"]]),
        "Alarms": (["alarm_id", "alarm_desc"],
                   [[1, "Price Limit"], [2, "Price Stop"], [3, "Volume Limit"], [4, "Filter Alert"]]),
        "Group Set": (["Has Sectors", "Has Sub-Sectors"], [["yes", "yes"]]),
    }
    rows = []
    for name, (columns, values) in lookups.items():
        for i, v in enumerate(values):
            rows.append((name, i, json.dumps(columns), json.dumps(v)))
    db.executemany("INSERT INTO lookups VALUES(?,?,?,?)", rows)
    db.commit()
    db.close()
    os.replace(tmp, path)


def cached_database(cache_dir, seed):
    """The path of the database of `seed` in `cache_dir`, generated on first use."""
    os.makedirs(cache_dir, exist_ok=True)
    path = os.path.join(cache_dir, "standin-v%d-seed%d.sqlite" % (SCHEMA_VERSION, seed))
    if os.path.exists(path):
        return path
    with open(os.path.join(cache_dir, "standin.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(path):
            generate(path, seed)
    return path


if __name__ == "__main__":
    # dbgen.py CACHE_DIR SEED: makes the cached database of SEED (the test
    # build makes seed 1's, tests/support/CMakeLists.txt).
    import sys
    print(cached_database(sys.argv[1], int(sys.argv[2])))
