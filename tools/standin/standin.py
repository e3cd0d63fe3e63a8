#!/usr/bin/env python3
"""Stand-in for the maker's HTTP servers, for tests and the demo.

Listens on a loopback port and answers the program's requests with replies
in the servers' result-set grammar, from a SQLite database generated from a
seed. See tools/README.md for the endpoints and options.
"""
import argparse
import http.server
import json
import os
import re
import secrets
import select
import shutil
import signal
import socket
import sqlite3
import sys
import tempfile
import threading
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dbgen  # noqa: E402
import procs  # noqa: E402
from callparse import Call, CallError, parse_call  # noqa: E402
from replies import ResultSet, error_reply, format_reply, format_sets  # noqa: E402

SCOPES = ("iproc", "login", "logout", "status", "upload", "download", "any")
REDACTED = "***"
LOGON_ID_BASE = 1000000  # a user's logon id is this plus the user's number


_HEX = b"0123456789abcdefABCDEF"


def unquote(text):
    """Percent-decoding without turning '+' into a blank; bytes kept 1:1."""
    raw = text.encode("latin-1", "replace")
    out = bytearray()
    i = 0
    while i < len(raw):
        if raw[i] == 0x25 and i + 2 < len(raw) and raw[i + 1] in _HEX and raw[i + 2] in _HEX:
            out.append(int(raw[i + 1:i + 3].decode("ascii"), 16))
            i += 3
        else:
            out.append(raw[i])
            i += 1
    return out.decode("latin-1")


def parse_form(text):
    """name=value pairs split at '&' and decoded; the first of a name wins."""
    values = {}
    for part in text.split("&"):
        if not part:
            continue
        name, _, value = part.partition("=")
        values.setdefault(unquote(name), unquote(value))
    return values


def redact(text):
    """Hides password values of a query or form text."""
    parts = []
    for part in text.split("&"):
        name, eq, _ = part.partition("=")
        parts.append(name + eq + REDACTED if eq and unquote(name).lower() in ("pwd", "password") else part)
    return "&".join(parts)


class FaultRule:
    """One fault: scope:action[=value][:count=N][:method=M][:server=S]."""

    def __init__(self, spec):
        fields = spec.strip().split(":")
        if len(fields) < 2 or fields[0] not in SCOPES:
            raise ValueError("fault '%s': scope must be one of %s" % (spec, ", ".join(SCOPES)))
        self.scope = fields[0]
        action, _, value = fields[1].partition("=")
        if action not in ("delay", "status", "drop", "refuse", "truncate", "stall", "rows", "cols", "endless"):
            raise ValueError("fault '%s': action must be delay, status, drop, refuse, truncate, stall, rows, cols "
                             "or endless" % spec)
        self.action = action
        if action == "delay":
            self.value = float(value)
        elif action == "status":
            self.value = int(value or 500)
        elif action in ("rows", "cols"):
            self.value = int(value)
        elif action == "endless":
            self.value = int(value or 0)  # bytes a second; 0: as fast as the connection takes them
        else:
            self.value = None
        self.count = -1
        self.method = None
        self.server = None
        for extra in fields[2:]:
            key, _, v = extra.partition("=")
            if key == "count":
                self.count = int(v)
            elif key == "method":
                self.method = v.upper()
            elif key == "server":
                self.server = v
            else:
                raise ValueError("fault '%s': unknown option '%s'" % (spec, key))

    def matches(self, scope, method, server=None):
        return (self.count != 0 and (self.scope == "any" or self.scope == scope) and
                (self.method is None or self.method == method) and
                (self.server is None or self.server == server))


