#!/usr/bin/python3
"""Reads the running Qt window as a screen reader does, over the accessibility bus (AT-SPI):
every control of the main window, the settings dialog and the About box must carry the name
a sighted user reads beside it, and the list's lines are list items with their text. Then
Ctrl+C in the list, pressed on the X keyboard, must put the selected device on the X
clipboard in the characters the device meant.

    read-window.py PARVEX PARVEX_SIM DEVICES_JSON

Run by run-check on a virtual display with a private session bus."""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi

PARVEX, SIMULATOR, DEVICES = sys.argv[1:4]

ADDRESS = "Custom Broadcast Address (ex. 192.168.1.255)"
MAIN_CONTROLS = [  # role, name: each exactly once
    ("list", "Device List"),
    ("text", "Serial Number"),
    ("text", "IP Address"),
    ("text", "Type of Device"),
    ("text", "MAC Address"),
    ("text", "Subnet Mask"),
    ("text", "Default Gateway"),
    ("text", "Status"),
    ("text", "MAC"),
    ("push button", "Execute"),
    ("push button", "Reset Device"),
    ("push button", "Advanced (VPN)..."),
    ("check box", "Open in a new window (Internet Explorer only)"),
]
LIST_LINES = ["TSQ:  Caf\u00e9 Stra\u00dfe", "Corvane:  Press line 2"]
SETTINGS_CONTROLS = [
    ("push button", "Configure"),
    ("check box", "Send Custom Broadcast Address"),
    ("check box", "Send Standard Broadcast Address"),
] + [("text", ADDRESS)] * 4
ABOUT_CONTROLS = [("push button", "OK")]
# Roles a user reaches and a screen reader announces by name.
NAMED_ROLES = {"push button", "check box", "text", "list", "list item", "combo box",
               "menu item", "radio button", "spin button", "table", "page tab"}
COPIED = "\nDescription: Caf\u00e9 Stra\u00dfe\n"

problems = []


# A sanitizer build starts and draws several times slower; a wait ends as soon as its probe
# answers, so a generous limit costs nothing when all is well.
WAIT_SCALE = 3.0 if os.environ.get("PARVEX_SANITIZER") else 1.0


def wait_for(what, probe, timeout=20.0):
    timeout *= WAIT_SCALE
    end = time.time() + timeout
    while time.time() < end:
        try:
            found = probe()
        except Exception:  # the tree changes under us while the window builds it
            found = None
        if found:
            return found
        time.sleep(0.2)
    sys.exit(f"FAIL: {what} did not appear within {timeout:.0f} s")


def simulator_ready(simulator, ready, said):
    """Its ready file, or the end of the run with what it said when it ended without one."""
    if os.path.exists(ready):
        return True
    if simulator.poll() is not None:
        with open(said) as text:
            sys.exit(f"FAIL: the simulator ended with status {simulator.returncode} before it "
                     f"was ready: {text.read().strip()}")
    return False


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "parvex":
            return app
    return None


def window(title):
    app = application()
    if app is None:
        return None
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == title:
            return child
    return None


def find(node, role, name):
    return [n for n in descendants(node) if n.getRoleName() == role and n.name == name]


def device_list_of(main_window):
    """Found by its place, not its name: the one list that is not a drop-down's."""
    lists = [n for n in descendants(main_window)
             if n.getRoleName() == "list" and n.parent.getRoleName() != "combo box"]
    return lists[0] if len(lists) == 1 else None


def check(title, node, expected):
    wanted = {}
    for role, name in expected:
        wanted[(role, name)] = wanted.get((role, name), 0) + 1
    for (role, name), count in wanted.items():
        found = len(find(node, role, name))
        if found != count:
            problems.append(f"{title}: {count} {role} named {name!r} expected, {found} found")
    for n in descendants(node):
        if n.getRoleName() in NAMED_ROLES and not n.name:
            parent = n.parent.name if n.parent else ""
            problems.append(f"{title}: a {n.getRoleName()} without a name (in {parent!r})")


def press(node):
    node.queryAction().doAction(0)


