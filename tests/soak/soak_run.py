#!/usr/bin/env python3
"""The soak: one headless vell process plays the whole catalogue (and the
downloadable episode, when its content host is given) from the menu, round
after round, for a wall-clock duration; between rounds it samples the
process's resident memory and open file descriptors and reads the user data
file the way the app does.

usage: soak_run.py VELL VELL_SERVER USERDATA_CHECK SOURCE_DIR WORK_DIR [CONTENT_HOST [RECORDINGS]]
  VELL_SOAK_SECONDS  wall time to keep starting rounds (default 600); at least two rounds run.
  VELL_SOAK_RSS_MB   allowed resident memory growth after the first round (default 5).

The first round takes a newcomer (the tutorial seen, nothing played) through
the built-in course, each challenge as many times as it has difficulty levels
(which opens the next), then "Update content" (which marks every challenge
complete, then restores the backend's progress) and the downloadable
episode. Later rounds play every challenge once more. Every play must pass,
play its dialogue audio (where its kind has any), lead back to the menu and
log no error. After every round VmRSS and the count of /proc/PID/fd are
printed, and userData.json must read as the app's user data and hold the
progress played (min(plays, levels) / levels, 1 for what the update marked,
the last challenge played as the most recent). At the end: `rss_growth_mb X`
(the largest later round's RSS less the first's), `open_fds_first N`,
`open_fds_last N`; growth over the limit, or a round whose count of
descriptors differs from the first's, fails the run."""
import json
import os
import shutil
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # the source tree stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from soak_app import App, Failure, fd_targets, process_rss_kib  # noqa: E402
from soak_player import Play, back_to_menu, load_catalogue, on_menu, open_challenge  # noqa: E402


def seed_user_data(src, data):
    with open(os.path.join(src, "resources", "JsonFiles", "userData.json"), encoding="utf-8") as f:
        user = json.load(f)
    user["HasViewedTutorial"] = True
    with open(os.path.join(data, "userData.json"), "w", encoding="utf-8") as f:
        json.dump(user, f)


