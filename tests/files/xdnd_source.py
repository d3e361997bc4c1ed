"""A file manager's side of X's drag-and-drop protocol (XDND, version 5), for tests: it
drags a list of files and folders (text/uri-list) onto a window and drops them there,
answering the target's requests for the data as a file manager does.

Runs on a thread of its own with its own connection to the display, so the test can go
on driving the program meanwhile."""
import select
import threading
import time
import urllib.parse

from Xlib import X, Xatom, display
from Xlib.protocol import event


def uri_list(paths):
    """file:// URIs of Unix paths, percent-encoded UTF-8, one a line (RFC 2483)."""
    return b"".join(b"file://" + urllib.parse.quote(p, safe="/").encode("ascii") + b"\r\n" for p in paths)


def find_window(title, timeout=20.0):
    """The top-level X window whose name is `title` (Wine sets WM_NAME and _NET_WM_NAME)."""
    d = display.Display()
    try:
        net_name, utf8 = d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING")
        deadline = time.time() + timeout
        while time.time() < deadline:
            stack = list(d.screen().root.query_tree().children)
            while stack:
                w = stack.pop()
                try:
                    prop = w.get_full_property(net_name, utf8)
                    name = prop.value.decode("utf-8") if prop else w.get_wm_name()
                    if name == title and w.get_attributes().map_state == X.IsViewable:
                        return w.id
                    stack.extend(w.query_tree().children)
                except Exception:  # a window that went away meanwhile
                    pass
            time.sleep(0.2)
        raise RuntimeError(f"no X window named {title!r}")
    finally:
        d.close()


class XdndDrop(threading.Thread):
    """Drags `paths` onto the X window `target` at root point `at` and drops them.

    As a file manager does: XdndEnter, XdndPosition, and when the target says it takes the
    drop (XdndStatus), XdndDrop; when it refuses, XdndLeave. With eager=True the drop
    follows the position at once, whatever the target answers, as a person letting go of
    the mouse at once would (the target then learns of the drop only when it reads its
    queue). Results: status (None: no answer; else whether accepted), finished (None: no
    XdndFinished; else whether the drop was taken), requests (data requests answered)."""

    def __init__(self, target, at, paths, eager=False, timeout=20.0):
        super().__init__(daemon=True)
        self.target, self.at, self.data, self.eager = target, at, uri_list(paths), eager
        self.timeout = timeout
        self.status = None
        self.finished = None
        self.requests = 0
        self.answered_at = {}  # "XdndStatus" / "XdndFinished": when it came (time.time())
        self._stop_at = None

    def stop(self, after=0.0):
        """Ends the session `after` seconds from now if it has not ended by itself."""
        self._stop_at = time.time() + after

    def run(self):
        d = display.Display()
        try:
            self._session(d)
        finally:
            d.close()

    def _session(self, d):
        atom = d.intern_atom
        self.atoms = {n: atom(n) for n in ("XdndSelection", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop",
                                           "XdndLeave", "XdndFinished", "XdndActionCopy", "text/uri-list", "TARGETS")}
        a = self.atoms
        root = d.screen().root
        source = root.create_window(-10, -10, 1, 1, 0, 0, X.InputOnly, X.CopyFromParent)
        source.set_selection_owner(a["XdndSelection"], X.CurrentTime)
        target = d.create_resource_object("window", self.target)

        def send(kind, l1=0, l2=0, l3=0, l4=0):
            msg = event.ClientMessage(window=target, client_type=a[kind], data=(32, [source.id, l1, l2, l3, l4]))
            target.send_event(msg, event_mask=0)
            d.flush()

        x, y = self.at
        send("XdndEnter", 5 << 24, a["text/uri-list"])
        send("XdndPosition", 0, (x << 16) | y, X.CurrentTime, a["XdndActionCopy"])
        if self.eager:
            send("XdndDrop", 0, X.CurrentTime)
        deadline = time.time() + self.timeout
        while time.time() < deadline and (self._stop_at is None or time.time() < self._stop_at):
            if not d.pending_events():
                # Wake as soon as the target writes: Wine waits only about half a second for the data.
                select.select([d.fileno()], [], [], 0.05)
                continue
            ev = d.next_event()
            if ev.type == X.SelectionRequest:
                self._answer(d, ev)
            elif ev.type == X.ClientMessage and ev.client_type == a["XdndStatus"]:
                first = self.status is None
                self.status = bool(ev.data[1][1] & 1)
                self.answered_at.setdefault("XdndStatus", time.time())
                if first and not self.eager:
                    if self.status:
                        send("XdndDrop", 0, X.CurrentTime)
                    else:
                        send("XdndLeave")
                        return
            elif ev.type == X.ClientMessage and ev.client_type == a["XdndFinished"]:
                self.finished = bool(ev.data[1][1] & 1)
                self.answered_at["XdndFinished"] = time.time()
                return

    def _answer(self, d, ev):
        a = self.atoms
        prop = ev.property or ev.target
        if ev.target == a["text/uri-list"]:
            ev.requestor.change_property(prop, a["text/uri-list"], 8, self.data)
            self.requests += 1
        elif ev.target == a["TARGETS"]:
            ev.requestor.change_property(prop, Xatom.ATOM, 32, [a["TARGETS"], a["text/uri-list"]])
        else:
            prop = X.NONE
        notify = event.SelectionNotify(time=ev.time, requestor=ev.requestor, selection=ev.selection,
                                       target=ev.target, property=prop)
        ev.requestor.send_event(notify, event_mask=0)
        d.flush()
