"""Procedures of price histories, security information, annotations and
trendlines: view_quotes (daily, weekly, monthly, intraday intervals, closes
only), view_security_info[_by_id], annotation_set_properties,
annotation_delete, annotation_view, attachment_view, and the functions
fn_get_security_id and fn_get_cik.

The tables this module needs beside the generated database are made in the
instance's own copy on first use, from the database's seed, so a seed always
gives the same data: one-minute bars of the last five trading days (with a
few minutes without trades), and some annotations, trendlines and
commentaries with an attachment.
"""
import datetime
import random

from procs import ProcError, ResultSet, Update, function, procedure

INTRADAY_DAYS = 5
GAP_RATE = 0.03
SESSION_OPEN = 9 * 60 + 30   # first one-minute bar 9:30
SESSION_CLOSE = 16 * 60      # last one-minute bar 15:59
ANNOTATED_SECURITIES = 12
LOGON_ID_BASE = 1000000      # the session's user id is this plus the user's number

_SCHEMA = """
CREATE TABLE IF NOT EXISTS intraday_made(security_id INTEGER PRIMARY KEY);
CREATE TABLE IF NOT EXISTS intraday_bars(security_id INTEGER, stamp INTEGER, open REAL, high REAL, low REAL,
                                         close REAL, volume INTEGER, PRIMARY KEY(security_id, stamp))
                                         WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS annotations(annotation_id INTEGER PRIMARY KEY, owner_id INTEGER, security_id INTEGER,
    annotation_type TEXT, annotation_name TEXT, access_mode INTEGER, start_date TEXT, end_date TEXT,
    start_value REAL, end_value REAL, position TEXT, bitmap_no INTEGER, display TEXT, color INTEGER,
    font_height INTEGER, scale TEXT, alert_type TEXT, chart_interval TEXT, extend TEXT, create_date TEXT,
    split_factor REAL, annotation_cat_id INTEGER, attachment_id INTEGER, user_color INTEGER);
CREATE TABLE IF NOT EXISTS attachments(attachment_id INTEGER PRIMARY KEY, attachment_type TEXT,
                                       attachment_data TEXT);
CREATE TABLE IF NOT EXISTS records_meta(key TEXT PRIMARY KEY, value TEXT);
"""

_ANNOTATION_COLUMNS = ["annotation_id", "annotation_type", "annotation_name", "start_date", "end_date",
                       "start_value", "end_value", "create_date", "extend", "scale", "chart_interval",
                       "font_height", "split_factor", "user_color", "color", "owner_id", "annotation_cat_id",
                       "alert_type", "attachment_id", "bitmap_no", "position", "display", "access_mode"]

_TYPES = {"annotation": "Annotation", "weblink": "WebLink", "trendline": "Trendline", "stoploss": "StopLoss",
          "commentary": "Commentary"}
_MASKS = {96: "I", 16: "D", 8: "W", 4: "M", 31: "A"}


def _seed(db):
    row = db.execute("SELECT value FROM meta WHERE key = 'seed'").fetchone()
    return int(row[0]) if row else 1


