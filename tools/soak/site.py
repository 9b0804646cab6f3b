#!/usr/bin/env python3
"""A changing site for the soak run: runs parvex-sim on a device file and rewrites that file every
few seconds, making the simulator read it again (SIGHUP).

Over a cycle of steps, devices appear from a fixed pool (so that nothing grows without end),
change their values, go silent and return; a conflicting pair (one address with two MAC texts,
or one MAC text with two addresses) comes and goes; devices with broken replies come and go; and
now and then the simulator is started again with a junk stream that follows each search.

    site.py --sim PATH --dir DIR --seconds N [--step S] [--junk-every S]

Writes DIR/site.log (one line a step) and DIR/site.summary (counts, and the simulator's exits
that nobody asked for) when it ends, at N seconds or on SIGTERM.
"""
import argparse
import json
import os
import random
import signal
import subprocess
import sys
import time

TYPES = ["TSQ", "Corvane", "Vexa-R2"]
BROKEN = [["no-zero"], ["oversize"], ["missing-tag=desc"], ["long-value"], ["missing-tag=type"]]


def device(number, desc=None, netmask="255.255.255.0", ipaddr=None, macaddr=None, faults=None):
    entry = {
        "ipaddr": ipaddr or f"10.77.0.{number}",
        "netmask": netmask,
        "gateway": "10.77.0.1",
        "iptype": 1,
        "macaddr": macaddr or f"02:5a:00:00:00:{number:02x}",
        "desc": desc or f"Soak {number}",
        "type": TYPES[number % len(TYPES)],
        "sn": f"SK-{number:04d}",
    }
    if faults:
        entry["faults"] = faults
    return entry


def site_at(step, rng):
    """The devices of one step, and a one-line note of what is special in it."""
    notes = []
    devices = []
    # Twelve that always answer; one of them changes its values every step.
    changing = 20 + step % 12
    for number in range(20, 32):
        if number == changing:
            devices.append(device(number, desc=f"Soak {number} v{step % 5}",
                                  netmask="255.255.0.0" if step % 2 else "255.255.255.0"))
        else:
            devices.append(device(number))
    notes.append(f"changed {changing}")
    # Three that go silent for 10 steps of every 25, then return.
    if step % 25 < 15:
        devices += [device(number) for number in (40, 41, 42)]
    else:
        notes.append("40-42 silent")
    # A pool of 20 that appear one by one and leave again, a window of 8 at a time.
    first = step % 20
    for offset in range(8):
        devices.append(device(60 + (first + offset) % 20))
    # A conflicting pair for 4 steps of every 17: another MAC text on a known address, or a
    # known MAC text on another address.
    if step % 17 < 4:
        if (step // 17) % 2 == 0:
            devices.append(device(21, macaddr="02:5a:00:00:ff:21", desc="Soak twin address"))
            notes.append("conflict: address of 21")
        else:
            devices.append(device(22, ipaddr="10.77.0.122", desc="Soak twin MAC"))
            notes.append("conflict: MAC of 22")
    # A device with broken replies for 5 steps of every 13.
    if step % 13 < 5:
        faults = BROKEN[(step // 13) % len(BROKEN)]
        devices.append(device(50, faults=faults))
        notes.append("broken replies: " + ",".join(faults))
    rng.shuffle(devices)
    return devices, "; ".join(notes)


class Simulator:
    def __init__(self, path, directory, devices_file):
        self.path = path
        self.directory = directory
        self.devices_file = devices_file
        self.process = None
        self.starts = 0
        self.unasked_exits = []

    def start(self, junk):
        arguments = [self.path, "--devices", self.devices_file, "--log",
                     os.path.join(self.directory, "sim.log") if self.starts == 0 else
                     os.path.join(self.directory, f"sim-{self.starts}.log")]
        if junk:
            # Only junk: made-up devices would grow every list for as long as the run lasts.
            arguments += ["--flood", "2000", "--flood-seconds", "2", "--flood-junk", "100",
                          "--flood-times", "6"]
        self.starts += 1
        self.stderr = open(os.path.join(self.directory, "sim.err"), "a")
        self.process = subprocess.Popen(arguments, stdout=self.stderr, stderr=self.stderr)

    def check(self):
        """Notes an exit that nobody asked for, and starts it again."""
        if self.process.poll() is not None:
            self.unasked_exits.append(self.process.returncode)
            self.start(False)

    def stop(self):
        self.check()
        self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = "hung"
        # Ending by the SIGTERM sent here is what was asked, whether the simulator's handler
        # ran or the signal's own action did (a second SIGTERM, the run's own at its end, can
        # come while the handler winds down).
        if code not in (0, -signal.SIGTERM):
            self.unasked_exits.append(code)
        self.stderr.close()

    def reload(self):
        self.check()
        self.process.send_signal(signal.SIGHUP)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sim", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--step", type=float, default=3.0)
    parser.add_argument("--junk-every", type=float, default=240.0)
    options = parser.parse_args()

    ending = []
    signal.signal(signal.SIGTERM, lambda *_: ending.append(True))
    rng = random.Random(27)
    devices_file = os.path.join(options.dir, "site.json")
    log = open(os.path.join(options.dir, "site.log"), "w", buffering=1)

    def write_site(step):
        devices, note = site_at(step, rng)
        with open(devices_file + ".new", "w") as out:
            json.dump(devices, out)
        os.replace(devices_file + ".new", devices_file)
        log.write(f"{time.strftime('%H:%M:%S')} step {step}: {len(devices)} devices; {note}\n")

    write_site(0)
    sim = Simulator(options.sim, options.dir, devices_file)
    sim.start(False)
    began = time.monotonic()
    next_junk = began + min(options.junk_every, options.seconds / 2)
    junk_until = 0.0
    step = 0
    reloads = 0
    junk_streams = 0
    while not ending and time.monotonic() - began < options.seconds:
        time.sleep(options.step)
        step += 1
        write_site(step)
        now = time.monotonic()
        if now >= next_junk and junk_until == 0.0:
            sim.stop()
            sim.start(True)
            junk_streams += 1
            junk_until = now + 20
            next_junk = now + options.junk_every
            log.write(f"{time.strftime('%H:%M:%S')} junk stream on\n")
        elif junk_until and now >= junk_until:
            sim.stop()
            sim.start(False)
            junk_until = 0.0
            log.write(f"{time.strftime('%H:%M:%S')} junk stream off\n")
        else:
            sim.reload()
            reloads += 1
    sim.stop()
    with open(os.path.join(options.dir, "site.summary"), "w") as out:
        out.write(f"steps {step} reloads {reloads} junk_streams {junk_streams} "
                  f"sim_starts {sim.starts}\n")
        out.write("sim_unasked_exits " + " ".join(str(code) for code in sim.unasked_exits) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
