"""Drives the headless app through `vell --script -` the way an outside tester
would: it reads the question on screen ("QuestionText"), looks it up in the
content asset (resources/Conversations/*.json, `_correctOption`) and clicks
"AnswerButton<k>". Every step's answer is checked; a failed step ends the run."""
import json
import os
import subprocess
import sys


class Failure(Exception):
    pass


class App:
    def __init__(self, vell, data_dir, scene, log_path, extra=(), env=None):
        """env: variables set for the run over the test's own environment."""
        self.log_path = log_path
        self._log = open(log_path, "w")
        self.proc = subprocess.Popen(
            [vell, "--headless", "--data-dir", data_dir, "--scene", scene, *extra, "--script", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log, text=True, bufsize=1,
            env={**os.environ, **env} if env else None)
        self.answers = []

    def do(self, command, ok=True):
        self.proc.stdin.write(json.dumps(command, ensure_ascii=False) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise Failure(f"vell ended before answering {command}")
        answer = json.loads(line)
        self.answers.append(answer)
        if ok and not answer.get("ok"):
            raise Failure(f"step {command} failed: {answer}")
        return answer

    def query(self, name):
        return self.do({"query": name})["object"]

    def exists(self, name):
        return self.do({"query": name}, ok=False).get("ok", False)

    def text(self, name):
        return self.query(name).get("text", "")

    def state(self):
        return self.do({"dump_state": "-"})["state"]

    def logged(self, text):
        self._log.flush()
        with open(self.log_path) as f:
            return sum(1 for line in f if text in line)

    def close(self):
        self.proc.stdin.close()
        status = self.proc.wait(timeout=60)
        self._log.close()
        if status != 0:
            raise Failure(f"vell exited with status {status}")


def load_content(src, name):
    with open(os.path.join(src, "resources", "Conversations", name + ".json")) as f:
        return json.load(f)


def wait_for_answers(app, count, timeout=5.0):
    """Until every answer button has slid in and can be pressed; returns their labels."""
    waited = 0.0
    while True:
        objects = [app.query(f"AnswerButton{i + 1}") for i in range(count)]
        if all(o.get("active") and o.get("interactable") for o in objects):
            return [o.get("text", "") for o in objects]
        if waited > timeout:
            raise Failure(f"the answers never became pressable: {objects}")
        app.do({"wait": 0.1})
        waited += 0.1


def choose(question, right):
    """The index of the right option, or of the first wrong one."""
    correct = question["_correctOption"]
    if right:
        return correct
    return next(i for i in range(len(question["_options"])) if i != correct)


def answer(app, question, right, feedback, shot=None, shot_question=None):
    """Answers the question on screen and checks the feedback the chosen cell shows."""
    options = [o["_optionDescription"] for o in question["_options"]]
    labels = wait_for_answers(app, len(options))
    if labels != options:
        raise Failure(f"answer buttons {labels} are not the options {options} in order")
    if app.exists(f"AnswerButton{len(options) + 1}"):
        raise Failure("more answer buttons than options")
    if shot_question:
        app.do({"screenshot": shot_question})
    k = choose(question, right)
    app.do({"click": f"AnswerButton{k + 1}"})
    app.do({"until": {"text": feedback}, "timeout": 2})
    # Every answer is final: the buttons refuse a second press.
    for i in range(len(options)):
        if app.query(f"AnswerButton{i + 1}").get("interactable"):
            raise Failure("an answer button can still be pressed after the answer")
    if shot:
        app.do({"wait": 0.4})
        app.do({"screenshot": shot})
    return k


def wait_for_next(app, previous, end_logs, timeout=10.0):
    """Until QuestionText shows another question (returns it) or an end log appears (returns None)."""
    waited = 0.0
    while waited <= timeout:
        if any(app.logged(t) for t in end_logs):
            return None
        current = app.text("QuestionText")
        if current != previous and current and app.exists("AnswerButton1"):
            return current
        app.do({"wait": 0.25})
        waited += 0.25
    raise Failure(f"no next question after '{previous}'")


def check(description, condition):
    if not condition:
        raise Failure(description)


def run(main):
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    print("passed")
