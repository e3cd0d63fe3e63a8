"""The stand-in's application tools over a generated database (python3 -m
unittest): a list security made from a stored list, and the daily
filter-alarm digest into two work-list instances."""
import unittest

import procs
from test_workfilter import StandinDbTest


class AppToolsTest(StandinDbTest):
    def test_list_security_averages_the_members(self):
        rows = self.call("list_update", 14, "pvtest", "List 14", "", 2, 0, 0).rows
        sid = rows[0][0]
        self.assertEqual(rows[0][1], "PVTEST")
        members = [r[0] for r in self.db.execute(
            "SELECT s.security_id FROM stored_list_items i JOIN securities s ON s.symbol = i.ticker "
            "WHERE i.list_id = 14").fetchall()]
        day = self.db.execute("SELECT MAX(trade_date) FROM bars WHERE security_id = ?", (sid,)).fetchone()[0]
        closes = [r[0] for r in self.db.execute(
            "SELECT close FROM bars WHERE trade_date = ? AND security_id IN (%s)" % ",".join("?" * len(members)),
            [day] + members).fetchall()]
        made = self.db.execute("SELECT close FROM bars WHERE security_id = ? AND trade_date = ?", (sid, day)).fetchone()
        self.assertAlmostEqual(made[0], sum(closes) / len(closes))
        # made again: the same security; a stock's symbol is refused
        self.assertEqual(self.call("list_update", 14, "PVTEST", "x", "", 2, 0, 0).rows[0][0], sid)
        stock = self.db.execute("SELECT symbol FROM securities WHERE security_type = 'stock' LIMIT 1").fetchone()[0]
        for args in ((14, stock), (None, "PVX"), (14, ""), (999999, "PVY")):
            with self.assertRaises(procs.ProcError):
                self.call("list_update", args[0], args[1], "t", "", 2, 0, 0)

    def test_daily_digest_fills_both_instances(self):
        sid = self.db.execute("SELECT security_id FROM securities WHERE security_type = 'stock' LIMIT 1").fetchone()[0]
        passed = self.call("filter_view_security", sid, -1, None, "PASS_ONLY").rows
        self.assertTrue(passed)
        self.call("filter_alarm_set_properties", sid, passed[0][0], "FILTER_ITEM", "Y", None, "DAILY_DIGEST")
        table = self.call("filter_alarm_view", None, None, "FILTER_ITEM", "DAILY_DIGEST", 3, 2)
        counts = {r[0]: r[1] for r in table.rows}
        self.assertGreaterEqual(counts[2], 1)
        self.assertEqual(counts[2], counts[3])
        # an alarm that is off, or delivered otherwise, adds nothing
        self.call("filter_alarm_set_properties", sid, passed[0][0], "FILTER_ITEM", "N", None, "DAILY_DIGEST")
        after = {r[0]: r[1] for r in self.call("filter_alarm_view", None, None, "FILTER_ITEM", "DAILY_DIGEST",
                                                 3, 2).rows}
        self.assertEqual(after[2], counts[2] - 1)

    def test_the_first_trend_analysis_makes_the_trendline_report_once(self):
        titles = lambda: [r[2] for r in self.call("report_view", -1).rows]
        self.assertNotIn("Trendline Report", titles())
        self.call("run_trendline_analysis", None, 3, 2)
        self.assertEqual(titles().count("Trendline Report"), 1)
        self.call("run_trendline_analysis", None, 3, 2)
        self.assertEqual(titles().count("Trendline Report"), 1)
        rid = [r[0] for r in self.call("report_view", -1).rows if r[2] == "Trendline Report"][0]
        views = self.call("report_view_views", rid).rows
        self.assertEqual([(v[2], v[3], v[4]) for v in views], [("Trendline Report", "Yes", "Yes")])


if __name__ == "__main__":
    unittest.main()
