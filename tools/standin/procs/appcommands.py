"""Procedures of the application's commands: work_list_tag_all.

work_list_tag_all(instance) puts every security of the price database into a
work-list instance of the session (in symbol order, replacing what it held)
and answers with the instance table, as the other work-list procedures do.
"""
from procs import procedure
from procs.worklists import _list_id, _ready, add_items, clear_items, instance_table, touch


@procedure("work_list_tag_all")
def work_list_tag_all(ctx, list_id):
    _ready(ctx.db)
    lid = _list_id(list_id)
    touch(ctx, lid)
    clear_items(ctx, lid)
    symbols = [(r[0].upper(), "us") for r in ctx.db.execute("SELECT symbol FROM securities ORDER BY symbol")]
    add_items(ctx, lid, symbols)
    return instance_table(ctx)
