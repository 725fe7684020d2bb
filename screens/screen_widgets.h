#pragma once
// Small helpers of the screens: a button that opens or closes a panel, the
// press feedback every button of the screens gives, and what makes the
// screens answer the player (sounds, counts, pops, advice, the free pick).
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class Image;
class RectTransform;
class Text;

/// Shows or hides `panel`; bound to buttons by scene data ("Show", "Hide").
/// The panel is a screen of its own for the game's events, named after its
/// node without "Panel" ("ShopPanel" is "shop").
class PanelSwitch final : public Component {
public:
    Ref<Node> panel;  ///< the panel to open or close

    static void describe(TypeBuilder<PanelSwitch>& b);
    /// Opens the panel.
    void Show();
    /// Closes the panel.
    void Hide();
};

/// Offers the shop's free pick (`canvasManager::RewardButton`) on the win
/// screen every `everyLevels` levels, while a character is left to win: a
/// reward belongs to a won level, not to a button in the shop that could be
/// pressed over and over. Sits on the win screen and decides when it opens.
class RewardOffer final : public Component {
public:
    Ref<Node> offer;          ///< the offer's button, hidden unless offered
    int32_t everyLevels = 3;  ///< offered on levels shown as multiples of this

    static void describe(TypeBuilder<RewardOffer>& b);
    void onEnable() override;
};

/// The lose screen's advice, saying what happened: the runner ran off the
/// side of the course, ran out of bricks over a gap, or was beaten to the
/// line. Sits on the lose screen and decides when it opens.
class LoseAdvice final : public Component {
public:
    Ref<Text> advice;  ///< the line of advice
    Ref<Node> Player;  ///< the player's runner

    /// How the race was lost.
    enum class Cause { OffTheSide, IntoAGap, Beaten };
    /// What the advice says for `cause`.
    static const char* adviceFor(Cause cause);

    static void describe(TypeBuilder<LoseAdvice>& b);
    void onEnable() override;
    /// The cause as the runner's place tells it: still up on the course, it
    /// was beaten; fallen where the course's middle has ground, it ran off
    /// the side; fallen where even the middle has none, into a gap.
    Cause cause();
};

/// While a finger is down on its button, the button's image darkens and the
/// button sinks a little, so a press is seen before the lift that runs it;
/// let go, it springs back past its size and settles. The press clicks
/// (`ScreenSounds` on the canvas).
class PressFeedback final : public Component {
public:
    static void describe(TypeBuilder<PressFeedback>& b);
    void start() override;
    void update() override;
    void onDisable() override;

    /// Whether the button shows as pressed now.
    bool pressed() const { return pressed_; }
    /// The button's size now, as a share of its laid-out size.
    float scale() const { return scale_; }

    /// How much of its colour a pressed button keeps.
    static constexpr float kPressedShade = 0.72f;
    /// How far a pressed button sinks, as a share of its size.
    static constexpr float kPressedScale = 0.93f;

private:
    void show(bool on);
    void spring(float dt);
    Ref<Image> image_;
    Ref<RectTransform> rect_;
    Vec2 size_{0.f};  // the laid-out size, reference pixels
    float scale_ = 1.f, speed_ = 0.f;
    bool pressed_ = false;
};

/// A number that counts instead of jumping: shows what `source` says (a
/// label that code sets at once, such as the coin balance), easing from the
/// number shown to a new one over `seconds`. Sits on the shown label; the
/// first value it finds shows at once.
class CountUp final : public Component {
public:
    Ref<Text> source;      ///< the label code writes, kept out of sight
    float seconds = 0.5f;  ///< how long a change takes to count

    static void describe(TypeBuilder<CountUp>& b);
    void update() override;

private:
    bool started_ = false;
    std::string seen_;          // the source's text when last read
    double from_ = 0, to_ = 0;  // the count under way
    double shown_ = 0;
    float t_ = 0;
};

