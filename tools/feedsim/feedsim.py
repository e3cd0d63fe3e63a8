#!/usr/bin/env python3
"""A quote feed simulator on loopback: the admin, level-1, level-2 and lookup ports of
the feed client program as the quote hub expects them, driven by a seed and a
rate, with a control port for tests and a replay mode for scripted
transcripts. Python 3 standard library only. See tools/README.md.
"""
import argparse
import base64
import datetime
import os
import random
import socket
import sys
import threading
import time

# Symbols the simulator knows, with their starting prices (the rest of a seed's
# universe is derived from the seed).
BASE_SYMBOLS = ["IBM", "MSFT", "INTC", "AAPL", "KES", "QQQ", "INDU.X", "SPX.XO", "COMPX.X", "GE", "XOM", "CSCO", "ORCL",
                "DELL", "AMAT", "QCOM", "YHOO", "EBAY", "AMZN", "GOOG", "NVDA"]

OLD_FIELDS = ["Symbol", "Exchange ID", "Last", "Change", "Percent Change", "Total Volume", "Incremental Volume",
              "High", "Low", "Bid", "Ask", "Bid Size", "Ask Size", "Tick", "Bid Tick", "Range", "Last Trade Time",
              "Open Interest", "Open", "Close", "Spread", "Strike", "Settle", "Delay", "Market Center",
              "Restricted Code", "Net Asset Value", "Average Maturity", "7 Day Yield", "Last Trade Date", "(Reserved)",
              "Extended Trading Last", "Expiration Date", "Regional Volume", "Net Asset Value 2",
              "Extended Trading Change", "Extended Trading Difference", "Price-Earnings Ratio",
              "Percent Off Average Volume", "Bid Change", "Ask Change", "Change From Open", "Market Open",
              "Volatility", "Market Capitalization", "Fraction Display Code", "Decimal Precision",
              "Days to Expiration", "Previous Day Volume", "Regions", "Open Range 1", "Close Range 1",
              "Open Range 2", "Close Range 2", "Number of Trades Today", "Bid Time", "Ask Time", "VWAP", "TickID",
              "Financial Status Indicator", "Settlement Date", "Trade Market Center", "Bid Market Center",
              "Ask Market Center", "Trade Time", "Available Regions"]

# As the feed writes it: type, code, description (which may hold commas), then
# two fields of its own.
# The symbol whose headlines are hostile, and the stories behind them.
HOSTILE_NEWS = "HOSTILE"
HOSTILE_STORIES = {
    "31001": lambda: ("<script>alert('x')</script>\n<a href=\"javascript:alert(1)\">click</a>\n"
                      "<iframe src=\"file:///etc/passwd\"></iframe>\n<img src=x onerror=alert(1)>"),
    "31003": lambda: "M" * (1024 * 1024) + "\nend of the megabyte story",
}

NEWS_CONFIG = ["category,Markets", "major,DJ,Dow Jones News,1D,10", "minor,DJN,Dow Jones Newswires,1D,10",
               "minor,DT5,Treasuries, Most Actives, Gainers, Losers,1D,10", "category,Companies",
               "major,BW,Business Wire,1D,10", "minor,BWT,Business Wire Technology,1D,10",
               "major,PR,PR Newswire,1D,10"]

# History symbols with hostile reply shapes.
NO_DATA_SYMBOL = "NODATA"    # an error line and no end line
ENDLESS_SYMBOL = "ENDLESS"   # bars that never end, until "endless stop"


INDEX_LEVELS = {"INDU.X": 11800.0, "SPX.XO": 1270.0, "COMPX.X": 2650.0, "TRAN.X": 4400.0, "UTIL.X": 420.0,
                "COMP.X": 3900.0, "IRX.X": 50.0, "FVX.X": 44.0, "TNX.X": 46.0, "TYX.X": 48.0}

