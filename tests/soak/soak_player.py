"""Plays the catalogue's challenges through the running app the way a learner
does: from the menu by the labels on screen, each kind of challenge to its
pass, then back through the review or results to the menu.

Index: Challenge / load_catalogue (the challenges and their content),
open_challenge (menu to the challenge's scene), play (one challenge to its
pass, by kind), back_to_menu (review, results, episode card to the menu)."""
import json
import os
import re
import zipfile

from soak_app import Failure

PASSED = "Challenge completed"
FAILED = "Challenge failed"


class Challenge:
    def __init__(self, record, scene_text, read_asset, downloaded=False):
        self.id = record["_id"] if "_id" in record else record["_challengeId"]
        self.name = record["_challengeName"]
        self.episode = record["_episodeName"]
        self.scene = record["_sceneName"]
        self.levels = max(1, int(record.get("_difficultyLevels", record.get("_difficultyLevelsCount", 1))))
        self.downloaded = downloaded
        self.kind = scene_kind(scene_text)
        paths = re.findall(r'"(Conversations/[^"]+)"', scene_text)
        self.content = read_asset(paths[0]) if paths else {}

    def __repr__(self):
        return f"{self.id} {self.scene} ({self.kind})"


def scene_kind(text):
    for marker, kind in (('"VocabConversationStructure"', "vocabulary-conversation"),
                         ('"ConversationStructure"', "conversation"),
                         ('"VoiceMailStructure"', "voice-mail"),
                         ('"VocabTestStructure"', "vocabulary-test"),
                         ('"NegotiationStructure"', "negotiation"),
                         ('"NegotiationChallenge"', "slider-negotiation")):
        if marker in text:
            return kind
    raise Failure("a scene with no challenge controller of a known kind")


def load_catalogue(src, content_host=None):
    """The built-in catalogue in order, then the downloadable episode's challenges."""
    resources = os.path.join(src, "resources")

    def builtin_asset(path):
        with open(os.path.join(resources, path + ".json"), encoding="utf-8") as f:
            return json.load(f)

    with open(os.path.join(resources, "JsonFiles", "challengeDetails.json"), encoding="utf-8") as f:
        catalogue = json.load(f)["Data"]
    challenges = []
    for record in catalogue:
        with open(os.path.join(resources, "Scenes", record["_sceneName"] + ".json"), encoding="utf-8") as f:
            challenges.append(Challenge(record, f.read(), builtin_asset))
    if content_host:
        with open(os.path.join(content_host, "assetbundles.json"), encoding="utf-8") as f:
            listing = json.load(f)["Data"]
        for record in listing:
            package = zipfile.ZipFile(os.path.join(content_host, record["_downloadURL"]))

            def packaged_asset(path, package=package):
                return json.loads(package.read(path + ".json").decode("utf-8"))

            scene_text = package.read(f"Scenes/{record['_sceneName']}.json").decode("utf-8")
            challenges.append(Challenge(record, scene_text, packaged_asset, downloaded=True))
    return challenges


def spoken(text):
    """What the learner says for a line: its words without punctuation."""
    return " ".join("".join(c for c in text if c.isalnum() or c in " '").split())


# --- the menu ---------------------------------------------------------------

def on_menu(app):
    return app.holds({"scene": "Start"}) and (app.pressable("PlayButton") or app.active("BackButton"))


def open_challenge(app, challenge):
    """From anywhere in the Start scene's menus to the challenge's scene."""
    header = challenge.episode.upper()
    waited = 0.0
    while True:
        if app.pressable(challenge.name):
            app.do({"wait": 1.5})  # the list's slide-ins and progress bars settle
            if app.try_click(challenge.name):
                app.do({"until": {"scene": challenge.scene}, "timeout": 15})
                app.do({"wait": 1.2})  # the transition uncovers the scene
                return
        elif app.holds({"text": header}) and app.active(challenge.name):
            pass  # on its list, still sliding in
        elif app.pressable(challenge.episode):
            app.do({"wait": 1.0})
            app.try_click(challenge.episode)
        elif app.active("BackButton") and not app.holds({"text": header}) and not app.holds({"text": "Episodes"}):
            app.try_click("BackButton")
        elif app.pressable("PlayButton"):
            app.try_click("PlayButton")
        if waited > 40:
            raise Failure(f"{challenge}: could not reach it from the menu\n{app.log.tail()}")
        app.do({"wait": 0.5})
        waited += 0.5


