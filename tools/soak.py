#!/usr/bin/python3
"""The soak: every scenario for thousands of frames, then random key scripts, run by a
sanitizer build of quellar-headless, many at a time; reports crashes, hangs, sanitizer
reports, unexpected error boxes and left temporary files, each with the command that
replays it.

usage:
  tools/soak.py run    [--headless BIN] [--scenario-frames N] [--scripts N] [--script-frames N]
                       [--first-seed S] [--jobs J] [--work DIR]
  tools/soak.py replay [--headless BIN] [--script-frames N] [--work DIR] SEED
  tools/soak.py script [--script-frames N] SEED      print a script's quellar-headless arguments
  tools/soak.py check  [--headless BIN]              checks the generator and the judging of runs

A script is a list of scripted inputs made from its seed alone (Python's seeded
generator, the same on every machine): scene keys, option keys, view-key bursts,
digits, backquote, Ctrl keys, Ctrl+P saves, screen-size keys, printable
characters, pauses with keys inside them, and image-saving dialog sessions with
keys, typing and mouse hovers and clicks. Esc only closes a dialog session or
ends a script; should it reach the main loop early, the run simply ends there.

Each run has a scratch working folder of its own, prepared with D:/Halvoria/ and
the world outline file; saved images are removed while the run goes on (a series
can save one 5 MB image a frame) and the folder goes when the run is over.

Error boxes: none is expected in a scenario run. In a key script only file errors
are, and only where the script could have broken the image file name: it opened
the dialog and typed Backspace, Ctrl+H or '/' after that (a folder part typed
away or a folder that does not exist). Any other box is a failure.
"""

import argparse
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor, as_completed
from dataclasses import dataclass, field

# A pause or the dialog waits without presenting frames; its next key comes
# after this many empty polls (any moment suits a key, and the default wait
# costs a tenth of a second a key).
IDLE_POLLS = 1000

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTLINE_FILE = os.path.join(SOURCE_DIR, "data", "WorldOutlineData.dat")
DEFAULT_HEADLESS = "build-asan/quellar-headless"

# ---------------------------------------------------------------------------
# The inputs a script draws from
# ---------------------------------------------------------------------------

SKIP_SCENE_KEYS = ["F1", "F2", "F3", "F4", "F5"]
CTRL_SCENE_KEYS = ["Ctrl+Q", "Ctrl+W", "Ctrl+E", "Ctrl+R", "Ctrl+T", "Ctrl+Y",  # Swift-Tuttle, Jupiter
                   "Ctrl+A", "Ctrl+S", "Ctrl+D", "Ctrl+F"]                      # demonstration, regional
SCENE_KEYS = SKIP_SCENE_KEYS + CTRL_SCENE_KEYS
OPTION_KEYS = ["F6", "F7", "F8", "F9", "F10", "F11", "F12"]
VIEW_KEYS = ["Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn"]
SIZE_KEYS = ["L", "s", "S", "l"]
DIGIT_KEYS = [str(d) for d in range(10)]
OTHER_CTRL_KEYS = ["Ctrl+" + c for c in "BCGHIJKMNOUVXZ"]
# Printable characters but P and p, which open the dialog only in a dialog session (see ScriptWriter).
PRINTABLE_KEYS = [chr(c) for c in range(33, 127) if chr(c) not in "Pp"]
NAME_BREAKING_KEYS = {"Backspace", "Ctrl+H", "/"}

# Every scenario once, in the order of the scenario table: the start scenario ("Saginaw 1") and each key.
SCENARIO_RUNS = [("start", None)] + [(k, k) for k in SCENE_KEYS]

# The image-saving dialog's places, in screen pixels.
DIALOG_COUNT_ROWS = [358 + 36 * n for n in range(6)]
DIALOG_INTERVAL_XS = [431, 480, 530, 575, 625, 673, 720]
DIALOG_INTERVAL_Y = 605
DIALOG_FILE_NAME = (580, 660)
DIALOG_CANCEL = (480, 712)
DIALOG_SAVE = (650, 712)
DIALOG_KEYS = VIEW_KEYS + ["Space", "Space", "Enter"]
DIALOG_TYPING = [chr(c) for c in range(ord("a"), ord("z") + 1)] + list("0123456789.-+/ ") + ["Backspace"]