# The indices board's 76 symbols as the feed spells them (indices "I:XXX"
# become "XXX.X", the Dow's and the S&P 500's have names of their own).
BOARD_SYMBOLS = ["INDU.X", "TRAN.X", "UTIL.X", "COMP.X", "IWB", "IWM", "IWV", "IWR", "IVV", "IJH", "IJR", "SPX.XO",
                 "BIX.X", "CEX.X", "HCX.X", "IUX.X", "OIX.X", "RLX.X", "IWF", "IWO", "IWZ", "IWP", "IWD", "IWN",
                 "IWW", "IWS", "IVW", "IJK", "IJT", "IVE", "IJJ", "IJS", "XLY", "XLP", "XLE", "XLF", "XLV", "XLI",
                 "XLB", "XLK", "XLU", "JPN.X", "MXY.X", "CMR.X", "CYC.X", "HGX.X", "OSX.X", "SOX.X", "XAU.X",
                 "IRX.X", "FVX.X", "TNX.X", "TYX.X", "EWZ", "FXI", "EEM", "EWQ", "EWG", "EWH", "EWJ", "EPP", "EWS",
                 "EZA", "EWY", "EWT", "EWU", "EWA", "EWC", "EFA", "EZU", "INP", "EWM", "EWW", "RSX", "THD", "TUR"]


class Quote:
    def __init__(self, symbol, rnd):
        self.symbol = symbol
        level = INDEX_LEVELS.get(symbol)
        self.prev = round(level * rnd.uniform(0.97, 1.03) if level else rnd.uniform(10, 200), 2)
        self.last = self.prev
        self.open = round(self.prev * rnd.uniform(0.98, 1.02), 2)
        self.high = max(self.open, self.last)
        self.low = min(self.open, self.last)
        self.volume = rnd.randint(1000, 100000) * 100
        self.bid = round(self.last - 0.01, 2)
        self.ask = round(self.last + 0.01, 2)
        self.bid_size = rnd.randint(1, 50) * 100
        self.ask_size = rnd.randint(1, 50) * 100
        self.trade_size = 100
        self.time = "09:30:00"
        self.letter = "t"

    def step(self, rnd, now):
        kind = rnd.random()
        self.time = now.strftime("%H:%M:%S")
        if kind < 0.8:
            self.letter = "t"
            self.last = round(max(0.01, self.last + rnd.choice([-1, 1]) * rnd.randint(1, 5) * 0.01), 2)
            self.trade_size = rnd.randint(1, 20) * 100
            self.volume += self.trade_size
            self.high = max(self.high, self.last)
            self.low = min(self.low, self.last)
        else:
            self.letter = "b" if kind < 0.9 else "a"
            self.trade_size = 0
        self.bid = round(self.last - rnd.randint(1, 3) * 0.01, 2)
        self.ask = round(self.last + rnd.randint(1, 3) * 0.01, 2)
        self.bid_size = rnd.randint(1, 50) * 100
        self.ask_size = rnd.randint(1, 50) * 100

    def values(self):
        change = self.last - self.prev
        return {
            "Symbol": self.symbol, "Exchange ID": "5", "Last": "%.4f" % self.last, "Change": "%.2f" % change,
            "Percent Change": "%.6f" % (change / self.prev), "Total Volume": str(self.volume),
            "Incremental Volume": str(self.trade_size), "High": "%.4f" % self.high, "Low": "%.4f" % self.low,
            "Bid": "%.4f" % self.bid, "Ask": "%.4f" % self.ask, "Bid Size": str(self.bid_size),
            "Ask Size": str(self.ask_size), "Tick": "173", "Last Trade Time": self.time + self.letter,
            "Open": "%.4f" % self.open, "Close": "%.4f" % self.prev, "Market Open": "1", "Delay": "",
        }


class Level1Client:
    def __init__(self, sim, conn):
        self.sim = sim
        self.conn = conn
        # Held while a line is built and sent, and while the layout changes
        # with its field-names line: an update line never reaches the client
        # in a layout other than the one its last names line announced.
        self.lock = threading.RLock()
        self.watches = []
        self.layout = None  # None: the old fixed order
        self.news = False
        self.alive = True

    def send(self, text):
        data = text.encode("latin-1")
        split = self.sim.split
        try:
            with self.lock:
                if split > 0:
                    for i in range(0, len(data), split):
                        self.conn.sendall(data[i:i + split])
                        time.sleep(0.001)
                else:
                    self.conn.sendall(data)
        except OSError:
            self.alive = False

    def send_update(self, quote):
        with self.lock:
            self.send(self.line_of(quote, "Q"))

    def line_of(self, quote, kind="Q"):
        values = quote.values()
        layout = self.layout if kind == "Q" and self.layout is not None else OLD_FIELDS
        fields = [values.get(name, "") for name in layout]
        self.sim.lines_made += 1
        if kind == "Q" and self.sim.short_every and self.sim.lines_made % self.sim.short_every == 0:
            # A short line: it stops after the trade time.
            fields = fields[:layout.index("Last Trade Time") + 1]
            return kind + "," + ",".join(fields) + "\n"
        return kind + "," + ",".join(fields) + ",\n"


