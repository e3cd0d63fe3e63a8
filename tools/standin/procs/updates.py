"""File lists of the program's update check.

    GET /status?query=files&dir=bin&subs=Y&session=<id>     program files
    GET /status?query=files&dir=user&subs=N&session=<id>    the user's files
    GET /status?query=download&dir=bin&subs=Y               program files, no session
    GET /status?query=download&dir=<000042>&subs=N          a user's files, no session

The reply is one result set, a row per file: the server path (backslashes),
the size in bytes, the date YYYYMMDD of its modification time, and its
SHA-256. Program files live below FILES/bin (listed as \\bin\\...; the form
without a session lists them relative to bin), a user's files in
FILES/<workstation id as 6 digits> (listed as \\000042\\name; relative to that
folder without a session). The files themselves are fetched with the plain
GET /<path> of the stand-in. A file "<name>.sha256" beside a file replaces
the digest listed for it (tests use it to list a wrong one) and is not listed
itself.
"""
import hashlib
import os
import re
import sys
import time

from replies import ResultSet, format_sets

_SAFE_DIR = re.compile(r"^[A-Za-z0-9_]+$")


def _digest(path):
    side = path + ".sha256"
    if os.path.isfile(side):
        with open(side, encoding="latin-1") as f:
            return f.read().strip()
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(65536), b""):
            h.update(block)
    return h.hexdigest()


def file_rows(root, folder, subs, relative_to):
    """Rows for the files in root/folder (and below when subs)."""
    base = os.path.join(root, folder)
    rows = []
    if not os.path.isdir(base):
        return rows
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames.sort()
        if not subs:
            dirnames[:] = []
        for name in sorted(filenames):
            if name.endswith(".sha256"):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, relative_to).replace(os.sep, "\\")
            st = os.stat(full)
            rows.append(["\\" + rel, st.st_size, time.strftime("%Y%m%d", time.localtime(st.st_mtime)),
                         _digest(full)])
    return rows


def answer(handler, state, params):
    """Answers a file-list request; False when it is not one."""
    query = params.get("query")
    if query not in ("files", "download"):
        return False
    root = handler.files_root(state)
    folder = params.get("dir", "")
    subs = params.get("subs", "N").upper() == "Y"
    if query == "files":
        sid = params.get("session", "")
        with state.lock:
            user = state.sessions.get(sid)
        if user is None:
            handler.send_text(401, "invalid session\n")
            return True
        if folder == "user":
            folder = "%06d" % user["workstation_id"]
        elif folder != "bin":
            handler.send_text(400, "bad status request\n")
            return True
        relative_to = root
    else:
        if not _SAFE_DIR.match(folder):
            handler.send_text(400, "bad status request\n")
            return True
        relative_to = os.path.join(root, folder)
    rows = file_rows(root, folder, subs, relative_to)
    handler.send_text(200, format_sets([ResultSet(["file_name", "file_size", "file_date", "sha256"], rows)]))
    return True


def _install():
    for module in (sys.modules.get("__main__"), sys.modules.get("standin")):
        handler = getattr(module, "Handler", None)
        if handler is None or getattr(handler, "_file_lists", False):
            continue
        original = handler.dispatch
        parse_form = module.parse_form

        def dispatch(self, state, path, query, _original=original, _parse=parse_form):
            if path == "/status":
                params = _parse(query)
                if params.get("query") in ("files", "download"):
                    handled, _ = self.apply_faults(state, "status")
                    if handled or answer(self, state, params):
                        return
            _original(self, state, path, query)

        handler.dispatch = dispatch
        handler._file_lists = True


_install()
