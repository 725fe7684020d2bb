#pragma once
#include <cstdint>
#include <optional>

#include "platform/input/input.h"

union SDL_Event;

namespace bw {

/// Drag axis units for a horizontal movement across the whole window. The
/// axis is the movement divided by the window's width, so the same swipe turns
/// a runner by the same angle on every screen: at the player's 2° per unit a
/// swipe across the screen turns 120°.
inline constexpr float kDragUnitsPerScreenWidth = 60.f;

/// Touch and mouse from SDL as the one primary pointer. The window loop hands
/// it every event; the engine polls it once per frame. The first finger down
/// is the pointer until it lifts (other fingers are ignored); the left mouse
/// button is the same pointer on the desktop. Mouse events SDL makes up from
/// touches are ignored, so a touch never counts twice. Positions are drawable
/// pixels from the bottom-left, y up, as the canvas lays out.
class SdlInput final : public InputSource {
public:
    /// Takes one event. `windowSize` is in screen points (mouse coordinates),
    /// `drawableSize` in pixels (the canvas's screen).
    void handle(const SDL_Event& event, glm::ivec2 windowSize, glm::ivec2 drawableSize);
    /// A tap at `position` (pixels) in the next frame, as a finger would make
    /// it: the keyboard's way to press a button.
    void tapAt(Vec2 position);
    /// This frame's state: held, released since the last poll, the drag since
    /// the last poll in axis units, and the last known position.
    PointerState poll() override;

private:
    void press(Vec2 at);
    void move(Vec2 at, float dxFraction);
    void release(Vec2 at);

    bool held_ = false;
    bool released_ = false;
    float dragFraction_ = 0;  // of the window's width, since the last poll
    std::optional<Vec2> position_;
    std::optional<int64_t> finger_;  // the finger that is the pointer, while down
    std::optional<Vec2> syntheticTap_;
};

}  // namespace bw