class State:
    def __init__(self, args, db_path, work_dir):
        self.args = args
        self.work_dir = work_dir
        self.lock = threading.Lock()
        self.log_lock = threading.Lock()
        self.db = sqlite3.connect(db_path, check_same_thread=False)
        self.db_lock = threading.RLock()
        self.sessions = {}
        self.faults = [FaultRule(f) for f in args.fault]
        self.fault_generation = 0  # counts clear-faults, which release stalled requests
        self.log_file = open(args.log, "a", encoding="utf-8") if args.log else None
        self.port = 0
        self.host_rows = [parse_host_row(r) for r in args.host_row] if args.host_row else None
        self.logon_sets = parse_logon_sets(args.logon_sets)

    def host_table(self):
        """Rows (server_type, ip_address, ip_port_number) of the full logon reply."""
        if self.args.no_host_table:
            return []
        if self.host_rows is not None:
            return list(self.host_rows)
        return [[kind, "127.0.0.1", self.port] for kind in (13, 14, 19, 20, 21, 22, 23)]

    def take_faults(self, scope, method, server=None):
        taken = []
        with self.lock:
            for rule in self.faults:
                if rule.matches(scope, method, server):
                    if rule.count > 0:
                        rule.count -= 1
                    taken.append((rule.action, rule.value))
                    if rule.action in ("status", "drop", "truncate", "stall", "endless"):
                        break
        return taken

    def stall_released(self, rule_count):
        """True once the faults were cleared since a stall began."""
        with self.lock:
            return self.fault_generation != rule_count

    def log(self, entry):
        if not self.log_file:
            return
        line = json.dumps(entry, ensure_ascii=True, sort_keys=True)
        with self.log_lock:
            self.log_file.write(line + "\n")
            self.log_file.flush()

    def user_by_email(self, email):
        with self.db_lock:
            row = self.db.execute("SELECT user_id, email, name, salt, pwd_hash, rounds, workstation_id, "
                                  "real_time_enabled FROM users WHERE email = ? COLLATE NOCASE",
                                  (email,)).fetchone()
        if not row:
            return None
        keys = ("user_id", "email", "name", "salt", "pwd_hash", "rounds", "workstation_id", "real_time_enabled")
        return dict(zip(keys, row))

    def user_by_wid(self, wid):
        with self.db_lock:
            row = self.db.execute("SELECT email FROM users WHERE workstation_id = ?", (wid,)).fetchone()
        return self.user_by_email(row[0]) if row else None


def parse_host_row(text):
    """TYPE=ADDRESS[:PORT] (or TYPE ADDRESS PORT) as a host-table row."""
    text = text.strip()
    if "=" in text:
        kind, _, rest = text.partition("=")
        address, _, port = rest.rpartition(":") if ":" in rest else (rest, "", "")
    else:
        kind, address, port = (text.split() + ["", ""])[:3]
    if not kind.strip().lstrip("-").isdigit():
        raise ValueError("host row '%s': TYPE=ADDRESS[:PORT]" % text)
    return [int(kind), address.strip(), int(port) if port.strip().lstrip("-").isdigit() else ""]


LOGON_SETS = ("session", "workstation", "hosts")


def parse_logon_sets(text):
    sets = [s.strip().lower() for s in (text or "").split(",") if s.strip()]
    for s in sets:
        if s not in LOGON_SETS:
            raise ValueError("logon sets: each of %s" % ", ".join(LOGON_SETS))
    return sets


def add_user(state, spec):
    """Adds (or replaces) a user: {"email", "password", "workstation_id", "real_time_enabled"}."""
    email = str(spec["email"])
    password = str(spec["password"])
    salt = secrets.token_bytes(16)
    rounds = 2000
    with state.db_lock:
        state.db.execute("DELETE FROM users WHERE email = ? COLLATE NOCASE", (email,))
        state.db.execute("INSERT INTO users(email, name, salt, pwd_hash, rounds, workstation_id, real_time_enabled) "
                         "VALUES(?,?,?,?,?,?,?)",
                         (email, email, salt, dbgen.password_hash(password, salt, rounds), rounds,
                          int(spec.get("workstation_id", 0)), str(spec.get("real_time_enabled", "n"))))
        state.db.commit()


class Context:
    def __init__(self, state, user, server, update, session=None):
        self.state = state
        self.db = state.db
        self.user = user
        self.server = server
        self.update = update
        self.session = session  # the request's session id (None without one)


def evaluate(ctx, value):
    if isinstance(value, Call):
        func = procs.FUNCTIONS.get(value.name.lower())
        if func is None:
            raise procs.ProcError("Incorrect function name '%s'" % value.name)
        return func(ctx, *[evaluate(ctx, a) for a in value.args])
    return value


