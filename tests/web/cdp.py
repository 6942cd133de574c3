"""Headless Chromium driven through its DevTools protocol over a pipe
(--remote-debugging-pipe: no port, no WebSocket), a static server for the
page on 127.0.0.1, and what the browser tests and the benchmark share: key
scripts typed as key events, the canvas read back and compared with PNG shots.
"""

import base64
import http.server
import json
import os
import re
import selectors
import shutil
import subprocess
import tempfile
import threading
import time

SKIPPED = 77


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Server:
    """The site directory on 127.0.0.1, a free port; every request is kept."""

    def __init__(self, root):
        self.requests = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": "application/wasm", ".js": "text/javascript"}

            def __init__(self, *a, **k):
                super().__init__(*a, directory=root, **k)

            def log_message(self, *args):
                server.requests.append(self.path)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class CdpError(Exception):
    pass


class Browser:
    """One headless Chromium with one page; commands go to that page."""

    def __init__(self, chromium, width=1024, height=800):
        self.profile = tempfile.mkdtemp(prefix="sorvan-chromium-")
        to_browser = os.pipe()
        from_browser = os.pipe()

        def child_fds():
            os.dup2(to_browser[0], 3)
            os.dup2(from_browser[1], 4)

        self.proc = subprocess.Popen(
            [chromium, "--headless=new", "--remote-debugging-pipe", "--no-sandbox",
             "--disable-gpu", "--no-first-run", "--no-default-browser-check",
             "--disable-extensions", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--mute-audio",
             "--autoplay-policy=no-user-gesture-required",
             "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
             "about:blank"],
            preexec_fn=child_fds, close_fds=False,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser[0])
        os.close(from_browser[1])
        self.out = to_browser[1]
        self.inp = from_browser[0]
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.target = page["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=self.target,
                                 flatten=True)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def close(self):
        try:
            self.call("Browser.close", timeout=5, browser=True)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.out)
        os.close(self.inp)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CdpError("no answer from the browser in time")
            sel = selectors.DefaultSelector()
            sel.register(self.inp, selectors.EVENT_READ)
            if not sel.select(left):
                continue
            chunk = os.read(self.inp, 1 << 20)
            if not chunk:
                raise CdpError("the browser went away")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, timeout=60, browser=False, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session and not browser:
            message["sessionId"] = self.session
        os.write(self.out, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise CdpError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            if "method" in answer:
                self.events.append(answer)

    def evaluate(self, expression, timeout=60):
        r = self.call("Runtime.evaluate", timeout=timeout, expression=expression,
                      awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in r:
            raise CdpError("%s: %s" % (expression[:80], r["exceptionDetails"]))
        return r["result"].get("value")

    def wait_for(self, expression, timeout=60, poll=0.005):
        """Polls until `expression` is true in the page; its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise CdpError("timed out waiting for " + expression)
            time.sleep(poll)

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def page_ready(self, timeout=60):
        """Waits until the tutor sits waiting for a key with nothing queued
        and its folder read in from IndexedDB (done while the splash shows)."""
        return self.wait_for("typeof Module !== 'undefined' && Module.svIdle === true && "
                             "Module.svFolderRead === true && "
                             "Module.svPending() === 0", timeout=timeout)

    def page_done(self, timeout=60):
        """Waits until the tutor has ended or waits for a key with nothing
        queued; its exit status, or None while it runs."""
        self.wait_for("typeof Module !== 'undefined' && (Module.svStatus !== undefined || "
                      "(Module.svIdle === true && Module.svPending() === 0))", timeout=timeout)
        return self.evaluate("Module.svStatus === undefined ? null : Module.svStatus")

    def key(self, code, key, shift=False, ctrl=False):
        modifiers = (8 if shift else 0) | (2 if ctrl else 0)
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, code=code, key=key,
                      modifiers=modifiers, windowsVirtualKeyCode=VIRTUAL_KEYS.get(code, 0))

    def canvas_rgba(self):
        """The canvas's pixels: (width, height, RGBA bytes)."""
        value = self.evaluate(
            "(() => { const c = document.getElementById('screen');"
            " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            " let s = ''; for (let i = 0; i < d.length; i += 32768)"
            "  s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));"
            " return [c.width, c.height, btoa(s)]; })()")
        return value[0], value[1], base64.b64decode(value[2])

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


# --- keys: the key script's characters and tokens as the keys a learner
# presses on a US keyboard.
_ROW_CODES = (["Backquote"] + ["Digit%d" % d for d in (1, 2, 3, 4, 5, 6, 7, 8, 9, 0)] +
              ["Minus", "Equal"] + ["Key" + c for c in "QWERTYUIOP"] +
              ["BracketLeft", "BracketRight", "Backslash"] + ["Key" + c for c in "ASDFGHJKL"] +
              ["Semicolon", "Quote"] + ["Key" + c for c in "ZXCVBNM"] +
              ["Comma", "Period", "Slash"])
_PLAIN = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./"
_SHIFTED = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?"
CHAR_KEYS = {" ": ("Space", " ", False)}
for _code, _plain, _shifted in zip(_ROW_CODES, _PLAIN, _SHIFTED):
    CHAR_KEYS[_plain] = (_code, _plain, False)
    CHAR_KEYS[_shifted] = (_code, _shifted, True)
TOKEN_KEYS = {
    "Esc": ("Escape", "Escape", False), "Enter": ("Enter", "Enter", False),
    "Backspace": ("Backspace", "Backspace", False), "Tab": ("Tab", "Tab", False),
    "Space": ("Space", " ", False), "Up": ("ArrowUp", "ArrowUp", False),
    "Down": ("ArrowDown", "ArrowDown", False), "Left": ("ArrowLeft", "ArrowLeft", False),
    "Right": ("ArrowRight", "ArrowRight", False), "PgUp": ("PageUp", "PageUp", False),
    "PgDn": ("PageDown", "PageDown", False), "F1": ("F1", "F1", False),
}
VIRTUAL_KEYS = {"Escape": 27, "Enter": 13, "Backspace": 8, "Tab": 9, "Space": 32,
                "ArrowUp": 38, "ArrowDown": 40, "ArrowLeft": 37, "ArrowRight": 39,
                "PageUp": 33, "PageDown": 34, "F1": 112}


def parse_script(text):
    """A key script as events: ("key", code, key, shift, ctrl), ("wait", ms),
    ("shot", name), ("dump",)."""
    events = []
    for m in re.finditer(r"\{\{|\{([^}]*)\}|(.)", text.replace("\n", ""), re.S):
        token, char = m.group(1), m.group(2)
        if m.group(0) == "{{":
            events.append(("key",) + CHAR_KEYS["{"] + (False,))
        elif char is not None:
            events.append(("key",) + CHAR_KEYS[char] + (False,))
        elif token in TOKEN_KEYS:
            events.append(("key",) + TOKEN_KEYS[token] + (False,))
        elif token == "Ctrl+2":
            events.append(("key", "Digit2", "2", False, True))
        elif token.startswith("wait "):
            events.append(("wait", int(token.split()[1])))
        elif token.startswith("shot "):
            events.append(("shot", token.split(None, 1)[1]))
        elif token == "dump":
            events.append(("dump",))
        else:
            raise ValueError("unknown token {%s}" % token)
    return events


def type_events(browser, events, on_shot):
    """Types `events` into the page; at each shot (and dump) waits until the
    tutor waits for a key with nothing queued and calls on_shot(name)."""
    shots = 0
    for e in events:
        if e[0] == "key":
            browser.key(e[1], e[2], shift=e[3], ctrl=e[4])
        elif e[0] == "wait":
            browser.evaluate("Module.svPush({kind: 2, value: %d})" % e[1])
        else:
            browser.page_ready()
            on_shot(e[1] if e[0] == "shot" else "dump-%03d" % shots)
            shots += 1


def differing_pixels(browser, png):
    """Pixels of the page's canvas that differ from a PNG picture (the
    browser decodes it); -1 when the sizes differ."""
    return browser.evaluate(
        "(async () => { const b = Uint8Array.from(atob('%s'), c => c.charCodeAt(0));"
        " const img = await createImageBitmap(new Blob([b], {type: 'image/png'}));"
        " const c = document.getElementById('screen');"
        " if (img.width !== c.width || img.height !== c.height) return -1;"
        " const o = new OffscreenCanvas(img.width, img.height).getContext('2d');"
        " o.drawImage(img, 0, 0);"
        " const want = o.getImageData(0, 0, img.width, img.height).data;"
        " const got = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
        " let n = 0; for (let i = 0; i < got.length; i += 4)"
        "  if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) n++;"
        " return n; })()" % base64.b64encode(png).decode())


def save_canvas(browser, path):
    """The canvas at its own size as a PNG file."""
    data = browser.evaluate("document.getElementById('screen').toDataURL('image/png')")
    with open(path, "wb") as f:
        f.write(base64.b64decode(data.split(",", 1)[1]))
