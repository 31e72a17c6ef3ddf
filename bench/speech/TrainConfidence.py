#!/usr/bin/env python3
"""Fits the word confidence weights of src/recognizer/WordConfidence.cpp.

    vell-bench-speech --no-baseline --features words.txt
    bench/speech/TrainConfidence.py words.txt

Fits a logistic regression (classes weighted equally) to the words of the
tuning split (all its sets, or those given with --fit-set) that the grammar
search matched, telling words said from words not said, then moves the bias
so that at most --accept-unsaid percent of those substituted or omitted words
(the hard unsaid words: the one wrong word of a line otherwise said right)
stay accepted, and at most --accept-unsaid-early percent of all their unsaid
words while speaking. Prints the weights as C++ and the figures the weights
give on both splits and on each tuning set (words the grammar search did not
match count as judged wrong). --weights reports given weights unchanged.
Plain Python, no packages needed.
"""
import argparse
import math

FEATURES = ["loop gain per frame", "loop gain total / 10", "own score per frame", "phones per frame",
            "garbage after", "garbage share", "leaving out loses per frame", "leaving out loses / 10", "phone edits per phone",
            "near-miss lead per frame", "worst phone gain", "mean phone gain", "worst phone total / 10", "short phones",
            "leaving out loses per frame, capped"]


def read(path):
    rows = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) != 8 + len(FEATURES):
                continue
            rows.append({"split": parts[0], "set": parts[1], "kind": int(parts[2]), "voice": parts[3],
                         "truth": int(parts[4]), "matched": parts[5] == "1", "utterance": int(parts[6]),
                         "word": parts[7], "x": [float(v) for v in parts[8:]]})
    return rows


def fit(rows, iterations, rate, l2):
    used = [r for r in rows if r["matched"] and r["truth"] >= 0]
    data = [(r["x"], r["truth"]) for r in used]
    k = len(FEATURES)
    mean = [sum(x[j] for x, _ in data) / len(data) for j in range(k)]
    spread = [max(1e-6, math.sqrt(sum((x[j] - mean[j]) ** 2 for x, _ in data) / len(data))) for j in range(k)]
    z = [([(x[j] - mean[j]) / spread[j] for j in range(k)], y) for x, y in data]
    # Said words weigh as much as unsaid ones, and among the unsaid each kind
    # (substituted, omitted, a different line) weighs the same, so the many
    # easy words of different lines do not drown the few hard ones.
    counts = {}
    for r in used:
        key = (r["truth"], 0 if r["truth"] == 1 else r["kind"])
        counts[key] = counts.get(key, 0) + 1
    unsaid_kinds = sum(1 for t, _ in counts if t == 0)
    weights = []
    for r in used:
        key = (r["truth"], 0 if r["truth"] == 1 else r["kind"])
        share = 0.5 if r["truth"] == 1 else 0.5 / unsaid_kinds
        weights.append(share * len(used) / counts[key])
    w = [0.0] * k
    b = 0.0
    for _ in range(iterations):
        gw = [0.0] * k
        gb = 0.0
        for (x, y), weight in zip(z, weights):
            s = b + sum(w[j] * x[j] for j in range(k))
            p = 1.0 / (1.0 + math.exp(-max(-30.0, min(30.0, s))))
            e = (p - y) * weight
            for j in range(k):
                gw[j] += e * x[j]
            gb += e
        for j in range(k):
            w[j] -= rate * (gw[j] / len(z) + l2 * w[j])
        b -= rate * gb / len(z)
    # Back to raw features: score = bias + sum(raw[j] * x[j]).
    raw = [w[j] / spread[j] for j in range(k)]
    bias = b - sum(w[j] * mean[j] / spread[j] for j in range(k))
    return raw, bias


def score(raw, bias, x):
    return bias + sum(a * v for a, v in zip(raw, x))


SUBSTITUTED, OMITTED, DIFFERENT_LINE, NEAR_MISS = 1, 2, 3, 4


