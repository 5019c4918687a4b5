#!/usr/bin/python3
"""Drives the wizard's window under Xvfb, as a person at a desktop would, and
reads it back through the desktop's accessibility interface (AT-SPI).

    window_wizard.py MODE NORVANE HV82TL_SIM PACKAGE SIDE_PICTURE_BMP WORKDIR

MODE:
  happy      the whole wizard against hv82tl-sim at its realistic timing sped
             up (under a minute): keys on some pages, mouse clicks at the
             buttons' places on others; the consent page's accessible tree
             (radio buttons 同意する/同意しない, push buttons); every control of
             every page where its template puts it; Escape and the close
             button refused during the check and the version-up; the bar takes
             at least four values; the side picture's pixels are the bitmap's;
             success, status 0, both images byte for byte
  failure    a silent handset: the failure page with its reason, status 1
  sigterm    a silent handset, SIGTERM during the check: held until the check
             has ended, then the wizard ends on the failure page, status 1
  scale2     GDK_SCALE=2 (a high-density display), the keyboard alone: the
             first three pages where their templates put them; cancelled,
             status 2
  terminal   --terminal with a display: the terminal wizard (in tmux), no window
  nodisplay  --window without a display: status 3 and a message

A screenshot of each page goes to WORKDIR/screens/. The test starts its own
X server on a free display and its own session bus, and ends both.
"""

import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import time

SKIP = 77
# The handset's realistic timing sped up: a version-up in about half a minute;
# the failure run slower, so that the check page is there long enough to try
# to leave it.
SCALE = int(os.environ.get("NORVANE_GTK_TIME_SCALE", "50"))
FAILURE_SCALE = 10

PAGES = [  # a text that only that page shows
    (0, "ようこそ"),
    (1, "同意しない"),
    (2, "バージョンアップを開始します"),
    (3, "バージョンを確認中です"),
    (4, "次のバージョンへ書換えを行います"),
    (5, "バージョンアップ中です"),
    (6, "バージョンアップが成功しました"),
    (7, "バージョンアップの必要はありません"),
    (8, "バージョンアップに失敗しました"),
]

SHEET_WIDTH_DLU = 271  # the widest page
BUTTON_W, BUTTON_H, MARGIN = 50, 14, 7
WIZARD_BUTTONS = ("< 戻る(B)", "次へ(N) >", "完了", "キャンセル")
TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res",
                         "dialog_templates.cpp")


def page_templates():
    """Each page's control rectangles (dialog units), read from the source of
    the templates, in the order of the pages; hidden controls left out."""
    import re
    with open(TEMPLATES, encoding="utf-8") as f:
        source = f.read()
    bodies = {}
    for m in re.finditer(r"DialogTemplate (\w+)\(\) \{(.*?)\n\}", source, re.S):
        rects = []
        pattern = (r"Text\(\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+),"
                   r"|VersionBox\(\w+,\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\)"
                   r"|\{ControlKind::(\w+),\s*\w+,\s*([^,]+),\s*\w+,\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+),")
        for c in re.finditer(pattern, m.group(2)):
            g = c.groups()
            if g[0] is not None:
                rects.append(tuple(int(v) for v in g[0:4]))
            elif g[4] is not None:
                rects.append(tuple(int(v) for v in g[4:8]))
            elif not ("WS_CHILD" in g[9] and "WS_VISIBLE" not in g[9]):
                rects.append(tuple(int(v) for v in g[10:14]))
        bodies[m.group(1)] = rects
    order = re.search(r"kTemplates = \{(.*?)\};", source, re.S).group(1)
    return [bodies[name] for name in re.findall(r"(\w+)\(\)", order)]


failures = []
work = ""


def log(*args):
    print(*args, flush=True)


def fail(why):
    failures.append(why)
    log("FAIL:", why)


