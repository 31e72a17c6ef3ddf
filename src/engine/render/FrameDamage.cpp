/*
 * Turns the differences between two lists of paint items into a few rectangles to repaint.
 * FindDamage looks up each new item among the old ones by hash key, confirms a hit by full
 * comparison, and collects the bounds of items left without a partner on either side. That list is
 * clipped to the output, merged, and grown until no clip-sensitive item is cut. A changed order,
 * growth that does not settle or a large damaged share gives a whole redraw instead.
 */
#include "engine/render/FrameDamage.h"

#include <algorithm>
#include <bit>
#include <string>
#include <unordered_map>

namespace Vell::Engine {

namespace {

// Beyond this share of the output a full redraw costs no more.
constexpr double kWholeShare = 0.6;
// Two rectangles are painted as one when that adds at most this many pixels.
constexpr long long kMergeSlack = 48 * 48;
// More rectangles than this are painted as their bounding box.
constexpr size_t kMaxRects = 24;
// Rounds of growing the damage round clip-sensitive items.
constexpr int kMaxGrowRounds = 4;

class Hasher {
public:
    // One multiply-and-rotate step per value (keys are compared in full
    // when they match, so this only has to spread them well).
    void Add(uint64_t v) {
        _h = (_h ^ v) * 0x9E3779B97F4A7C15ull;
        // The multiply carries changes only towards higher bits; folding the top bits down lets
        // the low ones depend on them too.
        _h ^= _h >> 29;
    }
    // Hashes the bit pattern: a plain conversion to an integer would turn 0.25 and 0.75 both into
    // 0.
    void Add(float v) { Add(uint64_t(std::bit_cast<uint32_t>(v))); }
    void Add(int v) { Add(uint64_t(uint32_t(v))); }
    void Add(Vector2 v) { Add(v.x), Add(v.y); }
    void Add(const Rect& r) { Add(r.x), Add(r.y), Add(r.width), Add(r.height); }
    void Add(const Color& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
    void Add(const std::string& s) { Add(uint64_t(std::hash<std::string>{}(s))); }
    uint64_t Value() const { return _h; }

private:
    uint64_t _h = 14695981039346656037ull;
};

// std::visit in CommandKey needs an overload for every command type. A field left out would cost
// only extra comparisons, since SameItem compares the whole commands.
void AddFields(Hasher& h, const DrawQuad& q) { h.Add(q.rect), h.Add(q.color), h.Add(q.cornerRadius), h.Add(q.rotation), h.Add(q.pivot); }
void AddFields(Hasher& h, const DrawImage& i) { h.Add(i.resource), h.Add(i.rect), h.Add(i.tint), h.Add(i.rotation), h.Add(i.pivot); }
void AddFields(Hasher& h, const DrawGlyph& g) {
    h.Add(uint64_t(g.codepoint)), h.Add(g.pixelSize), h.Add(int(g.style)), h.Add(g.baseline), h.Add(g.color);
}
void AddFields(Hasher& h, const DrawLine& l) { h.Add(l.from), h.Add(l.to), h.Add(l.thickness), h.Add(l.color); }
void AddFields(Hasher& h, const PushClip& c) { h.Add(c.rect); }
void AddFields(Hasher&, const PopClip&) {}

bool SameItem(const DrawList& a, const PaintItem& x, const DrawList& b, const PaintItem& y) {
    // The command indexes refer to different lists, so the commands themselves are compared, not
    // their positions.
    return x.key == y.key && x.clip == y.clip && x.clipSensitive == y.clipSensitive && a.Commands()[x.command] == b.Commands()[y.command];
}

long long TotalArea(const std::vector<PixelRect>& rects) {
    long long area = 0;
    for (const PixelRect& r : rects) area += r.Area();
    return area;
}

// Grows the damage until every clip-sensitive item it touches lies wholly
// inside one of its rectangles. False when that does not settle.
bool CoverClipSensitiveItems(const std::vector<PaintItem>& items, std::vector<PixelRect>& rects) {
    // Bounds added in one round can touch or, once merged, reach further sensitive items, so the
    // check repeats until a round adds nothing.
    for (int round = 0; round < kMaxGrowRounds; ++round) {
        bool grown = false;
        for (const PaintItem& item : items) {
            if (!item.clipSensitive) continue;
            bool touched = false, inside = false;
            for (const PixelRect& r : rects) {
                if (!r.Intersects(item.bounds)) continue;
                touched = true;
                if (r.Contains(item.bounds)) inside = true;
            }
            if (touched && !inside) {
                rects.push_back(item.bounds);
                grown = true;
            }
        }
        if (!grown) return true;
        MergeRects(rects);
    }
    return false;
}

}  // namespace

long long Damage::Area() const { return TotalArea(rects); }

uint64_t CommandKey(const DrawCommand& command, const PixelRect& clip) {
    Hasher h;
    h.Add(uint64_t(command.index()));
    std::visit([&](const auto& c) { AddFields(h, c); }, command);
    h.Add(clip.x), h.Add(clip.y), h.Add(clip.w), h.Add(clip.h);
    return h.Value();
}

void MergeRects(std::vector<PixelRect>& rects) {
    std::erase_if(rects, [](const PixelRect& r) { return r.Empty(); });
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const PixelRect both = rects[i].Union(rects[j]);
                // Example: two 100 x 100 squares 10 apart need 21000 pixels as one against 20000 +
                // 2304, so they merge; 100 apart they need 30000 and stay separate. Intersecting
                // ones merge at any cost.
                if (both.Area() > rects[i].Area() + rects[j].Area() + kMergeSlack && !rects[i].Intersects(rects[j]))
                    continue;
                rects[i] = both;
                // j is above i, so the erase leaves rects[i] in place. The search then restarts,
                // as the larger rectangle may now reach ones passed over before.
                rects.erase(rects.begin() + long(j));
                merged = true;
                break;
            }
        }
    }
    if (rects.size() > kMaxRects) {
        PixelRect all;
        for (const PixelRect& r : rects) all = all.Union(r);
        rects = {all};
    }
}

