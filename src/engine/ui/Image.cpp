/*
 * Adds one quad or one picture to the draw list, depending on whether a sprite is set, and nothing
 * when fully transparent.
 */
#include "engine/ui/Image.h"

namespace Vell::Engine {

void Image::Populate(DrawList& list, const Rect& rect, float alpha) {
    Color color = Tinted(_color, alpha);
    if (color.a <= 0) return;
    const GraphicPlacement& p = Placement();
    if (_sprite.Empty()) {
        // The smaller axis scale keeps corners round: radius 10 at scale 2 x 1 stays 10.
        float scale = p.scale.x < p.scale.y ? p.scale.x : p.scale.y;
        float radius = _cornerRadius > 0 ? _cornerRadius * scale : 0;
        list.Add(DrawQuad{rect, color, radius, p.rotation, p.pivot});
    } else {
        list.Add(DrawImage{_sprite.path, rect, color, p.rotation, p.pivot});
    }
}

}  // namespace Vell::Engine