@dataclass
class Script:
    seed: int
    frames: int                      # the run ends after this many presented frames
    events: list = field(default_factory=list)  # (frame, key name) or (frame, (x, y, down))
    may_break_file_name: bool = False

    def arguments(self):
        args = []
        for frame, what in self.events:
            if isinstance(what, str):
                args += ["--key", f"{frame}:{what}"]
            else:
                x, y, down = what
                args += ["--mouse", f"{frame}:{x},{y}" + (",down" if down else "")]
        return args + ["--frames", str(self.frames), "--idle-polls", str(IDLE_POLLS)]

    def key_count(self):
        return sum(1 for _, what in self.events if isinstance(what, str))

    def mouse_count(self):
        return len(self.events) - self.key_count()


class ScriptWriter:
    """Draws one script's inputs from its seed, in frame order."""

    def __init__(self, seed, frames):
        self.rng = random.Random(seed)
        self.script = Script(seed, frames)
        self.frame = 0
        self.dialog_opened = False

    def advance(self, low, high):
        self.frame += self.rng.randint(low, high)

    def key(self, name, gap=(1, 1)):
        self.advance(*gap)
        self.script.events.append((self.frame, name))
        if self.dialog_opened and name in NAME_BREAKING_KEYS:
            self.script.may_break_file_name = True

    def mouse(self, x, y, down):
        self.advance(1, 1)
        self.script.events.append((self.frame, (x, y, down)))

    def gap(self):
        r = self.rng.random()
        if r < 0.70:
            self.advance(1, 5)
        elif r < 0.95:
            self.advance(6, 40)
        else:
            self.advance(41, 300)

    def view_burst(self):
        for _ in range(self.rng.randint(5, 30)):
            self.key(self.rng.choice(VIEW_KEYS), (1, 3))

    def pause_session(self):
        self.key("Space")
        for _ in range(self.rng.randint(0, 8)):
            r = self.rng.random()
            if r < 0.05:
                self.key(self.rng.choice(SCENE_KEYS))  # a scenario chosen from the pause page
            elif r < 0.75:
                self.key(self.rng.choice(VIEW_KEYS + OPTION_KEYS))
            else:
                self.key(self.rng.choice(["P", "p", "Enter", "Backspace", "x", "1"]))
        self.key("Space")

    def dialog_mouse(self):
        r = self.rng.random()
        if r < 0.35:
            x, y = self.rng.randint(445, 645), self.rng.choice(DIALOG_COUNT_ROWS)
        elif r < 0.65:
            x, y = self.rng.choice(DIALOG_INTERVAL_XS), DIALOG_INTERVAL_Y
        elif r < 0.80:
            x, y = DIALOG_FILE_NAME
        else:
            x, y = self.rng.randint(0, 1800), self.rng.randint(0, 1010)
        self.mouse(x, y, self.rng.random() < 0.5)

    def dialog_session(self):
        self.dialog_opened = True
        self.key(self.rng.choice(["P", "p"]))
        for _ in range(self.rng.randint(1, 12)):
            r = self.rng.random()
            if r < 0.40:
                self.key(self.rng.choice(DIALOG_KEYS))
            elif r < 0.65:
                self.key(self.rng.choice(DIALOG_TYPING))
            else:
                self.dialog_mouse()
        r = self.rng.random()
        if r < 0.20:
            self.mouse(*DIALOG_SAVE, True)
        elif r < 0.40:
            self.mouse(*DIALOG_CANCEL, True)
        else:
            self.key(self.rng.choice(["Enter", "Enter", "Space", "Esc"]))
            # The file-name item takes Enter, Space and Esc as typing: a click on
            # a button closes a dialog still open, and waits in the mouse queue
            # of a closed one, whose next opening drops it.
            self.mouse(*self.rng.choice([DIALOG_SAVE, DIALOG_CANCEL]), True)

    def one_step(self):
        r = self.rng.random() * 100
        if r < 8:
            self.key(self.rng.choice(SCENE_KEYS))
        elif r < 22:
            self.view_burst()
        elif r < 32:
            self.key(self.rng.choice(OPTION_KEYS))
        elif r < 36:
            self.key(self.rng.choice(DIGIT_KEYS))
        elif r < 39:
            self.key("`")
        elif r < 45:
            for _ in range(self.rng.randint(1, 4)):
                self.key(self.rng.choice(SIZE_KEYS), (1, 10))
        elif r < 48:
            self.key(self.rng.choice(OTHER_CTRL_KEYS))
        elif r < 54:
            self.key("Ctrl+P")
        elif r < 57:
            self.key(self.rng.choice(PRINTABLE_KEYS))
        elif r < 59:
            self.key(self.rng.choice(["Enter", "Backspace"]))
        elif r < 69:
            self.pause_session()
        elif r < 79:
            self.dialog_session()
        # else: no key, the scene runs on

    def write(self):
        end = self.script.frames - 1
        while True:
            self.gap()
            if self.frame >= end:
                break
            self.one_step()
        self.script.events = [e for e in self.script.events if e[0] < end]
        if self.rng.random() < 0.2:
            self.frame = end - 1
            self.key("Esc")  # the end prompt: the run ends there
        return self.script


