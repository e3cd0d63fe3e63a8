"""A stored list's history on the stand-in (python3 -m unittest): every
period of a list that keeps a daily history, the open ones as report rows,
and none for a list without one."""
import unittest

import procs
from test_workfilter import StandinDbTest


class ListHistoryTest(StandinDbTest):
    def test_history_of_a_list_and_its_open_periods(self):
        table = self.call("view_list_history_by_list", 12)
        self.assertEqual(table.columns[:3], ["security_id", "ticker", "company_name"])
        members = {r[0] for r in self.db.execute("SELECT ticker FROM stored_list_items WHERE list_id = 12")}
        open_ = {r[1] for r in table.rows if r[4] == 0}
        # every member has an open period; the securities that left have none
        self.assertEqual(open_, members)
        self.assertTrue(any(r[1] not in members for r in table.rows))
        for r in table.rows:
            self.assertTrue(r[4] == 0 or r[4] > r[3])
        # the current history: the open periods of every list that keeps one
        current = self.call("list_history_current")
        self.assertEqual(current.columns[0], "security_id")
        watch = {r[1] for r in current.rows if r[3] == "Watch List"}
        self.assertEqual(watch, members)
        self.assertFalse([r for r in current.rows if r[3] == "Old Ideas"])

    def test_a_list_without_history_and_an_unknown_list(self):
        self.assertEqual(self.call("view_list_history_by_list", 15).rows, [])
        for bad in (None, 999999):
            with self.assertRaises(procs.ProcError):
                self.call("view_list_history_by_list", bad)


if __name__ == "__main__":
    unittest.main()
