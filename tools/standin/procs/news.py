"""News sources of the headline server: get_vendors and get_categories, and
the news columns of get_codes (core.py), from a small fixed catalogue.

Vendor 1 is the code table 1 of the generated database (its codes are news
categories such as "Earnings"); each of its codes belongs to one of two
categories. Vendor 7, which has no generated code table, has a category
and codes of its own; a row with an
empty or "<null>" description and a code of a category the vendor does not
have show what a client must drop. A vendor id of 0 and a repeated vendor
are there for the same reason.
"""
from procs import ResultSet, procedure

VENDORS = [(1, "KESTRO Newswire"), (7, "Market Wire"), (1, "KESTRO Newswire"), (0, "Unknown")]
CATEGORIES = {1: [(101, "Companies"), (102, "Economy & Markets")], 7: [(201, "Wire Stories")]}
# Vendor 7 own codes: (category_id, code_id, code_name, code_desc).
EXTRA_CODES = {7: [(201, 1, "MW-TOP", "Top Stories"), (201, 2, "MW-FX", "Currencies"),
                   (201, 3, "MW-NUL", "<null>"), (201, 4, "MW-EMPTY", ""), (999, 5, "MW-LOST", "Lost Category")]}


@procedure("get_vendors")
def get_vendors(ctx):
    return ResultSet(["vendor_id", "vendor_desc"], [list(v) for v in VENDORS])


@procedure("get_categories")
def get_categories(ctx, vendor):
    rows = CATEGORIES.get(int(vendor or 0), [])
    return ResultSet(["category_id", "category_name"], [list(r) for r in rows])


def news_columns(table, code, name):
    """The news columns of a code table row: (category_id, code_id, code_name)."""
    if int(table or 0) == 1:
        return (101 if code <= 5 else 102, code, name.upper().replace(" ", "-"))
    return (0, code, name)


def extra_rows(table):
    """Rows of a news vendor that has no generated code table."""
    return EXTRA_CODES.get(int(table or 0), [])
