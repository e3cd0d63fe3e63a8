"""Diagnostic procedures: they show what the stand-in received."""
from procs import ResultSet, Update, procedure


def _type(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "int"
    if isinstance(value, int):
        return "int"
    if isinstance(value, float):
        return "float"
    return "string"


@procedure("echo_args")
def echo_args(ctx, *args):
    """One row per argument: its number, its value and its type. The value
    stands in the middle column so a text-form reader keeps its line breaks."""
    return ResultSet(["arg_no", "arg_value", "arg_type"],
                     [[i, "" if a is None else a, _type(a)] for i, a in enumerate(args)])


@procedure("echo_insert")
def echo_insert(ctx, value):
    """An update whose reply is insert_id=<value>; (or a one-cell set when
    it is not sent in the update form)."""
    return Update(int(value))
