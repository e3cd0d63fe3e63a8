"""The stand-in's work filter procedures over a generated database
(python3 -m unittest)."""
import os
import shutil
import sqlite3
import tempfile
import unittest

import dbgen
import procs
from procs import workfilter  # noqa: F401  (registers the procedures)
from standin import default_cache_dir


class _State:
    pass


class _Ctx:
    def __init__(self, db, session="t1"):
        self.db = db
        self.state = _State()
        self.user = {"user_id": 1}
        self.server = ""
        self.update = False
        self.session = session


class StandinDbTest(unittest.TestCase):
    """Procedures called directly over a copy of a generated database."""

    @classmethod
    def setUpClass(cls):
        procs.load_all()
        cls.dir = tempfile.mkdtemp()
        # The build's cache of generated databases (CTest names it); run by
        # hand, the stand-in's own default (~/.cache/palvenor-standin).
        cache = os.environ.get("PV_STANDIN_CACHE") or default_cache_dir()
        source = dbgen.cached_database(cache, 1)
        cls.path = os.path.join(cls.dir, "db.sqlite")
        shutil.copy(source, cls.path)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def setUp(self):
        self.db = sqlite3.connect(self.path)
        self.ctx = _Ctx(self.db)

    def tearDown(self):
        self.db.rollback()
        self.db.close()

    def call(self, name, *args):
        return procs.PROCEDURES[name](self.ctx, *args)


class WorkFilterTest(StandinDbTest):
    def test_items_states_and_runs(self):
        self.call("work_filter_clear", 0)
        self.call("work_filter_set_state", 1, "Y")
        self.call("work_filter_set_state", 4, "N")
        detail = self.call("work_filter_view_detail", 1)
        self.assertEqual([(r[0], r[2]) for r in detail.rows], [(1, "y"), (2, "")])
        # every security, then the first item's passers fed to the second
        run = self.call("work_filter_execute", None, "N", None, 5, "Y")
        self.assertEqual(run.columns, ["filter_desc", "filter_state", "affected", "remaining"])
        self.assertEqual([r[1] for r in run.rows], ["True", "False"])
        total = self.db.execute("SELECT COUNT(*) FROM securities WHERE security_type = 'stock'").fetchone()[0]
        first, second = run.rows
        self.assertEqual(first[2] + first[3], total)
        self.assertEqual(second[2] + second[3], first[3])
        count = self.db.execute("SELECT COUNT(*) FROM work_list_items WHERE owner = 's:t1' AND list_id = 5")
        self.assertEqual(count.fetchone()[0], second[3])
        # over that result in place, Pass Any: at least as many pass as with all
        anyrun = self.call("work_filter_execute", None, "Y", 5, None, "Y")
        self.assertEqual(anyrun.rows[-1][3], second[3])
        # an older date gives other answers for the same conditions
        dates = [r[0] for r in self.db.execute("SELECT trade_date FROM trade_dates ORDER BY trade_date DESC LIMIT 2")]
        self.call("work_filter_execute", dates[1], "N", None, 6, "Y")
        self.call("work_filter_execute", dates[0], "N", None, 7, "Y")

        def members(lid):
            return {r[0] for r in self.db.execute("SELECT ticker FROM work_list_items WHERE owner = 's:t1' AND "
                                                  "list_id = ?", (lid,))}
        self.assertNotEqual(members(6), members(7))
        self.call("work_filter_set_state", 4, "DELETE")
        self.assertEqual(len(self.call("work_filter_view_detail", None).rows), 1)

    def test_save_load_status_and_properties(self):
        self.call("work_filter_load", 70001)
        self.assertEqual(self.call("work_filter_status").rows[0][1], 0)
        self.assertEqual([(r[0], r[2]) for r in self.call("work_filter_view_detail", None).rows],
                         [(70001, "y"), (4, "y"), (3, "n")])
        self.call("work_filter_set_state", 2, "Y")
        self.assertEqual(self.call("work_filter_status").rows[0][1], 1)
        new_id = self.call("work_filter_save", -1).rows[0][0]
        self.assertGreater(new_id, 70001)
        self.call("filter_set_properties", new_id, "Div4", "Dividend and lows", "SHORT", 1)
        docs = self.call("doc_view", "FILTER", 1, "N")
        row = [r for r in docs.rows if r[0] == new_id][0]
        self.assertEqual(row[1], "Dividend and lows")
        self.assertEqual(row[4], "My Filters")
        self.assertEqual(len(self.call("filter_view_detail", new_id).rows), 4)
        with self.assertRaises(procs.ProcError):
            self.call("filter_set_properties", 424242, "x", "y", "LONG", 0)
        with self.assertRaises(procs.ProcError):
            self.call("work_filter_load", 12345)

    def test_history_config_in_the_columns(self):
        self.call("filter_history_config", 3, None, 255, "Y", "N")
        cols = self.call("filter_view_columns")
        at = {r[0]: r for r in cols.rows}
        self.assertEqual(at[3][-3:], ["Y", "N", 255])
        self.call("filter_history_config", 3, None, 255, "N", "DELETE")
        self.assertEqual(self.call("filter_view_columns").rows[2][-3:], ["", "", ""])


if __name__ == "__main__":
    unittest.main()