def start_content_server(server, host, work):
    """vell-server serving the content host on a free loopback port; returns (process, listing URL).
    Its output after the port line is copied to server-log.txt by a thread, so the pipe never fills."""
    proc = subprocess.Popen([server, "serve", "--db", os.path.join(work, "server.sqlite"),
                             "--listen", "127.0.0.1:0", "--content", host],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    log = open(os.path.join(work, "server-log.txt"), "w")
    for line in proc.stdout:
        log.write(line)
        if line.startswith("listening on 127.0.0.1:"):
            port = line.strip().rsplit(":", 1)[1]
            threading.Thread(target=lambda: [log.write(rest) for rest in proc.stdout], daemon=True).start()
            return proc, f"http://127.0.0.1:{port}/content/assetbundles.json"
    raise Failure(f"vell-server ended (status {proc.wait()}) without saying where it listens")


def update_content(app):
    """The settings' "Update content": installs the downloadable episode."""
    app.do({"click": "SettingsButton"})
    app.do({"wait": 1.0})
    app.do({"click": "Update content"})
    app.do({"until": {"text": "Complete!"}, "timeout": 60})
    app.do({"click": "OK"})
    app.do({"until": {"text": "Play"}, "timeout": 10})
    app.do({"wait": 1.0})


def check_user_data(app, checker, data, expected, most_recent):
    """userData.json reads as the app's user data and holds the progress played.
    The file is written in the background: the clock is stepped until it shows it."""
    path = os.path.join(data, "userData.json")
    last = None
    for _ in range(20):
        result = subprocess.run([checker, path], capture_output=True, text=True)
        if result.returncode != 0:
            raise Failure(f"userData.json does not read as user data: {result.stderr.strip()}")
        last = json.loads(result.stdout)
        progress = {int(k): v for k, v in last["LevelProgress"].items()}
        if (set(progress) == set(expected) and all(abs(progress[k] - v) < 1e-4 for k, v in expected.items())
                and last["MostRecentlyCompletedChallenge"] == most_recent and last["HasViewedTutorial"]):
            return last
        app.do({"wait": 0.5})
    raise Failure(f"userData.json holds {last}, not the progress played {expected} (most recent {most_recent})")


def main():
    vell, server, checker, src, work = sys.argv[1:6]
    content_host = sys.argv[6] if len(sys.argv) > 6 and sys.argv[6] else None
    recordings = sys.argv[7] if len(sys.argv) > 7 and sys.argv[7] else None
    seconds = float(os.environ.get("VELL_SOAK_SECONDS", "600"))
    rss_limit_mb = float(os.environ.get("VELL_SOAK_RSS_MB", "5"))
    if content_host and not os.path.isfile(os.path.join(content_host, "assetbundles.json")):
        print(f"no downloadable episode at {content_host}: the built-in catalogue only")
        content_host = None

    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    os.makedirs(data)
    seed_user_data(src, data)
    env = {**os.environ, "XDG_CONFIG_HOME": os.path.join(work, "config"),
           "XDG_CACHE_HOME": os.path.join(work, "cache"), "XDG_DATA_HOME": os.path.join(work, "share")}
    challenges = load_catalogue(src, content_host)
    print("challenges:", ", ".join(map(repr, challenges)))

    server_proc = None
    command = [vell, "--headless", "--data-dir", data]
    if content_host:
        server_proc, listing = start_content_server(server, content_host, work)
        command += ["--content-url", listing]
    app = App(command + ["--script", "-"], os.path.join(work, "vell-log.txt"), env)
    try:
        app.do({"frames": 2})
        app.do({"until": {"text": "Play"}, "timeout": 20})
        app.do({"wait": 1.0})

        plays = {c.id: 0 for c in challenges}
        updated = False
        unlocked = set()  # marked complete by the content update
        rounds = []
        started = time.monotonic()
        most_recent = ""
        while True:
            number = len(rounds) + 1
            round_started = time.monotonic()
            played = recorded = typed = scenes = clips = 0
            for challenge in challenges:
                if challenge.downloaded and number == 1 and not updated:
                    # The update marks every challenge of the catalogue complete and
                    # then restores the backend's progress (the course was played).
                    update_content(app)
                    updated = True
                    unlocked.update(c.id for c in challenges)
                times = challenge.levels if number == 1 else 1
                for _ in range(times):
                    play = Play(app, challenge, recordings)
                    open_challenge(app, challenge)
                    play.run()
                    back_to_menu(app, challenge)
                    scenes += play.finish()
                    clips += play.dialogue_played
                    plays[challenge.id] += 1
                    played += 1
                    recorded += play.recorded_lines
                    typed += play.typed_lines
                    most_recent = challenge.scene
            app.do({"wait": 2.0})
            if not on_menu(app):
                raise Failure(f"round {number} did not end on the menu")
            rss = process_rss_kib(app.pid)
            fds = fd_targets(app.pid)
            expected = {c.id: 1.0 if c.id in unlocked else min(plays[c.id], c.levels) / c.levels
                        for c in challenges if plays[c.id] or c.id in unlocked}
            user = check_user_data(app, checker, data, expected, most_recent)
            rounds.append({"rss": rss, "fds": fds})
            print(f"round {number}: {played} challenges played ({recorded} lines recorded, {typed} typed, "
                  f"{clips} dialogue clips, {scenes} scene loads), "
                  f"rss_mb {rss / 1024:.1f}, open_fds {len(fds)}, vocabulary {user['VocabData']}, "
                  f"skills {user['SkillData']}, {time.monotonic() - round_started:.0f} s", flush=True)
            if number >= 2 and time.monotonic() - started >= seconds:
                break
        status = app.close()
        if status != 0:
            raise Failure(f"vell exited with status {status}")
    except Failure:
        if app.proc.poll() is None:
            shot = os.path.join(work, "failure.png")
            app.do({"screenshot": shot}, ok=False)
            print(f"the screen at the failure: {shot}")
        raise
    finally:
        if app.proc.poll() is None:
            app.proc.kill()
        if server_proc:
            server_proc.terminate()
            server_proc.wait(timeout=10)

    first = rounds[0]
    growth_mb = (max(r["rss"] for r in rounds[1:]) - first["rss"]) / 1024
    print("rss_per_round_mb " + " ".join(f"{r['rss'] / 1024:.1f}" for r in rounds))
    print(f"rss_growth_mb {growth_mb:.2f}")
    print(f"open_fds_first {len(first['fds'])}")
    print(f"open_fds_last {len(rounds[-1]['fds'])}")
    print(f"rounds {len(rounds)} plays {sum(plays.values())} wall_s {time.monotonic() - started:.0f}")
    problems = []
    if growth_mb > rss_limit_mb:
        problems.append(f"resident memory grew {growth_mb:.2f} MiB after the first round (limit {rss_limit_mb})")
    for number, r in enumerate(rounds[1:], start=2):
        if len(r["fds"]) != len(first["fds"]):
            added = sorted(set(r["fds"]) - set(first["fds"]))
            gone = sorted(set(first["fds"]) - set(r["fds"]))
            problems.append(f"round {number}: {len(r['fds'])} open descriptors, the first round {len(first['fds'])}:"
                            f" +{added} -{gone}")
    if problems:
        raise Failure("; ".join(problems))


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    print("soak: passed")