/// Shows a first-time player the drag: on the first levels, once the race
/// runs, a hand sweeps left and right across the lower screen until the
/// player has steered (dragged while holding), then goes for the level.
class DragHint final : public Component {
public:
    Ref<RectTransform> hand;  ///< what sweeps (shown only while it teaches)
    Ref<Node> tip;            ///< a line that stays put beside it, shown with it
    int32_t levels = 1;       ///< taught on levels shown up to this number
    float swing = 220.f;      ///< how far it sweeps each way, reference pixels
    float period = 1.6f;      ///< one sweep there and back, seconds
    /// Drag, in axis units, that counts as having steered.
    float steeredAfter = 0.3f;

    static void describe(TypeBuilder<DragHint>& b);
    void update() override;
    /// Whether the player has steered in this level.
    bool steered() const { return dragged_ >= steeredAfter; }

private:
    float dragged_ = 0, t_ = 0;
    float homeX_ = 0;
    bool homeKnown_ = false;
};

class AudioSource;

/// The screens' own sounds: a click on every button press, a fanfare when
/// the win screen opens and a sting when the lose screen does, each followed
/// by the music again (the rules pause it on both), and a chime when a
/// character is unlocked. Sits on the canvas.
class ScreenSounds final : public Component {
public:
    Ref<AudioSource> click;    ///< a button pressed
    Ref<AudioSource> fanfare;  ///< the win screen opens
    Ref<AudioSource> sting;    ///< the lose screen opens
    Ref<AudioSource> reveal;   ///< a character unlocked
    Ref<Node> winPanel;        ///< the win screen
    Ref<Node> losePanel;       ///< the lose screen

    static void describe(TypeBuilder<ScreenSounds>& b);
    void update() override;
    /// Plays `source` from its start, if set.
    static void play(AudioSource* source);

private:
    bool winShown_ = false, loseShown_ = false;
    float musicIn_ = -1.f;  // seconds until the music goes on again; < 0: not waiting
};

/// The shop's buy button shows whether a press would buy: faded while the
/// balance is short of the price or every character is owned (the press then
/// does nothing), at full colour once it would buy. Sits on the button; its
/// caption is the button's first Text below it.
class BuyReadiness final : public Component {
public:
    /// How much of its opacity a button that cannot buy keeps.
    static constexpr float kFaded = 0.4f;

    static void describe(TypeBuilder<BuyReadiness>& b);
    void start() override;
    void update() override;
    /// Whether a press would buy a character now.
    bool ready() const;

private:
    Ref<Image> image_;
    Ref<Text> caption_;
    float imageAlpha_ = 1.f, captionAlpha_ = 1.f;  // the laid-out opacities
};

/// The moment a character is unlocked: its slot pops (grows past its size
/// and settles) and the reveal chime plays. `shopScript::BuyButton` calls it.
class UnlockReveal final : public Component {
public:
    static void describe(TypeBuilder<UnlockReveal>& b);
    void reveal();
    void update() override;
    /// The slot's size now, as a share of its laid-out size.
    float scale() const { return scale_; }

private:
    Ref<RectTransform> rect_;
    Vec2 size_{0.f};
    float scale_ = 1.f, speed_ = 0.f;
};

}  // namespace bw

namespace bw {

class Camera;
class RectTransform;

/// A tag over the player's runner during the race, so the player finds their
/// own runner at a glance even when its stack hides it from the camera. It
/// follows the runner's head or, higher, the top of its stack, in screen
/// space; it shows only while the race runs and the runner is in view.
class PlayerMarker final : public Component {
public:
    Ref<Node> Player;        ///< the player's runner
    Ref<Node> stack;         ///< its stack base: the stacked bricks are its children
    Ref<RectTransform> tag;  ///< what is shown, anchored at the canvas's bottom-left
    float lift = 0.2f;       ///< world units above the head or the stack's top

    static void describe(TypeBuilder<PlayerMarker>& b);
    void update() override;

    /// The world point the tag stands on: over the head, or over the
    /// stack's top when that is higher.
    Vec3 anchorPoint() const;

private:
    Ref<Camera> camera_;
};

}  // namespace bw
