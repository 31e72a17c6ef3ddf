#!/usr/bin/env python3
"""Writes the characters' pictures (SVG, 500 x 700, the style of the first
episode's Ms. Carter) by composing a face from parts for each emotion.
usage: make-characters.py   (run from anywhere; rewrites the files it owns)"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Face parts per emotion: brows (left, right paths), eyes, mouth, extras.
EYES_OPEN = ('<ellipse cx="212" cy="295" rx="11" ry="13" fill="#2D2D2D"/>'
             '<ellipse cx="288" cy="295" rx="11" ry="13" fill="#2D2D2D"/>')
EYES_SMILE = ('<path d="M198 298 q14 -16 28 0" stroke="#2D2D2D" stroke-width="6" fill="none" stroke-linecap="round"/>'
              '<path d="M274 298 q14 -16 28 0" stroke="#2D2D2D" stroke-width="6" fill="none" stroke-linecap="round"/>')
EYES_NARROW = ('<path d="M199 296 q13 -6 26 0 q-13 10 -26 0z" fill="#2D2D2D"/>'
               '<path d="M275 296 q13 -6 26 0 q-13 10 -26 0z" fill="#2D2D2D"/>')
EMOTIONS = {
    "": dict(brows=("M192 268 q20 -10 40 0", "M268 268 q20 -10 40 0"), eyes=EYES_OPEN,
             mouth='<path d="M222 362 q28 8 56 0" stroke="#B5544B" stroke-width="6" fill="none" stroke-linecap="round"/>'),
    "Happy": dict(brows=("M192 262 q20 -14 40 0", "M268 262 q20 -14 40 0"), eyes=EYES_SMILE,
                  mouth='<path d="M216 352 q34 40 68 0 z" fill="#8E2F2A"/><path d="M224 356 q26 10 52 0 l0 6 q-26 8 -52 0z" fill="#FFFFFF"/>'),
    "Nervous": dict(brows=("M194 266 q18 -2 38 -12", "M268 254 q20 10 38 12"), eyes=EYES_OPEN,
                    mouth='<path d="M224 364 q9 -7 18 0 q9 7 18 0 q9 -7 18 0" stroke="#B5544B" stroke-width="5" fill="none" stroke-linecap="round"/>',
                    extra='<path d="M340 230 q12 22 0 32 q-12 -10 0 -32z" fill="#9FD3F0" stroke="#6FA8C8" stroke-width="2"/>'),
    "Annoyed": dict(brows=("M192 258 q22 4 40 16", "M268 274 q18 -12 40 -16"), eyes=EYES_NARROW,
                    mouth='<path d="M226 368 q24 -12 48 0" stroke="#B5544B" stroke-width="6" fill="none" stroke-linecap="round"/>',
                    extra='<g stroke="#D9534F" stroke-width="5" stroke-linecap="round"><path d="M330 200 l12 12"/><path d="M348 196 l0 16"/><path d="M358 214 l-14 2"/></g>'),
}

CHARACTERS = {
    # name: (folder, emotions, jacket, shirt, tie, skin, hair back, hair front, extra features)
    "Brown": ("EP2_Conversation1", ["", "Happy", "Nervous"], "#3B3F4A", "#EAF0F6", "#2E6DA4", "#EBC3A0",
              # short grey hair and glasses
              '<path d="M152 250 q0 -130 98 -132 q98 2 98 132 q-10 -60 -98 -72 q-88 12 -98 72z" fill="#8C8C8C"/>',
              '<path d="M158 236 q30 -90 96 -92 q70 4 90 88 q-50 -46 -186 4z" fill="#A3A3A3"/>',
              '<g fill="none" stroke="#2D2D2D" stroke-width="5"><circle cx="212" cy="295" r="27"/><circle cx="288" cy="295" r="27"/>'
              '<path d="M239 292 q11 -6 22 0"/><path d="M185 290 l-30 -8"/><path d="M315 290 l30 -8"/></g>'),
    "Lopez": ("EP3_Conversation1", ["", "Happy", "Nervous", "Annoyed"], "#7A2E4A", "#FFFFFF", None, "#E2B48C",
              # long dark hair
              '<path d="M130 280 q-10 -190 120 -190 q130 0 120 190 q0 110 34 176 q-64 34 -154 34 q-90 0 -154 -34 q34 -66 34 -176z" fill="#2B1B14"/>',
              '<path d="M150 262 q10 -130 104 -136 q92 4 100 136 q-40 -90 -110 -82 q-40 30 -94 82z" fill="#3A251B"/>',
              '<circle cx="150" cy="330" r="8" fill="#E8C15A"/><circle cx="350" cy="330" r="8" fill="#E8C15A"/>'),
}


def svg(jacket, shirt, tie, skin, hair_back, hair_front, features, emotion):
    e = EMOTIONS[emotion]
    tie_part = f'<path d="M232 505 l18 40 l18 -40 z" fill="{tie}"/>' if tie else \
        '<path d="M226 500 q24 30 48 0" fill="none" stroke="#E8C15A" stroke-width="4"/>'
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="500" height="700" viewBox="0 0 500 700">
  <path d="M60 700 q0 -190 190 -210 q190 20 190 210z" fill="{jacket}"/>
  <path d="M205 492 l45 80 l45 -80 z" fill="{shirt}"/>
  {tie_part}
  <rect x="222" y="420" width="56" height="80" rx="20" fill="{skin}"/>
  {hair_back}
  <ellipse cx="152" cy="300" rx="16" ry="26" fill="{skin}"/>
  <ellipse cx="348" cy="300" rx="16" ry="26" fill="{skin}"/>
  <ellipse cx="250" cy="290" rx="100" ry="125" fill="{skin}"/>
  {hair_front}
  {e["eyes"]}
  <path d="{e["brows"][0]}" stroke="#3A2A20" stroke-width="5" fill="none" stroke-linecap="round"/>
  <path d="{e["brows"][1]}" stroke="#3A2A20" stroke-width="5" fill="none" stroke-linecap="round"/>
  {features}
  <path d="M250 310 q-8 25 4 30" stroke="#C99372" stroke-width="4" fill="none" stroke-linecap="round"/>
  {e["mouth"]}
  <circle cx="190" cy="335" r="12" fill="#F0A9A0" opacity="{0.7 if emotion in ("Happy", "Annoyed") else 0.45}"/>
  <circle cx="310" cy="335" r="12" fill="#F0A9A0" opacity="{0.7 if emotion in ("Happy", "Annoyed") else 0.45}"/>
  {e.get("extra", "")}
</svg>
'''


def main():
    for name, (folder, emotions, *look) in CHARACTERS.items():
        os.makedirs(os.path.join(HERE, folder, "images"), exist_ok=True)
        for emotion in emotions:
            with open(os.path.join(HERE, folder, "images", f"{name}{emotion}.svg"), "w") as f:
                f.write(svg(*look, emotion))


if __name__ == "__main__":
    main()