def _iso(ymd, hhmm=0):
    return "%04d-%02d-%02d %02d:%02d:00" % (ymd // 10000, ymd // 100 % 100, ymd % 100, hhmm // 100, hhmm % 100)


def _stamp_text(value):
    """A date argument (YYYYMMDD or YYYYMMDDhhmmss) as the stored text."""
    value = int(value or 0)
    if value <= 0:
        return ""
    if value >= 10 ** 13:
        return _iso(value // 1000000, value // 100 % 10000)
    return _iso(value)


def _ready(ctx):
    db = ctx.db
    db.executescript(_SCHEMA)
    if db.execute("SELECT value FROM records_meta WHERE key = 'annotations'").fetchone() is None:
        _seed_annotations(db)
        from procs import overlays
        overlays.seed(db)
        db.execute("INSERT INTO records_meta VALUES('annotations', '1')")


def _trade_dates(db, last=None, limit=None):
    sql = "SELECT trade_date FROM trade_dates"
    args = []
    if last:
        sql += " WHERE trade_date <= ?"
        args.append(last)
    sql += " ORDER BY trade_date DESC"
    if limit:
        sql += " LIMIT ?"
        args.append(limit)
    return [r[0] for r in db.execute(sql, args).fetchall()]


def _seed_annotations(db):
    rng = random.Random(_seed(db) * 7919 + 17)
    ids = [r[0] for r in db.execute("SELECT security_id FROM securities ORDER BY security_id LIMIT ?",
                                    (ANNOTATED_SECURITIES,))]
    dates = _trade_dates(db, limit=400)
    users = [r[0] for r in db.execute("SELECT user_id FROM users ORDER BY user_id")]
    attachment = 0
    for sid in ids:
        for n in range(rng.randint(1, 3)):
            owner = LOGON_ID_BASE + rng.choice(users)
            d = rng.choice(dates)
            close = db.execute("SELECT close FROM bars WHERE security_id = ? AND trade_date <= ? "
                               "ORDER BY trade_date DESC LIMIT 1", (sid, d)).fetchone()
            price = close[0] if close else 10.0
            text = rng.choice(["Breakout", "Earnings call", "New high", "Support test", "Gap up"])
            attach_id = 0
            if n == 1:
                attachment += 1
                attach_id = attachment
                db.execute("INSERT INTO attachments VALUES(?, 'txt', ?)",
                           (attach_id, "%s: note kept as an attachment" % text))
                text = ""
            db.execute("INSERT INTO annotations(owner_id, security_id, annotation_type, annotation_name, "
                       "access_mode, start_date, end_date, start_value, end_value, position, bitmap_no, display, "
                       "color, font_height, scale, alert_type, chart_interval, extend, create_date, "
                       "split_factor, annotation_cat_id, attachment_id, user_color) "
                       "VALUES(?,?,'annotation',?,?,?,?,?,?,?,?,?,0,0,'linear','none','A','n',?,1,0,?,0)",
                       (owner, sid, text, rng.choice((0, 1)), _iso(d), _iso(d), price, price,
                        rng.choice(("floating", "use_price")), rng.randint(0, 83), rng.choice(("bmp", "text")),
                        _iso(d), attach_id))
        d1, d2 = sorted(rng.sample(dates[:200], 2))
        p1, p2 = (db.execute("SELECT close FROM bars WHERE security_id = ? AND trade_date <= ? ORDER BY "
                             "trade_date DESC LIMIT 1", (sid, d)).fetchone() or (10.0,) for d in (d1, d2))
        db.execute("INSERT INTO annotations(owner_id, security_id, annotation_type, annotation_name, access_mode, "
                   "start_date, end_date, start_value, end_value, position, bitmap_no, display, color, font_height, "
                   "scale, alert_type, chart_interval, extend, create_date, split_factor, annotation_cat_id, "
                   "attachment_id, user_color) VALUES(?,?,'trendline','Trend',1,?,?,?,?,'use_price',0,'off',"
                   "255,2,'semi-log','1','A','y',?,1,0,0,0)",
                   (LOGON_ID_BASE + users[0], sid, _iso(d1), _iso(d2), p1[0], p2[0], _iso(d2)))
        db.execute("INSERT INTO annotations(owner_id, security_id, annotation_type, annotation_name, access_mode, "
                   "start_date, end_date, start_value, end_value, position, bitmap_no, display, color, font_height, "
                   "scale, alert_type, chart_interval, extend, create_date, split_factor, annotation_cat_id, "
                   "attachment_id, user_color) VALUES(?,?,'commentary','Box',1,?,?,?,?,'use_price',0,'off',"
                   "65280,0,'linear','rect','W','n',?,1,9,0,0)",
                   (LOGON_ID_BASE + users[0], sid, _iso(d1), _iso(d2), p1[0], p2[0], _iso(d2)))
        # a stop-loss line (start value = the stop-loss percentage) and the
        # last quarterly earnings report with its estimate
        db.execute("INSERT INTO annotations(owner_id, security_id, annotation_type, annotation_name, access_mode, "
                   "start_date, end_date, start_value, end_value, position, bitmap_no, display, color, font_height, "
                   "scale, alert_type, chart_interval, extend, create_date, split_factor, annotation_cat_id, "
                   "attachment_id, user_color) VALUES(?,?,'stoploss','Stop',1,?,?,?,?,'use_price',0,'on',"
                   "255,0,'linear','none','D','n',?,1,0,0,0)",
                   (LOGON_ID_BASE + users[0], sid, _iso(d1), _iso(dates[0]), 8.0, 8.0, _iso(d1)))
        actual = round(rng.uniform(0.4, 1.6), 2)
        estimate = round(actual * rng.choice((0.9, 0.95, 1.0, 1.05, 1.12)), 2)
        de = dates[rng.randint(20, 80)]
        pct = int((actual / estimate - 1) * 100) if actual != estimate else 0
        text = "%dQ %02d Earnings $%0.2f/shr.\nFirst Call est. $%0.2f/shr." % ((de // 100 % 100 - 1) // 3 + 1,
                                                                              de // 10000 % 100, actual, estimate)
        if pct:
            text += " %+d%%" % pct
        bitmap = 19 if actual > estimate else 22 if actual < estimate else 18
        db.execute("INSERT INTO annotations(owner_id, security_id, annotation_type, annotation_name, access_mode, "
                   "start_date, end_date, start_value, end_value, position, bitmap_no, display, color, font_height, "
                   "scale, alert_type, chart_interval, extend, create_date, split_factor, annotation_cat_id, "
                   "attachment_id, user_color) VALUES(?,?,'annotation',?,1,?,?,0,0,'floating',?,'bmp',"
                   "0,0,'linear','none','A','n',?,1,1,0,0)",
                   (LOGON_ID_BASE + users[0], sid, text, _iso(de), _iso(de), bitmap, _iso(de)))


# ----- security lookups -----

@function("fn_get_security_id")
def fn_get_security_id(ctx, symbol, exchange=None):
    """The security of a symbol; the second argument is its exchange number
    (the symbol decides). Without a symbol, a security id in its place."""
    if symbol is None:
        if exchange is None:
            return None
        row = ctx.db.execute("SELECT security_id FROM securities WHERE security_id = ?", (int(exchange),)).fetchone()
        return row[0] if row else None
    text = str(symbol).strip()
    if text.startswith("#") and text[1:].isdigit():  # "#" and a security id
        row = ctx.db.execute("SELECT security_id FROM securities WHERE security_id = ?", (int(text[1:]),)).fetchone()
        return row[0] if row else None
    row = ctx.db.execute("SELECT security_id FROM securities WHERE symbol = ? COLLATE NOCASE", (text,)).fetchone()
    return row[0] if row else None


def cik_of(security_id):
    return "%010d" % (1000 + security_id)


@function("fn_get_cik")
def fn_get_cik(ctx, symbol):
    sid = fn_get_security_id(ctx, symbol)
    return cik_of(sid) if sid is not None else None


def _security(ctx, security_id):
    if security_id is None:
        raise ProcError("Incorrect security")
    row = ctx.db.execute("SELECT s.security_id, s.symbol, s.company_name, s.exchange_id, e.code, e.name, "
                         "s.security_type, s.shares_outstanding, s.group_id, g.name, s.first_date, s.last_date "
                         "FROM securities s LEFT JOIN exchanges e ON e.exchange_id = s.exchange_id "
                         "LEFT JOIN industry_groups g ON g.group_id = s.group_id WHERE s.security_id = ?",
                         (int(security_id),)).fetchone()
    if row is None:
        raise ProcError("Incorrect security id %s" % security_id)
    return row


# ----- daily, weekly and monthly histories -----

def _daily_rows(db, security_id, start):
    sql = ("SELECT trade_date, open, high, low, close, volume, split_factor FROM bars WHERE security_id = ?")
    args = [security_id]
    if start:
        sql += " AND trade_date <= ?"
        args.append(int(start))
    sql += " ORDER BY trade_date DESC"
    return db.execute(sql, args).fetchall()


def _fold(rows, key):
    """Rows newest first folded by key(date): newest date, close and split of the
    newest day, open of the oldest, highest high, lowest low, summed volume."""
    out = []
    for d, o, h, lo, c, v, s in rows:
        if out and out[-1][7] == key(d):
            bar = out[-1]
            bar[1] = o
            bar[2] = max(bar[2], h)
            bar[3] = min(bar[3], lo)
            bar[5] += v
        else:
            out.append([d, o, h, lo, c, v, s, key(d)])
    return [tuple(b[:7]) for b in out]


def _week_key(ymd):
    d = datetime.date(ymd // 10000, ymd // 100 % 100, ymd % 100)
    return (d - datetime.timedelta(days=d.weekday())).toordinal()


# Interval codes: 4 daily, 3 weekly, 2 monthly; 9 one-minute, 8 five-minute,
# 6 fifteen-minute, 5 hourly.
_INTRADAY = {9: 1, 8: 5, 6: 15, 5: 60}


@procedure("view_quotes")
def view_quotes(ctx, security_id, _a=0, _b=0, start=0, interval=4, count=0, mode=7):
    _ready(ctx)
    sid = _security(ctx, security_id)[0]
    interval = int(interval)
    count = int(count or 0)
    if interval in _INTRADAY:
        return _intraday(ctx, sid, _INTRADAY[interval], count, int(_b or 0))
    rows = _daily_rows(ctx.db, sid, start)
    if interval == 3:
        rows = _fold(rows, _week_key)
    elif interval == 2:
        rows = _fold(rows, lambda ymd: ymd // 100)
    # The newest `count` rows (0: all) up to the date, when one is given.
    if count > 0:
        rows = rows[:count]
    if int(mode) == 2:
        return ResultSet(["Date", "Last Trade"], [[_iso(r[0]), r[4]] for r in rows])
    return ResultSet(["Date", "Opening", "High", "Low", "Last Trade", "Volume", "Split Factor"],
                     [[_iso(d), o, h, lo, c, v, s] for d, o, h, lo, c, v, s in rows])


def _make_intraday(db, sid):
    if db.execute("SELECT 1 FROM intraday_made WHERE security_id = ?", (sid,)).fetchone():
        return
    rng = random.Random(_seed(db) * 1000003 + sid)
    days = db.execute("SELECT trade_date, open, high, low, close, volume FROM bars WHERE security_id = ? "
                      "ORDER BY trade_date DESC LIMIT ?", (sid, INTRADAY_DAYS)).fetchall()
    rows = []
    for d, o, h, lo, c, v in days:
        minutes = SESSION_CLOSE - SESSION_OPEN
        price = o
        step = (c - o) / minutes
        for m in range(minutes):
            if m > 0 and m < minutes - 1 and rng.random() < GAP_RATE:
                continue
            t = SESSION_OPEN + m
            start = price
            price = min(h, max(lo, price + step + rng.gauss(0, (h - lo) / 60.0)))
            if m == minutes - 1:
                price = c
            bar_h = min(h, max(start, price) + abs(rng.gauss(0, (h - lo) / 200.0)))
            bar_l = max(lo, min(start, price) - abs(rng.gauss(0, (h - lo) / 200.0)))
            rows.append((sid, d * 10000 + (t // 60) * 100 + t % 60, round(start, 2), round(bar_h, 2),
                         round(bar_l, 2), round(price, 2), max(1, int(v / minutes * (0.5 + rng.random())))))
    db.executemany("INSERT OR REPLACE INTO intraday_bars VALUES(?,?,?,?,?,?,?)", rows)
    db.execute("INSERT INTO intraday_made VALUES(?)", (sid,))


def _intraday(ctx, sid, minutes, count, day=0):
    """Bars of `minutes` within the session, newest first, each stamped with the
    time of its first minute (hourly bars: the whole hour). With a day
    (YYYYMMDD, the minute chart's call), only that day's bars: those of the
    newest day up to it when it has none (a day without trading, or one past
    the generated data)."""
    _make_intraday(ctx.db, sid)
    rows = ctx.db.execute("SELECT stamp, open, high, low, close, volume FROM intraday_bars WHERE security_id = ? "
                          "ORDER BY stamp", (sid,)).fetchall()
    if day > 0:
        newest = max((stamp // 10000 for stamp, *_ in rows if stamp // 10000 <= day), default=0)
        rows = [r for r in rows if r[0] // 10000 == newest]
    bars = []
    for stamp, o, h, lo, c, v in rows:
        d, hhmm = divmod(stamp, 10000)
        t = (hhmm // 100) * 60 + hhmm % 100
        if not SESSION_OPEN <= t < SESSION_CLOSE:
            continue
        start = (t // minutes) * minutes if minutes < 60 else (t // 60) * 60
        key = (d, start)
        if bars and bars[-1][0] == key:
            b = bars[-1]
            b[2] = max(b[2], h)
            b[3] = min(b[3], lo)
            b[4] = c
            b[5] += v
        else:
            bars.append([key, o, h, lo, c, v])
    bars.reverse()
    if count > 0:
        bars = bars[:count]
    return ResultSet(["trade_date", "open", "high", "low", "last", "volume"],
                     [[_iso(k[0], (k[1] // 60) * 100 + k[1] % 60), o, h, lo, c, v]
                      for k, o, h, lo, c, v in bars])


# ----- security information -----

def _security_info(ctx, sid, mode):
    _ready(ctx)
    row = _security(ctx, sid)
    sid, symbol, company, exchange_id, _code, exchange_name, kind, shares, group_id, group_name, _f, _l = row
    last_two = ctx.db.execute("SELECT trade_date, open, high, low, close, volume FROM bars WHERE security_id = ? "
                              "ORDER BY trade_date DESC LIMIT 2", (sid,)).fetchall()
    d, o, h, lo, c, v = last_two[0]
    prev = last_two[1][4] if len(last_two) > 1 else 0
    rng = random.Random(_seed(ctx.db) * 31 + sid)
    ranks = [rng.randint(1, 99) for _ in range(24)]
    rank_names = ["RS-Rank", "RS-LQ Rank", "RS-LM Rank", "RS-Sector Rank", "RS-LM Sector Rank",
                  "RS-LQ Sector Rank", "RS-SubSector Rank", "RS-LM SubSector Rank", "RS-LQ SubSector Rank",
                  "RS-Group Rank", "RS-LM Group Rank", "RS-LQ Group Rank", "Q-Rank", "Q-Rank 2w", "Q-Rank 4w",
                  "S-Rank", "S-Rank 2w", "S-Rank 4w", "Ss-Rank", "Ss-Rank 2w", "Ss-Rank 4w", "G-Rank",
                  "G-Rank 2w", "G-Rank 4w"]
    type_ids = {"stock": 1, "fund": 2, "index": 3}
    columns = ["Company Name", "security_id", "Ticker", "company_id", "cusip", "cik", "mg_sequence_no",
               "exchange_name", "exchange_id", "composite_code", "Type", "quote_message", "currency_name",
               "unicode_chars", "currency_desc", "country_name", "country_desc", "Web Site", "shares_out",
               "security_type_id", "group_security_id", "Group Desc", "Member of Index", "Last Trade Time",
               "Last", "Open", "High", "Low", "Bid", "Ask", "Bid Size", "Ask Size", "Volume",
               "Last Trade Shares", "Last Close", "Last Trade Exch"] + rank_names
    values = [company, sid, symbol, 5000 + sid, "<null>", cik_of(sid), "%08d" % (sid * 37), exchange_name,
              exchange_id, "us", kind.capitalize(), "", "US Dollar", "$", "United States Dollar", "US",
              "United States", "http://www.example.invalid/%s" % symbol.lower(), shares or 0,
              type_ids.get(kind, 0), group_id or "", group_name or "", "", _iso(d, 1600),
              c, o, h, lo, round(c * 0.999, 2), round(c * 1.001, 2), 500, 700, v, 100, prev, "Q"] + ranks
    return ResultSet(columns, [values])


@procedure("view_security_info")
def view_security_info(ctx, symbol, _exchange=None, mode=0):
    return _security_info(ctx, fn_get_security_id(ctx, symbol), mode)


@procedure("view_security_info_by_id")
def view_security_info_by_id(ctx, security_id, mode=0):
    return _security_info(ctx, security_id, mode)


# ----- annotations, trendlines and commentaries -----

def _user_id(ctx):
    if ctx.user is None:
        raise ProcError("Incorrect session: not logged on")
    return LOGON_ID_BASE + ctx.user["user_id"]


def _lower(value):
    return str(value or "").strip().lower()


@procedure("annotation_set_properties")
def annotation_set_properties(ctx, annotation_id, _p2, name, access, security_id, kind, start, end, start_value,
                              end_value, position, _p12, _p13, _p14, _p15, bitmap, display, color, _p19, font,
                              _p21, scale, markup, interval_mask, extend, create_date):
    _ready(ctx)
    owner = _user_id(ctx)
    if security_id is None:
        raise ProcError("Incorrect security")
    kind_key = _lower(kind)
    if kind_key not in _TYPES:
        raise ProcError("Incorrect annotation type '%s'" % kind)
    values = {
        "security_id": int(security_id), "annotation_type": kind_key, "annotation_name": str(name or ""),
        "access_mode": int(access or 0), "start_date": _stamp_text(start), "end_date": _stamp_text(end),
        "start_value": float(start_value or 0), "end_value": float(end_value or 0), "position": _lower(position),
        "bitmap_no": int(bitmap or 0), "display": _lower(display), "color": int(color or 0),
        "font_height": int(font or 0), "scale": _lower(scale), "alert_type": _lower(markup),
        "chart_interval": _MASKS.get(int(interval_mask or 0), ""), "extend": _lower(extend),
        "create_date": _stamp_text(create_date), "user_color": int(color or 0),
    }
    ident = int(annotation_id) if annotation_id is not None and str(annotation_id).lstrip("-").isdigit() else -1
    db = ctx.db
    if ident > 0:
        row = db.execute("SELECT owner_id, access_mode FROM annotations WHERE annotation_id = ?", (ident,)).fetchone()
        if row is None:
            raise ProcError("Incorrect annotation id %d" % ident)
        if row[0] != owner and row[1] != 1:
            raise ProcError("Incorrect access: annotation %d belongs to another user" % ident)
        sets = ", ".join("%s = ?" % k for k in values)
        db.execute("UPDATE annotations SET %s WHERE annotation_id = ?" % sets, list(values.values()) + [ident])
        return Update(ident)
    if kind_key in ("trendline", "stoploss"):
        dup = db.execute("SELECT annotation_id FROM annotations WHERE owner_id = ? AND security_id = ? AND "
                         "annotation_type = ? AND start_date = ? AND end_date = ? AND abs(start_value - ?) < 0.0005 "
                         "AND abs(end_value - ?) < 0.0005",
                         (owner, values["security_id"], kind_key, values["start_date"], values["end_date"],
                          values["start_value"], values["end_value"])).fetchone()
        if dup:
            raise ProcError("Duplicate entry '%d' for key 'annotation'" % dup[0])
    values.update({"owner_id": owner, "split_factor": 1.0, "annotation_cat_id": 9 if kind_key == "commentary"
                   else 0, "attachment_id": 0})
    cur = db.execute("INSERT INTO annotations(%s) VALUES(%s)" % (", ".join(values), ", ".join("?" * len(values))),
                     list(values.values()))
    return Update(cur.lastrowid)


@procedure("annotation_delete")
def annotation_delete(ctx, annotation_id):
    _ready(ctx)
    owner = _user_id(ctx)
    row = ctx.db.execute("SELECT owner_id FROM annotations WHERE annotation_id = ?",
                         (int(annotation_id or 0),)).fetchone()
    if row is None:
        raise ProcError("Incorrect annotation id %s" % annotation_id)
    if row[0] != owner:
        raise ProcError("Incorrect access: annotation %s belongs to another user" % annotation_id)
    ctx.db.execute("DELETE FROM annotations WHERE annotation_id = ?", (int(annotation_id),))
    return Update(1, insert=False)


@procedure("annotation_view")
def annotation_view(ctx, first, second=None, kind=None, *rest):
    """annotation_view(0, security, kind or NULL) or annotation_view(cik, NULL)."""
    _ready(ctx)
    db = ctx.db
    viewer = LOGON_ID_BASE + ctx.user["user_id"] if ctx.user else None
    if isinstance(first, str):
        cik = first.strip()
        sid = int(cik) - 1000 if cik.isdigit() else None
        kinds = ("annotation", "weblink")
    else:
        sid = second
        kinds = (_lower(kind),) if kind is not None else tuple(_TYPES)
    if sid is None:
        return ResultSet(_ANNOTATION_COLUMNS, [])
    marks = ",".join("?" * len(kinds))
    rows = db.execute("SELECT %s FROM annotations WHERE security_id = ? AND annotation_type IN (%s) AND "
                      "(owner_id = ? OR access_mode <> 0) ORDER BY annotation_id"
                      % (", ".join(_ANNOTATION_COLUMNS), marks), [int(sid)] + list(kinds) + [viewer]).fetchall()
    return ResultSet(_ANNOTATION_COLUMNS, rows)


@procedure("attachment_view")
def attachment_view(ctx, attachment_id):
    _ready(ctx)
    row = ctx.db.execute("SELECT attachment_id, attachment_type, attachment_data FROM attachments "
                         "WHERE attachment_id = ?", (int(attachment_id or 0),)).fetchone()
    return ResultSet(["attachment_id", "attachment_type", "attachment_data"], [row] if row else [])
