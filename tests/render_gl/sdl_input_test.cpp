// Touch and mouse as one pointer: the drag axis per screen width, touches that
// SDL doubles as mouse events, and positions from the bottom-left.
#include "platform/input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace bw::test {
namespace {

// Feeds hand-built SDL events to SdlInput::handle with a window size and a drawable size, so no
// real window takes part, then polls as a frame would and checks the PointerState returned. A poll
// uses up the drag and the release it reports. The order of handle and poll calls is therefore
// part of each check.
const glm::ivec2 kWindow{540, 960};
const glm::ivec2 kDrawable{1080, 1920};  // a high-DPI window: two pixels a point

// SDL_TOUCH_MOUSEID as which marks a mouse event SDL made from a touch; x and y are points from
// the top left.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, int xrel, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    return e;
}

// SDL gives finger positions and dx as fractions of the window. The shared default id makes down,
// motion and up one finger.
SDL_Event finger(Uint32 type, float x, float y, float dx, SDL_FingerID id = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = dx;
    return e;
}

TEST(SdlInput, ASwipeAcrossTheScreenIsTheSameAxisOnEveryScreen) {
    SdlInput in;
    in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 480), kWindow, kDrawable);
    // 540 points is one full window width, so the drag is the constant itself; the wider drawable
    // does not halve it.
    in.handle(mouseMotion(540, 480, 540), kWindow, kDrawable);
    PointerState s = in.poll();
    EXPECT_TRUE(s.held);
    EXPECT_NEAR(s.dragX, kDragUnitsPerScreenWidth, 1e-4f);
    EXPECT_NEAR(in.poll().dragX, 0.f, 1e-6f) << "the drag is per frame";

    SdlInput touch;
    touch.handle(finger(SDL_FINGERDOWN, 0.5f, 0.5f, 0.f), {1080, 2400}, {1080, 2400});
    touch.handle(finger(SDL_FINGERMOTION, 0.25f, 0.5f, -0.25f), {1080, 2400}, {1080, 2400});
    EXPECT_NEAR(touch.poll().dragX, -kDragUnitsPerScreenWidth / 4.f, 1e-4f);
}

TEST(SdlInput, ATouchDoesNotCountAgainAsAMouse) {
    SdlInput in;
    in.handle(finger(SDL_FINGERDOWN, 0.5f, 0.5f, 0.f), kWindow, kDrawable);
    in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID), kWindow, kDrawable);
    in.handle(finger(SDL_FINGERMOTION, 0.6f, 0.5f, 0.1f), kWindow, kDrawable);
    // 54 of 540 points is the 0.1 the finger already moved; counted twice, the drag would be 0.2
    // widths.
    in.handle(mouseMotion(324, 480, 54, SDL_TOUCH_MOUSEID), kWindow, kDrawable);
    PointerState s = in.poll();
    EXPECT_NEAR(s.dragX, 0.1f * kDragUnitsPerScreenWidth, 1e-4f);
    in.handle(finger(SDL_FINGERUP, 0.6f, 0.5f, 0.f), kWindow, kDrawable);
    in.handle(mouseButton(SDL_MOUSEBUTTONUP, 324, 480, SDL_TOUCH_MOUSEID), kWindow, kDrawable);
    s = in.poll();
    EXPECT_FALSE(s.held);
    EXPECT_TRUE(s.released);
    EXPECT_FALSE(in.poll().released) << "one release, not two";
}

TEST(SdlInput, PositionsAreDrawablePixelsFromTheBottomLeft) {
    SdlInput in;
    in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 60), kWindow, kDrawable);
    in.handle(mouseButton(SDL_MOUSEBUTTONUP, 100, 60), kWindow, kDrawable);
    PointerState s = in.poll();
    ASSERT_TRUE(s.position);
    EXPECT_FLOAT_EQ(s.position->x, 200.f);
    // 60 points from the top are 120 pixels, so 1800 from the bottom.
    EXPECT_FLOAT_EQ(s.position->y, 1920.f - 120.f);
    EXPECT_TRUE(s.released) << "a click within one frame is still a tap";
    EXPECT_FALSE(s.held);
}

TEST(SdlInput, AKeyboardTapArrivesOnceAtItsPlace) {
    SdlInput in;
    // The place is already in poll's coordinates, so it comes back neither scaled nor flipped.
    in.tapAt({300, 400});
    PointerState s = in.poll();
    EXPECT_TRUE(s.released);
    ASSERT_TRUE(s.position);
    EXPECT_EQ(*s.position, Vec2(300, 400));
    EXPECT_FALSE(in.poll().released);
}

}  // namespace
}  // namespace bw::test
