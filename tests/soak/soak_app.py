"""One headless vell process driven step by step over `--script -`, and the
log it writes to standard error, read as it grows."""
import collections
import json
import os
import subprocess


class Failure(Exception):
    pass


class Log:
    """The app's standard error, kept in a file; lines are read as they come.
    Counts are over the lines since the last mark(), so a round's checks never
    see an earlier round's lines."""

    def __init__(self, path):
        self.path = path
        self._file = open(path, "rb")
        self._pending = b""
        self._since_mark = []
        self._recent = collections.deque(maxlen=40)
        self.total_lines = 0

    def _read(self):
        chunk = self._file.read()
        if not chunk:
            return
        data = self._pending + chunk
        lines = data.split(b"\n")
        self._pending = lines.pop()
        for raw in lines:
            line = raw.decode("utf-8", "replace")
            self._since_mark.append(line)
            self._recent.append(line)
        self.total_lines += len(lines)

    def mark(self):
        self._read()
        self._since_mark = []

    def count(self, text):
        self._read()
        return sum(1 for line in self._since_mark if text in line)

    def lines(self, text):
        self._read()
        return [line for line in self._since_mark if text in line]

    def tail(self):
        self._read()
        return "\n".join(self._recent)


class App:
    def __init__(self, command, log_path, env):
        self._stderr = open(log_path, "wb")
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self._stderr, text=True, bufsize=1, env=env)
        self.log = Log(log_path)
        self.steps = 0

    @property
    def pid(self):
        return self.proc.pid

    def do(self, command, ok=True):
        self.proc.stdin.write(json.dumps(command, ensure_ascii=False) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise Failure(f"vell ended (status {self.proc.poll()}) before answering {command}\n{self.log.tail()}")
        self.steps += 1
        answer = json.loads(line)
        if ok and not answer.get("ok"):
            raise Failure(f"step {command} failed: {answer}\n--- last log lines:\n{self.log.tail()}")
        return answer

    def try_click(self, name):
        """Clicks when the button can take it now; False when it is covered (a
        transition still fading) or not there, so the caller waits and retries."""
        answer = self.do({"click": name}, ok=False)
        if answer.get("ok"):
            return True
        if "covered by" in answer.get("error", "") or "No active, interactable button" in answer.get("error", ""):
            return False
        raise Failure(f"step click {name} failed: {answer}\n--- last log lines:\n{self.log.tail()}")

    def holds(self, condition):
        return self.do({"expect": condition}, ok=False).get("ok", False)

    def query(self, name):
        answer = self.do({"query": name}, ok=False)
        return answer.get("object") if answer.get("ok") else None

    def active(self, name):
        found = self.query(name)
        return bool(found and found.get("active"))

    def pressable(self, name):
        found = self.query(name)
        return bool(found and found.get("active") and found.get("interactable", True))

    def text(self, name):
        found = self.query(name)
        return found.get("text", "") if found else ""

    def wait_until(self, predicate, what, timeout=60.0, step=0.25):
        """Steps the game clock until predicate() holds; fails after timeout game seconds."""
        waited = 0.0
        while not predicate():
            if waited > timeout:
                raise Failure(f"{what}: not after {timeout} s of game time\n--- last log lines:\n{self.log.tail()}")
            self.do({"wait": step})
            waited += step

    def close(self, timeout=60):
        self.proc.stdin.close()
        status = self.proc.wait(timeout=timeout)
        self._stderr.close()
        return status


def process_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure(f"no VmRSS for process {pid}")


def process_fds(pid):
    return sorted(os.listdir(f"/proc/{pid}/fd"), key=int)


def fd_targets(pid):
    out = []
    for fd in process_fds(pid):
        try:
            out.append(f"{fd} -> {os.readlink(f'/proc/{pid}/fd/{fd}')}")
        except OSError:
            pass
    return out