def make_script(seed, frames):
    return ScriptWriter(seed, frames).write()


# ---------------------------------------------------------------------------
# Running one program and judging what it left
# ---------------------------------------------------------------------------

SANITIZER_PATTERNS = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer|MemorySanitizer)|runtime error:|"
    r"SUMMARY: \w*Sanitizer|WARNING: \w*Sanitizer")
ERROR_BOX = re.compile(r"^Unhandled Error #(\d+)\nLine: [^\n]*\n([^\n]*)\nContinue\?$", re.M)
# Bad file name or number, File not found, Bad file name, Permission denied,
# Path/File access error, Path not found.
FILE_ERRORS = {52, 53, 64, 70, 75, 76}

SANITIZER_ENV = {
    "ASAN_OPTIONS": "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}


@dataclass
class Outcome:
    name: str
    failures: list
    stderr: str
    seconds: float
    images: int
    boxes: int


class ImageSweeper:
    """Removes saved images from the running programs' folders, counting them."""

    def __init__(self):
        self.folders = {}
        self.lock = threading.Lock()
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()

    def watch(self, folder):
        with self.lock:
            self.folders[folder] = 0

    def release(self, folder):
        self.sweep(folder)
        with self.lock:
            return self.folders.pop(folder, 0)

    def sweep(self, folder):
        removed = 0
        for root, _, files in os.walk(folder):
            for f in files:
                if f.lower().endswith(".bmp"):
                    try:
                        os.remove(os.path.join(root, f))
                        removed += 1
                    except OSError:
                        pass
        with self.lock:
            if folder in self.folders:
                self.folders[folder] += removed

    def loop(self):
        while not self.stopped.wait(0.3):
            with self.lock:
                folders = list(self.folders)
            for folder in folders:
                self.sweep(folder)

    def stop(self):
        self.stopped.set()
        self.thread.join()


def prepare_folder(folder):
    os.makedirs(os.path.join(folder, "D:", "Halvoria"))
    shutil.copy(OUTLINE_FILE, folder)


def left_temporaries(folder):
    found = []
    for root, _, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, f), folder) for f in files if f.startswith(".qsave")]
    return found


