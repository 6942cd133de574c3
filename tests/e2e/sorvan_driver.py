"""Drives the real program headless, the way a learner would use it.

The program reads its keys from standard input (--keys=-) and prints the
screen's text when asked ({dump}); the driver reads each dump, decides what to
type next and checks what the learner would see. Chinese is typed through the
program's own composer: the code letters of a character (found with the
sorvan-table tool in the built code table) and the digit of its candidate.

The harnesses find the programs and directories in the environment, as CTest
sets them: SORVAN (the program), SORVAN_TABLE_TOOL, SORVAN_DATA (the built data
files) and SORVAN_WORK (a scratch directory of their own).
"""

import os
import select
import subprocess
import time
import unittest


def setting(name):
    """A path the harness was given, or the test is skipped without it."""
    value = os.environ.get(name)
    if not value:
        raise unittest.SkipTest("%s is not set; run the end-to-end tests through ctest" % name)
    return value


def columns_of(text):
    """Columns a text takes on the screen: two for a Chinese character."""
    return sum(2 if ord(c) > 0x7F else 1 for c in text)


def slice_from(text, columns):
    """The text from the given column on."""
    n = 0
    for i, c in enumerate(text):
        if n >= columns:
            return text[i:]
        n += 2 if ord(c) > 0x7F else 1
    return ""


class Screen:
    """One {dump}: runs of text with their pixel row and text column."""

    def __init__(self, header, runs):
        self.header = header  # "--- screen W H PROFILE ---"
        self.runs = runs      # [(y, x, text)]

    @classmethod
    def parse(cls, header, lines):
        """The screen of a dump's header line and its "Y X TEXT" lines."""
        runs = []
        for line in lines:
            y, x, text = line.split(" ", 2)
            runs.append((int(y), int(x), text))
        return cls(header, runs)

    def __str__(self):
        return "\n".join([self.header] + ["%d %d %s" % r for r in self.runs])

    @property
    def profile(self):
        return int(self.header.split()[4])

    def text(self):
        return "\n".join(t for _, _, t in self.runs)

    def has(self, text):
        return any(text in t for _, _, t in self.runs)

    def find(self, text):
        for y, x, t in self.runs:
            i = t.find(text)
            if i >= 0:
                return y, x + columns_of(t[:i])
        return None

    def rows(self):
        """Text of each pixel row, runs joined with blanks by column."""
        out = {}
        for y, x, t in sorted(self.runs):
            line = out.get(y, "")
            width = columns_of(line)
            if x - 1 > width:
                line += " " * (x - 1 - width)
            out[y] = line + t
        return out

    def text_at(self, y, x):
        """The run that starts at (y, x), or the part of a row from column x."""
        for ry, rx, t in self.runs:
            if ry == y and rx <= x < rx + columns_of(t):
                return slice_from(t, x - rx)
        return None


class Table:
    """Answers which keys type a text, from the built code table."""

    def __init__(self, tool, table_file, symbol_sources=()):
        self.tool = tool
        self.file = table_file
        self._code = {}
        self._list = {}
        # The reverse lookup does not search key a (symbols): their codes
        # come from the table's source lines.
        for path in symbol_sources:
            with open(path, encoding="utf-8") as source:
                for line in source:
                    if line.startswith("a") and "\t" in line:
                        code, text = line.rstrip("\n").split("\t")[:2]
                        self._code.setdefault(text, code)

    def _run(self, *args):
        r = subprocess.run([self.tool] + list(args), capture_output=True, text=True, timeout=60)
        return r.returncode, r.stdout

    def code(self, text):
        if text not in self._code:
            rc, out = self._run("code", self.file, text)
            self._code[text] = out.strip() if rc == 0 else None
        return self._code[text]

    def candidates(self, code):
        if code not in self._list:
            _, out = self._run("lookup", self.file, code)
            self._list[code] = [line.split("\t")[0] for line in out.splitlines()]
        return self._list[code]

    def section(self, key):
        _, out = self._run("section", self.file, key)
        return out.splitlines()

    def keys_for(self, text):
        """Keys that make the composer deliver `text` (a character or word group)."""
        code = self.code(text)
        if code is None:
            raise AssertionError("no code for %r" % text)
        cands = self.candidates(code)
        index = cands.index(text)
        if len(code) == 4 and len(cands) == 1:
            return code  # the fourth key commits a single candidate at once
        # Pages fill while the running width (bytes + 3 per candidate) stays
        # within 50, as the prompt line lays them out.
        page_start, keys = 0, code
        while True:
            width, n = 0, 0
            while page_start + n < len(cands):
                width += 2 * len(cands[page_start + n]) + 3
                if width > 50:
                    break
                n += 1
            if index < page_start + n:
                return keys + str((index - page_start + 1) % 10)
            page_start += n
            keys += "."


