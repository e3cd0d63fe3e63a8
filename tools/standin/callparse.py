"""Parser of stored-procedure call texts.

A call is a name followed by an argument list in parentheses:

    get_dates(13000,NULL)
    lookup('User Bookmarks')
    view_quotes(fn_security_id('IBM',NULL),0,0,20240102,'D',300,1)

Arguments are quoted strings (single or double quotes, with the backslash
escapes \\0 \\b \\t \\n \\r \\Z \\' \\" \\\\ and a doubled quote standing for one
quote), numbers, NULL (any case) and nested calls. A call without an argument
list (``view_things``) has no arguments. Anything else raises CallError.
"""


class CallError(Exception):
    """A call text that does not follow the grammar."""


class Call:
    __slots__ = ("name", "args")

    def __init__(self, name, args):
        self.name = name
        self.args = args

    def __repr__(self):
        return "Call(%r, %r)" % (self.name, self.args)

    def __eq__(self, other):
        return isinstance(other, Call) and self.name == other.name and self.args == other.args


_ESCAPES = {"0": "\0", "b": "\b", "t": "\t", "n": "\n", "r": "\r", "Z": "\x1a"}
_NAME_START = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_")
_NAME_REST = _NAME_START | set("0123456789.$")
_MAX_DEPTH = 16


class _Parser:
    def __init__(self, text):
        self.text = text
        self.pos = 0

    def error(self, what):
        raise CallError("%s at position %d" % (what, self.pos))

    def skip_blanks(self):
        t = self.text
        while self.pos < len(t) and t[self.pos] in " \t\r\n":
            self.pos += 1

    def peek(self):
        self.skip_blanks()
        return self.text[self.pos] if self.pos < len(self.text) else ""

    def name(self):
        self.skip_blanks()
        start = self.pos
        t = self.text
        if self.pos >= len(t) or t[self.pos] not in _NAME_START:
            self.error("a name expected")
        while self.pos < len(t) and t[self.pos] in _NAME_REST:
            self.pos += 1
        return t[start:self.pos]

    def call(self, depth):
        if depth > _MAX_DEPTH:
            self.error("calls nested too deeply")
        name = self.name()
        args = []
        if self.peek() == "(":
            self.pos += 1
            if self.peek() == ")":
                self.pos += 1
                return Call(name, args)
            while True:
                args.append(self.value(depth))
                c = self.peek()
                self.pos += 1
                if c == ",":
                    continue
                if c == ")":
                    break
                self.pos -= 1
                self.error("',' or ')' expected")
        return Call(name, args)

    def string(self):
        t = self.text
        quote = t[self.pos]
        self.pos += 1
        out = []
        while True:
            if self.pos >= len(t):
                self.error("unterminated string")
            c = t[self.pos]
            if c == "\\":
                if self.pos + 1 >= len(t):
                    self.error("unterminated string")
                e = t[self.pos + 1]
                out.append(_ESCAPES.get(e, e))
                self.pos += 2
            elif c == quote:
                if self.pos + 1 < len(t) and t[self.pos + 1] == quote:
                    out.append(quote)
                    self.pos += 2
                else:
                    self.pos += 1
                    return "".join(out)
            else:
                out.append(c)
                self.pos += 1

    def number(self):
        t = self.text
        start = self.pos
        if t[self.pos] in "+-":
            self.pos += 1
        digits = 0
        while self.pos < len(t) and t[self.pos].isdigit():
            self.pos += 1
            digits += 1
        is_float = False
        if self.pos < len(t) and t[self.pos] == ".":
            is_float = True
            self.pos += 1
            while self.pos < len(t) and t[self.pos].isdigit():
                self.pos += 1
                digits += 1
        if digits == 0:
            self.error("a number expected")
        if self.pos < len(t) and t[self.pos] in "eE":
            is_float = True
            self.pos += 1
            if self.pos < len(t) and t[self.pos] in "+-":
                self.pos += 1
            if self.pos >= len(t) or not t[self.pos].isdigit():
                self.error("an exponent expected")
            while self.pos < len(t) and t[self.pos].isdigit():
                self.pos += 1
        text = t[start:self.pos]
        return float(text) if is_float else int(text)

    def value(self, depth):
        c = self.peek()
        if c in ("'", '"'):
            return self.string()
        if c and (c.isdigit() or c in "+-."):
            return self.number()
        if c in _NAME_START:
            save = self.pos
            word = self.name()
            if word.upper() == "NULL" and self.peek() != "(":
                return None
            self.pos = save
            return self.call(depth + 1)
        self.error("a value expected")


def parse_call(text):
    """Parses one call text into a Call; raises CallError."""
    if not isinstance(text, str) or not text.strip():
        raise CallError("empty call")
    p = _Parser(text)
    call = p.call(0)
    p.skip_blanks()
    if p.pos < len(text) and text[p.pos] == ";":
        p.pos += 1
        p.skip_blanks()
    if p.pos != len(text):
        p.error("unexpected text after the call")
    return call