def run_program(headless, name, args, folder, timeout, allowed_boxes, sweeper, keep_folder=False):
    prepare_folder(folder)
    sweeper.watch(folder)
    env = dict(os.environ, **SANITIZER_ENV)
    start = time.monotonic()
    failures = []
    process = subprocess.Popen([headless] + args, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
    try:
        _, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        _, err = process.communicate()
        failures.append(f"hang: no end within {timeout:.0f} s")
    seconds = time.monotonic() - start
    images = sweeper.release(folder)
    stderr = err.decode("utf-8", "replace")

    code = process.returncode
    if code is not None and code < 0 and not failures:
        failures.append(f"crash: signal {signal.Signals(-code).name}")
    elif code not in (0, None) and not failures:
        failures.append(f"crash: exit code {code}")
    sanitizer = SANITIZER_PATTERNS.search(stderr)
    if sanitizer:
        line = stderr[stderr.rfind("\n", 0, sanitizer.start()) + 1:].split("\n", 1)[0]
        failures.append("sanitizer report: " + line.strip())
    boxes = ERROR_BOX.findall(stderr)
    for number, text in boxes:
        if int(number) not in allowed_boxes:
            failures.append(f"unexpected error box #{number} \"{text}\"")
            break
    temporaries = left_temporaries(folder)
    if temporaries and not any(f.startswith("hang") for f in failures):
        failures.append("temporary file left: " + ", ".join(temporaries))
    if not keep_folder:
        shutil.rmtree(folder, ignore_errors=True)
    return Outcome(name, failures, stderr, seconds, images, len(boxes))


def timeout_for(frames):
    # Generous: a sanitizer build draws about a hundred frames a second, a frame that saves an image
    # takes a few tenths, and the machine may be shared.
    return 300 + 0.5 * frames


# ---------------------------------------------------------------------------
# Commands
# ---------------------------------------------------------------------------

def replay_command(args, seed):
    return (f"tools/soak.py replay --headless {shlex.quote(args.headless)} "
            f"--script-frames {args.script_frames} {seed}")


def report_failure(outcome, replay, log_dir):
    os.makedirs(log_dir, exist_ok=True)
    log = os.path.join(log_dir, outcome.name + ".log")
    with open(log, "w") as f:
        f.write(outcome.stderr)
    print(f"soak: FAILED {outcome.name}: " + "; ".join(outcome.failures))
    print(f"  replay: {replay}")
    print(f"  standard error: {log}", flush=True)


def command_run(args):
    headless = os.path.abspath(args.headless)
    work = tempfile.mkdtemp(prefix="soak-", dir=os.path.abspath(args.work or os.path.dirname(headless)))
    log_dir = os.path.join(work, "failures")
    sweeper = ImageSweeper()
    start = time.monotonic()

    jobs = []
    for name, key in SCENARIO_RUNS:
        run_args = (["--key", f"0:{key}"] if key else []) + ["--frames", str(args.scenario_frames)]
        label = "scenario-" + name.replace("+", "")
        replay = f"cd $(mktemp -d) && mkdir -p D:/Halvoria && cp {OUTLINE_FILE} . && " + \
                 " ".join(shlex.quote(a) for a in [headless] + run_args)
        jobs.append((label, run_args, args.scenario_frames, set(), replay))
    seeds = range(args.first_seed, args.first_seed + args.scripts)
    scripts = {}
    for seed in seeds:
        script = make_script(seed, args.script_frames)
        scripts[seed] = script
        allowed = FILE_ERRORS if script.may_break_file_name else set()
        jobs.append((f"script-{seed}", script.arguments(), script.frames, allowed, replay_command(args, seed)))

    def one(job):
        label, run_args, frames, allowed, _ = job
        return run_program(headless, label, run_args, os.path.join(work, label), timeout_for(frames), allowed, sweeper)

    failed = 0
    outcomes = []
    last_progress = start
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(one, job): job for job in jobs}
        for future in as_completed(futures):
            outcome = future.result()
            outcomes.append(outcome)
            if outcome.failures:
                failed += 1
                report_failure(outcome, futures[future][4], log_dir)
            if time.monotonic() - last_progress >= 60 and len(outcomes) < len(jobs):
                last_progress = time.monotonic()
                print(f"soak: {len(outcomes)} of {len(jobs)} runs done, {failed} failed, "
                      f"{last_progress - start:.0f} s", flush=True)
    sweeper.stop()
    if failed == 0:
        shutil.rmtree(work, ignore_errors=True)

    keys = sum(s.key_count() for s in scripts.values())
    mice = sum(s.mouse_count() for s in scripts.values())
    images = sum(o.images for o in outcomes)
    boxes = sum(o.boxes for o in outcomes)
    longest = max(outcomes, key=lambda o: o.seconds)
    print(f"soak: {len(SCENARIO_RUNS)} scenarios x {args.scenario_frames} frames; "
          f"{args.scripts} key scripts (seeds {args.first_seed}..{args.first_seed + args.scripts - 1}) x "
          f"{args.script_frames} frames with {keys} keys and {mice} mouse events; "
          f"{images} images saved, {boxes} expected error boxes; "
          f"{time.monotonic() - start:.0f} s on {args.jobs} jobs (longest run {longest.name}, {longest.seconds:.0f} s)")
    if failed:
        print(f"soak: {failed} of {len(jobs)} runs FAILED (their standard error is in {log_dir})")
        return 1
    print(f"soak: all {len(jobs)} runs clean: no crash, hang, sanitizer report, unexpected error box "
          f"or temporary file left")
    return 0


def command_replay(args):
    headless = os.path.abspath(args.headless)
    script = make_script(args.seed, args.script_frames)
    folder = tempfile.mkdtemp(prefix=f"soak-replay-{args.seed}-",
                              dir=os.path.abspath(args.work or os.path.dirname(headless)))
    print("quellar-headless arguments (run in a folder with D:/Halvoria/ and WorldOutlineData.dat):")
    print("  " + " ".join(shlex.quote(a) for a in [headless] + script.arguments()))
    sweeper = ImageSweeper()
    allowed = FILE_ERRORS if script.may_break_file_name else set()
    outcome = run_program(headless, f"script-{args.seed}", script.arguments(), os.path.join(folder, "run"),
                          timeout_for(script.frames), allowed, sweeper, keep_folder=True)
    sweeper.stop()
    sys.stdout.write(outcome.stderr)
    print(f"{script.key_count()} keys, {script.mouse_count()} mouse events, {outcome.images} images saved, "
          f"{outcome.boxes} error boxes, {outcome.seconds:.1f} s; working folder kept: {os.path.join(folder, 'run')}")
    if outcome.failures:
        print("FAILED: " + "; ".join(outcome.failures))
        return 1
    print("clean")
    return 0


def command_script(args):
    print("\n".join(make_script(args.seed, args.script_frames).arguments()))
    return 0


