#pragma once
// A picture from the built-in resources ("Images/Office"), stretched to the
// object's rectangle and tinted by its colour; with no sprite, a filled
// rectangle of its colour, with rounded corners when cornerRadius > 0 (the
// radius applies to the filled form only). Rotation and scale follow the
// object (the mood-meter needle turns this way).
#include "engine/core/FieldCodec.h"
#include "engine/ui/Graphic.h"

namespace Vell::Engine {

class Image : public Graphic {
public:
    const ResourcePath& Sprite() const { return _sprite; }
    void SetSprite(ResourcePath sprite) { _sprite = std::move(sprite); }
    float CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float radius) { _cornerRadius = radius < 0 ? 0 : radius; }

    void Populate(DrawList& list, const Rect& rect, float alpha) override;

private:
    friend void RegisterUiComponents();
    ResourcePath _sprite;
    float _cornerRadius = 0;
};

}  // namespace Vell::Engine
