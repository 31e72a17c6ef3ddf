#!/usr/bin/env python3
"""Rewrites the _highlightDelays of every dialogue record of content assets
from their built model audio, so the mid-sentence dimming follows the voice.

usage: highlight-delays.py AUDIO_DIR LEVEL ASSET.json...
AUDIO_DIR is the build's generated Audio/Dialogue folder; LEVEL the difficulty
level whose audio the timings fit (0, the slowest, is what a newcomer hears).
Each word is given a share of the spoken time by its length; entries dim two
words at a time, each at the moment its last word ends."""
import json, re, subprocess, sys

LEAD, TAIL = 0.1, 0.3  # the silence build-content.sh puts before and after a line


def duration(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                         check=True, capture_output=True, text=True).stdout
    return float(out)


def words(text):
    text = re.sub(r"<[^>]*>", "", text)
    return re.sub(r"[^\w\s']", "", text).split()


def delays(text, seconds):
    ws = words(text)
    weights = [len(w) + 2 for w in ws]
    speech = max(0.0, seconds - LEAD - TAIL)
    ends, t = [], LEAD
    for w in weights:
        t += speech * w / sum(weights)
        ends.append(t)
    out, previous = [], 0.0
    for start in range(0, len(ws), 2):
        group = ws[start:start + 2]
        end = ends[start + len(group) - 1]
        out.append({"_wordsToHighlight": len(group), "_delay": round(end - previous, 2)})
        previous = round(end, 2)
    return out


def main():
    audio, level, assets = sys.argv[1], sys.argv[2], sys.argv[3:]
    for asset in assets:
        with open(asset, encoding="utf-8") as f:
            doc = json.load(f)
        def visit(node):
            if isinstance(node, dict):
                if node.get("_audioLocation"):
                    node["_highlightDelays"] = delays(node["_english"],
                                                      duration(f"{audio}/{node['_audioLocation']}_{level}.m4a"))
                for value in node.values():
                    visit(value)
            elif isinstance(node, list):
                for value in node:
                    visit(value)
        visit(doc)
        with open(asset, "w", encoding="utf-8") as f:
            f.write(json.dumps(doc, ensure_ascii=False, indent=2) + "\n")


if __name__ == "__main__":
    main()
