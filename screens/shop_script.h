#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class Image;

/// One character slot of the shop. The slot's index among its siblings is
/// its character number; its node name is the key its unlock state is kept
/// under. Children: 0 the unlocked face, 1 the selection marker, 2 the
/// character's icon and, when present, 3 what a locked slot shows instead.
class shopScript final : public Component {
public:
    Ref<Image> charimage;     ///< the icon image (child 2), set at start
    bool isUnlocked = false;  ///< the slot is unlocked
    /// The character every player starts in: its slot counts as unlocked
    /// while nothing is stored under its key (scene data).
    bool unlockedAtFirst = false;

    static void describe(TypeBuilder<shopScript>& b);
    /// Whether the slot is unlocked by the store, before or after its start
    /// (a slot starts only when the shop first opens).
    bool storedUnlocked() const;
    void start() override;

    /// Takes every selection marker away, then selects this slot when it is
    /// unlocked (stored as the chosen character); either way the runners are
    /// dressed again from the stored choice.
    void SelectButton();
    /// Unlocks this slot for good and selects it.
    void BuyButton();
    /// Hides this slot's selection marker.
    void DeactiveScene();

    /// The slot's position among its siblings: its character number.
    int32_t slotIndex() const;

private:
    void showChild(int i, bool on);
    void showLocked();
};

}  // namespace bw
