#!/usr/bin/env python3
"""Headless playthroughs of the voice mail challenge (EP1_VoiceMail1).
usage: voicemail_run.py CASE VELL SOURCE_DIR WORK_DIR
  pass         right, right, right: passes; progress, vocabulary and skill recorded; CHALLENGE_PASS
  fail         right, wrong, right: all three asked, then game over and the failure sound;
               the vocabulary is still added, no progress, no skill; CHALLENGE_FAIL
  screenshots  question, right and wrong feedback, the end (to $VELL_SCREENSHOTS)"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from questions_driver import App, Failure, answer, check, load_content, run, wait_for_next  # noqa: E402
from results_check import challenge_results, check_nothing_recorded  # noqa: E402

case, vell, src, work = sys.argv[1:5]
shots = os.environ.get("VELL_SCREENSHOTS", os.path.join(work, "screenshots"))
data = os.path.join(work, f"voicemail-{case}-data")
shutil.rmtree(data, ignore_errors=True)
os.makedirs(data)
os.makedirs(shots, exist_ok=True)
content = load_content(src, "EP1_VoiceMail1")
questions = content["_questions"]
END = ["Challenge completed, CurrentLevel ID:", "Challenge failed, CurrentLevel ID:"]


def start(app):
    app.do({"frames": 2})
    app.do({"expect": {"state": "SelectedChallenge", "equals": 3}})
    for item in content["_vocabLearned"]:
        app.do({"expect": {"text": item["_english"]}})
    app.do({"click": "Start"})
    app.do({"frames": 2})
    app.do({"expect": {"active": "StartScreen"}})
    app.do({"click": "Play message"})
    app.do({"until": {"active": "AnswerButton1"}, "timeout": 2})
    check("the message plays", app.logged("Play dialogue: Audio/Dialogue/EP1_VM1_Message_0") == 1)
    app.do({"expect": {"active": "StopButton"}})


def play(app, pattern, shot_prefix=None):
    """Answers the questions in order, pattern[i] right or wrong; returns the questions shown."""
    shown = []
    text = app.text("QuestionText")
    i = 0
    while text is not None:
        question = questions[i]
        check(f"question {i + 1} is '{question['_question']['_english']}', shown '{text}'",
              text == question["_question"]["_english"])
        app.do({"expect": {"text": question["_question"]["_japanese"]}})
        if question["_readingText"]:
            app.do({"expect": {"active": "ReadingTextPanel"}})
            shown_reading = app.text("ReadingText")
            check(f"the reading text is shown: {shown_reading}", shown_reading.startswith("Conference rooms, 5th floor"))
        else:
            app.do({"expect": {"inactive": "ReadingTextPanel"}})
        right = pattern[i]
        feedback = question["_correctAnswerText"] if right else question["_wrongAnswerText"]
        shot = shot_q = None
        if shot_prefix:
            shot_q = os.path.join(shots, f"{shot_prefix}-question{i + 1}.png")
            shot = os.path.join(shots, f"{shot_prefix}-{'right' if right else 'wrong'}{i + 1}.png")
        answer(app, question, right, feedback, shot, shot_q)
        shown.append(text)
        i += 1
        text = wait_for_next(app, text, END)
    return shown


def main():
    app = App(vell, data, "EP1_VoiceMail1", os.path.join(work, f"voicemail-{case}-log.txt"))
    start(app)
    if case == "pass":
        shown = play(app, [True, True, True])
        check(f"three questions: {shown}", len(shown) == 3)
        app.do({"until": {"log": "Challenge completed, CurrentLevel ID: EP1_VoiceMail1 timeTaken: "}, "timeout": 2})
        # No game over on a pass (checked while the challenge scene is still loaded:
        # the pass then goes on to the Results scene).
        app.do({"expect": {"inactive": "GameOverView"}})
        app.do({"wait": 1.0})
        state = app.state()
        progress = state["UserData"]["LevelProgress"]
        check(f"progress of challenge 3 is complete: {progress}",
              any(p["_key"] == 3 and abs(p["_value"] - 1.0) < 1e-6 for p in progress))
        words = [v["_english"] for v in state["UserData"]["VocabData"]]
        check(f"the vocabulary was added: {words}", words == [v["_english"] for v in content["_vocabLearned"]])
        skills = [s["_headerText"] for s in state["UserData"]["SkillData"]]
        check(f"the skill was added: {skills}", skills == content["_skillLearned"])
        check("the pass routine ran once", app.logged("Challenge completed, CurrentLevel ID:") == 1)
        # The start gives the learner the level the app is built for (730 by default).
        check(f"the learner's target level is the built one, 730: {state['UserData']['TargetTOEICLevel']}",
              state["UserData"]["TargetTOEICLevel"] == 1)
        check("the completion action ran once", app.logged("Updated HighestChallengeCompleted! level: 730 ID: 3") == 1)
        check("the message was stopped at the end", app.logged("UnloadDialogueAudio") >= 1)
        check("the most recently completed challenge is the scene",
              state["UserData"]["MostRecentlyCompletedChallenge"] == "EP1_VoiceMail1")
        app.do({"until": {"scene": "Results"}, "timeout": 5})
        results = challenge_results(app, data)
        check(f"CHALLENGE_PASS reached the backend: {results}", results == [("EP1_VoiceMail1", 1, 100)])
    elif case == "fail":
        shown = play(app, [True, False, True])
        check(f"all three questions were asked after the wrong one: {shown}", len(shown) == 3)
        app.do({"until": {"active": "GameOverView"}, "timeout": 2})
        check("the failure routine ran once", app.logged("Challenge failed, CurrentLevel ID: EP1_VoiceMail1") == 1)
        check("no pass", app.logged("Challenge completed") == 0)
        check_nothing_recorded(app, src, data, [v["_english"] for v in content["_vocabLearned"]])
        results = challenge_results(app, data)
        check(f"CHALLENGE_FAIL reached the backend: {results}", results == [("EP1_VoiceMail1", 0, 100)])
        check("the progress bar stopped with the message", app.logged("UnloadDialogueAudio") >= 1)
    elif case == "screenshots":
        app.do({"wait": 1.0})
        play(app, [True, False, True], "voicemail")
        app.do({"until": {"active": "GameOverView"}, "timeout": 2})
        app.do({"wait": 0.6})
        app.do({"screenshot": os.path.join(shots, "voicemail-end-fail.png")})
    else:
        raise Failure(f"unknown case {case}")
    app.close()


run(main)
