#!/usr/bin/env python3
"""Headless playthroughs of the vocabulary conversation (EP1_VocabConversation1, difficulty level 0).
usage: vocabconversation_run.py CASE VELL SOURCE_DIR WORK_DIR
  500-pass     TOEIC 500: the blank words' questions and the two TOEIC questions answered right: passes;
               progress, vocabulary and skills recorded; CHALLENGE_PASS
  500-fail     TOEIC 500: every answer wrong: the mood bottoms out on the third; nothing recorded; CHALLENGE_FAIL
  730-pass     TOEIC 730: the Spoken lines said (typed speech) with the blank words lit, the TOEIC
               questions answered right: passes
  screenshots  question, right and wrong feedback, a TOEIC picture question (English and Japanese), the end"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from questions_driver import App, Failure, answer, check, load_content, run, wait_for_answers  # noqa: E402
from results_check import challenge_results, check_nothing_recorded  # noqa: E402

case, vell, src, work = sys.argv[1:5]
shots = os.environ.get("VELL_SCREENSHOTS", os.path.join(work, "screenshots"))
data = os.path.join(work, f"vocabconversation-{case}-data")
shutil.rmtree(data, ignore_errors=True)
os.makedirs(data)
os.makedirs(shots, exist_ok=True)
content = load_content(src, "EP1_VocabConversation1")
vocab_questions = {q["_question"]["_english"]: q for q in content["_vocabTestQuestions"]}
toeic_questions = {q["_question"]["_question"]["_english"]: q for q in content["_toeicLRQuestions"]}
blank_words = content["_blankWordsByDifficultyLevel"][0]["_words"]
target_730 = case.startswith("730")
END = "Challenge completed, CurrentLevel ID:"
FAILED = "Challenge failed, CurrentLevel ID:"

# The start gives the learner the level the settings say the app is built for
# (730 unless "builtTargetLevel" says 500). Each run has a config folder of its
# own (XDG_CONFIG_HOME in the run's folder); the TOEIC 500 runs' user settings
# file there says 500.
config = os.path.join(work, f"vocabconversation-{case}-config")
shutil.rmtree(config, ignore_errors=True)
os.makedirs(config)
if not target_730:
    os.makedirs(os.path.join(config, "vell"))
    with open(os.path.join(config, "vell", "settings.json"), "w") as f:
        json.dump({"builtTargetLevel": 500}, f)

if target_730:
    with open(os.path.join(src, "resources", "JsonFiles", "userData.json")) as f:
        user = json.load(f)
    user["TargetTOEICLevel"] = 1
    with open(os.path.join(data, "userData.json"), "w") as f:
        json.dump(user, f)


def spoken_english(line):
    return "".join(c for c in line["_english"] if c.isalnum() or c in " '").strip()


def play(app, right, shot_prefix=None):
    """Plays the conversation to its end; returns the vocabulary questions and TOEIC questions asked."""
    asked, toeic_asked, spoken = [], [], []
    app.do({"click": "Start"})
    while True:
        waited = 0.0
        while True:  # until the next thing to do
            if app.logged(END) or app.logged(FAILED):
                return asked, toeic_asked, spoken
            if app.query("ContinueButton").get("active"):
                state = "continue"
                break
            toeic_view = app.query("TOEICQuestionView")
            if toeic_view.get("active") and app.exists("AnswerButton1"):
                state = "toeic"
                break
            waited += 0.25
            if waited > 60:
                raise Failure("the conversation stopped moving")
            app.do({"wait": 0.25})
        if state == "continue":
            line = app.text("BubbleText")
            app.do({"click": "Continue"})
            app.do({"frames": 2})
            if app.query("QuestionPanel").get("active"):
                word = app.text("QuestionText")
                check(f"'{word}' is a vocabulary question", word in vocab_questions)
                check(f"the {len(asked) + 1}. question pairs with the {len(asked) + 1}. blank word",
                      word == blank_words[len(asked)])
                question = vocab_questions[word]
                correct = question["_options"][question["_correctOption"]]["_optionDescription"]
                feedback = "正解！" if right else f"残念！「{correct}」が正解"
                shot = shot_q = None
                if shot_prefix and len(asked) < 2:
                    shot_q = os.path.join(shots, f"{shot_prefix}-question.png") if not asked else None
                    shot = os.path.join(shots, f"{shot_prefix}-{'right' if len(asked) == 0 else 'wrong'}.png")
                    feedback = "正解！" if len(asked) == 0 else f"残念！「{correct}」が正解"
                    answer(app, question, len(asked) == 0, feedback, shot, shot_q)
                else:
                    answer(app, question, right, feedback)
                asked.append(word)
                app.do({"until": {"inactive": "QuestionPanel"}, "timeout": 8})
            elif app.query("TalkButton").get("active"):
                check("only a learner aiming at 730 speaks", target_730)
                app.do({"wait": 0.5})
                words = app.query("BubbleText")["words"]
                lit = [w["word"].strip("?.,") for w in words if w["color"] == "#F08000FF"]
                spoken.append(lit)
                app.do({"press": "TalkButton"})
                app.do({"wait": 0.4})
                app.do({"say": spoken_english({"_english": app.text("BubbleText")})})
                app.do({"wait": 0.3})
                app.do({"release": "TalkButton"})
                app.do({"until": {"active": "NextButton"}, "timeout": 5})
                app.do({"click": "Next"})
            else:
                check(f"a 500 learner is not asked to speak '{line}'", not app.query("TalkButton").get("active"))
        else:
            text = app.text("QuestionText")
            check(f"'{text}' is a TOEIC question", text in toeic_questions)
            toeic = toeic_questions[text]
            image = os.path.join(shots, f"{shot_prefix}-toeic{len(toeic_asked) + 1}") if shot_prefix else None
            wait_for_answers(app, len(toeic["_question"]["_options"]))
            if image:
                app.do({"screenshot": image + "-en.png"})
                app.do({"click": "TranslateToggle"})
                app.do({"expect": {"active": "PictureJP"}})
                app.do({"expect": {"inactive": "Picture"}})
                app.do({"expect": {"text": toeic["_question"]["_question"]["_japanese"]}})
                app.do({"screenshot": image + "-jp.png"})
                app.do({"click": "TranslateToggle"})
            app.do({"expect": {"active": "Picture"}})
            question = toeic["_question"]
            correct = question["_options"][question["_correctOption"]]["_optionDescription"]
            answer(app, question, right, "正解！" if right else f"残念！「{correct}」が正解")
            explanation = question["_correctAnswerText"] if right else question["_wrongAnswerText"]
            if not right and app.logged(FAILED):
                continue
            app.do({"until": {"text": explanation}, "timeout": 8})
            app.do({"wait": 0.6})
            if image:
                app.do({"screenshot": image + "-explanation.png"})
            app.do({"click": "OK"})
            app.do({"until": {"inactive": "TOEICQuestionView"}, "timeout": 3})
            toeic_asked.append(text)


def main():
    app = App(vell, data, "EP1_VocabConversation1", os.path.join(work, f"vocabconversation-{case}-log.txt"),
              ["--speech", "typed"], {"XDG_CONFIG_HOME": config})
    app.do({"frames": 2})
    app.do({"expect": {"state": "SelectedChallenge", "equals": 2}})
    app.do({"until": {"log": "Built 730" if target_730 else "Built 500"}, "timeout": 5})
    check("the start set the level once", app.logged("Built 730") + app.logged("Built 500") == 1)
    app.do({"expect": {"state": "UserData.TargetTOEICLevel", "equals": 1 if target_730 else 0}})
    if case in ("500-pass", "730-pass"):
        asked, toeic_asked, spoken = play(app, True)
        if target_730:
            check(f"no vocabulary question at 730 (the VocabTest line holds no word due): {asked}", asked == [])
            check(f"three lines spoken, each with its blank words lit: {spoken}",
                  spoken == [["office", "supplies"], ["staff", "meeting"], []])
        else:
            check(f"the level's blank words asked in order: {asked}", asked == blank_words)
            check("the fourth question (not a blank word at this level) passed over",
                  app.logged("vocab_question_index: 3") == 1 and app.logged("Inc blankwords index: 4") == 0)
        check(f"both TOEIC questions asked: {toeic_asked}", toeic_asked == list(toeic_questions))
        app.do({"until": {"log": END + " EP1_VocabConversation1 timeTaken: "}, "timeout": 5})
        app.do({"wait": 1.0})
        state = app.state()
        progress = state["UserData"]["LevelProgress"]
        check(f"progress of challenge 2 is one level of two: {progress}",
              any(p["_key"] == 2 and abs(p["_value"] - 0.5) < 1e-6 for p in progress))
        words = [v["_english"] for v in state["UserData"]["VocabData"]]
        check(f"the vocabulary was added: {words}", words == [v["_english"] for v in content["_vocabLearned"]])
        skills = [s["_headerText"] for s in state["UserData"]["SkillData"]]
        check(f"the skills were added: {skills}", skills == content["_skillLearned"])
        check("the pass routine ran once", app.logged(END) == 1)
        results = challenge_results(app, data)
        check(f"CHALLENGE_PASS reached the backend: {results}",
              len(results) == 1 and results[0][:2] == ("EP1_VocabConversation1", 1))
        if target_730:
            check(f"the spoken lines scored: {results}", results[0][2] > 0)
    elif case == "500-fail":
        asked, toeic_asked, _ = play(app, False)
        check(f"the third wrong answer ends it: {asked} {toeic_asked}", len(asked) == 3 and toeic_asked == [])
        app.do({"until": {"active": "GameOverView"}, "timeout": 3})
        check("the failure routine ran once", app.logged(FAILED + " EP1_VocabConversation1") == 1)
        check("no pass", app.logged(END) == 0)
        check_nothing_recorded(app, src, data)
        results = challenge_results(app, data)
        check(f"CHALLENGE_FAIL reached the backend: {results}", results == [("EP1_VocabConversation1", 0, 0)])
    elif case == "screenshots":
        play(app, True, "vocabconversation")
        app.do({"until": {"log": END}, "timeout": 5})
        app.do({"wait": 3.0})  # the completion card, once the review scene has loaded or its change failed
        app.do({"screenshot": os.path.join(shots, "vocabconversation-end.png")})
    else:
        raise Failure(f"unknown case {case}")
    app.close()


run(main)
