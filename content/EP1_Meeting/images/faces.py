#!/usr/bin/env python3
"""Writes one SVG per character and emotion: <Name>.svg (neutral) and
<Name><Emotion>.svg. A character is its body (clothes, neck, hair, face
colours) plus the shared face parts of each emotion (brows, eyes, mouth,
extras), all on the same 500 x 700 canvas with the face centred at (250, 290).
To add a character, add a BODY entry; to change an expression, edit FACES.
Run it from this folder: python3 faces.py"""

BODIES = {
    "Carter": {
        "skin": "#F6D1B1", "neck": "#F2C6A0", "brow": "#5B3A29", "cheek": "#F0A9A0",
        "clothes": """  <!-- shoulders and jacket -->
  <path d="M60 700 q0 -190 190 -210 q190 20 190 210z" fill="#2F4858"/>
  <path d="M205 492 l45 80 l45 -80 z" fill="#FFFFFF"/>
  <path d="M232 505 l18 40 l18 -40 z" fill="#C0392B"/>""",
        "hair_back": '<path d="M140 260 q0 -170 110 -170 q110 0 110 170 q0 120 -30 200 l-160 0 q-30 -80 -30 -200z" fill="#5B3A29"/>',
        "hair_front": '<path d="M150 250 q20 -120 110 -125 q80 5 95 120 q-60 -60 -205 5z" fill="#6B4432"/>',
    },
    "Ken": {
        "skin": "#F3CFA9", "neck": "#EBC096", "brow": "#1E1E24", "cheek": "#EFA08E",
        "clothes": """  <!-- shoulders, suit and tie -->
  <path d="M50 700 q0 -185 200 -210 q200 25 200 210z" fill="#1F3A5F"/>
  <path d="M200 490 l50 95 l50 -95 z" fill="#FFFFFF"/>
  <path d="M238 500 l12 18 l12 -18 z M240 516 l10 70 l10 -70 z" fill="#2E86C1"/>""",
        "hair_back": '<path d="M150 250 q0 -150 100 -150 q100 0 100 150 q0 40 -8 70 l-184 0 q-8 -30 -8 -70z" fill="#1E1E24"/>',
        "hair_front": '<path d="M148 262 q4 -140 110 -140 q92 6 94 128 q-30 -50 -70 -60 q-40 40 -134 72z" fill="#2B2B33"/>',
    },
}

EYES_OPEN = '<ellipse cx="212" cy="295" rx="11" ry="13" fill="#2D2D2D"/>\n  <ellipse cx="288" cy="295" rx="11" ry="13" fill="#2D2D2D"/>'
ROUND_CHEEKS = '<circle cx="190" cy="335" r="12" fill="{cheek}" opacity="0.45"/>\n  <circle cx="310" cy="335" r="12" fill="{cheek}" opacity="0.45"/>'