def muldiv(v, n, d):
    return (v * n + d // 2) // d


# ---- the X server, the session bus, the programs --------------------------


def start_xvfb():
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        log("SKIP: Xvfb is not installed (scripts/setup installs it)")
        sys.exit(SKIP)
    r, w = os.pipe()
    proc = subprocess.Popen([xvfb, "-displayfd", str(w), "-screen", "0", "1600x1200x24",
                             "-nolisten", "tcp"], pass_fds=[w],
                            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(w)
    number = b""
    with os.fdopen(r, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        log("FAIL: Xvfb did not start")
        sys.exit(1)
    return proc, ":" + number.decode().strip()


def xdo(*args):
    subprocess.run(["xdotool", *args], check=False)


def screenshot(name):
    path = os.path.join(work, "screens", name + ".png")
    subprocess.run(["import", "-window", "root", path], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


def start_sim(sim, package, prefix, extra, scale):
    ready = os.path.join(work, "ready")
    report = os.path.join(work, "report.json")
    for p in (ready, report):
        if os.path.exists(p):
            os.remove(p)
    env = dict(os.environ, NORVANE_PREFIX=prefix, NORVANE_TIME_SCALE=str(scale))
    proc = subprocess.Popen([sim, "--package", package, "--report", report, "--ready-file", ready,
                             *extra], env=env, stdout=open(os.path.join(work, "sim.log"), "w"),
                            stderr=subprocess.STDOUT)
    for _ in range(200):
        if os.path.exists(ready) and os.path.getsize(ready) > 0:
            return proc, report
        time.sleep(0.05)
    fail("hv82tl-sim did not get ready")
    return proc, report


# ---- AT-SPI ---------------------------------------------------------------


def atspi():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi


def find_app(Atspi, timeout=15):
    end = time.time() + timeout
    while time.time() < end:
        desk = Atspi.get_desktop(0)
        for i in range(desk.get_child_count()):
            app = desk.get_child_at_index(i)
            if app is not None and app.get_name() == "norvane":
                return app
        time.sleep(0.1)
    return None


class Node:
    def __init__(self, role, name, rect, showing, sensitive, value, depth):
        self.role, self.name, self.rect = role, name, rect
        self.showing, self.sensitive, self.value, self.depth = showing, sensitive, value, depth


def read_tree(Atspi, app):
    """The main window's accessible nodes (the message box's too, when open)."""
    nodes = []
    app = find_app(Atspi, timeout=1) or app

    def walk(acc, depth):
        if acc is None or depth > 12:
            return
        try:
            role = acc.get_role_name()
            name = acc.get_name() or ""
            states = acc.get_state_set()
            showing = states.contains(Atspi.StateType.VISIBLE)
            sensitive = states.contains(Atspi.StateType.SENSITIVE)
            rect = None
            comp = acc.get_component_iface()
            if comp is not None:
                e = comp.get_extents(Atspi.CoordType.WINDOW)
                rect = (e.x, e.y, e.width, e.height)
            value = None
            if role == "progress bar":
                v = acc.get_value_iface()
                if v is not None:
                    value = v.get_current_value()
            nodes.append(Node(role, name, rect, showing, sensitive, value, depth))
            for i in range(acc.get_child_count()):
                walk(acc.get_child_at_index(i), depth + 1)
        except Exception:  # a node that went away while it was read
            return

    walk(app, 0)
    return nodes


def page_of(nodes):
    texts = " ".join(n.name for n in nodes if n.showing and n.role in ("label", "radio button"))
    for index, marker in reversed(PAGES):
        if marker in texts:
            return index
    return None


def wait_page(Atspi, app, wanted, timeout=60, watch=None):
    end = time.time() + timeout
    nodes = []
    while time.time() < end:
        nodes = read_tree(Atspi, app)
        if watch is not None:
            watch(nodes)
        page = page_of(nodes)
        if page == wanted:
            time.sleep(0.15)  # the frame settles
            return read_tree(Atspi, app)
        if page is not None and page >= 6 and wanted < page:
            break
        time.sleep(0.05)
    fail("page %d not reached (on page %s): %s" % (wanted, page_of(nodes), [
        (n.role, n.name[:16], n.showing) for n in nodes]))
    return nodes


def by_name(nodes, role, name):
    for n in nodes:
        if n.role == role and n.name == name and n.showing:
            return n
    return None


# AT-SPI gives the window's logical pixels; the pointer moves in the
# screen's, GDK_SCALE of them to one.
pointer_scale = 1


def click(node):
    x, y, w, h = node.rect
    xdo("mousemove", str((x + w // 2) * pointer_scale), str((y + h // 2) * pointer_scale),
        "click", "1")


def status_line(nodes):
    labels = [n for n in nodes if n.role == "label" and n.showing and n.rect]
    return max(labels, key=lambda n: n.rect[1]).name if labels else ""


# ---- the checks ------------------------------------------------------------


def cpu_seconds(pid, thread=None):
    """The process's CPU time, or one thread's (GTK's is the main thread)."""
    path = "/proc/%d/stat" % pid if thread is None else "/proc/%d/task/%d/stat" % (pid, thread)
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def base_units(nodes):
    """From the Cancel button on screen: it is 50 x 14 dialog units."""
    cancel = by_name(nodes, "push button", "キャンセル")
    if cancel is None:
        return None
    # AT-SPI gives a button's box inside its 1-pixel border.
    w, h = cancel.rect[2] + 2, cancel.rect[3] + 2
    return (round(w * 4 / BUTTON_W), round(h * 8 / BUTTON_H))


def check_geometry(page, nodes):
    """Each control on screen where its template puts it, by the base units
    measured from the screen; no two controls overlap that their templates
    keep apart (a label that needed more room than its place would grow into
    its neighbour)."""
    units = base_units(nodes)
    if units is None:
        fail("page %d: no Cancel button to measure the base units by" % page)
        return
    bx, by = units

    def px(r):
        x, y, w, h = r
        return (muldiv(x, bx, 4), muldiv(y, by, 8),
                muldiv(x + w, bx, 4) - muldiv(x, bx, 4), muldiv(y + h, by, 8) - muldiv(y, by, 8))

    def near(got, want, slack=2):
        return all(abs(a - b) <= slack for a, b in zip(got, want))

    def outer(n):
        # AT-SPI gives a button's and a scrolled box's extents inside their border.
        x, y, w, h = n.rect
        return (x - 1, y - 1, w + 2, h + 2) if n.role in ("push button", "scroll pane") else n.rect

    cancel = by_name(nodes, "push button", "キャンセル")
    right = SHEET_WIDTH_DLU - MARGIN
    want = px((right - BUTTON_W, 0, BUTTON_W, BUTTON_H))
    got = outer(cancel)
    if not (abs(got[0] - want[0]) <= 2 and abs(got[2] - want[2]) <= 2):
        fail("page %d: Cancel at x %d width %d, the template says %d, %d" %
             (page, got[0], got[2], want[0], want[2]))
    controls = [n for n in nodes if n.depth == 4 and n.showing and n.rect and
                n.name not in WIZARD_BUTTONS and not (n.role == "filler" and n.rect[:2] == (0, 0))]
    templates = page_templates()[page]
    placed = []
    for rect in templates:
        want = px(rect)
        # A label may be taller than its place: one whose text needs more
        # lines grows down into the room below it (and must not meet a
        # neighbour there).
        match = [n for n in controls if near(outer(n), want) or
                 (n.role == "label" and near(outer(n)[:3], want[:3]) and outer(n)[3] > want[3])]
        if not match:
            fail("page %d: nothing on screen at the template's %s = %s px (base units %d x %d); "
                 "on screen: %s" % (page, rect, want, bx, by,
                                    [(n.role, n.name[:12], outer(n)) for n in controls]))
        else:
            placed.append((match[0], want))
    if len(controls) != len(templates):
        fail("page %d: %d controls on screen, %d in the template" % (page, len(controls),
                                                                     len(templates)))
    for i, (a, ra) in enumerate(placed):
        for b, rb in placed[i + 1:]:
            if overlap(outer(a), outer(b)) and not overlap(ra, rb):
                fail("page %d: '%s' %s and '%s' %s overlap" % (page, a.name[:20], a.rect,
                                                                b.name[:20], b.rect))


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def inside(a, b):
    return a[0] >= b[0] and a[1] >= b[1] and a[0] + a[2] <= b[0] + b[2] and a[1] + a[3] <= b[1] + b[3]


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    pixels = parts[4]
    return width, height, lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


def check_side_picture(bmp, shot, nodes):
    picture = [n for n in nodes if n.role == "filler" and n.name == "GtkDrawingArea" and n.showing]
    if not picture:
        fail("no side picture on the first page")
        return
    ppm = shot[:-4] + ".ppm"
    subprocess.run(["convert", shot, ppm], check=False)
    bmp_ppm = os.path.join(work, "side_picture.ppm")
    subprocess.run(["convert", bmp, bmp_ppm], check=False)
    bw, bh, pixel = read_ppm(bmp_ppm)
    rows = [[pixel(x, y) for x in range(bw)] for y in range(bh)]
    x0, y0 = picture[0].rect[0], picture[0].rect[1]
    _, _, at = read_ppm(ppm)
    differ = 0
    seen = 0
    for y in range(bh):
        for x in range(bw):
            want = rows[y][x]
            if want == (255, 255, 255):
                continue  # white is left out: the window's background shows there
            seen += 1
            if at(x0 + x, y0 + y) != want:
                differ += 1
    if seen == 0 or differ > 0:
        fail("side picture: %d of %d pixels differ from the bitmap" % (differ, seen))
    else:
        log("side picture: %d pixels as the bitmap's" % seen)


def check_icon():
    """The wizard's icon on the window, as the desktop reads it (32 x 32)."""
    windows = subprocess.run(["xdotool", "search", "--name", "HV82TL"], capture_output=True,
                             text=True).stdout.split()
    if not windows:
        fail("no window named after the sheet's caption")
        return
    if shutil.which("xprop") is None:
        log("xprop is not installed: the icon is not looked at")
        return
    icon = subprocess.run(["xprop", "-id", windows[0], "_NET_WM_ICON"], capture_output=True,
                          text=True).stdout
    if "Icon (32 x 32)" not in icon:
        fail("the window has not the wizard's icon: " + icon[:200])


def check_consent_tree(nodes):
    for name in ("同意する", "同意しない"):
        if by_name(nodes, "radio button", name) is None:
            fail("consent page: no radio button named " + name)
    for name in ("< 戻る(B)", "次へ(N) >", "キャンセル"):
        if by_name(nodes, "push button", name) is None:
            fail("consent page: no push button named " + name)
    text = [n for n in nodes if n.role == "text" and n.showing]
    if not text:
        fail("consent page: the agreement is not a text")


def refuse_while_locked(Atspi, app, page):
    """Escape and the close button on a page that refuses them: a note, and
    the page stays."""
    xdo("key", "Escape")
    time.sleep(0.3)
    nodes = read_tree(Atspi, app)
    note = status_line(nodes)
    # The note speaks of the work of its page: the check, or the version-up.
    expected = "バージョン確認中は中断できません" if page == 3 else "バージョンアップ中は中断できません"
    if expected not in note:
        fail("page %d: Escape gave no note '%s' (status line '%s')" % (page, expected, note))
    # Alt+F4: the system menu's Close, as the title bar's close button is.
    xdo("key", "alt+F4")
    time.sleep(0.3)
    nodes = read_tree(Atspi, app)
    if page_of(nodes) is None or page_of(nodes) < page:
        fail("page %d: the wizard left after a refused close (page %s)" % (page, page_of(nodes)))


# ---- the modes -------------------------------------------------------------


def run_window(mode, norvane, sim, package, bmp):
    xvfb, display = start_xvfb()
    os.environ["DISPLAY"] = display
    os.environ.pop("WAYLAND_DISPLAY", None)
    prefix = os.path.join(work, "prefix")
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(prefix, mode=0o700)
    extra = ["--silent-from", "start"] if mode in ("failure", "sigterm") else []
    scale = FAILURE_SCALE if mode in ("failure", "sigterm") else SCALE
    sim_proc, report = start_sim(sim, package, prefix, extra, scale)
    env = dict(os.environ, NORVANE_PREFIX=prefix, NORVANE_TIME_SCALE=str(scale))
    if mode == "scale2":
        global pointer_scale
        env["GDK_SCALE"] = "2"
        pointer_scale = 2
    # The accessibility bus and its registry up first, so that the window
    # finds them when it starts (it asks once).
    Atspi = atspi()
    Atspi.get_desktop(0).get_child_count()
    started = time.time()
    wizard = subprocess.Popen([norvane], env=env, stdin=subprocess.DEVNULL,
                              stdout=open(os.path.join(work, "norvane.out"), "w"),
                              stderr=open(os.path.join(work, "norvane.err"), "w"))
    status = None
    try:
        app = find_app(Atspi)
        if app is None:
            fail("the window did not appear on the accessibility bus")
            return
        log("window on the bus after %.2f s" % (time.time() - started))

        nodes = wait_page(Atspi, app, 0)
        shot = screenshot("page0-start")
        check_geometry(0, nodes)
        if mode == "scale2":
            for page in (1, 2):
                xdo("key", "alt+n")
                nodes = wait_page(Atspi, app, page)
                screenshot("page%d-scale2" % page)
                check_geometry(page, nodes)
                if page == 1:
                    # The keyboard alone: the arrow within the radio buttons,
                    # Space to choose.
                    xdo("key", "Left", "space")
                    time.sleep(0.3)
                    nxt = by_name(read_tree(Atspi, app), "push button", "次へ(N) >")
                    if nxt is None or not nxt.sensitive:
                        fail("consent page: the keys did not choose 同意する")
            xdo("key", "Escape")
            time.sleep(0.5)
            screenshot("page2-scale2-cancel")
            xdo("key", "alt+y")  # はい(Y): the wizard ends
            try:
                status = wizard.wait(timeout=20)
            except subprocess.TimeoutExpired:
                fail("the wizard did not end after Cancel")
            return
        check_side_picture(bmp, shot, nodes)
        xdo("key", "alt+n")  # keys

        nodes = wait_page(Atspi, app, 1)
        screenshot("page1-consent")
        check_icon()
        check_consent_tree(nodes)
        check_geometry(1, nodes)
        nxt = by_name(nodes, "push button", "次へ(N) >")
        if nxt is not None and nxt.sensitive:
            fail("consent page: Next is offered before the agreement is accepted")
        agree = by_name(nodes, "radio button", "同意する")
        if agree is not None:
            click(agree)  # the mouse
        time.sleep(0.3)
        nodes = read_tree(Atspi, app)
        nxt = by_name(nodes, "push button", "次へ(N) >")
        if nxt is None or not nxt.sensitive:
            fail("consent page: Next is not offered after 同意する")
        else:
            click(nxt)

        nodes = wait_page(Atspi, app, 2)
        screenshot("page2-confirm")
        check_geometry(2, nodes)
        xdo("key", "Return")  # Enter presses the default button, Next

        nodes = wait_page(Atspi, app, 3, timeout=30)
        screenshot("page3-check")
        if mode == "sigterm":
            wizard.send_signal(signal.SIGTERM)
            time.sleep(0.5)
            if wizard.poll() is not None or page_of(read_tree(Atspi, app)) != 3:
                fail("SIGTERM during the check was not held (status %s)" % wizard.poll())
            try:
                status = wizard.wait(timeout=90)
            except subprocess.TimeoutExpired:
                fail("the wizard did not end after the check with SIGTERM held")
        elif mode == "failure":
            # SIGINT is the user's Cancel: refused here, with the note.
            wizard.send_signal(signal.SIGINT)
            time.sleep(0.3)
            note = status_line(read_tree(Atspi, app))
            if "バージョン確認中は中断できません" not in note:
                fail("check page: SIGINT gave no note (status line '%s')" % note)
            refuse_while_locked(Atspi, app, 3)
            nodes = wait_page(Atspi, app, 8, timeout=90)
            shot = screenshot("page8-failure")
            check_geometry(8, nodes)
            reason = [n.name for n in nodes if n.role == "label" and n.showing and n.rect and
                      60 * 7 // 4 - 3 <= n.rect[0] and "失敗しました" not in n.name and n.name.strip()]
            log("failure page texts:", reason)
            if not any(n for n in reason if "やり直して" not in n):
                fail("failure page: no reason shown")
            finish = by_name(nodes, "push button", "完了")
            if finish is None:
                fail("failure page: no Finish button")
            else:
                click(finish)
        else:
            refuse_while_locked(Atspi, app, 3)
            nodes = wait_page(Atspi, app, 4, timeout=60)
            screenshot("page4-versions")
            check_geometry(4, nodes)
            xdo("key", "alt+n")

            values = set()

            def watch(ns):
                for n in ns:
                    if n.role == "progress bar" and n.value is not None:
                        values.add(round(n.value, 3))

            nodes = wait_page(Atspi, app, 5, timeout=30)
            cpu_start, wall_start = cpu_seconds(wizard.pid), time.time()
            gtk_start = cpu_seconds(wizard.pid, wizard.pid)
            screenshot("page5-version-up")
            check_geometry(5, nodes)
            refuse_while_locked(Atspi, app, 5)
            # The status line's elapsed time moves on by itself, the
            # animation's frames or not (more than one tick of 500 ms apart).
            lines = []
            for _ in range(2):
                time.sleep(0.6)
                lines.append(status_line(read_tree(Atspi, app)))
            if not all(line.startswith("経過時間 ") for line in lines) or lines[0] == lines[1]:
                fail("version-up: the status line's elapsed time did not move on: %s" % lines)
            screenshot("page5-version-up-later")
            nodes = wait_page(Atspi, app, 6, timeout=120, watch=watch)
            cpu, wall = cpu_seconds(wizard.pid) - cpu_start, time.time() - wall_start
            gtk_cpu = cpu_seconds(wizard.pid, wizard.pid) - gtk_start
            log("GTK's thread during the version-up: %.1f s in %.1f s (%.1f %% of a core)" %
                (gtk_cpu, wall, 100 * gtk_cpu / max(wall, 0.1)))
            # A figure for the log, not a check: the whole program, with the
            # version-up's own work, at a time scale of SCALE.
            log("norvane's CPU during the version-up: %.1f s in %.1f s (%.1f %% of a core) at "
                "time scale %d" % (cpu, wall, 100 * cpu / max(wall, 0.1), SCALE))
            log("progress values seen:", sorted(values))
            if len(values) < 4:
                fail("the bar took %d values during the version-up, not four" % len(values))
            screenshot("page6-success")
            check_geometry(6, nodes)
            finish = by_name(nodes, "push button", "完了")
            if finish is None:
                fail("success page: no Finish button")
            else:
                click(finish)
                # The notice after a version-up: a message box over the window.
                ok = None
                for _ in range(100):
                    ok = by_name(read_tree(Atspi, app), "push button", "OK")
                    if ok is not None:
                        break
                    time.sleep(0.05)
                if ok is None:
                    fail("no notice after Finish")
                else:
                    time.sleep(0.2)
                    screenshot("page6-notice")
                    xdo("key", "Return")  # the box's default button
        if status is None:
            try:
                status = wizard.wait(timeout=20)
            except subprocess.TimeoutExpired:
                fail("the wizard did not end after Finish")
    finally:
        if wizard.poll() is None:
            wizard.terminate()
            wizard.wait(timeout=10)
        try:
            sim_proc.wait(timeout=10 if mode == "happy" else 0.1)
        except subprocess.TimeoutExpired:
            sim_proc.terminate()
            sim_proc.wait(timeout=10)
        xvfb.terminate()
        xvfb.wait(timeout=10)
    want = {"happy": 0, "failure": 1, "sigterm": 1, "scale2": 2}[mode]
    if status != want:
        fail("status %s, not %d" % (status, want))
    if mode == "happy":
        try:
            with open(report) as f:
                rep = json.load(f)
            text = json.dumps(rep)
            if text.count('"matches_package": true') != 2:
                fail("the images did not both arrive byte for byte: " + text[:400])
            else:
                log("both images byte for byte")
        except (OSError, ValueError) as e:
            fail("no report from hv82tl-sim: %s" % e)


def run_terminal(norvane):
    xvfb, display = start_xvfb()
    tmux = shutil.which("tmux")
    try:
        if tmux is None:
            fail("tmux is not installed")
            return
        prefix = os.path.join(work, "prefix")
        shutil.rmtree(prefix, ignore_errors=True)
        os.makedirs(prefix, mode=0o700)
        sock = "norvane-gtk-%d" % os.getpid()
        cmd = "DISPLAY=%s NORVANE_PREFIX=%s %s --terminal" % (display, prefix, norvane)
        subprocess.run([tmux, "-L", sock, "-f", "/dev/null", "new-session", "-d", "-x", "100",
                        "-y", "40", cmd], check=False)
        screen = ""
        for _ in range(100):
            screen = subprocess.run([tmux, "-L", sock, "capture-pane", "-p"], capture_output=True,
                                    text=True).stdout
            if "ようこそ" in screen:
                break
            time.sleep(0.1)
        if "ようこそ" not in screen:
            fail("--terminal did not show the wizard in the terminal:\n" + screen)
        os.environ["DISPLAY"] = display
        windows = subprocess.run(["xdotool", "search", "--name", "HV82TL"], capture_output=True,
                                 text=True).stdout.split()
        if windows:
            fail("--terminal opened a window on the display")
        subprocess.run([tmux, "-L", sock, "send-keys", "Escape"], check=False)
        time.sleep(0.5)
        subprocess.run([tmux, "-L", sock, "kill-server"], check=False,
                       stderr=subprocess.DEVNULL)
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)


def run_nodisplay(norvane):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["NORVANE_PREFIX"] = os.path.join(work, "prefix")
    os.makedirs(env["NORVANE_PREFIX"], mode=0o700, exist_ok=True)
    r = subprocess.run([norvane, "--window"], env=env, capture_output=True, text=True, timeout=30)
    log("norvane --window without a display: status %d, %s" % (r.returncode, r.stderr.strip()))
    if r.returncode != 3:
        fail("--window without a display: status %d, not 3" % r.returncode)
    if "display" not in r.stderr:
        fail("--window without a display: the message does not say so: " + r.stderr)


def main():
    global work
    mode, norvane, sim, package, bmp, work = sys.argv[1:7]
    os.makedirs(os.path.join(work, "screens"), exist_ok=True)
    if mode != "nodisplay" and os.environ.get("NORVANE_GTK_SESSION") != "1":
        if shutil.which("Xvfb") is None:
            log("SKIP: Xvfb is not installed (scripts/setup installs it)")
            sys.exit(SKIP)
        # A session bus of its own, for the accessibility interface.
        # The accessibility bus puts its socket in the runtime folder: one of
        # its own, so that tests running side by side do not share it.
        runtime = os.path.join(work, "runtime")
        shutil.rmtree(runtime, ignore_errors=True)
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, NORVANE_GTK_SESSION="1", XDG_RUNTIME_DIR=runtime)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        r = subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv], env=env)
        sys.exit(r.returncode)
    if mode in ("happy", "failure", "sigterm", "scale2"):
        run_window(mode, norvane, sim, package, bmp)
    elif mode == "terminal":
        run_terminal(norvane)
    elif mode == "nodisplay":
        run_nodisplay(norvane)
    else:
        fail("unknown mode " + mode)
    log("screenshots in", os.path.join(work, "screens"))
    if failures:
        log("FAILED: %s (%d problems)" % (mode, len(failures)))
        sys.exit(1)
    log("PASS: %s" % mode)


if __name__ == "__main__":
    main()
