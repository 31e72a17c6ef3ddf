/*
 * Drives the menu picture with three endless tasks started together: one blinks a light, two run
 * the same glow routine on different monitors. The two setImage methods do not stop or restart
 * tasks; they swap the sprite, switch objects on or off and set canAnimate, which the blink task
 * polls.
 */
#include "menus/IllustrationViewAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <cmath>

namespace Vell::UI {

void IllustrationViewAnimator::Start() {
    if (background && !bg.Empty()) background->SetSprite(bg);
    StartTask(Blink(), "Blink");
    // The tasks get the addresses of the fields, not their values, so a later change to an image,
    // flag or maximum is seen while they run.
    StartTask(Glow(&monOneImage, &MonOneGlowing, &alphaOffsetOne, &monOneSpeed, &monOneAlphaMax), "GlowOne");
    StartTask(Glow(&monTwoImage, &MonTwoGlowing, &alphaOffsetTwo, &monTwoSpeed, &monTwoAlphaMax), "GlowTwo");
}

Engine::Task IllustrationViewAnimator::Blink() {
    for (;;) {
        if (!canAnimate) {
            if (animationOb) animationOb->SetActive(false);
            co_await Engine::NextFrame{};
            continue;
        }
        co_await Engine::WaitForSeconds{0.3};
        // canAnimate is tested again because the level preview may have been chosen during the
        // wait; otherwise the light would come back on over it.
        if (animationOb && canAnimate) animationOb->SetActive(true);
        co_await Engine::WaitForSeconds{0.3};
        if (animationOb) animationOb->SetActive(false);
        co_await Engine::NextFrame{};
    }
}

Engine::Task IllustrationViewAnimator::Glow(Engine::Image** image, bool* glowing, float* strength, float* speed,
                                           float* maximum) {
    // The opacity shown moves in steps, so the glow repaints its monitor a
    // few times a second rather than every frame.
    auto show = [&](float alpha) {
        if (!*image) return;
        Engine::Color colour = (*image)->GetColor();
        // An alpha of 0.43 is 4.3 steps, rounds to 4 and shows as 0.4. While the rounded value
        // stays the same, SetColor is skipped.
        const float shown = std::round(alpha / OpacityStep) * OpacityStep;
        if (shown == colour.a) return;
        colour.a = shown;
        (*image)->SetColor(colour);
    };
    for (;;) {
        if (!*glowing || !*image) {
            co_await Engine::NextFrame{};
            continue;
        }
        // Colour and speed are drawn only at zero strength, so both hold for a whole rise and
        // fall. The new colour starts at alpha 0 and so does not flash.
        if (*strength <= 0) {
            if (!colors.empty()) {
                Engine::Color colour = colors[std::uniform_int_distribution<size_t>(0, colors.size() - 1)(_random)];
                colour.a = 0;
                (*image)->SetColor(colour);
            }
            *speed = std::uniform_real_distribution<float>(0.25f, 0.75f)(_random);
        }
        while (*strength < *maximum) {
            *strength = std::min(*maximum, *strength + *speed * static_cast<float>(GetWorld().Clock().DeltaTime()));
            show(*strength);
            co_await Engine::NextFrame{};
        }
        while (*strength > 0) {
            *strength = std::max(0.0f, *strength - *speed * static_cast<float>(GetWorld().Clock().DeltaTime()));
            show(*strength);
            co_await Engine::NextFrame{};
        }
        // With a maximum of 0 both loops above are skipped, and without this wait the task would
        // spin without ever giving the frame back.
        co_await Engine::NextFrame{};
    }
}

void IllustrationViewAnimator::setImageForLevelPreview() {
    if (background && !levelPreview.Empty()) background->SetSprite(levelPreview);
    if (animationOb) animationOb->SetActive(false);
    if (moniterOne) moniterOne->SetActive(false);
    if (moniterTwo) moniterTwo->SetActive(false);
    canAnimate = false;
}

void IllustrationViewAnimator::setImageForMenuBG() {
    if (background && !bg.Empty()) background->SetSprite(bg);
    canAnimate = true;
    if (moniterOne) moniterOne->SetActive(true);
    if (moniterTwo) moniterTwo->SetActive(true);
}

}  // namespace Vell::UI