class Program:
    """One headless run of the program. Every read has a deadline: a program
    that hangs is killed and the read fails, instead of blocking the test
    until CTest's own limit."""

    def __init__(self, exe, adapter, data_dir, tone_log=None, shots=None, key_ms=None, extra=()):
        args = [exe, "--headless", "--adapter=" + adapter, "--data-dir=" + data_dir, "--keys=-"]
        args += list(extra)
        if tone_log:
            args.append("--tone-log=" + tone_log)
        if shots:
            args.append("--shots=" + shots)
        if key_ms:
            args.append("--key-ms=%d" % key_ms)
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        self.console = []  # what the system printed outside the dumps
        self._pending = b""

    def type(self, script):
        self.proc.stdin.write(script.encode("utf-8"))
        self.proc.stdin.flush()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                stream.close()
            except (BrokenPipeError, ValueError):
                pass

    def _stderr(self):
        """What the program wrote to standard error, once it has ended."""
        if self.proc.stderr.closed:
            return ""
        return self.proc.stderr.read().decode("utf-8", "replace")

    def _read_line(self, deadline, what):
        """The next line of standard output, without its line end; None at
        the end of output. Past the deadline the program is killed."""
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            ready = select.select([self.proc.stdout], [], [], max(left, 0))[0] if left > 0 else []
            if not ready:
                self.kill()
                raise AssertionError("no %s within the time allowed; the program was killed" % what)
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                if not self._pending:
                    return None
                self._pending += b"\n"
                break
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        return line.decode("utf-8", "replace")

    def screen(self, timeout=30):
        """Asks for a dump and returns it as a Screen."""
        self.type("{dump}")
        deadline = time.monotonic() + timeout
        header, lines = None, []
        while True:
            line = self._read_line(deadline, "screen dump")
            if line is None:
                try:
                    status = self.proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.kill()
                    status = "killed"
                raise AssertionError("program ended before the dump; status %s; stderr: %s" % (
                    status, self._stderr()))
            if header is None:
                if line.startswith("--- screen "):
                    header = line
                else:
                    self.console.append(line)
            elif line == "--- end ---":
                return Screen.parse(header, lines)
            else:
                lines.append(line)

    def finish(self, timeout=60):
        """Closes the key stream and waits for the end; returns the status."""
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        deadline = time.monotonic() + timeout
        while True:
            line = self._read_line(deadline, "end of the run")
            if line is None:
                break
            self.console.append(line)
        try:
            status = self.proc.wait(timeout=max(deadline - time.monotonic(), 1))
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the program did not end; it was killed")
        self.proc.stdout.close()
        self.proc.stderr.close()
        return status


class MenuBar:
    """Where the menu bar is, so the driver can choose any command."""

    HEADS = [("教程", 7), ("练习", 3), ("测试", 2), ("用户管理", 5), ("选项", 2), ("帮助", 2),
             ("退出", 0)]
    # command id -> (head, item)
    COMMANDS = {1: (0, 0), 2: (0, 1), 3: (0, 2), 4: (0, 3), 5: (0, 4), 6: (0, 5), 7: (0, 6),
                8: (1, 0), 9: (1, 1), 10: (1, 2), 11: (2, 0), 12: (2, 1),
                13: (3, 0), 14: (3, 1), 15: (3, 2), 16: (3, 3), 17: (3, 4),
                18: (4, 0), 19: (4, 1), 20: (5, 0), 21: (5, 1), 22: (6, 0)}

    def __init__(self):
        self.head = 0
        self.open = False
        self.items = [0] * 7

    def keys_for(self, command):
        head, item = self.COMMANDS[command]
        keys = ""
        if self.open:
            keys += "{Esc}"
            self.open = False
        step = (head - self.head) % 7
        keys += "{Right}" * step if step <= 3 else "{Left}" * (7 - step)
        self.head = head
        if self.HEADS[head][1] == 0:
            return keys + "{Enter}"
        keys += "{Enter}"  # opens the pull-down at its remembered item
        n = self.HEADS[head][1]
        down = (item - self.items[head]) % n
        keys += "{Down}" * down
        self.items[head] = item
        self.open = True  # stays open after a command is chosen
        return keys + "{Enter}"


def read_bytes(path):
    """A file's bytes, b"" when there is none."""
    if not os.path.exists(path):
        return b""
    with open(path, "rb") as f:
        return f.read()


def read_records(path):
    """The records of user.tst: [(name, zylx, dzlx, czlx, zhcs, zycs)]."""
    data = read_bytes(path)
    out = []
    for k in range(len(data) // 31):
        rec = data[31 * k:31 * k + 31]
        name = rec[:20].decode("gb2312").rstrip(" ")
        vals = [int.from_bytes(rec[21 + 2 * i:23 + 2 * i], "little", signed=True) for i in range(5)]
        out.append(tuple([name] + vals))
    return out
