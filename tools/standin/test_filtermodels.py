"""The stand-in's filter results, filter models and list conditions over a
generated database (python3 -m unittest)."""
import unittest

import procs
from test_workfilter import StandinDbTest


class FilterModelsTest(StandinDbTest):
    def count(self, table, instance):
        row = [r for r in table.rows if r[0] == instance]
        return row[0][1] if row else 0

    def test_results_of_a_security_and_its_alarms(self):
        sid = self.db.execute("SELECT security_id FROM securities WHERE security_type = 'stock' LIMIT 1").fetchone()[0]
        every = self.call("filter_view_security", sid, -1, None, "ALL")
        passed = self.call("filter_view_security", sid, -1, None, "PASS_ONLY")
        self.assertEqual(len(every.rows), 8)
        self.assertEqual([r for r in every.rows if r[2] == "Y"], passed.rows)
        self.call("filter_alarm_set_properties", sid, 3, "FILTER_ITEM", "N", 0, "DAILY_DIGEST")
        row = [r for r in self.call("filter_view_security", sid, -1, None, "ALL").rows if r[0] == 3][0]
        self.assertEqual(row[6], "N")
        self.call("filter_alarm_delete", sid, None, None)
        self.assertTrue(all(r[6] == "" for r in self.call("filter_view_security", sid, -1, None, "ALL").rows))
        # Defaults (security 0) are read whatever their delivery.
        self.call("filter_alarm_set_properties", 0, 9, "FILTER_ITEM", "N", 0, "DAILY_DIGEST")
        ids = [r[0] for r in self.call("filter_alarm_view", 0, None, "FILTER_ITEM", "ADHOC", None, None).rows]
        self.assertIn(9, ids)
        with self.assertRaises(procs.ProcError):
            self.call("filter_view_security", None, -1, None, "ALL")

    def test_model_replaced_as_a_whole(self):
        self.assertEqual(len(self.call("filter_model_list", 4101).rows), 7)
        for n in range(1, 8):
            self.call("filter_model_delete_param", 4101, n)
        self.call("filter_model_add_param", 4101, None, 9, None, "Y", "ADD", None)
        self.assertEqual(self.call("filter_model_list", 4101).rows, [[9, "", "Y", "add"]])
        new = self.call("filter_model_set_properties", -1, "N_M", "N M", "LONG", None, "QUARTERLY", 3, 1)
        mid = new.rows[0][0]
        docs = self.call("doc_view", "MODEL", 1, "N")
        row = [r for r in docs.rows if r[0] == mid][0]
        self.assertEqual(row[5:], ["N_M", "QUARTERLY", "LONG", 3.0])

    def test_conditions_rebuild_an_instance(self):
        self.call("work_list_clear", 5)
        table = self.call("data_array_list", 3, "1", "=", None, None, 5, "ADD", "ASC", 0)
        stocks = self.count(table, 5)
        self.assertGreater(stocks, 0)
        table = self.call("data_array_list", 1, "50", ">", None, None, 5, "ADD", "DESC", 3)
        self.assertEqual(self.count(table, 5), 3)
        table = self.call("data_array_list", 4, "A%", "LIKE", None, None, 5, "OR", "ASC", 0)
        detail = self.call("work_data_array_view_detail", 5)
        self.assertEqual([r[0] for r in detail.rows], ["Is Stock", "Last Price", "Symbol"])
        self.assertEqual(detail.rows[1][7], 3)
        self.assertEqual(detail.rows[2][8], self.count(table, 5))
        self.call("work_list_clear", 5)
        self.assertEqual(self.call("work_data_array_view_detail", 5).rows, [])
        with self.assertRaises(procs.ProcError):
            self.call("data_array_list", 1, "x", ">", None, None, 5, "ADD", "ASC", 0)


if __name__ == "__main__":
    unittest.main()
