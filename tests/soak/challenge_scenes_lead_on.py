#!/usr/bin/env python3
"""Every challenge scene leads on after a pass: the built-in scenes and those
of the downloadable episodes whose controller hands the end of the challenge
to its onChallengeComplete calls must call LoadScene.OnLoadScene there, on an
object that has a LoadScene component with a scene to load (on the object
itself or in the template it is made from). Without it the learner is left
on the "Challenge complete" card with nothing to press.

usage: challenge_scenes_lead_on.py SOURCE_DIR"""
import glob
import json
import os
import sys

# Controllers whose pass goes on only through their onChallengeComplete calls.
HANDED_ON = {"ConversationStructure", "VocabConversationStructure", "NegotiationStructure",
             "VoiceMailStructure", "VocabTestStructure"}


def find(objects, path):
    """The object at a slash path in a list of scene objects, or None."""
    head, _, rest = path.partition("/")
    for obj in objects:
        if obj.get("name") == head:
            return find(obj.get("children", []), rest) if rest else obj
    return None


def components(obj, resources):
    found = list(obj.get("components", []))
    if obj.get("template"):
        with open(os.path.join(resources, obj["template"] + ".json"), encoding="utf-8") as f:
            template = json.load(f)["objects"][0]
        found += components(template, resources)
    return found


def problems_of(scene_file, resources):
    with open(scene_file, encoding="utf-8") as f:
        scene = json.load(f)
    objects = scene.get("objects", [])
    problems = []

    def walk(obj):
        for component in obj.get("components", []):
            if component.get("type") not in HANDED_ON:
                continue
            calls = component.get("onChallengeComplete", [])
            leads_on = False
            for call in calls:
                if call.get("component") != "LoadScene" or call.get("method") != "OnLoadScene":
                    continue
                target = find(objects, call.get("target", ""))
                if target is None:
                    problems.append(f"{scene_file}: onChallengeComplete names a missing object '{call.get('target')}'")
                    continue
                if any(c.get("type") == "LoadScene" and c.get("_sceneID") for c in components(target, resources)):
                    leads_on = True
            if not leads_on:
                problems.append(f"{scene_file}: {component['type']} on '{obj.get('name')}' loads no scene after a pass "
                                f"(onChallengeComplete: {json.dumps(calls)})")
        for child in obj.get("children", []):
            walk(child)

    for obj in objects:
        walk(obj)
    return problems


def main():
    src = sys.argv[1]
    resources = os.path.join(src, "resources")
    scenes = sorted(glob.glob(os.path.join(resources, "Scenes", "*.json")))
    scenes += sorted(glob.glob(os.path.join(src, "content", "*", "*", "Scenes", "*.json")))
    checked = 0
    problems = []
    for scene in scenes:
        with open(scene, encoding="utf-8") as f:
            text = f.read()
        if not any(f'"{kind}"' in text for kind in HANDED_ON):
            continue
        checked += 1
        problems += problems_of(scene, resources)
    for problem in problems:
        print("FAIL:", problem)
    if checked == 0:
        print("FAIL: no challenge scene found under", src)
        return 1
    print(f"{checked} challenge scenes checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
