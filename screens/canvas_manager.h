#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/single_instance.h"
#include "platform/core/type_registry.h"

namespace bw {

class ParticleControlScript;
class RectTransform;
class Text;
class Texture;
class shopScript;

/// The game screens controller of a level scene: the in-play, win and lose
/// screens, the level and coin labels, the play button, the outcome handlers
/// and the moves to the next level, back to the first or into the same again.
class canvasManager final : public Component {
public:
    /// The registered controller of the open level scene.
    static SingleInstance<canvasManager> Instance;

    Ref<Node> winPanel;                               ///< the win screen
    Ref<Node> LoosePanel;                             ///< the lose screen
    Ref<Node> gamepanel;                              ///< the in-play screen
    Ref<RectTransform> coinReachPos;                  ///< where the reward coins fly to
    Ref<ParticleControlScript> pS;                    ///< the coin burst of a win
    int32_t sceneIndex = 0;                           ///< build index of this level scene
    int32_t levelShow = 1;                            ///< level number shown
    Ref<Text> RewardCoins;                            ///< "+ " and the coins of a rewarded video
    Ref<Text> levelText;                              ///< "Level " and the level number
    Ref<Text> coinText;                               ///< the balance on the level's screens
    Ref<Text> CoinShopText;                           ///< the balance in the shop
    int32_t RewardCoinAmount = 0;                     ///< coins one completed rewarded video grants
    int32_t coins = 0;                                ///< the balance as last read from the store
    int32_t coinsNo = 0;                              ///< coins that fly in the win burst
    Ref<Node> shopParent;                             ///< its children are the shop's slots
    std::vector<std::shared_ptr<Texture>> charIcons;  ///< icon per slot
    Ref<Text> winStepText;                            ///< the win screen's finish step reached
    Ref<Text> winCoinsText;                           ///< the win screen's coins won, "+300"
    Ref<Node> fellText;                               ///< the lose screen's title after a fall
    Ref<Node> beatenText;                             ///< the lose screen's title after a lost race

    static void describe(TypeBuilder<canvasManager>& b);
    void awake() override;
    void start() override;

    /// Re-reads the balance and refreshes both balance labels.
    void CoinUpdate();
    /// Starts the run.
    void playButton();
    /// The lose screen after the player's runner fell out.
    void FailMethod();
    /// The win screen and the coin burst.
    void WinMethod();
    /// On to the next level scene (back to the first after the last one).
    void NextLevel();
    /// Back to the start of the level cycle.
    void loopmethod();
    /// The same level again.
    void RetryMethod();
    /// Unlocks a random locked slot for `kUnlockPrice` coins; with too few
    /// coins, or no slot left to unlock, nothing happens and nothing is charged.
    void UnlockRandom();
    /// Picks one slot at random: a locked one is unlocked free, otherwise
    /// this falls back to `UnlockRandom`.
    void RewardButton();
    /// The win screen's free pick: a locked slot drawn at random is unlocked,
    /// selected and worn; nothing is ever charged, and with every slot
    /// unlocked nothing happens.
    void FreeCharacter();
    /// Asks for a rewarded video that grants `RewardCoinAmount` coins.
    void VideoUnlock();
    /// The lose screen after another runner reached the finish first.
    void BeatenMethod();
    /// Sends the view of `screen` ("start", "play", "win", "lose", "shop")
    /// with the screen it replaces, and makes it the current one.
    void showScreen(const std::string& screen);
    /// A panel opened over the current screen: its view, remembering what it covers.
    void openPanel(const std::string& screen);
    /// The panel `screen` closed: the view of the screen it covered.
    void closePanel(const std::string& screen);
    /// The screen last viewed ("" before the first).
    const std::string& screen() const { return screen_; }

    /// What `UnlockRandom` charges.
    static constexpr int32_t kUnlockPrice = 150;
    /// Coins a finish step gives per step number.
    static constexpr int32_t kCoinsPerStep = 50;

private:
    void advanceTo(int32_t index);
    void endLevel(const char* outcome, int32_t step);
    void showEarned();
    std::optional<int32_t> reachedStep() const;
    int64_t earned() const;
    shopScript* slot(int32_t index) const;
    int32_t slotCount() const;

    std::string screen_;
    std::string underPanel_;  // the screen an open panel covers
    bool ended_ = false;      // this level's end was sent
};

}  // namespace bw