def run_call(state, text, user, server, update, session=None):
    """The reply text of one call (never raises)."""
    if not text.lower().startswith("wp_"):
        return error_reply("Incorrect procedure name: calls start with wp_")
    try:
        call = parse_call(text[3:])
    except CallError as e:
        return error_reply("Incorrect call syntax: %s" % e)
    handler = procs.PROCEDURES.get(call.name.lower())
    if handler is None:
        return error_reply("Incorrect procedure name 'wp_%s'" % call.name)
    ctx = Context(state, user, server, update, session)
    try:
        with state.db_lock:
            args = [evaluate(ctx, a) for a in call.args]
            try:
                result = handler(ctx, *args)
            except TypeError as e:
                if "positional argument" in str(e) or "required" in str(e):
                    raise procs.ProcError("Incorrect number of arguments for wp_%s" % call.name)
                raise
            state.db.commit()
        return format_reply(result, update)
    except procs.ProcError as e:
        return error_reply(str(e))
    except Exception as e:  # a fault of a procedure must not stop the server
        traceback.print_exc()
        return error_reply("Incorrect call: %s" % e.__class__.__name__)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "KestroStandin/1"

    def log_message(self, fmt, *args):  # quiet: the request log is the record
        if self.server.state.args.verbose:
            sys.stderr.write("standin: " + fmt % args + "\n")

    # ----- plumbing -----
    def send_text(self, status, text, content_type="text/plain; charset=windows-1252"):
        body = text.encode("latin-1", "replace")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.entry["status"] = status
        self.write_log()  # before the body: a client that has its reply finds its line
        if self.command != "HEAD":
            self.wfile.write(body)

    def write_log(self):
        if not self.logged:
            self.logged = True
            self.server.state.log(self.entry)

    def body_length(self):
        """The announced body length; None when it is not a number of 0 or more."""
        text = (self.headers.get("Content-Length") or "0").strip()
        return int(text) if text.isdigit() else None

    def read_body(self):
        length = self.body_length() or 0
        return self.rfile.read(length) if length > 0 else b""

    def refuse_body(self, state):
        """Refuses a body that is too large or has no usable length before
        anything of it is read; True when the request was answered."""
        length = self.body_length()
        if length is None:
            self.close_connection = True
            self.send_text(400, "bad Content-Length\n")
            return True
        if length > state.args.max_body:
            self.entry["body"] = "<%d bytes refused>" % length
            self.close_connection = True
            self.send_text(413, "request body too large\n")
            return True
        return False

    def split_path(self):
        raw_path, _, query = self.path.partition("?")
        prefix = self.server.state.args.prefix
        path = raw_path
        if prefix and not raw_path.startswith("/_standin/"):
            if not (raw_path == prefix or raw_path.startswith(prefix + "/")):
                return None, query
            path = raw_path[len(prefix):] or "/"
        return path, query

    def handle_any(self):
        state = self.server.state
        path, query = self.split_path()
        self.entry = {"time": round(time.time(), 3), "method": self.command,
                      "path": self.path.partition("?")[0] + ("?" + redact(query) if query else "")}
        self.logged = False
        self.truncate = False
        self.announce_rows = None
        self.announce_cols = None
        try:
            if "%00" in self.path.partition("?")[0]:
                # A NUL byte in a path is never a file name: refused, not cut off.
                self.close_connection = True
                self.send_text(400, "bad path\n")
                return
            self.dispatch(state, path, query)
        finally:
            self.write_log()

    def apply_faults(self, state, scope, server=None):
        """Applies the faults of `scope` (and the request's server value); returns (handled, refuse)."""
        refuse = False
        for action, value in state.take_faults(scope, self.command, server):
            if action == "delay":
                time.sleep(value)
            elif action == "refuse":
                refuse = True
            elif action == "status":
                self.entry["fault"] = "status"
                self.send_text(value, "fault\n")
                return True, refuse
            elif action == "truncate":
                self.entry["fault"] = "truncate"
                self.truncate = True
            elif action == "rows":
                self.entry["fault"] = "rows"
                self.announce_rows = value
            elif action == "cols":
                self.entry["fault"] = "cols"
                self.announce_cols = value
            elif action == "endless":
                self.entry["fault"] = "endless"
                self.endless(state, value)
                return True, refuse
            elif action == "stall":
                self.entry["fault"] = "stall"
                self.entry["status"] = 0
                self.write_log()
                self.stall(state)
                return True, refuse
            elif action == "drop":
                self.entry["fault"] = "drop"
                self.entry["status"] = 0
                self.write_log()
                self.close_connection = True
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                return True, refuse
        return False, refuse

    def stall(self, state):
        """Keeps the request unanswered until the client gives up or the faults are cleared."""
        with state.lock:
            generation = state.fault_generation
        self.close_connection = True
        while not state.stall_released(generation):
            try:
                readable, _, _ = select.select([self.connection], [], [], 0.2)
                if readable and not self.connection.recv(1, socket.MSG_PEEK):
                    return  # the client closed its end
            except (OSError, ValueError):
                return

    def endless(self, state, rate):
        """Answers 200 with a result set that announces 2147483647 rows and
        sends rows without end (`rate` bytes a second, 0: as fast as they are
        taken) until the client closes the connection or the faults are
        cleared. The reply has no length: it would end with the connection."""
        with state.lock:
            generation = state.fault_generation
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=windows-1252")
        self.send_header("Connection", "close")
        self.end_headers()
        self.entry["status"] = 200
        self.write_log()
        row = b"ENDLESS~1.00~2.00~3.00~4.00~100000\n"
        block = row * (65536 // len(row))
        try:
            self.wfile.write(b"result_set=0;delimiter=~;field_count=6;row_count=2147483647;\n"
                             b"symbol~open~high~low~close~volume\n")
            sent = 0
            start = time.monotonic()
            while not state.stall_released(generation):
                piece = block if rate <= 0 else block[:max(len(row), min(len(block), rate // 20))]
                self.wfile.write(piece)
                sent += len(piece)
                if rate > 0:
                    ahead = sent / rate - (time.monotonic() - start)
                    if ahead > 0:
                        time.sleep(ahead)
        except (OSError, ValueError):
            pass  # the client gave up

    def dispatch(self, state, path, query):
        if path is None:
            self.send_text(404, "not found\n")
            return
        if path.startswith("/_standin/"):
            self.control(state, path[len("/_standin/"):])
            return
        params = parse_form(query)
        body = b""
        if self.command in ("POST", "PUT"):
            if self.refuse_body(state):
                return
            body = self.read_body()
        if path == "/iproc":
            scope = "iproc"
        elif path == "/login" or (path == "/" and params.get("cmd") == "login"):
            scope = "login"
        elif path in ("/logout", "/status", "/upload"):
            scope = path[1:]
        else:
            scope = "download"
        if self.command == "POST" and scope != "login":
            self.entry["body"] = redact(body.decode("latin-1"))
        if scope == "iproc":  # logged also when a fault answers it
            self.entry["call"] = params.get("query", "")
            self.entry["server"] = params.get("server", "")
        handled, refuse = self.apply_faults(state, scope, params.get("server"))
        if handled:
            return
        if scope == "iproc":
            self.iproc(state, params)
        elif scope == "login":
            form = dict(params)
            if self.command == "POST":
                text = body.decode("latin-1")
                self.entry["body"] = redact(text)
                form.update(parse_form(text))
            self.login(state, form, refuse)
        elif scope == "logout":
            with state.lock:
                state.sessions.pop(params.get("session", ""), None)
            self.send_text(200, "logged_out\n")
        elif scope == "status":
            email = params.get("email", "")
            if params.get("query") == "password" and email:
                self.send_text(200, "Your password will be sent to %s\n" % email)
            else:
                self.send_text(400, "bad status request\n")
        elif scope == "upload":
            self.upload(state, params, body)
        else:
            self.download(state, path)

    # ----- endpoints -----
    def session_user(self, state, params):
        """(user, ok): the session's user; ok is False for an unknown session."""
        sid = params.get("session")
        if sid:
            with state.lock:
                user = state.sessions.get(sid)
            return user, user is not None
        wid = params.get("WID")
        if wid is not None:
            # Naming a workstation proves nothing: only a stand-in started
            # with --allow-workstation-id takes it in place of a session.
            if not state.args.allow_workstation_id or state.args.require_session:
                return None, False
            return (state.user_by_wid(int(wid)) if wid.lstrip("-").isdigit() else None), True
        if state.args.require_session:
            return None, False
        return None, True

    def iproc(self, state, params):
        text = params.get("query", "")
        self.entry["call"] = text
        self.entry["server"] = params.get("server", "")
        if "session" in params:
            self.entry["session"] = params["session"]
        update = params.get("RT") == "0"
        if update:
            self.entry["update"] = True
        user, ok = self.session_user(state, params)
        if not ok:
            self.send_text(401, "invalid session\n")
            return
        reply = run_call(state, text, user, params.get("server", ""), update, params.get("session"))
        if self.announce_rows is not None:
            # Every set's header announces that many rows; the rows sent stay.
            reply = re.sub(r"(?m)^(result_set=\d+;delimiter=.;field_count=\d+;)row_count=\d+;",
                           lambda m: m.group(1) + "row_count=%d;" % self.announce_rows, reply)
        if self.announce_cols is not None:
            # Every set's header announces that many columns; the names and
            # cells sent stay.
            reply = re.sub(r"(?m)^(result_set=\d+;delimiter=.;)field_count=\d+;",
                           lambda m: m.group(1) + "field_count=%d;" % self.announce_cols, reply)
        self.send_text(200, reply)

    def login(self, state, form, refuse):
        email = form.get("user", "")
        password = form.get("pwd", "")
        self.entry["user"] = email
        user = state.user_by_email(email) if email else None
        ok = (user is not None and not refuse and
              secrets.compare_digest(dbgen.password_hash(password, user["salt"], user["rounds"]), user["pwd_hash"]))
        full = "loc" in form
        with state.lock:
            wanted = list(state.logon_sets) if full else ["session"]
            host_rows = state.host_table() if full else []
        sets = []
        if not ok:
            self.entry["logon"] = "refused"
            if "session" in wanted or "workstation" not in wanted:
                sets.append(ResultSet(["logon response", "session"], [["Invalid Email Address or Password", ""]]))
            if "workstation" in wanted:
                sets.append(ResultSet(["workstation_id", "app_instance", "logon_id", "real_time_enabled"],
                                      [[0, 0, 0, "n"]]))
            self.send_text(200, format_sets(sets))
            return
        sid = secrets.token_hex(16)
        with state.lock:
            state.sessions[sid] = user
        self.entry["logon"] = "accepted"
        if "session" in wanted:
            sets.append(ResultSet(["logon response", "session"], [["logon_accepted", sid]]))
        if "workstation" in wanted:  # a full logon also gets the user's numbers
            sets.append(ResultSet(["workstation_id", "app_instance", "logon_id", "real_time_enabled"],
                                  [[user["workstation_id"], 1, LOGON_ID_BASE + user["user_id"],
                                    user["real_time_enabled"]]]))
        if "hosts" in wanted and host_rows:
            sets.append(ResultSet(["server_type", "ip_address", "ip_port_number"], host_rows))
        self.send_text(200, format_sets(sets))

    def upload(self, state, params, body):
        if self.command != "PUT":
            self.send_text(405, "PUT only\n")
            return
        user, ok = self.session_user(state, params)
        name = os.path.basename(params.get("datafile", "").replace("\\", "/"))
        folder = os.path.basename(params.get("dir_map", "public_user").replace("\\", "/")) or "public_user"
        self.entry["body"] = "<%d bytes>" % len(body)
        # Public files land where their public address points:
        # /<workstation id>/[<folder>/]<name> below the files folder.
        sub = os.path.basename(params.get("folder", "").replace("\\", "/")) if folder == "public_user" else folder
        if not ok or not name or name in (".", "..") or sub in (".", ".."):
            self.send_text(401 if not ok else 400, "upload refused\n")
            return
        owner = "%06d" % (user["workstation_id"] if user else 0)
        home = os.path.realpath(os.path.join(self.files_root(state), owner))
        target = os.path.realpath(os.path.join(home, sub))
        path = os.path.realpath(os.path.join(target, name))
        # Every upload stays inside the user's own folder, whatever links
        # the folder holds.
        if not (target == home or target.startswith(home + os.sep)) or not path.startswith(home + os.sep):
            self.send_text(400, "upload refused\n")
            return
        os.makedirs(target, exist_ok=True)
        with open(path, "wb") as f:
            f.write(body)
        self.send_text(200, "OK\n")

    @staticmethod
    def files_root(state):
        return os.path.realpath(state.args.files_dir or os.path.join(state.work_dir, "files"))

    def download(self, state, path):
        root = self.files_root(state)
        full = os.path.realpath(os.path.join(root, unquote(path).lstrip("/")))
        if self.command != "GET" or not full.startswith(root + os.sep) or not os.path.isfile(full):
            self.send_text(404, "not found\n")
            return
        with open(full, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.entry["status"] = 200
        self.write_log()
        if self.truncate:  # the announced length, but only half the bytes
            data = data[:len(data) // 2]
            self.close_connection = True
        chunk = state.args.download_chunk
        if chunk <= 0:
            self.wfile.write(data)
        else:
            try:
                self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            except OSError:
                pass
            for at in range(0, len(data), chunk):
                self.wfile.write(data[at:at + chunk])
                self.wfile.flush()
        if self.truncate:
            self.wfile.flush()
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def control(self, state, what):
        if self.command == "POST" and self.refuse_body(state):
            return
        body = self.read_body().decode("utf-8") if self.command == "POST" else ""
        self.entry["control"] = what
        try:
            if what == "ping":
                self.send_text(200, "pong\n")
            elif what == "fault" and self.command == "POST":
                rules = [FaultRule(line) for line in body.splitlines() if line.strip()]
                with state.lock:
                    state.faults.extend(rules)
                self.send_text(200, "ok\n")
            elif what == "clear-faults" and self.command == "POST":
                with state.lock:
                    state.faults = []
                    state.fault_generation += 1
                self.send_text(200, "ok\n")
            elif what == "host-table" and self.command == "POST":
                rows = [parse_host_row(line) for line in body.splitlines() if line.strip()]
                with state.lock:
                    state.host_rows = rows
                self.send_text(200, "ok\n")
            elif what == "logon-sets" and self.command == "POST":
                sets = parse_logon_sets(body)
                with state.lock:
                    state.logon_sets = sets
                self.send_text(200, "ok\n")
            elif what == "add-user" and self.command == "POST":
                add_user(state, json.loads(body))
                self.send_text(200, "ok\n")
            elif what == "expire-sessions" and self.command == "POST":
                with state.lock:
                    state.sessions.clear()
                self.send_text(200, "ok\n")
            else:
                self.send_text(404, "unknown control\n")
        except ValueError as e:
            self.send_text(400, "%s\n" % e)

    do_GET = do_POST = do_PUT = do_HEAD = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def default_cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "palvenor-standin")


def main(argv=None):
    p = argparse.ArgumentParser(description="Stand-in for the program's servers (loopback only).")
    p.add_argument("--port", type=int, default=0, help="port to listen on (0: a free one)")
    p.add_argument("--bind", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--port-file", help="write the port to this file once listening")
    p.add_argument("--seed", type=int, default=1, help="seed of the generated database (default 1)")
    p.add_argument("--cache-dir", default=default_cache_dir(), help="folder of the generated databases")
    p.add_argument("--work-dir", help="folder of this instance's database copy and uploads (default: temporary)")
    p.add_argument("--files-dir", help="folder served for downloads (default: WORK/files)")
    p.add_argument("--prefix", default="", help="path prefix in front of every endpoint, e.g. /api")
    p.add_argument("--log", help="append one JSON line per request to this file")
    p.add_argument("--fault", action="append", default=[],
                   help="SCOPE:ACTION[=VALUE][:count=N][:method=M][:server=S]; SCOPE iproc|login|logout|status|upload|download|any, "
                        "ACTION delay=SECONDS|status=CODE|drop|refuse|truncate|stall|rows=N|cols=N")
    p.add_argument("--require-session", action="store_true", help="refuse calls without a session (401)")
    p.add_argument("--allow-workstation-id", action="store_true",
                   help="take WID=<workstation id> without a session as the user (refused with 401 by default)")
    p.add_argument("--max-body", type=int, default=64 * 1024 * 1024,
                   help="largest request body in bytes (default 64 MiB); a larger one is refused with 413 unread")
    p.add_argument("--advertise-hosts", action="store_true",
                   help="(the default) the full logon reply's host table points every server kind at this stand-in")
    p.add_argument("--no-host-table", action="store_true", help="the full logon reply carries no host table")
    p.add_argument("--host-row", action="append", default=[],
                   help="TYPE=ADDRESS[:PORT], repeatable: the host table's rows instead of this stand-in's own")
    p.add_argument("--logon-sets", default="session,workstation,hosts",
                   help="result sets of a full logon reply, of session, workstation, hosts (default: all three)")
    p.add_argument("--download-chunk", type=int, default=0,
                   help="send downloads in writes of this many bytes (0: at once)")
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args(argv)
    if args.prefix and not args.prefix.startswith("/"):
        args.prefix = "/" + args.prefix
    args.prefix = args.prefix.rstrip("/")

    procs.load_all()
    cached = dbgen.cached_database(args.cache_dir, args.seed)
    own_work = args.work_dir is None
    work_dir = tempfile.mkdtemp(prefix="standin-") if own_work else args.work_dir
    os.makedirs(work_dir, exist_ok=True)
    db_path = os.path.join(work_dir, "standin.sqlite")
    shutil.copyfile(cached, db_path)

    state = State(args, db_path, work_dir)
    server = Server((args.bind, args.port), Handler)
    server.state = state
    state.port = server.server_address[1]

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % state.port)
        os.replace(tmp, args.port_file)
    print("STANDIN PORT %d" % state.port, flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
        state.db.close()
        if own_work:
            shutil.rmtree(work_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