def press_without_waiting(title, role, name):
    """Presses a button that opens a modal dialog: its press returns only when the dialog
    closes, so another process makes it."""
    script = (
        "import sys, pyatspi\n"
        "def walk(n):\n"
        "    for i in range(n.childCount):\n"
        "        c = n.getChildAtIndex(i)\n"
        "        if c is None: continue\n"
        "        yield c\n"
        "        yield from walk(c)\n"
        "for app in pyatspi.Registry.getDesktop(0):\n"
        "    if app is not None and app.name == 'parvex':\n"
        "        for n in walk(app):\n"
        "            if n.getRoleName() == sys.argv[1] and n.name == sys.argv[2]:\n"
        "                n.queryAction().doAction(0); sys.exit(0)\n"
    )
    return subprocess.Popen([sys.executable, "-c", script, role, name],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    work = tempfile.mkdtemp(prefix="parvex-reader-")
    ready = os.path.join(work, "sim.ready")
    simulator_said = os.path.join(work, "sim.err")
    with open(simulator_said, "w") as said:
        simulator = subprocess.Popen([SIMULATOR, "--devices", DEVICES, "--ready-file", ready],
                                     stdout=subprocess.DEVNULL, stderr=said)
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([PARVEX], env=env, stdout=subprocess.DEVNULL)
    helpers = []
    try:
        wait_for("the simulator", lambda: simulator_ready(simulator, ready, simulator_said), 10)
        main_window = wait_for("the main window",
                               lambda: window("Tessaron Encoder Search Utility for Windows"))
        device_list = wait_for("the device list", lambda: device_list_of(main_window))
        wait_for("both devices", lambda: device_list.childCount >= len(LIST_LINES))
        check("main window", main_window, MAIN_CONTROLS)
        lines = [device_list.getChildAtIndex(i) for i in range(device_list.childCount)]
        for line in lines:
            if line.getRoleName() != "list item":
                problems.append(f"device list: a line is a {line.getRoleName()}, not a list item")
        if [line.name for line in lines] != LIST_LINES:
            problems.append(f"device list: lines read {[l.name for l in lines]!r}, "
                            f"not {LIST_LINES!r}")

        copy_check(device_list)

        helpers.append(press_without_waiting("main window", "push button", "Advanced (VPN)..."))
        settings = wait_for("the settings dialog", lambda: window("Advanced Search and VPN Settings"))
        check("settings dialog", settings, SETTINGS_CONTROLS)
        press(find(settings, "push button", "Configure")[0])

        helpers.append(press_without_waiting("main window", "menu item", "About"))
        about = wait_for("the About box", lambda: window("About Kelvo"))
        check("About box", about, ABOUT_CONTROLS)
        press(find(about, "push button", "OK")[0])
    finally:
        for helper in helpers:
            try:
                helper.wait(timeout=10)
            except subprocess.TimeoutExpired:
                helper.kill()
        program.terminate()
        simulator.terminate()
        program.wait(timeout=10)
        simulator.wait(timeout=10)

    for problem in problems:
        print("FAIL:", problem)
    if problems:
        sys.exit(1)
    print("PASS: every control is named; the list's lines are list items with their text; "
          "Ctrl+C copies the device's characters")


def copy_check(device_list):
    """Presses Ctrl+C on the X keyboard in the list, whose first line the search selected,
    then pastes the X clipboard as another program does."""
    first = device_list.getChildAtIndex(0)
    if not first.getState().contains(pyatspi.STATE_SELECTED):
        problems.append("device list: the first line is not announced as selected")
    device_list.queryComponent().grabFocus()
    wait_for("the focus on the list",
             lambda: device_list.getState().contains(pyatspi.STATE_FOCUSED))
    # Ctrl is held (locked, as the X keyboard extension does for a held modifier) while C is
    # pressed.
    control_mask, letter_c = 1 << 2, 0x63
    pyatspi.Registry.generateKeyboardEvent(control_mask, None, pyatspi.KEY_LOCKMODIFIERS)
    pyatspi.Registry.generateKeyboardEvent(letter_c, None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(control_mask, None, pyatspi.KEY_UNLOCKMODIFIERS)

    def paste():
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                                capture_output=True, timeout=5)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else ""

    pasted = ""
    end = time.time() + 10
    while time.time() < end and COPIED not in pasted:
        pasted = paste()
        time.sleep(0.2)
    if COPIED not in pasted:
        problems.append(f"clipboard: pasted {pasted!r}, which lacks {COPIED!r}")


if __name__ == "__main__":
    main()