Damage FindDamage(const DrawList& before, const std::vector<PaintItem>& beforeItems, const DrawList& after,
                  const std::vector<PaintItem>& afterItems, const PixelRect& output) {
    Damage damage;
    std::unordered_map<uint64_t, std::vector<size_t>> byKey;
    byKey.reserve(beforeItems.size());
    for (size_t i = 0; i < beforeItems.size(); ++i) byKey[beforeItems[i].key].push_back(i);
    std::vector<bool> matched(beforeItems.size(), false);
    long previous = -1;  // the last matched item of the frame before, in drawing order
    for (const PaintItem& item : afterItems) {
        long found = -1;
        if (auto it = byKey.find(item.key); it != byKey.end()) {
            // Indexes were added in ascending order, so identical items pair up in drawing order
            // and do not look reordered.
            for (size_t candidate : it->second) {
                if (!matched[candidate] && SameItem(before, beforeItems[candidate], after, item)) {
                    found = long(candidate);
                    break;
                }
            }
        }
        if (found < 0) {
            damage.rects.push_back(item.bounds);
            continue;
        }
        matched[size_t(found)] = true;
        // Example: A, B, C becoming A, C, B matches 0, 2, then 1, which is below 2. rects may
        // already hold entries at this return, so whole must be tested first.
        if (found < previous) {
            damage.whole = true;
            return damage;
        }
        previous = found;
    }
    for (size_t i = 0; i < beforeItems.size(); ++i) {
        if (!matched[i]) damage.rects.push_back(beforeItems[i].bounds);
    }
    // Clipping comes before merging so that pixels outside the output do not weigh in the area
    // comparison.
    for (PixelRect& r : damage.rects) r = r.Intersect(output);
    MergeRects(damage.rects);
    if (!CoverClipSensitiveItems(afterItems, damage.rects)) damage.whole = true;
    // Growing adds item bounds unclipped, so clip again before measuring the share.
    for (PixelRect& r : damage.rects) r = r.Intersect(output);
    if (double(damage.Area()) >= kWholeShare * double(output.Area())) damage.whole = true;
    if (damage.whole) damage.rects.clear();
    return damage;
}

}  // namespace Vell::Engine