# Market makers of the level-2 books.
MAKER_IDS = ["MLCO", "GSCO", "NITE", "SCHB", "ARCA", "INCA", "BRUT", "MASH", "HRZG", "TMBR", "SBSH", "MSCO",
             "LEHM", "CIBC", "PERT", "FBCO", "DBAB", "JPMS", "UBSS", "SWST", "RSSF", "NDBC", "PRUS", "ISLD"]


class DepthBook:
    """The level-2 book of one symbol: each market maker's bid and ask around
    the symbol's quote, in cents."""

    def __init__(self, quote, rnd):
        self.symbol = quote.symbol
        self.mid = round((quote.bid + quote.ask) / 2, 2)
        self.makers = {}
        for i, mmid in enumerate(MAKER_IDS):
            bid = round(self.mid - rnd.randint(1, 8) * 0.01, 2)
            ask = round(self.mid + rnd.randint(1, 8) * 0.01, 2)
            closed = i % 11 == 10
            self.makers[mmid] = [bid, ask, rnd.randint(1, 40) * 100, rnd.randint(1, 40) * 100,
                                 "09:%02d:%02d" % (30 + i, rnd.randint(0, 59)), not closed]

    def line(self, mmid, end=True):
        bid, ask, bid_size, ask_size, when, open_ = self.makers[mmid]
        valid = "T" if open_ else "F"
        return "2,%s,%s,%.2f,%.2f,%d,%d,%s,%s,52,%s,%s,%s,%s,\r\n" % (
            self.symbol, mmid, bid, ask, bid_size, ask_size, when, datetime.date.today().isoformat(), when,
            valid, valid, "Y" if end else "N")

    def snapshot(self):
        ids = list(self.makers)
        return "".join(self.line(m, i == len(ids) - 1) for i, m in enumerate(ids))

    def step(self, rnd, now):
        mmid = rnd.choice(list(self.makers))
        m = self.makers[mmid]
        if not m[5]:
            m[5] = True                       # a closed maker comes back
        elif rnd.random() < 0.5:
            m[0] = round(min(self.mid - 0.01, max(self.mid - 0.08, m[0] + rnd.choice([-1, 1]) * 0.01)), 2)
            m[2] = rnd.randint(1, 40) * 100
        else:
            m[1] = round(max(self.mid + 0.01, min(self.mid + 0.08, m[1] + rnd.choice([-1, 1]) * 0.01)), 2)
            m[3] = rnd.randint(1, 40) * 100
        m[4] = now.strftime("%H:%M:%S")
        return self.line(mmid)


class Level2Client(Level1Client):
    def __init__(self, sim, conn):
        super().__init__(sim, conn)
        self.books = {}


