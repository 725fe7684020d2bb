/*
 * Folds SDL mouse and touch events into one pointer state that is read once per frame. Events are
 * filtered and their coordinates turned into drawable pixels, then the held flag, the position and
 * the drag sum are updated. Polling reports these and clears the release, the drag and a requested
 * tap, while the held flag and position carry over.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

namespace bw {

namespace {

// A 540 by 960 window with a 1080 by 1920 drawable maps point (100, 200) to pixel (200, 1520). A
// zero window size falls back to a scale of 1 instead of dividing by zero.
Vec2 fromWindowPoint(int x, int y, glm::ivec2 window, glm::ivec2 drawable) {
    // High-DPI windows have more pixels than points; y runs up on the canvas.
    const float sx = window.x > 0 ? float(drawable.x) / float(window.x) : 1.f;
    const float sy = window.y > 0 ? float(drawable.y) / float(window.y) : 1.f;
    return {float(x) * sx, float(drawable.y) - float(y) * sy};
}

Vec2 fromTouch(float x, float y, glm::ivec2 drawable) {
    return {x * float(drawable.x), float(drawable.y) - y * float(drawable.y)};
}

}  // namespace

void SdlInput::press(Vec2 at) {
    held_ = true;
    position_ = at;
}

void SdlInput::move(Vec2 at, float dxFraction) {
    position_ = at;
    // Several motions may arrive between polls, so they add up: 0.1 and 0.05 of the width give 9
    // axis units.
    dragFraction_ += dxFraction;
}

void SdlInput::release(Vec2 at) {
    held_ = false;
    released_ = true;
    position_ = at;
}

void SdlInput::handle(const SDL_Event& e, glm::ivec2 window, glm::ivec2 drawable) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_) break;
            press(fromWindowPoint(e.button.x, e.button.y, window, drawable));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_) break;
            if (held_) release(fromWindowPoint(e.button.x, e.button.y, window, drawable));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
            move(fromWindowPoint(e.motion.x, e.motion.y, window, drawable),
                 window.x > 0 ? float(e.motion.xrel) / float(window.x) : 0.f);
            break;
        case SDL_FINGERDOWN:
            // A held mouse button also blocks a new finger, so one press cannot replace another.
            if (finger_ || held_) break;
            finger_ = e.tfinger.fingerId;
            press(fromTouch(e.tfinger.x, e.tfinger.y, drawable));
            break;
        case SDL_FINGERMOTION:
            if (!finger_ || *finger_ != e.tfinger.fingerId) break;
            // Finger coordinates are already fractions of the window.
            move(fromTouch(e.tfinger.x, e.tfinger.y, drawable), e.tfinger.dx);
            break;
        case SDL_FINGERUP:
            if (!finger_ || *finger_ != e.tfinger.fingerId) break;
            finger_.reset();
            release(fromTouch(e.tfinger.x, e.tfinger.y, drawable));
            break;
        default:
            break;
    }
}

void SdlInput::tapAt(Vec2 position) {
    syntheticTap_ = position;
}

PointerState SdlInput::poll() {
    PointerState s;
    s.held = held_;
    s.released = released_;
    s.dragX = dragFraction_ * kDragUnitsPerScreenWidth;
    s.position = position_;
    // A tap asked for while the pointer is held is dropped, not delayed, because the reset below
    // runs either way.
    if (syntheticTap_ && !held_) {
        s.released = true;
        s.position = syntheticTap_;
        position_ = syntheticTap_;
    }
    syntheticTap_.reset();
    released_ = false;
    dragFraction_ = 0;
    return s;
}

}  // namespace bw
