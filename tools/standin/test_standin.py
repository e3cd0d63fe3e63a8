"""Tests of the stand-in's call parser and reply writer (python3 -m unittest)."""
import random
import unittest

from callparse import Call, CallError, parse_call
from replies import ResultSet, error_reply, format_sets


class CallParserTest(unittest.TestCase):
    def test_forms(self):
        cases = [
            ("get_dates(13000,NULL)", Call("get_dates", [13000, None])),
            ("lookup('User Bookmarks')", Call("lookup", ["User Bookmarks"])),
            ("view_things", Call("view_things", [])),
            ("f()", Call("f", [])),
            (" f ( 1 , -2.5 , 3e2 , null ) ; ", Call("f", [1, -2.5, 300.0, None])),
            ("q(fn_security_id('IBM',NULL),0)", Call("q", [Call("fn_security_id", ["IBM", None]), 0])),
            (r"e('O\'Neil','a\\b','\0\b\t\n\r\Z','x''y',"+'"d\\"q")', Call("e", ["O'Neil", "a\\b", "\0\b\t\n\r\x1a",
                                                                            "x'y", 'd"q'])),
            ("e('\\%\\_')", Call("e", ["%_"])),
        ]
        for text, want in cases:
            self.assertEqual(parse_call(text), want, text)

    def test_malformed_calls_raise_call_error_only(self):
        for text in ["", "   ", "f(", "f(1", "f(1,)", "f('x)", "f(1) x", "1f()", "f(@)", "f(1 2)", "f('a'", "f(-)",
                     "f(1e)", "f(" * 40 + ")" * 40, "f('\\"]:
            with self.assertRaises(CallError, msg=text):
                parse_call(text)
        rng = random.Random(7)
        alphabet = "f(),'\"\\NUL0123456789.-+eE ab_"
        for _ in range(3000):
            text = "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 20)))
            try:
                parse_call(text)
            except CallError:
                pass


class ReplyTest(unittest.TestCase):
    def test_sets_and_delimiters(self):
        text = format_sets([ResultSet(["a", "b"], [[1, None], [2.5, "x~y"]]), ResultSet(["c"], [])])
        lines = text.splitlines()
        self.assertEqual(lines[0], "result_set=0;delimiter=|;field_count=2;row_count=2;")
        self.assertEqual(lines[2:4], ["1|", "2.5|x~y"])
        self.assertEqual(lines[4], "result_set=1;delimiter=~;field_count=1;row_count=0;")

    def test_error_form(self):
        self.assertEqual(error_reply("bad ~ thing\nhere"), "error~Incorrect call~bad - thing here~\n")
        self.assertEqual(error_reply(""), "error~Incorrect call~Incorrect call~\n")


class ControlTest(unittest.TestCase):
    def test_fault_rules_and_host_rows(self):
        from standin import FaultRule, parse_host_row, parse_logon_sets
        rule = FaultRule("login:status=405:method=post:count=1")
        self.assertEqual((rule.action, rule.value, rule.count, rule.method), ("status", 405, 1, "POST"))
        self.assertTrue(rule.matches("login", "POST"))
        self.assertFalse(rule.matches("login", "GET"))
        self.assertTrue(FaultRule("download:truncate").matches("download", "GET"))
        data = FaultRule("iproc:status=500:server=data")
        self.assertTrue(data.matches("iproc", "GET", "data"))
        self.assertFalse(data.matches("iproc", "GET", "headline"))
        self.assertFalse(data.matches("iproc", "GET"))
        for bad in ("login:explode", "nowhere:drop", "login:drop:size=3"):
            with self.assertRaises(ValueError, msg=bad):
                FaultRule(bad)
        self.assertEqual(parse_host_row("12=127.0.0.1:5001"), [12, "127.0.0.1", 5001])
        self.assertEqual(parse_host_row("19 10.0.0.1 80"), [19, "10.0.0.1", 80])
        self.assertEqual(parse_host_row("14=host.example"), [14, "host.example", ""])
        with self.assertRaises(ValueError):
            parse_host_row("x=1.2.3.4")
        self.assertEqual(parse_logon_sets("Session, hosts"), ["session", "hosts"])
        with self.assertRaises(ValueError):
            parse_logon_sets("session,cookies")

    def test_stall_and_announced_rows(self):
        from standin import FaultRule
        self.assertEqual(FaultRule("iproc:stall").action, "stall")
        rows = FaultRule("iproc:rows=2147483647")
        self.assertEqual((rows.action, rows.value), ("rows", 2147483647))
        cols = FaultRule("iproc:cols=40000000")
        self.assertEqual((cols.action, cols.value), ("cols", 40000000))


class QuoteVolumeTest(unittest.TestCase):
    def test_the_days_volume_grows_to_the_newest_bar_volume(self):
        import datetime
        import sqlite3
        import time
        from procs import quotes
        db = sqlite3.connect(":memory:")
        db.execute("CREATE TABLE securities(security_id INTEGER, symbol TEXT)")
        db.execute("CREATE TABLE bars(security_id INTEGER, trade_date INTEGER, close REAL, volume INTEGER)")
        db.execute("INSERT INTO securities VALUES(1, 'ZEL')")
        db.executemany("INSERT INTO bars VALUES(1, ?, 10.0, ?)", [(20261127, 900000), (20261130, 1200000)])
        day = datetime.date.today()
        seen = []
        for hour, minute in ((8, 0), (9, 31), (12, 45), (15, 59), (17, 0)):
            now = time.mktime(datetime.datetime(day.year, day.month, day.day, hour, minute).timetuple())
            seen.append(quotes._quote(db, "ZEL", now)["daily_volume"])
        self.assertEqual(seen, sorted(seen))
        self.assertGreater(seen[0], 0)
        self.assertLessEqual(seen[-1], 1200000)
        self.assertGreater(seen[-1], 1100000)


if __name__ == "__main__":
    unittest.main()