# Per emotion: a comment, brows, eyes, mouth and extras. {brow}, {cheek} and {skin} come from the body.
FACES = {
    "": ("a calm, businesslike look",
         '<path d="M192 268 q20 -10 40 0" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>\n  '
         '<path d="M268 268 q20 -10 40 0" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>',
         EYES_OPEN,
         '<path d="M222 362 q28 8 56 0" stroke="#B5544B" stroke-width="6" fill="none" stroke-linecap="round"/>',
         ROUND_CHEEKS),
    "Happy": ("a warm smile",
              '<path d="M192 266 q20 -12 40 0" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>\n  '
              '<path d="M268 266 q20 -12 40 0" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>',
              EYES_OPEN,
              '<path d="M215 352 q35 40 70 0 z" fill="#B5544B"/><path d="M222 354 q28 14 56 0 z" fill="#FFFFFF"/>',
              ROUND_CHEEKS),
    "Annoyed": ("half-closed eyes, brows drawn in, a flat mouth",
                '<path d="M192 262 l40 12" stroke="{brow}" stroke-width="6" fill="none" stroke-linecap="round"/>\n  '
                '<path d="M308 262 l-40 12" stroke="{brow}" stroke-width="6" fill="none" stroke-linecap="round"/>',
                EYES_OPEN + '\n  <path d="M198 289 h28 v-10 h-28z M274 289 h28 v-10 h-28z" fill="{skin}"/>'
                '\n  <path d="M199 289 h26 M275 289 h26" stroke="#2D2D2D" stroke-width="4" stroke-linecap="round"/>',
                '<path d="M226 366 q24 -6 48 0" stroke="#B5544B" stroke-width="6" fill="none" stroke-linecap="round"/>',
                ROUND_CHEEKS),
    "Shocked": ("raised brows, wide eyes, an open mouth",
                '<path d="M190 252 q22 -16 44 0" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>\n  '
                '<path d="M266 252 q22 -16 44 0" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>',
                '<ellipse cx="212" cy="293" rx="14" ry="18" fill="#FFFFFF" stroke="#2D2D2D" stroke-width="3"/>\n  '
                '<ellipse cx="288" cy="293" rx="14" ry="18" fill="#FFFFFF" stroke="#2D2D2D" stroke-width="3"/>\n  '
                '<circle cx="212" cy="295" r="7" fill="#2D2D2D"/>\n  <circle cx="288" cy="295" r="7" fill="#2D2D2D"/>',
                '<ellipse cx="250" cy="368" rx="16" ry="20" fill="#8E3B35"/>',
                ROUND_CHEEKS),
    "Shy": ("eyes lowered, a small smile, red cheeks",
            '<path d="M194 270 q18 -6 38 2" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>\n  '
            '<path d="M268 272 q20 -8 38 -2" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>',
            '<path d="M200 298 q12 8 24 0" stroke="#2D2D2D" stroke-width="5" fill="none" stroke-linecap="round"/>\n  '
            '<path d="M276 298 q12 8 24 0" stroke="#2D2D2D" stroke-width="5" fill="none" stroke-linecap="round"/>',
            '<path d="M236 362 q14 8 28 0" stroke="#B5544B" stroke-width="5" fill="none" stroke-linecap="round"/>',
            '<ellipse cx="192" cy="332" rx="22" ry="12" fill="{cheek}" opacity="0.85"/>\n  '
            '<ellipse cx="308" cy="332" rx="22" ry="12" fill="{cheek}" opacity="0.85"/>'),
    "Nervous": ("worried brows, an uneasy mouth, a drop of sweat",
                '<path d="M194 272 q20 -4 36 -14" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>\n  '
                '<path d="M306 272 q-20 -4 -36 -14" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>',
                EYES_OPEN,
                '<path d="M224 364 q7 -6 13 0 q7 6 13 0 q7 -6 13 0 q7 6 13 0" stroke="#B5544B" stroke-width="5" fill="none" stroke-linecap="round"/>',
                ROUND_CHEEKS + '\n  <path d="M340 250 q10 18 0 26 q-10 -8 0 -26z" fill="#8FD3F4" stroke="#4BA3D0" stroke-width="2"/>'),
    "Angry": ("brows in a sharp V, a frown",
              '<path d="M190 258 l44 18" stroke="{brow}" stroke-width="8" fill="none" stroke-linecap="round"/>\n  '
              '<path d="M310 258 l-44 18" stroke="{brow}" stroke-width="8" fill="none" stroke-linecap="round"/>',
              EYES_OPEN,
              '<path d="M222 372 q28 -18 56 0" stroke="#8E3B35" stroke-width="7" fill="none" stroke-linecap="round"/>',
              '<circle cx="190" cy="335" r="14" fill="#E0554A" opacity="0.5"/>\n  <circle cx="310" cy="335" r="14" fill="#E0554A" opacity="0.5"/>'
              '\n  <path d="M322 214 l10 10 m0 -10 l-10 10" stroke="#C0392B" stroke-width="5" stroke-linecap="round"/>'),
    "Excited": ("bright arched eyes, a big open smile, sparkles",
                '<path d="M190 258 q22 -16 44 0" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>\n  '
                '<path d="M266 258 q22 -16 44 0" stroke="{brow}" stroke-width="5" fill="none" stroke-linecap="round"/>',
                '<path d="M198 300 q14 -20 28 0" stroke="#2D2D2D" stroke-width="6" fill="none" stroke-linecap="round"/>\n  '
                '<path d="M274 300 q14 -20 28 0" stroke="#2D2D2D" stroke-width="6" fill="none" stroke-linecap="round"/>',
                '<path d="M210 348 q40 56 80 0 z" fill="#8E3B35"/><path d="M218 350 q32 16 64 0 z" fill="#FFFFFF"/>',
                ROUND_CHEEKS + '\n  <path d="M370 200 l6 16 l16 6 l-16 6 l-6 16 l-6 -16 l-16 -6 l16 -6z" fill="#F7C948"/>'
                '\n  <path d="M118 230 l4 10 l10 4 l-10 4 l-4 10 l-4 -10 l-10 -4 l10 -4z" fill="#F7C948"/>'),
}


def svg(body, face):
    comment, brows, eyes, mouth, extras = face
    fill = lambda text: text.format(brow=body["brow"], cheek=body["cheek"], skin=body["skin"])
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="500" height="700" viewBox="0 0 500 700">
{body["clothes"]}
  <!-- neck -->
  <rect x="222" y="420" width="56" height="80" rx="20" fill="{body["neck"]}"/>
  <!-- hair back -->
  {body["hair_back"]}
  <!-- face -->
  <ellipse cx="250" cy="290" rx="100" ry="125" fill="{body["skin"]}"/>
  <!-- hair front -->
  {body["hair_front"]}
  <!-- eyes and brows: {comment} -->
  {fill(eyes)}
  {fill(brows)}
  <!-- nose and mouth -->
  <path d="M250 310 q-8 25 4 30" stroke="#D9A380" stroke-width="4" fill="none" stroke-linecap="round"/>
  {fill(mouth)}
  {fill(extras)}
</svg>
"""


if __name__ == "__main__":
    for name, body in BODIES.items():
        for emotion, face in FACES.items():
            with open(f"{name}{emotion}.svg", "w") as out:
                out.write(svg(body, face))
