#!/usr/bin/env python3
"""Waves and folders dropped on the real program's main window the way a Linux file manager
drops them: X's drag-and-drop protocol from a client of the display (xdnd_source.py), which
Wine's X11 driver turns into WM_DROPFILES.

1. Drops join the batch list as "Add to list" adds: the name in files2, the full path in
   Compfiles, waves only, duplicates kept, in the order dropped; a folder by its waves and
   then its subfolders', folder by folder in name order; names in Cyrillic and Japanese;
   wherever on the window the drop lands. The browser's lists and selection stay as they were.
   Hidden and system folders and links are passed over, a folder too deep to open is named in
   one message; a home folder with Wine prefixes inside adds only its visible waves; Esc while
   a large tree (20,000 folders) is read adds nothing.
2. A drop made while an encoder of a batch runs adds nothing, during the batch or after it;
   the next drop is taken again.
3. "Delete wave", with the real quick codec: the encoded sources end up in the desktop's
   trash (a HOME of the test's own), byte for byte, each with its info entry naming where
   it was; where the bin cannot take a source, it is deleted for good as before.

Usage: drop_test.py <windows build dir>   (run by ctest in the test environment)"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdnd_source import XdndDrop, find_window  # noqa: E402

TITLE = "Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)"
build = os.path.realpath(sys.argv[1])
wine = os.environ["VEXA_WINE"]
windir = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows")
auto_exe = os.path.join(build, "tests", "tools", "vexa-auto.exe")
failures = []


def check(what, want, got):
    if want == got:
        print(f"ok - {what}")
    else:
        print(f"FAIL - {what}:\n  want {want!r}\n  got  {got!r}")
        failures.append(what)


def dos(path):
    """A Unix path as Wine names it through its Z: drive."""
    return "Z:" + path.replace("/", "\\")


def auto(*args):
    """vexa-auto's output lines; through a file, as a Wine service it starts may hold a pipe."""
    with tempfile.TemporaryFile() as out:
        subprocess.run([wine, auto_exe, *args], stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        out.seek(0)
        text = out.read().decode("utf-8", "replace").replace("\r", "")
    return text.splitlines()


def batch():
    """(files2, Compfiles) as another program reads them."""
    return (auto("wait", TITLE, ":", "child-at", "600", "100", ":", "items"),
            auto("wait", TITLE, ":", "child-hidden", "ListBox", ":", "items"))


def wait_for(want, seconds=15.0):
    """The batch lists once they are `want`, or as they are when `seconds` have passed."""
    deadline = time.time() + seconds
    got = batch()
    while got != want and time.time() < deadline:
        time.sleep(0.3)
        got = batch()
    return got


def screen_point(x, y):
    """Root coordinates of the control at client point x, y: the middle of its rectangle."""
    left, top, width, height = map(int, auto("wait", TITLE, ":", "child-at", str(x), str(y), ":", "screen-rect")[0].split())
    return left + width // 2, top + height // 2


def empty_list():
    """Selects every entry of the batch list and removes it."""
    auto("wait", TITLE, ":", "child-at", "600", "100", ":", "select", "all", ":",
         "top", ":", "child", "VexaFlatButton", "Remove from list", ":", "click")
    check("the list emptied", ([], []), wait_for(([], [])))


def drop(target, at, paths, eager=False):
    d = XdndDrop(target, at, paths, eager=eager)
    d.start()
    return d


def browser():
    """The directory list's lines, the file list's names and its selection."""
    return [auto("wait", TITLE, ":", "child-at", *at, ":", what)
            for at, what in ((("30", "60"), "items"), (("230", "55"), "items"), (("230", "55"), "selected"))]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


work = tempfile.mkdtemp(dir=os.environ.get("VEXA_BUILD", build), prefix="drop-test.")
# The program's HOME, as a desktop user's has it (Wine makes the Trash folder in its
# .local/share, not the folders above): the trash is the test's own.
home = os.path.join(work, "home")
os.makedirs(os.path.join(home, ".local", "share"))
saved_encoders = {}
prog = None
try:
    # The tree a person drags from: bytes that tell every file apart.
    tree = os.path.join(work, "Музыка")
    files = ["Album/b.wav", "Album/a.WAV", "Album/cover.jpg", "Album/z.wav", "Album/wave.txt",
             "Album/Disc 2/c.wav", "Album/Disc 2/Ж.wav", "Album/Disc 1/d.wav", "Album/Disc 1/Extra/e.wav",
             "Album/Disc 1/Extra/notes.txt", "loose/Песня.wav", "loose/日本の歌.wav", "loose/readme.txt",
             "loose/x.wav", "batch/held.wav", "batch/bad take.wav"]
    for i, f in enumerate(files):
        write(os.path.join(tree, f), f"RIFF {i} {f}".encode("utf-8") * (i + 1))
    # Real waves for the real codec, which takes names in any script.
    for f, tone in (("bin/Удалить.wav", "440"), ("bin/消す 1.wav", "550"), ("nobin/last.wav", "660")):
        os.makedirs(os.path.dirname(os.path.join(tree, f)), exist_ok=True)
        subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "2", os.path.join(tree, f),
                        "synth", "0.5", "sine", tone], check=True)
    out = os.path.join(work, "out")
    os.makedirs(out)

    # The stand-in encoder as both encoders, for the length of the test (until the last batch).
    for name in ("Bladeenc.exe", "MP3.DAT"):
        target = os.path.join(windir, name)
        if os.path.exists(target):
            saved_encoders[name] = open(target, "rb").read()
        shutil.copy(os.path.join(build, "tests", "encoding", "vexa_fake_encoder.exe"), target)
    hold = os.path.join(work, "go")
    env = dict(os.environ, HOME=home, VEXA_FAKE_LOG=dos(os.path.join(work, "log.txt")),
               VEXA_FAKE_HOLD=dos(hold), VEXA_FAKE_SKIP="bad take")
    env.pop("XDG_DATA_HOME", None)
    prog = subprocess.Popen([wine, os.path.join(build, "src", "vexa.exe")], cwd=os.path.join(tree, "loose"), env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    auto("wait", TITLE, "30000")
    xwin = find_window(TITLE)
    on_list, on_browser, on_encode = screen_point(600, 100), screen_point(100, 200), screen_point(405, 485)
    before = browser()

    # 1. Drops as "Add to list" adds, wherever they land.
    T = lambda f: os.path.join(tree, f)  # noqa: E731
    names, paths = [], []
    cases = [
        ("waves, a non-wave and a duplicate, in the order dropped", on_list,
         ["loose/日本の歌.wav", "loose/readme.txt", "loose/x.wav", "loose/Песня.wav", "loose/x.wav"],
         ["loose/日本の歌.wav", "loose/x.wav", "loose/Песня.wav", "loose/x.wav"]),
        ("a folder: its waves by name, then each subfolder's likewise", on_browser,
         ["Album"],
         ["Album/a.WAV", "Album/b.wav", "Album/z.wav", "Album/Disc 1/d.wav", "Album/Disc 1/Extra/e.wav",
          "Album/Disc 2/c.wav", "Album/Disc 2/Ж.wav"]),
        ("a subfolder and a wave together, on a button", on_encode,
         ["Album/Disc 2", "loose/Песня.wav"],
         ["Album/Disc 2/c.wav", "Album/Disc 2/Ж.wav", "loose/Песня.wav"]),
    ]
    for what, at, dropped, added in cases:
        d = drop(xwin, at, [T(p) for p in dropped])
        names += [os.path.basename(p) for p in added]
        paths += [dos(T(p)) for p in added]
        got = wait_for((names, paths))
        d.join(20)
        check(what, (names, paths), got)
        check(what + ": the drop was taken (XdndStatus, XdndFinished)", (True, True), (d.status, d.finished))
    check("the browser's folder, names and selection are as they were", before, browser())

    # 1b. What a person cannot see is passed over, links are not followed, a folder too deep
    # to open is named in one message afterwards and spoils nothing else.
    empty_list()
    walk = T("walk")
    for f in ("a.wav", "Visible/b.wav", "Visible/Deeper/c.wav", ".hidden/h.wav", "Sys/s.wav", "Sys/In/t.wav"):
        write(os.path.join(walk, f), b"RIFF " + f.encode())
    os.setxattr(os.path.join(walk, "Sys"), "user.DOSATTRIB", b"0x4")   # Wine's store of the system flag
    write(T("outside/o.wav"), b"RIFF outside")
    os.symlink(".", os.path.join(walk, "loop"))
    os.symlink("..", os.path.join(walk, "Visible", "up"))
    os.symlink(T("outside"), os.path.join(walk, "elsewhere"))
    deep, too_long = os.path.join(walk, "Long"), None
    while len(dos(deep)) < 300:
        if too_long is None and len(dos(deep)) + 2 >= 260:
            too_long = deep
        deep = os.path.join(deep, "d" * 40)
    write(os.path.join(deep, "deep.wav"), b"RIFF deep")
    # A wave whose full path is longer than the encoders can open: named too, not added.
    visible = dos(os.path.join(walk, "Visible")) + "\\"
    long_wave = os.path.join(walk, "Visible", "w" * (261 - len(visible) - 4) + ".wav")
    write(long_wave, b"RIFF long")
    started = time.time()
    d = drop(xwin, on_list, [walk])
    shown = auto("wait", "Error", "20000", ":", "texts")
    ended = time.time() - started
    check("one message names the folder too deep to open", True, dos(too_long) in "\n".join(shown))
    check("and the wave whose path is too long", True, dos(long_wave) in "\n".join(shown))
    auto("wait", "Error", ":", "child", "Button", "OK", ":", "click", ":", "gone", "10000")
    added = ["a.wav", "Visible/b.wav", "Visible/Deeper/c.wav"]
    want = ([os.path.basename(p) for p in added], [dos(os.path.join(walk, p)) for p in added])
    check("only the visible waves, each once; no link followed", want, wait_for(want, 3))
    d.join(20)
    print(f"# the drop of the folder with links, hidden, system and deep folders ended in {ended:.2f} s "
          "(with the Wine start of the helper that saw its message)")

    # 1c. A home folder, with a Wine prefix (and its dosdevices links to / and to drive_c) inside,
    # hidden as usual and once more visible: only the visible waves.
    empty_list()
    home2 = T("home2")
    for f in ("Music/x.wav", ".wine/drive_c/users/me/w.wav", ".local/share/t.wav", "Games/prefix/drive_c/g.wav"):
        write(os.path.join(home2, f), b"RIFF " + f.encode())
    for prefix in (".wine", "Games/prefix"):
        os.makedirs(os.path.join(home2, prefix, "dosdevices"))
        os.symlink("/", os.path.join(home2, prefix, "dosdevices", "z:"))
        os.symlink("../drive_c", os.path.join(home2, prefix, "dosdevices", "c:"))
    started = time.time()
    d = drop(xwin, on_list, [home2])
    added = ["Games/prefix/drive_c/g.wav", "Music/x.wav"]
    want = ([os.path.basename(p) for p in added], [dos(os.path.join(home2, p)) for p in added])
    check("a home folder dropped: only its visible waves", want, wait_for(want, 30))
    print(f"# the home folder's drop ended in {time.time() - started:.2f} s (as the test's polling saw it)")
    d.join(20)

    # 1d. Esc while a large tree is read: the window answers meanwhile, and nothing is added.
    empty_list()
    large = T("large")
    # Many folders, few files: the read's cost is per folder, and Esc is looked at per folder.
    for a in range(200):
        for b in range(100):
            folder = os.path.join(large, f"a{a:03}", f"b{b:02}")
            os.makedirs(folder)
            for f in range(3):
                open(os.path.join(folder, f"take {f}.wav"), "wb").close()
    d = drop(xwin, on_list, [large])
    d.join(20)
    check("the large drop was taken (XdndStatus, XdndFinished)", (True, True), (d.status, d.finished))
    check("while the tree is read the window answers another program", ([], []), batch())
    auto("wait", TITLE, ":", "keys", "esc")
    # The window refuses drops while it reads: the next drop is taken once the read has ended,
    # and is then the only entry if the read added nothing.
    for attempt in range(60):
        after = drop(xwin, on_list, [T("loose/x.wav")])
        after.join(20)
        if after.status:
            break
        time.sleep(1)
    want = (["x.wav"], [dos(T("loose/x.wav"))])
    # Counted first: a list of the whole tree would be slow to read across processes.
    count = lambda: int(auto("wait", TITLE, ":", "child-at", "600", "100", ":", "count")[0])  # noqa: E731
    deadline, n = time.time() + 10, count()
    while n == 0 and time.time() < deadline:
        time.sleep(0.3)
        n = count()
    check("Esc during the read: nothing is added", want, batch() if n < 5 else f"{n} entries")
    check("and no message", True, any("no window" in line for line in auto("wait", "Error", "1000", ":", "caption")))
    shutil.rmtree(large)

    # 2. A drop while an encoder runs adds nothing, then or afterwards.
    empty_list()
    d = drop(xwin, on_list, [T("batch/held.wav"), T("batch/bad take.wav")])
    d.join(20)
    listed = (["held.wav", "bad take.wav"], [dos(T("batch/held.wav")), dos(T("batch/bad take.wav"))])
    check("the batch's waves dropped", listed, wait_for(listed))
    auto("wait", TITLE, ":", "child-at", "20", "485", ":", "set-text", dos(out) + "\\", ":",
         "top", ":", "child", "Button", "Keep the file", ":", "click")
    auto("wait", TITLE, ":", "child", "VexaFlatButton", "Encode the wave file(s)", ":", "click")
    log = os.path.join(work, "log.txt")
    deadline = time.time() + 30
    while not os.path.exists(log) and time.time() < deadline:
        time.sleep(0.1)
    check("the first encoder runs and is held", True, os.path.exists(log))
    during = XdndDrop(xwin, on_list, [T("loose/x.wav"), T("Album")], eager=True, timeout=90)
    during.start()
    time.sleep(3)
    check("while the encoder runs the list is as it was", listed, batch())
    released = time.time()
    write(hold, b"go")
    error = auto("wait", "Error", "60000", ":", "caption")
    check("the batch ends naming the wave it could not encode", ["Error"], error)
    auto("wait", "Error", ":", "child", "Button", "OK", ":", "click", ":", "gone", "10000")
    during.stop(after=5)
    time.sleep(3)
    left = (["bad take.wav"], [dos(T("batch/bad take.wav"))])
    check("after the batch only the failed wave is listed: the drop added nothing", left, wait_for(left, 3))
    during.join(20)
    print("# the drop during the batch: " + ", ".join(
        f"{k} {'accepted' if (during.status if k == 'XdndStatus' else during.finished) else 'refused'} "
        f"{t - released:+.1f} s from the encoder's release" for k, t in sorted(during.answered_at.items())))
    check("the drop made during the batch was not taken (XdndFinished)", False, bool(during.finished))
    d = drop(xwin, on_list, [T("loose/x.wav")])
    left = (left[0] + ["x.wav"], left[1] + [dos(T("loose/x.wav"))])
    check("after the batch drops are taken again", left, wait_for(left))
    d.join(20)

    # 3. "Delete wave" puts the encoded sources into the trash, byte for byte.
    auto("wait", TITLE, ":", "child-at", "600", "100", ":", "select", "all", ":",
         "top", ":", "child", "VexaFlatButton", "Remove from list", ":", "click")
    wait_for(([], []))
    sources = ["bin/Удалить.wav", "bin/消す 1.wav"]
    content = {s: open(T(s), "rb").read() for s in sources}
    d = drop(xwin, on_list, [T("bin")])
    d.join(20)
    listed = ([os.path.basename(s) for s in sources], [dos(T(s)) for s in sources])
    check("the waves to delete dropped", listed, wait_for(listed))
    shutil.copy(os.path.join(build, "encoders", "codec.exe"), os.path.join(windir, "MP3.DAT"))
    auto("wait", TITLE, ":", "child", "Button", "Low (quick)", ":", "click", ":",
         "top", ":", "child", "Button", "Delete wave", ":", "click")
    check("Delete wave chosen", ["1"], auto("wait", TITLE, ":", "child", "Button", "Delete wave", ":", "checked"))
    auto("wait", TITLE, ":", "child", "VexaFlatButton", "Encode the wave file(s)", ":", "click")
    check("the batch ends", ["Information"], auto("wait", "Information", "60000", ":", "caption"))
    auto("wait", "Information", ":", "child", "Button", "OK", ":", "click", ":", "gone", "10000")
    check("the sources left their folder", [], sorted(os.listdir(T("bin"))))
    trash = os.path.join(home, ".local", "share", "Trash")
    for s in sources:
        name = os.path.basename(s)
        kept = os.path.join(trash, "files", name)
        check(f"{name} is in the trash byte for byte", content[s],
              open(kept, "rb").read() if os.path.exists(kept) else None)
        info = os.path.join(trash, "info", name + ".trashinfo")
        lines = open(info, encoding="utf-8").read().splitlines() if os.path.exists(info) else []
        where = [urllib.parse.unquote(line[5:]) for line in lines if line.startswith("Path=")]
        check(f"{name}'s trash entry names where it was", [T(s)], where)
        check(f"{name}'s output was written", True,
              any(os.path.exists(os.path.join(out, name[:-3] + ext)) for ext in ("mp3", "mp2", "mpg")))

    # 4. Where the bin cannot take a source (its folder gone), the source is deleted for good.
    os.rename(trash, trash + ".gone")
    # The batch's end is its box closing and then its lists cleared: a drop in between is
    # refused as during the batch, so a refused one is made again, as a person would.
    for attempt in range(3):
        d = drop(xwin, on_list, [T("nobin/last.wav")])
        d.join(20)
        if d.status:
            break
        time.sleep(1)
    check("the last wave dropped", (["last.wav"], [dos(T("nobin/last.wav"))]),
          wait_for((["last.wav"], [dos(T("nobin/last.wav"))])))
    auto("wait", TITLE, ":", "child", "VexaFlatButton", "Encode the wave file(s)", ":", "click")
    check("the batch without a bin ends", ["Information"], auto("wait", "Information", "60000", ":", "caption"))
    auto("wait", "Information", ":", "child", "Button", "OK", ":", "click", ":", "gone", "10000")
    check("without a bin the source is deleted all the same", [], os.listdir(T("nobin")))
    check("and no trash was made up for it", False, os.path.exists(trash))

    auto("wait", TITLE, ":", "close")
    try:
        code = prog.wait(30)
    except subprocess.TimeoutExpired:
        code = "still running"
    check("the program ends with exit code 0", 0, code)
finally:
    if prog and prog.poll() is None:
        prog.kill()
        prog.wait()
    for name in ("Bladeenc.exe", "MP3.DAT"):
        target = os.path.join(windir, name)
        if os.path.exists(target):
            os.remove(target)
        if name in saved_encoders:
            with open(target, "wb") as f:
                f.write(saved_encoders[name])
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print(f"{len(failures)} check(s) of drops failed")
    sys.exit(1)
print("all checks of drops passed")