def figures(rows, raw, bias, margin=0.0, kinds=(SUBSTITUTED, OMITTED, DIFFERENT_LINE)):
    said = [r for r in rows if r["truth"] == 1]
    unsaid = [r for r in rows if r["truth"] == 0 and r["kind"] in kinds]
    accepted = lambda r: r["matched"] and score(raw, bias, r["x"]) > margin
    pct = lambda part: 100.0 * sum(1 for r in part if accepted(r)) / max(1, len(part))
    return pct(said), pct(unsaid)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("features")
    parser.add_argument("--accept-unsaid", type=float, default=2.5,
                        help="percent of substituted or omitted tuning words accepted")
    parser.add_argument("--accept-unsaid-early", type=float, default=0.5,
                        help="percent of all unsaid tuning words accepted while speaking")
    parser.add_argument("--iterations", type=int, default=400)
    parser.add_argument("--drop", type=int, action="append", default=[],
                        help="leave this feature (0-based) out of the fit: its weight is 0")
    parser.add_argument("--fit-set", action="append", default=[],
                        help="fit (and place the bias) on the words of this tuning set only; all tuning sets when none")
    parser.add_argument("--weights", type=float, nargs=len(FEATURES) + 1, metavar="W",
                        help="do not fit: report these weights (features, then the bias) as they are")
    args = parser.parse_args()
    rows = read(args.features)
    for r in rows:
        for j in args.drop:
            r["x"][j] = 0.0
    tune = [r for r in rows if r["split"] == "tune"]
    held = [r for r in rows if r["split"] != "tune"]
    if not all(any(r["matched"] and r["truth"] == t for r in tune) for t in (0, 1)):
        raise SystemExit("%s: no matched said and unsaid words of the tuning split to fit" % args.features)
    fitted = [r for r in tune if not args.fit_set or r["set"] in args.fit_set]
    if args.weights:
        raw, bias = list(args.weights[:-1]), args.weights[-1]
    else:
        raw, bias = fit(fitted, args.iterations, 0.3, 1e-3)

    def shift_for(limit, kinds):
        # The smallest shift of the bias (in steps of 0.05) that keeps the
        # unsaid tuning words of these kinds accepted at or under the limit.
        for step in range(-200, 400):
            shift = step / 20.0
            if figures(fitted, raw, bias - shift, kinds=kinds)[1] <= limit:
                return shift
        return 20.0

    shift = 0.0 if args.weights else shift_for(args.accept_unsaid, (SUBSTITUTED, OMITTED))
    bias -= shift
    margin = max(0.0, shift_for(args.accept_unsaid_early, (SUBSTITUTED, OMITTED, DIFFERENT_LINE)) - shift)
    print("    weights.feature = {%s};" % ", ".join("%.4f" % a for a in raw))
    print("    weights.bias = %.4f;" % bias)
    print("    weights.earlyMargin = %.2f;" % margin)
    parts = [("tune", tune)] + [(name, [r for r in tune if r["set"] == name])
                                for name in sorted({r["set"] for r in tune})] + [("held-out", held)]
    for name, part in parts:
        if part:
            s, u = figures(part, raw, bias)
            se, ue = figures(part, raw, bias, margin)
            kinds = []
            for kind, label in ((SUBSTITUTED, "substituted"), (OMITTED, "omitted"), (DIFFERENT_LINE, "different line"),
                                (NEAR_MISS, "near miss")):
                kinds.append("%s %.1f %%" % (label, figures(part, raw, bias, kinds=(kind,))[1]))
            both = figures(part, raw, bias, kinds=(SUBSTITUTED, OMITTED))[1]
            print("%-14s said %.1f %%, substituted or omitted accepted %.1f %%, all unsaid %.1f %% (%s; early margin: "
                  "%.1f %% / %.1f %%)" % (name, s, both, u, ", ".join(kinds), se, ue))


if __name__ == "__main__":
    main()
