#pragma once
// The autoplay bot: plays the player's side through pointer input alone, as a
// reasonably good person would. It looks at what is on screen (platforms and
// gaps, islands and where moving ones are now, the field and bonus bricks
// still showing, speed pads, the finish line and steps, the other runners,
// its own stack and the screens' buttons) and never at any component's inner
// state or the computer runners' paths.
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/input/input.h"

namespace bw {

class Button;
class Engine;
class Node;

/// How one seeded player plays: quick or slow to react, steady or shaky on
/// the drag, careful or greedy with bricks. Drawn from the seed.
struct BotTemper {
    float reaction = 0.2f;    ///< seconds between looks at the track (target choice)
    float fingerEase = 0.4f;  ///< share of the wanted drag the finger reaches each frame, 0..1
    float gain = 0.12f;       ///< drag per degree of heading error
    float maxDrag = 3.f;      ///< largest drag in one frame, axis units
    float wobble = 0.3f;      ///< steering noise, axis units
    float margin = 1.2f;      ///< bricks wanted for a gap, as a multiple of gap length / brick length
    int stairsBricks = 12;    ///< bricks wanted for the finish steps
    float buttonDelay = 1.f;  ///< seconds before pressing a button that appeared
};

/// Draws the temper of the player with this seed (the same seed, the same temper).
BotTemper botTemperFor(uint64_t seed);

/// An InputSource that plays the open level: taps play, holds and steers,
/// collects enough bricks for the gap ahead, races to the finish and up the
/// steps, and taps continue or retry on the result screen. The engine owns it
/// (`Engine::setInputSource`); it must not outlive the engine it was made for.
class AutoplayBot final : public InputSource {
public:
    /// A bot for `engine`, its temper and its noise drawn from `seed`.
    AutoplayBot(Engine& engine, uint64_t seed);
    ~AutoplayBot() override;

    /// The pointer state for the frame about to run.
    PointerState poll() override;

    /// Whether the bot presses continue or retry once a level ends (on by
    /// default; measurements turn it off to watch the rest of the race).
    void setPressResultButtons(bool on) { pressResults_ = on; }
    /// A straight player: taps play and never touches the screen again, so
    /// the runner runs straight down the track (measures a level's floor).
    void setStraight(bool on) { straight_ = on; }
    /// The temper the seed gave.
    const BotTemper& temper() const { return temper_; }

private:
    enum class Phase { Waiting, Racing, Done };

    struct Slab {  // a platform as seen from above
        float x0, x1, z0, z1;
        Ref<Node> node;  // looked at again on every look: some platforms move
    };

    void resetForScene();
    PointerState steer();
    bool counterSettled() const;
    bool pressButton(const char* operation);
    Button* visible(std::string_view operation) const;
    bool resultShowing() const;
    void queueTap(Vec2 at);
    Vec3 chooseTarget();
    void lookAtPlatforms();
    int slabUnder(Vec3 p) const;

    Engine& engine_;
    BotTemper temper_;
    uint64_t rng_;
    bool pressResults_ = true;
    bool straight_ = false;

    Ref<Node> player_;                  // the runner this bot plays, in the open scene
    std::vector<Ref<Button>> buttons_;  // the open scene's buttons
    Phase phase_ = Phase::Waiting;
    std::vector<Slab> platforms_;  // by depth
    float startZ_ = 0;             // where the runner stood when the scene opened
    float finishZ_ = 0;
    float stepsX_ = 0;
    float brickDepth_ = 1;
    double sceneStart_ = 0;
    double nextLook_ = 0;
    double shownAt_ = -1;  // when the result screen appeared
    double pressedPlayAt_ = -1;
    Vec3 target_{0.f};
    float drag_ = 0;
    float wobble_ = 0;
    Vec2 holdAt_{0.f};
    std::deque<PointerState> script_;  // a tap in progress
};

/// The bot behind `--autoplay`.
std::unique_ptr<InputSource> makeAutoplayBot(Engine& engine, uint64_t seed);

}  // namespace bw
