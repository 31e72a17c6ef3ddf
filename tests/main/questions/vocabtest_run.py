#!/usr/bin/env python3
"""Headless playthroughs of the vocabulary test (EP1_VocabTest1).
usage: vocabtest_run.py CASE VELL SOURCE_DIR WORK_DIR
  pass         every answer right: passes; progress, the asked words and the skill recorded; CHALLENGE_PASS
  fail         every answer wrong: the mood bottoms out on the third, game over; nothing recorded; CHALLENGE_FAIL
  screenshots  question, right and wrong feedback, the end (to $VELL_SCREENSHOTS)"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from questions_driver import App, Failure, answer, check, load_content, run, wait_for_next  # noqa: E402
from results_check import challenge_results, check_nothing_recorded  # noqa: E402

case, vell, src, work = sys.argv[1:5]
shots = os.environ.get("VELL_SCREENSHOTS", os.path.join(work, "screenshots"))
data = os.path.join(work, f"vocabtest-{case}-data")
shutil.rmtree(data, ignore_errors=True)
os.makedirs(data)
os.makedirs(shots, exist_ok=True)
content = load_content(src, "EP1_VocabTest1")
pool = {q["_question"]["_english"]: q for q in content["_vocabTestQuestions"]}
asked_count = len(content["_questions"])
END = ["Challenge completed, CurrentLevel ID:", "Challenge failed, CurrentLevel ID:"]


def start(app):
    app.do({"frames": 2})
    app.do({"expect": {"state": "SelectedChallenge", "equals": 4}})
    app.do({"click": "Start"})
    app.do({"frames": 2})  # the controller starts on its first active frame
    app.do({"expect": {"active": "StartScreen"}})
    app.do({"click": "Begin test"})
    app.do({"until": {"active": "AnswerButton1"}, "timeout": 2})


def play(app, right_answers, shot_prefix=None):
    """Answers until the end; right_answers(i) says whether answer i is right. Returns the asked words."""
    asked = []
    word = app.text("QuestionText")
    while word is not None:
        check(f"'{word}' is a word of the pool", word in pool)
        check(f"'{word}' asked twice", word not in asked)
        asked.append(word)
        question = pool[word]
        right = right_answers(len(asked) - 1)
        correct_text = question["_options"][question["_correctOption"]]["_optionDescription"]
        feedback = "正解！" if right else f"残念！「{correct_text}」が正解"
        shot = shot_q = None
        if shot_prefix and len(asked) <= 2:
            shot_q = os.path.join(shots, f"{shot_prefix}-question.png") if len(asked) == 1 else None
            shot = os.path.join(shots, f"{shot_prefix}-{'right' if right else 'wrong'}.png")
        answer(app, question, right, feedback, shot, shot_q)
        word = wait_for_next(app, word, END)
    return asked


def main():
    app = App(vell, data, "EP1_VocabTest1", os.path.join(work, f"vocabtest-{case}-log.txt"))
    start(app)
    if case == "pass":
        asked = play(app, lambda i: True)
        check(f"{asked_count} questions asked, got {asked}", len(asked) == asked_count)
        app.do({"until": {"log": "Challenge completed, CurrentLevel ID: EP1_VocabTest1 timeTaken: "}, "timeout": 2})
        app.do({"wait": 1.0})
        state = app.state()
        progress = state["UserData"]["LevelProgress"]
        check(f"progress of challenge 4 is complete: {progress}",
              any(p["_key"] == 4 and abs(p["_value"] - 1.0) < 1e-6 for p in progress))
        words = [(v["_english"], v["_japanese"]) for v in state["UserData"]["VocabData"]]
        expected = [(w, pool[w]["_question"]["_japanese"]) for w in asked]
        check(f"the asked words with their meanings are the vocabulary: {words} vs {expected}", words == expected)
        skills = [s["_headerText"] for s in state["UserData"]["SkillData"]]
        check(f"the skill was added: {skills}", skills == content["_skillLearned"])
        check("the pass routine ran once", app.logged("Challenge completed, CurrentLevel ID:") == 1)
        check("no answer stepped the mood down", app.logged("++Mood Decreased") == 0)
        results = challenge_results(app, data)
        check(f"CHALLENGE_PASS reached the backend: {results}", results == [("EP1_VocabTest1", 1, 100)])
    elif case == "fail":
        asked = play(app, lambda i: False)
        check(f"the third wrong answer ends the test: {asked}", len(asked) == 3)
        app.do({"until": {"active": "GameOverView"}, "timeout": 2})
        app.do({"expect": {"inactive": "MoodMeter"}})
        check("the failure routine ran once", app.logged("Challenge failed, CurrentLevel ID: EP1_VocabTest1") == 1)
        check("no pass", app.logged("Challenge completed") == 0)
        check_nothing_recorded(app, src, data)
        results = challenge_results(app, data)
        check(f"CHALLENGE_FAIL reached the backend: {results}", results == [("EP1_VocabTest1", 0, 100)])
    elif case == "screenshots":
        # The second answer wrong, the others right: the test passes.
        app.do({"screenshot": os.path.join(shots, "vocabtest-preview.png")})
        play(app, lambda i: i != 1, "vocabtest")
        app.do({"until": {"log": "Challenge completed"}, "timeout": 10})
        app.do({"wait": 3.0})  # the completion card, once the results scene has loaded or its change failed
        app.do({"screenshot": os.path.join(shots, "vocabtest-end.png")})
    else:
        raise Failure(f"unknown case {case}")
    app.close()


run(main)