def check_judging(headless):
    """A run whose dialog breaks the file name ("//q/" typed) and then saves shows one
    "Path not found" box: a failure unless file errors are expected."""
    breaking = ["--key", "2:F3", "--key", "10:P", "--mouse", "11:580,660,down", "--key", "12:/", "--key", "13:q",
                "--key", "14:/", "--mouse", "15:650,712,down", "--frames", "30"]
    sweeper = ImageSweeper()
    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "run")
        strict = run_program(headless, "strict", breaking, folder, 120, set(), sweeper)
        lenient = run_program(headless, "lenient", breaking, folder, 120, FILE_ERRORS, sweeper)
    sweeper.stop()
    problems = []
    if strict.failures != ['unexpected error box #76 "Path not found"']:
        problems.append(f"a path-not-found box was judged as {strict.failures}")
    if lenient.failures or lenient.boxes != 1:
        problems.append(f"an expected file-error box was judged as {lenient.failures} ({lenient.boxes} boxes)")
    return problems


def command_check(args):
    """The generator: the same seed gives the same script, every kind of input
    appears within a few seeds, Esc only closes a dialog or ends a script, and
    quellar-headless accepts every argument written; and the judging of error boxes."""
    problems = []
    frames = 1500
    a, b = make_script(7, frames), make_script(7, frames)
    if a.arguments() != b.arguments():
        problems.append("seed 7 gave two different scripts")
    if make_script(8, frames).arguments() == a.arguments():
        problems.append("seeds 7 and 8 gave the same script")

    seen = set()
    mouse_kinds = set()
    for seed in range(1, 41):
        script = make_script(seed, frames)
        previous = None
        for i, (frame, what) in enumerate(script.events):
            if frame >= frames:
                problems.append(f"seed {seed}: an input at frame {frame} after the run's end")
            if previous is not None and frame <= previous:
                problems.append(f"seed {seed}: inputs out of frame order at {frame}")
            previous = frame
            if isinstance(what, str):
                seen.add(what)
                last = i == len(script.events) - 1
                if what == "Esc" and not last and not any(
                        isinstance(w, str) and w in ("P", "p") for _, w in script.events[max(0, i - 14):i]):
                    problems.append(f"seed {seed}: Esc at frame {frame} neither ends the script nor closes a dialog")
            else:
                mouse_kinds.add(what[2])
    wanted = (SCENE_KEYS + OPTION_KEYS + VIEW_KEYS + SIZE_KEYS + DIGIT_KEYS +
              ["`", "Space", "P", "p", "Ctrl+P", "Enter", "Backspace", "Esc"])
    missing = [k for k in wanted if k not in seen]
    if missing:
        problems.append("never drawn in 40 scripts: " + ", ".join(missing))
    if mouse_kinds != {False, True}:
        problems.append("mouse hovers and clicks were not both drawn")

    if args.headless:
        headless = os.path.abspath(args.headless)
        result = subprocess.run([headless] + make_script(3, frames).arguments() + ["--frames", "0"],
                                capture_output=True, text=True, cwd="/")
        if result.returncode != 0:
            problems.append("quellar-headless refused a script's arguments: " + result.stderr.strip()[:300])
        problems += check_judging(headless)

    for p in problems:
        print("check: " + p)
    print(f"check: key scripts and the judging of runs: {'FAILED' if problems else 'passed'}")
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)

    run = commands.add_parser("run", help="every scenario, then the key scripts")
    run.add_argument("--headless", default=DEFAULT_HEADLESS)
    run.add_argument("--scenario-frames", type=int, default=5000)
    run.add_argument("--scripts", type=int, default=256)
    run.add_argument("--script-frames", type=int, default=1500)
    run.add_argument("--first-seed", type=int, default=1)
    run.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    run.add_argument("--work", help="where the scratch folder soak-XXXX is made (default: beside the program)")

    replay = commands.add_parser("replay", help="run one key script again and show all it printed")
    replay.add_argument("--headless", default=DEFAULT_HEADLESS)
    replay.add_argument("--script-frames", type=int, default=1500)
    replay.add_argument("--work", help="where the kept folder soak-replay-SEED-XXXX is made (default: beside the program)")
    replay.add_argument("seed", type=int)

    script = commands.add_parser("script", help="print a key script's quellar-headless arguments")
    script.add_argument("--script-frames", type=int, default=1500)
    script.add_argument("seed", type=int)

    check = commands.add_parser("check", help="check the key-script generator and the judging of runs")
    check.add_argument("--headless")

    args = parser.parse_args()
    return {"run": command_run, "replay": command_replay, "script": command_script,
            "check": command_check}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