def back_to_menu(app, challenge):
    """From the challenge's end (review, results, new-episode card) back to the menu."""
    waited = 0.0
    while not on_menu(app):
        if app.holds({"scene": "Review"}) or app.holds({"scene": "Review_Old"}) or app.holds({"scene": "Results"}):
            for button in ("ContinueButton", "NextButton", "Next"):
                if app.pressable(button) and app.try_click(button):
                    break
        elif app.holds({"scene": "EpisodeUnlocked"}) and app.pressable("OKButton"):
            app.try_click("OKButton")
        if waited > 60:
            raise Failure(f"{challenge}: no way back to the menu\n{app.log.tail()}")
        app.do({"wait": 0.5})
        waited += 0.5


# --- one challenge ----------------------------------------------------------

class Play:
    """One play of a challenge, made just before the challenge is opened;
    recordings: the folder of the learner's WAVs (<audioLocation>.wav), of
    which the first Spoken line with one is said."""

    def __init__(self, app, challenge, recordings):
        self.app = app
        self.ch = challenge
        self.recordings = recordings
        self.recorded_lines = 0
        self.typed_lines = 0
        self.answers = 0
        self.dialogue_played = 0
        app.log.mark()  # the play's checks see only its own lines
        self._audio = {}
        for line in challenge.content.get("_dialouges", []):
            if line.get("_audioLocation"):
                self._audio[spoken(line.get("_english", ""))] = line["_audioLocation"]

    def ended(self):
        log = self.app.log
        if log.count(FAILED):
            raise Failure(f"{self.ch}: failed: {log.lines(FAILED)}\n{log.tail()}")
        return any(self.ch.scene in line for line in log.lines(PASSED))

    def run(self):
        {"conversation": self.conversation,
         "vocabulary-conversation": self.conversation,
         "voice-mail": lambda: self.questions("Play message", self.ch.content.get("_questions", [])),
         "vocabulary-test": lambda: self.questions("Begin test", self.ch.content.get("_vocabTestQuestions", [])),
         "negotiation": self.negotiation,
         "slider-negotiation": self.slider}[self.ch.kind]()
        log = self.app.log
        if log.count("++Mood Decreased") and self.ch.kind != "conversation":
            raise Failure(f"{self.ch}: a right answer lowered the mood\n{log.tail()}")
        self.dialogue_played = log.count("Play dialogue: Audio/DLC/" if self.ch.downloaded else "Play dialogue: Audio/Dialogue/")
        if self.dialogue_played == 0 and self.ch.kind not in ("slider-negotiation", "vocabulary-test"):
            raise Failure(f"{self.ch}: passed without playing its dialogue audio\n{log.tail()}")

    def finish(self):
        """Once back on the menu: no error was logged from the opening on.
        Returns the scenes loaded meanwhile (the challenge's, its review or results, the menu)."""
        errors = self.app.log.lines("[ERROR]")
        if errors:
            raise Failure(f"{self.ch}: the log reports errors: {errors[:5]}")
        return self.app.log.count("Scene loaded: ")

    def start(self):
        self.app.do({"until": {"text": "Start"}, "timeout": 20})
        self.app.do({"click": "Start"})

    def step(self):
        self.app.do({"wait": 0.25})

    def say(self, text, shown_as_bubble):
        """Holds the talk button and says the line: a recording for the
        first line that has one, else the typed words."""
        app = self.app
        location = self._audio.get(spoken(text))
        wav = os.path.join(self.recordings, f"{location}.wav") if self.recordings and location else None
        app.do({"press": "TalkButton"})
        app.do({"wait": 0.4})
        if wav and os.path.isfile(wav) and self.recorded_lines == 0:
            app.do({"say_wav": wav})
            app.do({"wait": 4.0})
            self.recorded_lines += 1
        else:
            app.do({"say": spoken(text)})
            app.do({"wait": 0.3})
            self.typed_lines += 1
        app.do({"release": "TalkButton"})
        if shown_as_bubble:
            app.do({"until": {"active": "NextButton"}, "timeout": 8})
            app.do({"click": "NextButton"})
        else:
            app.do({"until": {"inactive": "TalkButton"}, "timeout": 8})

    def answer(self, question, panel_done=None):
        """Clicks the right option of the question on screen, once its buttons can be pressed."""
        app = self.app
        count = len(question["_options"])
        app.wait_until(lambda: all(app.pressable(f"AnswerButton{i + 1}") for i in range(count)),
                       f"{self.ch}: answer buttons", timeout=8, step=0.1)
        app.do({"click": f"AnswerButton{question['_correctOption'] + 1}"})
        self.answers += 1
        if panel_done:
            app.do({"until": panel_done, "timeout": 10})

    def conversation(self):
        app = self.app
        vocab = {q["_question"]["_english"]: q for q in self.ch.content.get("_vocabTestQuestions", [])}
        toeic = {q["_question"]["_question"]["_english"]: q for q in self.ch.content.get("_toeicLRQuestions", [])}
        self.start()
        waited = 0.0
        while not self.ended():
            if app.pressable("ContinueButton"):
                line = app.text("BubbleText")
                app.do({"click": "ContinueButton"})
                app.do({"frames": 2})
                if app.active("QuestionPanel"):
                    self.answer(vocab[app.text("QuestionText")], {"inactive": "QuestionPanel"})
                elif app.active("TalkButton"):
                    self.say(line, shown_as_bubble=True)
                waited = 0.0
                continue
            if app.active("TOEICQuestionView") and app.query("AnswerButton1"):
                question = toeic[app.text("QuestionText")]["_question"]
                self.answer(question, {"text": question["_correctAnswerText"]})
                app.do({"wait": 0.6})
                app.do({"click": "OK"})
                app.do({"until": {"inactive": "TOEICQuestionView"}, "timeout": 5})
                waited = 0.0
                continue
            if waited > 90:
                raise Failure(f"{self.ch}: the conversation stopped moving\n{app.log.tail()}")
            self.step()
            waited += 0.25

    def questions(self, begin, pool):
        app = self.app
        by_text = {q["_question"]["_english"]: q for q in pool}
        self.start()
        app.do({"frames": 2})  # the controller starts on its first active frame
        app.do({"until": {"active": "StartScreen"}, "timeout": 10})
        app.do({"click": begin})
        previous = None
        waited = 0.0
        while not self.ended():
            current = app.text("QuestionText") if app.query("AnswerButton1") else ""
            if current and current != previous:
                self.answer(by_text[current])
                previous = current
                waited = 0.0
                continue
            if waited > 60:
                raise Failure(f"{self.ch}: no next question after '{previous}'\n{app.log.tail()}")
            self.step()
            waited += 0.25

    def negotiation(self):
        """The branch of first choices (the partial delivery), every line said right."""
        app = self.app
        self.start()
        waited = 0.0
        while not self.ended():
            if app.pressable("ChoiceButton1"):
                app.do({"frames": 2})
                app.do({"click": "ChoiceButton1"})
                waited = 0.0
                continue
            if app.pressable("TalkButton"):
                self.say(app.text("BubbleText"), shown_as_bubble=False)
                waited = 0.0
                continue
            if waited > 90:
                raise Failure(f"{self.ch}: the negotiation stopped moving\n{app.log.tail()}")
            self.step()
            waited += 0.25

    def slider(self):
        """The friendly response each time: the mood rises to the pass."""
        app = self.app
        waited = 0.0
        while not self.ended():
            for button in ("ResponseButton1", "ContinueButton"):
                if app.pressable(button):
                    app.do({"click": button})
                    app.do({"frames": 2})
                    self.answers += button == "ResponseButton1"
                    waited = 0.0
                    break
            else:
                if waited > 60:
                    raise Failure(f"{self.ch}: the negotiation stopped moving\n{app.log.tail()}")
                self.step()
                waited += 0.25
