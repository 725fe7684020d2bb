#include "screens/shop_script.h"

#include "levels/game_manager.h"
#include "levels/progress_keys.h"
#include "platform/core/node.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/ui/image.h"
#include "screens/canvas_manager.h"
#include "screens/screen_widgets.h"

namespace bw {

void shopScript::describe(TypeBuilder<shopScript>& b) {
    b.name("shopScript")
        .field("unlockedAtFirst", &shopScript::unlockedAtFirst)
        .operation("SelectButton", &shopScript::SelectButton)
        .operation("BuyButton", &shopScript::BuyButton)
        .operation("DeactiveScene", &shopScript::DeactiveScene);
}

int32_t shopScript::slotIndex() const {
    return node().siblingIndex();
}

void shopScript::showChild(int i, bool on) {
    if (Node* c = node().child(i)) c->setActive(on);
}

// The optional fourth child is the locked look (a silhouette): it goes when
// the slot is unlocked, so a bought slot never shows both.
void shopScript::showLocked() {
    if (node().childCount() > 3) showChild(3, !isUnlocked);
}

void shopScript::start() {
    // The character every player starts in is theirs: without this its slot
    // showed locked, and a player who switched away could never wear it again.
    if (storedUnlocked()) {
        isUnlocked = true;
        showChild(0, true);
        showChild(2, true);
    }
    showLocked();
    if (GameManager::Instance && GameManager::Instance->playerCharNo == slotIndex()) showChild(1, true);
    if (Node* icon = node().child(2)) charimage = Ref<Image>(icon->getComponent<Image>());
    canvasManager* screens = canvasManager::Instance.get();
    const int32_t index = slotIndex();
    if (charimage && screens && index >= 0 && size_t(index) < screens->charIcons.size())
        charimage->sprite = screens->charIcons[size_t(index)];
}

bool shopScript::storedUnlocked() const {
    return engine().store().read(node().name(), unlockedAtFirst ? 1 : 0) == 1;
}

void shopScript::DeactiveScene() {
    showChild(1, false);
}

void shopScript::SelectButton() {
    if (Node* parent = node().parent())
        for (int i = 0; i < parent->childCount(); ++i)
            if (auto* slot = parent->child(i)->getComponent<shopScript>()) slot->DeactiveScene();
    if (isUnlocked) {
        showChild(1, true);
        if (GameManager::Instance) GameManager::Instance->playerCharNo = slotIndex();
        engine().store().write(keys::kCharNo, slotIndex());
    }
    if (GameManager::Instance) GameManager::Instance->ChangeCharacter();
}

void shopScript::BuyButton() {
    isUnlocked = true;
    engine().store().write(node().name(), 1);
    showChild(0, true);
    showChild(1, true);
    showChild(2, true);
    showLocked();
    SelectButton();
    if (auto* moment = node().getComponent<UnlockReveal>()) moment->reveal();
}

}  // namespace bw
