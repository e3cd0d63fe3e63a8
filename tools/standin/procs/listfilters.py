"""The document sets: doc_view_sets. The work filter is in procs/workfilter.py."""
from procs import ResultSet, procedure

_SETS = [(1, "My Lists", "list"), (2, "Sector Lists", "list"), (1, "My Filters", "filter"),
         (1, "My Reports", "report"), (1, "My Models", "model"), (1, "My Attachments", "attachment")]


@procedure("doc_view_sets")
def doc_view_sets(ctx):
    return ResultSet(["set_id", "set_desc", "doc_type"], _SETS)
