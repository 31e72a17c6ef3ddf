#pragma once
// The animated picture behind the main menu: a background picture, a light
// that blinks (animationOb: 0.3 s on, 0.3 s off) and two monitors whose
// glow rises to its maximum and falls to nothing at a random speed of 0.25
// to 0.75 per second, each rise in a colour picked from `colors` (the
// opacity shown moves in steps of OpacityStep).
// setImageForLevelPreview shows the level-preview picture and stops the
// blinking and the monitors; setImageForMenuBG brings the menu back.
//
// One instance per run is handed out by the container (it sits below the
// "Game Controller" object, or in the menu scene).
//
// Scene fields: "bg", "levelPreview" (pictures), "background" (an Image),
// "animationOb", "moniterOne", "moniterTwo" (objects), "monOneImage",
// "monTwoImage" (Images), "colors", "canAnimate", "MonOneGlowing",
// "MonTwoGlowing", "monOneAlphaMax", "monTwoAlphaMax".
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/ui/Image.h"

namespace Vell::UI {

class IllustrationViewAnimator : public Engine::Component {
public:
    // The monitors' shown opacity moves in steps of this size.
    static constexpr float OpacityStep = 0.1f;

    void setImageForLevelPreview();
    void setImageForMenuBG();

    Engine::ResourcePath bg;
    Engine::ResourcePath levelPreview;
    Engine::Image* background = nullptr;
    Engine::GameObject* animationOb = nullptr;
    Engine::GameObject* moniterOne = nullptr;
    Engine::GameObject* moniterTwo = nullptr;
    Engine::Image* monOneImage = nullptr;
    Engine::Image* monTwoImage = nullptr;
    std::vector<Engine::Color> colors;
    bool canAnimate = true;
    bool MonOneGlowing = true;
    bool MonTwoGlowing = true;
    float monOneAlphaMax = 0.8f;
    float monTwoAlphaMax = 0.8f;
    float alphaOffsetOne = 0;
    float alphaOffsetTwo = 0;
    float monOneSpeed = 0;
    float monTwoSpeed = 0;

protected:
    void Start() override;

private:
    Engine::Task Blink();
    Engine::Task Glow(Engine::Image** image, bool* glowing, float* strength, float* speed, float* maximum);

    std::mt19937 _random{20240601u};
};

}  // namespace Vell::UI
