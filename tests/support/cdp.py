"""A small client of the Chrome DevTools protocol over --remote-debugging-pipe, for the tests
and benchmarks that drive Debian's headless Chromium: no WebSocket library and no browser
download. The browser reads commands on its descriptor 3 and writes replies and events on its
descriptor 4, each message JSON ended by a NUL byte."""

import base64
import json
import os
import subprocess
import time


class Browser:
    def __init__(self, chromium, profile, width=1280, height=800):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def child_fds():
            # Through fresh descriptors, so that neither lands on the other's place first; the
            # copies at 3 and 4 stay open across exec, every other pipe end closes.
            r, w = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(r, 3, inheritable=True)
            os.dup2(w, 4, inheritable=True)

        self._proc = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--remote-debugging-pipe",
             "--user-data-dir=" + profile, "--window-size=%d,%d" % (width, height),
             "--allow-file-access-from-files", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            close_fds=False, preexec_fn=child_fds)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next = 0
        self._events = []
        targets = self.call("Target.getTargets")["targetInfos"]
        page = [t for t in targets if t["type"] == "page"][0]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": page["targetId"], "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime"):
            self.call(domain + ".enable", session=self.session)

    def _read(self, deadline):
        while b"\0" not in self._buffer:
            if time.time() > deadline:
                raise TimeoutError("no answer from the browser")
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise EOFError("the browser has gone")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=60):
        self._next += 1
        message = {"id": self._next, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.time() + timeout
        while True:
            reply = self._read(deadline)
            if reply.get("id") == self._next:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self._events.append(reply)

    def page(self, method, params=None, timeout=60):
        return self.call(method, params, self.session, timeout)

    def wait_event(self, name, timeout=60):
        deadline = time.time() + timeout
        while True:
            for i, e in enumerate(self._events):
                if e["method"] == name:
                    del self._events[i]
                    return e.get("params", {})
            self._events.append(self._read(deadline))

    def open(self, url, timeout=60):
        """Navigates to URL and waits for its load event (a URL that differs from the page's only
        by its fragment loads nothing: go to about:blank first)."""
        self._events = [e for e in self._events if e["method"] != "Page.loadEventFired"]
        self.page("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired", timeout)

    def eval(self, expression, timeout=60):
        """The value of EXPRESSION in the page (a promise awaited); a thrown error raises."""
        r = self.page("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": True}, timeout)
        if "exceptionDetails" in r:
            raise RuntimeError("in the page: %s" % json.dumps(r["exceptionDetails"])[:2000])
        return r["result"].get("value")

    def size(self, width, height, mobile=False):
        self.page("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def pdf(self):
        return base64.b64decode(self.page("Page.printToPDF", {"printBackground": True})["data"])

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self._proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._proc.kill()
            self._proc.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
