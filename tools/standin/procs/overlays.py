"""Drawings of every kind on one security, for the chart's overlay layers.

Security OVERLAY_SECURITY_ID (the first one past the securities that
records.py annotates) gets, over its last year of bars: notes as pictures
and as text boxes, floating and at their price, and a web link; trendlines
linear and semi-log, rising, falling and flat, extended, coloured and bold,
and one of the intraday views; a stop-loss line; and markups of every
shape (rounded rectangle, ellipse, rectangle, line, arrow, text boxes that
overlap, a text label and an arc). records.py calls seed() once, when it
makes its own annotations.
"""

OVERLAY_SECURITY_ID = 13
LOGON_ID_BASE = 1000000

_COLUMNS = ("owner_id, security_id, annotation_type, annotation_name, access_mode, start_date, end_date, "
            "start_value, end_value, position, bitmap_no, display, color, font_height, scale, alert_type, "
            "chart_interval, extend, create_date, split_factor, annotation_cat_id, attachment_id, user_color")


def _iso(ymd):
    return "%04d-%02d-%02d 00:00:00" % (ymd // 10000, ymd // 100 % 100, ymd % 100)


def seed(db):
    sid = OVERLAY_SECURITY_ID
    bars = db.execute("SELECT trade_date, high, low, close FROM bars WHERE security_id = ? "
                      "ORDER BY trade_date DESC LIMIT 260", (sid,)).fetchall()
    if len(bars) < 260:
        return
    bars.reverse()  # oldest first: bar k of the last year
    owner = LOGON_ID_BASE + db.execute("SELECT min(user_id) FROM users").fetchone()[0]

    def date(k):
        return _iso(bars[k][0])

    def close(k):
        return round(bars[k][3], 2)

    def add(kind, name, k1, k2, v1, v2, position="use_price", bitmap=0, display="off", color=0, font=0,
            scale="linear", markup="none", interval="A", extend="n", category=0):
        db.execute("INSERT INTO annotations(%s) VALUES(?,?,?,?,1,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1,?,0,?)" % _COLUMNS,
                   (owner, sid, kind, name, date(k1), date(k2), v1, v2, position, bitmap, display, color, font,
                    scale, markup, interval, extend, date(k2), category, color))

    low = min(b[2] for b in bars)
    high = max(b[1] for b in bars)
    # notes: pictures and text boxes, floating and at their price, and a web link
    add("annotation", "Breakout", 40, 40, close(40), close(40), "floating", 5, "bmp")
    add("annotation", "Gap up", 90, 90, close(90), close(90), "use_price", 19, "bmp")
    add("annotation", "Support held on heavy volume", 150, 150, close(150), close(150), "floating", 0, "text")
    add("annotation", "Target", 200, 200, round(high, 2), round(high, 2), "use_price", 0, "text")
    add("weblink", "https://example.com/filing?id=1&v=2", 230, 230, 0, 0, "floating", 80, "bmp")
    # trendlines: rising and extended, falling bold in red, semi-log, flat, intraday
    add("trendline", "Rising", 20, 120, round(low, 2), close(120), extend="y")
    add("trendline", "Falling", 60, 180, close(60), close(180), color=255, font=2)
    add("trendline", "Log", 30, 200, close(30), close(200), scale="semi-log")
    add("trendline", "Resistance", 100, 250, round(high, 2), round(high, 2), color=65535)
    add("trendline", "Intraday", 255, 259, close(255), close(259), interval="I")
    # a stop-loss line: 10% under the highs from bar 120 on
    add("stoploss", "Stop", 120, 259, 10.0, 10.0, interval="D")
    # markups of every shape, on all end-of-day views; three text boxes on one place
    mid = round((high + low) / 2, 2)
    span = (high - low) / 8
    shapes = [("round_rect", 10, 30), ("ellipse", 45, 65), ("rect", 70, 85), ("line", 95, 125),
              ("arrow", 130, 160), ("arc", 165, 195)]
    for n, (shape, k1, k2) in enumerate(shapes):
        base = low + span * (1 + n % 3)
        add("commentary", shape, k1, k2, round(base, 2), round(base + span * 1.5, 2), markup=shape, category=9)
    for text in ("Watch the volume here", "Second note on the same place", "A third one"):
        add("commentary", text, 205, 215, round(mid + span, 2), round(mid + span * 1.4, 2), markup="text",
            category=9)
    add("commentary", "Top?", 240, 240, round(high, 2), round(high, 2), markup="text", category=9)
