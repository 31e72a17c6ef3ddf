"""Checks on what a finished run left behind: the embedded backend's challenge
results (backend.sqlite in the data folder) and an unchanged user data file."""
import json
import os
import sqlite3

from questions_driver import check


def challenge_results(app, data, rows_expected=1, attempts=40):
    """(challenge_id, passed, speech_score) rows; waits (game time) for the durable request's delivery."""
    path = os.path.join(data, "backend.sqlite")
    rows = []
    for _ in range(attempts):
        if os.path.exists(path):
            with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as db:
                try:
                    rows = db.execute("SELECT challenge_id, passed, speech_score FROM challenge_results ORDER BY at").fetchall()
                except sqlite3.OperationalError:
                    rows = []
        if len(rows) >= rows_expected:
            break
        app.do({"wait": 0.25})
    return [tuple(r) for r in rows]


def check_nothing_recorded(app, src, data, vocabulary_added=()):
    """No progress and no skills; no vocabulary beyond vocabulary_added (English texts)."""
    state = app.state()
    user = state["UserData"]
    check(f"no progress: {user['LevelProgress']}", len(user["LevelProgress"]) == 0)
    check(f"no skills: {user['SkillData']}", len(user["SkillData"]) == 0)
    words = [v["_english"] for v in user["VocabData"]]
    check(f"vocabulary {words}, expected {list(vocabulary_added)}", words == list(vocabulary_added))
    with open(os.path.join(src, "resources", "JsonFiles", "userData.json")) as f:
        default = json.load(f)
    saved_path = os.path.join(data, "userData.json")
    if os.path.exists(saved_path):
        with open(saved_path) as f:
            saved = json.load(f)
        for key in ("LevelProgress", "SkillData") + (() if vocabulary_added else ("VocabData",)):
            check(f"userData.json {key} changed after a failure", saved.get(key) == default.get(key))
