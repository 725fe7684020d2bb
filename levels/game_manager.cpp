/*
 * Sets up a level when it opens and holds the state its runners share. At start it advances the
 * stored theme rotation, repaints the shared environment materials, colours and numbers the finish
 * steps, then finds the runners and dresses them. Dressing draws from a working copy of the
 * character meshes: the player takes the stored choice first, and the computer runners draw at
 * random from what remains. A separate routine reveals the finish steps one after another.
 */
#include "levels/game_manager.h"

#include <algorithm>
#include <string>

#include "levels/progress_keys.h"
#include "platform/anim/animator.h"
#include "platform/core/node.h"
#include "platform/core/settings_store.h"
#include "platform/core/texture.h"
#include "platform/engine/engine.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/events.h"
#include "platform/ui/text.h"
#include "runners/ai_script.h"
#include "runners/characters.h"
#include "runners/player_script.h"

namespace bw {

SingleInstance<GameManager> GameManager::Instance;

void GameManager::describe(TypeBuilder<GameManager>& b) {
    b.name("GameManager")
        .field("_PlatFormSpawn", &GameManager::_PlatFormSpawn)
        .field("cameraAnim", &GameManager::cameraAnim)
        .field("finalParent", &GameManager::finalParent)
        .field("ai_characters", &GameManager::ai_characters)
        .field("startGame", &GameManager::startGame)
        .field("playerCharNo", &GameManager::playerCharNo)
        .field("groundMat", &GameManager::groundMat)
        .field("downMat", &GameManager::downMat)
        .field("water", &GameManager::water)
        .field("groundTextures", &GameManager::groundTextures)
        .field("downTextures", &GameManager::downTextures)
        .field("waterTextures", &GameManager::waterTextures)
        .field("matNo", &GameManager::matNo)
        .operation("ChangeCharacter", &GameManager::ChangeCharacter);
}

void GameManager::awake() {
    // A manager left over from a closed scene reads as dead, so every newly
    // opened level registers its own; a second one in the same scene does not.
    if (!Instance) Instance = this;
}

// The order matters: the theme is rotated first so the event reports the one now in use, and the
// runners are looked up before ChangeCharacter, which skips those it has no reference to.
void GameManager::start() {
    rotateTheme();
    sendEvent(context(), "level_start",
              {{"scene", engine().scenes().activeIndex()},
               {"level", engine().store().read(keys::kLevelShow, keys::kLevelShowFallback)},
               {"theme", matNo}});
    numberFinishSteps();
    player = world().findObjectOfType<PlayerScript>();
    const char* names[3] = {"Ai", "Ai_1", "Ai_2"};
    for (int i = 0; i < 3; ++i) {
        Node* n = world().find(names[i]);
        ai[size_t(i)] = n ? n->getComponent<aiScript>() : nullptr;
    }
    ChangeCharacter();
}

// bgCount counts level starts within a theme and matNo is the theme, so each theme lasts six
// starts. For example, stored 4 and 2 become 5 and 2; the next start finds 5, moves to theme 3 and
// sets the count back to 0.
void GameManager::rotateTheme() {
    SettingsStore& store = engine().store();
    bgCount = store.read(keys::kBg, keys::kBgFallback);
    matNo = store.read(keys::kMatNo, keys::kMatNoFallback);
    // The game only ever stores 0 … 5; anything else (a tampered or foreign
    // store) starts the rotation afresh rather than indexing past the lists.
    if (bgCount < 0 || bgCount >= keys::kThemeCount) bgCount = 0;
    if (matNo < 0 || matNo >= keys::kThemeCount) matNo = 0;
    if (bgCount < 5) {
        bgCount = bgCount + 1;
    } else {
        matNo = matNo < 5 ? matNo + 1 : 0;
        store.write(keys::kMatNo, matNo);
        bgCount = 0;
    }
    store.write(keys::kBg, bgCount);

    auto apply = [this](const std::shared_ptr<Material>& m,
                        const std::vector<std::shared_ptr<Texture>>& list) {
        // A missing material or a list too short for this theme keeps its present textures; the
        // other materials still change.
        if (!m || size_t(matNo) >= list.size()) return;
        m->setTexture("_EmissionMap", list[size_t(matNo)]);
        m->setTexture("_MainTex", list[size_t(matNo)]);
    };
    apply(groundMat, groundTextures);
    apply(downMat, downTextures);
    apply(water, waterTextures);
}

// Relies on each step's child order: child 0 carries the renderer, and the first child of child 1
// carries the label. A step lacking either part is still renamed and counted, so the numbering has
// no gaps.
void GameManager::numberFinishSteps() {
    if (!finalParent) return;
    for (int i = 0; i < finalParent->childCount(); ++i) {
        Node* step = finalParent->child(i);
        Color c = engine().random().colorHSV(0.f, 1.f, 1.f, 1.f, 0.5f, 1.f);
        c.a = 1.f;
        if (step->childCount() > 0)
            if (auto* r = step->child(0)->getComponent<MeshRenderer>()) r->material()->setColor(c);
        std::string number = std::to_string(finalStepNo);
        step->setName(number);
        if (step->childCount() > 1 && step->child(1)->childCount() > 0)
            if (auto* label = step->child(1)->child(0)->getComponent<Text>()) label->text = number + "X";
        finalStepNo = finalStepNo + 1;
    }
}

// Uses the trim colour when the main one is close to grey. For example, (0.9, 0.85, 0.8) has a
// spread of 0.1, under 0.2, so the trim is taken; (0.9, 0.5, 0.2) spreads 0.7 and stays.
Color GameManager::stackColour(int character) {
    Color c = characterColour(character);
    const float most = std::max({c.r, c.g, c.b}), least = std::min({c.r, c.g, c.b});
    if (most - least < 0.2f) c = characterTrim(character);
    c.a = 1.f;
    return c;
}

// A runner wears its character's mesh, and its bricks (the stack, the bridges
// it lays) and bridge puffs take the outfit's colour, so a stack says whose it is.
void GameManager::dress(const Node& runner, BrickStack& stack, const std::shared_ptr<Mesh>& mesh) {
    Animator* anim = stack.playerAnim.get();
    Node* skinNode = anim ? anim->node().findChild("Skin") : nullptr;
    if (!skinNode) return;
    if (auto* skin = skinNode->getComponent<SkinnedMeshRenderer>()) skin->setSharedMesh(mesh);
    const auto worn = std::find(ai_characters.begin(), ai_characters.end(), mesh);
    if (worn == ai_characters.end()) return;
    // The position in ai_characters serves as the character number, so that list must keep the
    // order characterColour and characterTrim expect.
    const int character = int(worn - ai_characters.begin());
    const Color colour = stackColour(character);
    stack.look.colour = colour;
    if (stack.look.material) stack.look.material->setColor(colour);
    if (ParticleSystem* puff = stack.bridgeSpawnEffect.get())
        puff->startColor = Color(colour.r, colour.g, colour.b, puff->startColor.a);
    engine().log().info(runner.name() + " wears character " + std::to_string(character));
}

// Refills the working list from ai_characters on each call, so it can run again after the stored
// choice changes; the computer runners are then drawn anew too.
void GameManager::ChangeCharacter() {
    playerCharNo = engine().store().read(keys::kCharNo, keys::kCharNoFallback);
    dummyMesh = ai_characters;
    if (dummyMesh.empty()) return;
    // A stored character that this level has no mesh for falls back to the
    // first one instead of reading past the list.
    if (playerCharNo < 0 || size_t(playerCharNo) >= dummyMesh.size()) playerCharNo = 0;
    std::shared_ptr<Mesh> mine = dummyMesh[size_t(playerCharNo)];
    if (player) dress(player->node(), player->stack, mine);
    // Taken out before the others draw, so no computer runner gets the player's mesh unless the
    // list holds it twice. The search cannot fail, as the mesh was just read from this list.
    dummyMesh.erase(std::find(dummyMesh.begin(), dummyMesh.end(), mine));
    for (Ref<aiScript>& runner : ai)
        if (runner && !dummyMesh.empty()) dress(runner->node(), runner->stack, changeSkins());
}

// Draws without replacement, so the list must not be empty; the caller checks that before each
// draw.
std::shared_ptr<Mesh> GameManager::changeSkins() {
    int32_t k = engine().random().range(int32_t(dummyMesh.size()));
    std::shared_ptr<Mesh> m = dummyMesh[size_t(k)];
    dummyMesh.erase(dummyMesh.begin() + k);
    return m;
}

Routine GameManager::SpawnLastBrick() {
    Ref<Node> parent = finalParent;
    // Each step appears at least 0.2 seconds after the one before, so the fifth shows after about
    // a second. The references are tested again after every wait because the nodes may be gone by
    // then.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        Ref<Node> parts = parent->child(i);
        co_await waitSeconds(0.2);
        if (parts) parts->setActive(true);
    }
}

}  // namespace bw