class FeedSim:
    def __init__(self, args):
        self.args = args
        self.rnd = random.Random(args.seed)
        self.quotes = {}
        for symbol in BASE_SYMBOLS:
            self.quotes[symbol] = Quote(symbol, self.rnd)
        for i in range(args.symbols):
            symbol = "S%03d" % i
            self.quotes[symbol] = Quote(symbol, self.rnd)
        # The board's symbols from a generator of their own, so the prices
        # of the symbols above stay what a seed gave them before.
        board = random.Random(args.seed + 76)
        for symbol in BOARD_SYMBOLS:
            if symbol not in self.quotes:
                self.quotes[symbol] = Quote(symbol, board)
        self.rate = args.rate
        self.split = args.split
        self.connected = True
        self.clients = []
        self.depth_clients = []
        self.lock = threading.Lock()
        self.story_id = 1000
        self.sent = 0
        self.lines_made = 0
        self.short_every = 0
        self.endless = threading.Event()
        self.log = open(args.log, "a") if args.log else None

    def note(self, direction, port, line):
        if self.log:
            self.log.write("%s %s %s\n" % (port, direction, line.rstrip("\r\n")))
            self.log.flush()

    # ---- admin ----
    def serve_admin(self, conn):
        def send(line):
            self.note("<", "admin", line)
            conn.sendall((line + "\r\n").encode("latin-1"))
        stats = "S,STATS,127.0.0.1,60002,500,0,1,0,0,0,%s,%s,%s,6.2.0.25,demo,0,0,0,0,"
        stamp = datetime.datetime.now().strftime("%b %d %I:%M%p")
        send(stats % (stamp, stamp, "Not Connected"))
        time.sleep(self.args.connect_delay)
        send("S,SERVER CONNECTED")
        send(stats % (stamp, stamp, "Connected"))
        for line in self.read_lines(conn, "admin"):
            if line.startswith("S,REGISTER CLIENT APP"):
                send("S,REGISTER CLIENT APP COMPLETED")
            elif line.startswith("S,SET AUTOCONNECT"):
                send("S,AUTOCONNECT " + line.split(",")[-1].upper())

    def read_lines(self, conn, port):
        buffer = b""
        while True:
            try:
                data = conn.recv(65536)
            except OSError:
                return
            if not data:
                return
            buffer += data
            while True:
                cut = min([i for i in (buffer.find(b"\n"), buffer.find(b"\r")) if i >= 0], default=-1)
                if cut < 0:
                    break
                line, buffer = buffer[:cut].decode("latin-1"), buffer[cut + 1:]
                if line:
                    self.note(">", port, line)
                    yield line

    # ---- level 1 ----
    def serve_level1(self, conn):
        client = Level1Client(self, conn)
        with self.lock:
            self.clients.append(client)
        client.send("S,KEY,%d\r\n" % (self.args.seed * 7919 % 100000))
        client.send("S,SERVER CONNECTED\r\n")
        client.send("S,IP,127.0.0.1 60002\r\n")
        client.send("S,CUST,real_time,127.0.0.1,60002,0,6.2.0.25,0,RT_NASDAQ RT_NYSE NEWS,,500,FEEDSIM,%s,\r\n"
                    % datetime.date.today().strftime("%m/%d/%Y"))
        if self.args.replay:
            threading.Thread(target=self.replay, args=(client,), daemon=True).start()
        for line in self.read_lines(conn, "level1"):
            self.level1_command(client, line)
        client.alive = False

    def level1_command(self, client, line):
        if line.startswith("S,"):
            parts = line.split(",")
            command = parts[1].upper() if len(parts) > 1 else ""
            if command == "SELECT UPDATE FIELDS":
                with client.lock:
                    client.layout = ["Symbol"] + [p for p in parts[2:] if p]
                    client.send("S,CURRENT UPDATE FIELDNAMES," + ",".join(client.layout) + "\r\n")
            elif command == "REQUEST ALL UPDATE FIELDNAMES":
                client.send("S,UPDATE FIELDNAMES," + ",".join(OLD_FIELDS) + "\r\n")
            elif command == "REQUEST CURRENT UPDATE FIELDNAMES":
                client.send("S,CURRENT UPDATE FIELDNAMES," + ",".join(client.layout or OLD_FIELDS) + "\r\n")
            elif command == "SET PROTOCOL" and len(parts) > 2:
                client.send("S,CURRENT PROTOCOL,%s,\r\n" % parts[2])
            elif command == "UNWATCH ALL":
                client.watches = []
            elif command == "NEWSON":
                client.news = True
            elif command == "NEWSOFF":
                client.news = False
            elif command == "REQUEST WATCHES":
                client.send("S,WATCHES," + ",".join(client.watches) + ",\r\n")
            elif command == "REQUEST STATS":
                client.send("S,STATS,127.0.0.1,60002,500,%d,1,0,0,0,,,Connected,6.2.0.25,demo,0,0,0,0,\r\n"
                            % len(client.watches))
            return
        if self.args.replay:
            return
        head, symbol = line[:1], line[1:].strip()
        if head in ("w", "t") and symbol:
            quote = self.quotes.get(symbol)
            if quote is None:
                client.send("n,%s\r\n" % symbol)
                return
            if symbol not in client.watches:
                if len(client.watches) >= 500:
                    client.send("S,SYMBOL LIMIT REACHED,%s,\r\n" % symbol)
                    return
                client.watches.append(symbol)
            client.send("F,%s,5,,,,,,,,,,,,,,,,,%s,,,,\r\n" % (symbol, quote.symbol))
            client.send(client.line_of(quote, "P"))
        elif head == "r" and symbol:
            if symbol in client.watches:
                client.watches.remove(symbol)
        elif head == "f" and symbol and symbol in self.quotes:
            client.send(client.line_of(self.quotes[symbol], "P"))
        elif head == "T":
            client.send(datetime.datetime.now().strftime("T,%Y%m%d %H:%M:%S\r\n"))
        else:
            client.send("E,!SYNTAX_ERROR!,\r\n")

    # ---- level 2 ----
    def serve_level2(self, conn):
        client = Level2Client(self, conn)
        with self.lock:
            self.depth_clients.append(client)
        client.send("S,SERVER CONNECTED\r\n")
        for line in self.read_lines(conn, "level2"):
            head, symbol = line[:1], line[1:].strip()
            if head == "w" and symbol:
                quote = self.quotes.get(symbol)
                if quote is None:
                    client.send("n,%s\r\n" % symbol)
                    continue
                # The snapshot goes out before any update of the new book.
                with client.lock:
                    book = client.books.setdefault(symbol, DepthBook(quote, self.rnd))
                    client.send(book.snapshot())
            elif head == "r" and symbol:
                with client.lock:
                    client.books.pop(symbol, None)
            elif line.upper() == "S,UNWATCH ALL":
                with client.lock:
                    client.books.clear()
            else:
                client.send("E,!SYNTAX_ERROR!,\r\n")
        client.alive = False

    def depth_updates(self, wall, count):
        with self.lock:
            clients = [c for c in self.depth_clients if c.alive]
        for c in clients:
            with c.lock:
                books = list(c.books.values())
                if books:
                    c.send("".join(self.rnd.choice(books).step(self.rnd, wall) for _ in range(count)))

    def generate(self):
        """Updates of watched symbols at the chosen rate, in batches."""
        due = 0.0
        last = time.monotonic()
        last_stamp = 0
        while True:
            time.sleep(0.002)
            now = time.monotonic()
            due += (now - last) * self.rate
            last = now
            count = int(due)
            due -= count
            wall = datetime.datetime.now()
            with self.lock:
                clients = [c for c in self.clients if c.alive]
            if int(now) != last_stamp:
                last_stamp = int(now)
                if self.connected and self.args.timestamps:
                    for c in clients:
                        c.send(wall.strftime("T,%Y%m%d %H:%M:%S\n"))
                if self.args.news_every and last_stamp % self.args.news_every == 0:
                    self.headline(clients)
            if not self.connected or count == 0:
                continue
            self.depth_updates(wall, count)
            for c in clients:
                # A copy: "S,UNWATCH ALL" may empty the list meanwhile.
                watches = list(c.watches)
                if not watches:
                    continue
                out = []
                with c.lock:
                    for _ in range(count):
                        symbol = self.rnd.choice(watches)
                        quote = self.quotes[symbol]
                        quote.step(self.rnd, wall)
                        out.append(c.line_of(quote, "Q"))
                    self.sent += len(out)
                    c.send("".join(out))

    def headline(self, clients):
        for c in clients:
            if c.news:
                self.story_id += 1
                watches = list(c.watches)
                symbol = self.rnd.choice(watches) if watches else "IBM"
                c.send("N,DTN,%d,%s,%s,%s shares move on volume\n" % (
                    self.story_id, symbol, datetime.datetime.now().strftime("%Y%m%d %H%M%S"), symbol))

    # ---- hostile bytes ----
    def noise(self, clients, seconds):
        """Random bytes on the level-1 connections for `seconds`: raw bytes, and
        update lines of random symbols (each one new), 100,000 lines every 0.2
        seconds (about 5 MB a second)."""
        letters = bytes(range(ord("A"), ord("Z") + 1))
        table = bytes(letters[i % len(letters)] for i in range(256))
        count = 100000
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            lines = bytearray(b"Q,AAAAAA,1,\n" * count)
            for k in range(2, 8):
                lines[k::12] = os.urandom(count).translate(table)
            block = os.urandom(16384) + b"\n" + bytes(lines)
            for c in clients:
                try:
                    with c.lock:
                        c.conn.sendall(block)
                except OSError:
                    c.alive = False
            time.sleep(0.2)

    @staticmethod
    def long_line(clients, megabytes):
        """One update line of `megabytes` MB, then its line end."""
        chunk = b"Q,IBM," + b"9" * (1024 * 1024 - 6)
        rest = b"9" * (1024 * 1024)
        for c in clients:
            try:
                with c.lock:
                    c.conn.sendall(chunk)
                    for _ in range(megabytes - 1):
                        c.conn.sendall(rest)
                    c.conn.sendall(b"\r\n")
            except OSError:
                c.alive = False

    # ---- lookup ----
    def serve_lookup(self, conn):
        def send(text):
            data = text.encode("latin-1")
            split = self.split
            if split > 0:
                for i in range(0, len(data), split):
                    conn.sendall(data[i:i + split])
                    time.sleep(0.001)
            else:
                conn.sendall(data)
        for line in self.read_lines(conn, "lookup"):
            try:
                if line.startswith("HID,%s," % ENDLESS_SYMBOL):
                    self.endless_reply(conn)
                else:
                    send(self.lookup_reply(line.rstrip(";")))
            except OSError:
                return

    def endless_reply(self, conn):
        """Bars of a reply that does not end (about 13 MB a second) until the
        control port says "endless stop"; then its end line."""
        bar = "%s,2026-12-11 09:31:00,1.00,1.00,1.00,1.00,100,100,1,\r\n" % ENDLESS_SYMBOL
        block = (bar * (65536 // len(bar))).encode("latin-1")
        self.endless.clear()
        while not self.endless.is_set():
            conn.sendall(block)
            time.sleep(0.005)
        conn.sendall(("%s,!ENDMSG!,\r\n" % ENDLESS_SYMBOL).encode("latin-1"))

    def lookup_reply(self, request):
        if request == "NCT":
            return "\r\n".join(NEWS_CONFIG) + "\r\n!ENDMSG!\r\n"
        if request.startswith("SNT:") or request.startswith("NHT:"):
            key = request.split(":")[1]
            if key == HOSTILE_NEWS:
                return self.hostile_headlines()
            symbols = [key] if request.startswith("SNT:") and key else list(self.quotes)[:3]
            lines = []
            for i, symbol in enumerate(symbols * 2):
                stamp = (datetime.datetime.now() - datetime.timedelta(minutes=10 * i)).strftime("%Y%m%d%H%M%S")
                lines.append("N,DTN,%d,%s:,%s,%s headline %d" % (20000 + i, symbol, stamp, symbol, i + 1))
            return "\r\n".join(lines) + "\r\n!ENDMSG!\r\n"
        if request.startswith("NNT:"):
            # The story id is the numeric key; the program sends the keys in
            # either order.
            parts = request.split(":")
            keys = [p for p in parts[1:3] if p.isdigit()]
            story_id = keys[0] if keys else (parts[2] if len(parts) > 2 else "")
            if story_id in HOSTILE_STORIES:
                return "<BEGIN>" + HOSTILE_STORIES[story_id]() + "<END>\r\n!ENDMSG!\r\n"
            return ("<BEGIN>Story %s\nFirst paragraph of the story.\nSecond paragraph.<END>\r\n!ENDMSG!\r\n"
                    % story_id)
        if request.startswith("HID,") or request.startswith("HIX,") or request.startswith("HIT,"):
            return self.history_reply(request)
        return "E,!SYNTAX_ERROR!,\r\n!ENDMSG!\r\n"

    @staticmethod
    def hostile_headlines():
        """Headlines of the symbol HOSTILE: markup, a script, missing fields,
        a date of the wrong length and a very long headline."""
        stamp = datetime.datetime.now().strftime("%Y%m%d%H%M%S")
        lines = ["N,DTN,31001,HOSTILE:,%s,<script>alert('x')</script><b>Bold</b> & more" % stamp,
                 "N,DTN,31002",
                 "N,DTN,31003,HOSTILE:,%s,A megabyte story" % stamp,
                 "N,DTN,31004,HOSTILE:,2026,Short date",
                 "N,DTN,31005,HOSTILE:,%s,%s" % (stamp, "L" * 200000)]
        return "\r\n".join(lines) + "\r\n!ENDMSG!\r\n"

    def history_reply(self, request):
        p = request.split(",")
        symbol = p[1] if len(p) > 1 else ""
        ident = p[8] if len(p) > 8 and p[8] else symbol
        if symbol == NO_DATA_SYMBOL:
            return "%s,E,!NO_DATA!,,\r\n" % ident
        quote = self.quotes.get(symbol)
        if quote is None:
            return "%s,E,Invalid symbol.,\r\n%s,!ENDMSG!,\r\n" % (ident, ident)
        try:
            seconds = int(p[2])
            days = max(1, int(p[3]))
            most = int(p[4]) if p[4] else 0
        except (ValueError, IndexError):
            return "%s,E,Invalid request.,\r\n%s,!ENDMSG!,\r\n" % (ident, ident)
        rnd = random.Random(hash((self.args.seed, symbol, seconds)) & 0xffffffff)
        day = datetime.date.today()
        bars = []
        price = quote.prev
        dates = []
        while len(dates) < days:  # the last `days` weekdays, oldest first
            if day.weekday() < 5:
                dates.insert(0, day)
            day -= datetime.timedelta(days=1)
        for date in dates:
            t = datetime.datetime.combine(date, datetime.time(9, 30)) + datetime.timedelta(seconds=seconds)
            end = datetime.datetime.combine(date, datetime.time(16, 0))
            total = 0
            while t <= end:
                o = price
                c = round(max(0.01, o + rnd.uniform(-0.2, 0.2)), 2)
                h, l = max(o, c) + 0.02, min(o, c) - 0.02
                v = rnd.randint(10, 300) * 100
                total += v
                bars.append("%s,%s,%.2f,%.2f,%.2f,%.2f,%d,%d,%d," % (ident, t.strftime("%Y-%m-%d %H:%M:%S"), h, l, o,
                                                                     c, total, v, v // 100))
                price = c
                t += datetime.timedelta(seconds=seconds)
        if most > 0:
            bars = bars[-most:]
        return "".join(b + "\r\n" for b in bars) + "%s,!ENDMSG!,\r\n" % ident

    # ---- control ----
    def serve_control(self, conn):
        def reply(text):
            conn.sendall((text + "\n").encode("latin-1"))
        for line in self.read_lines(conn, "control"):
            words = line.split(" ", 1)
            command, rest = words[0].lower(), (words[1] if len(words) > 1 else "")
            with self.lock:
                clients = [c for c in self.clients if c.alive]
            if command == "disconnect":
                self.connected = False
                for c in clients:
                    c.send("S,SERVER DISCONNECTED\r\n")
                    c.send("S,SERVER RECONNECT FAILED\r\n")
            elif command == "reconnect":
                # The feed client keeps its watches over a server reconnect.
                for c in clients:
                    c.send("S,SERVER CONNECTED\r\n")
                self.connected = True
            elif command == "drop":
                for c in clients:
                    c.alive = False
                    try:
                        c.conn.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
            elif command == "rate":
                self.rate = float(rest or 0)
            elif command == "split":
                self.split = int(rest or 0)
            elif command == "quote":
                # "quote SYMBOL last=12.9996 size=100 bid=.. ask=.. bidsize=.. asksize=..":
                # one update of a watched symbol with exactly these values (a
                # size of 0 makes it a bid/ask update), sent in each client's
                # field layout.
                words = rest.split()
                if not words:
                    reply("ERROR")
                    continue
                quote = self.quotes.get(words[0])
                if quote is None:
                    reply("ERROR")
                    continue
                names = {"last": "last", "size": "trade_size", "bid": "bid", "ask": "ask",
                         "bidsize": "bid_size", "asksize": "ask_size"}
                for word in words[1:]:
                    key, _, value = word.partition("=")
                    if key in names:
                        setattr(quote, names[key], float(value) if key in ("last", "bid", "ask") else int(value))
                quote.letter = "t" if quote.trade_size > 0 else "b"
                if quote.trade_size > 0:
                    quote.volume += quote.trade_size
                    quote.high = max(quote.high, quote.last)
                    quote.low = min(quote.low, quote.last)
                for c in clients:
                    if words[0] in c.watches:
                        c.send_update(quote)
            elif command == "emit":
                for c in clients:
                    c.send(rest + "\r\n")
            elif command == "news":
                self.headline(clients)
            elif command == "shortlines":
                self.short_every = int(rest or 0)
            elif command == "noise":
                threading.Thread(target=self.noise, args=(clients, float(rest or 1)), daemon=True).start()
            elif command == "longline":
                self.long_line(clients, int(rest or 1))  # answered once sent
            elif command == "endless" and rest == "stop":
                self.endless.set()
            elif command == "watches":
                reply(" ".join(sorted(set(w for c in clients for w in c.watches))))
                continue
            elif command == "sent":
                reply(str(self.sent))
                continue
            elif command == "count":
                # Replay mode: how often the program sent the line `rest`.
                reply(str(getattr(self, "replay_counts", {}).get(rest, 0)))
                continue
            reply("OK")

    # ---- replay ----
    def replay(self, client):
        """Plays a transcript on a level-1 connection: "< line" sends a line,
        "> line" waits until the program has sent that line, "sleep S" waits."""
        with open(self.args.replay, encoding="latin-1") as f:
            script = [l.rstrip("\n") for l in f if l.strip() and not l.startswith("#")]
        for step in script:
            if step.startswith("< "):
                client.send(step[2:] + "\r\n")
            elif step.startswith("> "):
                want = step[2:]
                deadline = time.monotonic() + 10
                while time.monotonic() < deadline and want not in self.replay_seen:
                    time.sleep(0.01)
            elif step.startswith("sleep "):
                time.sleep(float(step[6:]))

    def listen(self, port, serve):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", port))
        s.listen(16)

        def accept():
            while True:
                conn, _ = s.accept()
                conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                threading.Thread(target=self.guard, args=(serve, conn), daemon=True).start()
        threading.Thread(target=accept, daemon=True).start()
        return s.getsockname()[1]

    @staticmethod
    def guard(serve, conn):
        try:
            serve(conn)
        except OSError:
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--rate", type=float, default=50, help="updates a second over all watched symbols")
    parser.add_argument("--symbols", type=int, default=100, help="generated symbols S000.. besides the fixed ones")
    parser.add_argument("--admin-port", type=int, default=0)
    parser.add_argument("--level1-port", type=int, default=0)
    parser.add_argument("--level2-port", type=int, default=0)
    parser.add_argument("--lookup-port", type=int, default=0)
    parser.add_argument("--control-port", type=int, default=0)
    parser.add_argument("--port-file", help="write the ports there once listening")
    parser.add_argument("--connect-delay", type=float, default=0.1,
                        help="seconds before the admin port reports the server connected")
    parser.add_argument("--split", type=int, default=0, help="send in writes of N bytes (lines split across reads)")
    parser.add_argument("--news-every", type=int, default=0, help="a headline every N seconds while news is on")
    parser.add_argument("--timestamps", action="store_true", help="a T line every second")
    parser.add_argument("--replay", help="a transcript to play on each level-1 connection instead of updates")
    parser.add_argument("--log", help="append every line sent and received")
    args = parser.parse_args()

    sim = FeedSim(args)
    sim.replay_seen = set()
    sim.replay_counts = {}
    if args.replay:
        original = sim.level1_command

        def seen(client, line):
            sim.replay_seen.add(line)
            sim.replay_counts[line] = sim.replay_counts.get(line, 0) + 1
            original(client, line)
        sim.level1_command = seen
    ports = {
        "admin": sim.listen(args.admin_port, sim.serve_admin),
        "level1": sim.listen(args.level1_port, sim.serve_level1),
        "level2": sim.listen(args.level2_port, sim.serve_level2),
        "lookup": sim.listen(args.lookup_port, sim.serve_lookup),
        "control": sim.listen(args.control_port, sim.serve_control),
    }
    text = "".join("%s %d\n" % kv for kv in ports.items())
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(text)
        os.replace(tmp, args.port_file)
    sys.stdout.write("FEEDSIM " + " ".join("%s=%d" % kv for kv in ports.items()) + "\n")
    sys.stdout.flush()
    if not args.replay:
        threading.Thread(target=sim.generate, daemon=True).start()
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
