#!/usr/bin/python3
"""The window's figures, under Xvfb against hv82tl-sim at real speed:

  window_on_screen_ms   from the start of norvane to its window on screen,
                        against a budget of 300 ms (goal ratio <= 1); the log
                        also gives `norvane --version` (a start without a
                        window) measured in the same run
  window_on_screen_ms_vs_gtk_hello_ms
                        the same against a minimal GTK 4 program that shows
                        one window with one Japanese line, started the same
                        way in the same run (goal ratio <= 3)
  window_gtk_cpu_pct    the CPU of GTK's thread (the process's main thread)
                        in 20 s of the version-up page at real speed, in per
                        cent of one core, against a budget of 2 % (goal
                        ratio <= 1); the log gives every thread's
  window_version_up_cpu_s_per_wall_s
                        the whole program's CPU seconds in those 20 s against
                        the wall-clock seconds (goal ratio <= 0.005, as the
                        terminal's version_up_real_speed_cpu_s_per_wall_s)

    window_bench.py NORVANE HV82TL_SIM PACKAGE WORKDIR GTK_HELLO

Prints one line per figure: NAME ours=X ref=Y ratio=R goal<=G.
"""

import os
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "gtk"))
import window_wizard as w  # noqa: E402  (the window tests' driver)

SAMPLE_S = 20
STARTS = 5


def figure(name, ours, ref, goal, decimals=2):
    print("%s ours=%.*f ref=%.*f ratio=%.*f goal<=%g"
          % (name, decimals, ours, decimals, ref, decimals + 1, ours / ref, goal), flush=True)


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def on_screen_ms(command, name, env):
    """From the start of `command` to a visible window named `name`. The
    search is asked every 5 ms: xdotool's own --sync looks only every half
    second, which would round every start up to 500 ms."""
    t0 = time.monotonic()
    program = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode:
            if time.monotonic() - t0 > 30:
                w.fail("no window named %s within 30 s" % name)
                return float("nan")
            time.sleep(0.005)
        return (time.monotonic() - t0) * 1000
    finally:
        program.terminate()
        program.wait(timeout=10)


def time_to_window(norvane, hello, prefix):
    """Medians of norvane's start to its window and of the minimal GTK
    program's, taken in turns."""
    env = dict(os.environ, NORVANE_PREFIX=prefix)
    starts, hellos, versions = [], [], []
    for _ in range(STARTS):
        t0 = time.monotonic()
        subprocess.run([norvane, "--version"], env=env, stdout=subprocess.DEVNULL)
        versions.append((time.monotonic() - t0) * 1000)
        starts.append(on_screen_ms([norvane], "HV82TL", env))
        hellos.append(on_screen_ms([hello, "norvane-gtk-hello"], "norvane-gtk-hello", env))
    print("norvane --version takes %.0f ms (median of %d)" % (median(versions), STARTS),
          file=sys.stderr)
    return median(starts), median(hellos)


def thread_cpu(pid):
    """Every thread's name, CPU seconds and voluntary context switches."""
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                name = f.read().strip()
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                wakes = int([line.split()[1] for line in f
                             if line.startswith("voluntary_ctxt_switches")][0])
            threads[int(tid)] = (name, w.cpu_seconds(pid, int(tid)), wakes)
        except (OSError, IndexError):
            pass  # the thread has ended
    return threads


def main():
    norvane, sim, package, work, hello = sys.argv[1:6]
    w.work = work
    os.makedirs(os.path.join(work, "screens"), exist_ok=True)
    if os.environ.get("NORVANE_GTK_SESSION") != "1":
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(os.environ, NORVANE_GTK_SESSION="1", XDG_RUNTIME_DIR=runtime)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        sys.exit(subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv],
                                env=env).returncode)
    xvfb, display = w.start_xvfb()
    os.environ["DISPLAY"] = display
    prefix = os.path.join(work, "prefix")
    os.makedirs(prefix, mode=0o700, exist_ok=True)
    try:
        window_ms, hello_ms = time_to_window(norvane, hello, prefix)
        figure("window_on_screen_ms", window_ms, 300, 1)
        figure("window_on_screen_ms_vs_gtk_hello_ms", window_ms, hello_ms, 3)

        sim_proc, _ = w.start_sim(sim, package, prefix, [], 1)
        env = dict(os.environ, NORVANE_PREFIX=prefix, NORVANE_TIME_SCALE="1")
        Atspi = w.atspi()
        Atspi.get_desktop(0).get_child_count()
        wizard = subprocess.Popen([norvane], env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL,
                                  stderr=open(os.path.join(work, "norvane.err"), "w"))
        try:
            app = w.find_app(Atspi)
            w.wait_page(Atspi, app, 0)
            w.xdo("key", "alt+n")
            nodes = w.wait_page(Atspi, app, 1)
            w.click(w.by_name(nodes, "radio button", "同意する"))
            time.sleep(0.5)
            w.xdo("key", "alt+n")
            w.wait_page(Atspi, app, 2)
            w.xdo("key", "alt+n")
            w.wait_page(Atspi, app, 4, timeout=300)
            w.xdo("key", "alt+n")
            w.wait_page(Atspi, app, 5, timeout=60)
            time.sleep(2)  # into the transfer
            threads0 = thread_cpu(wizard.pid)
            gtk0, all0, t0 = w.cpu_seconds(wizard.pid, wizard.pid), w.cpu_seconds(wizard.pid), \
                time.monotonic()
            time.sleep(SAMPLE_S)  # nothing reads the window meanwhile
            gtk1, all1, t1 = w.cpu_seconds(wizard.pid, wizard.pid), w.cpu_seconds(wizard.pid), \
                time.monotonic()
            threads1 = thread_cpu(wizard.pid)
            for tid, (name, cpu, wakes) in sorted(threads1.items()):
                cpu0, wakes0 = threads0.get(tid, (name, 0, 0))[1:]
                print("thread %d %s: %.2f %% of a core, %.0f wake-ups a second"
                      % (tid, name, 100 * (cpu - cpu0) / (t1 - t0), (wakes - wakes0) / (t1 - t0)),
                      file=sys.stderr)
            print("the whole program: %.2f %% of a core" % (100 * (all1 - all0) / (t1 - t0)),
                  file=sys.stderr)
            figure("window_gtk_cpu_pct", 100 * (gtk1 - gtk0) / (t1 - t0), 2, 1)
            figure("window_version_up_cpu_s_per_wall_s", all1 - all0, t1 - t0, 0.005, 3)
        finally:
            # The version-up holds a termination until it has ended: the
            # measurement is over, the run is not needed.
            wizard.kill()
            wizard.wait(timeout=30)
            sim_proc.terminate()
            sim_proc.wait(timeout=30)
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)
    if w.failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
