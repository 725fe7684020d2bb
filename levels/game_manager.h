#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/single_instance.h"
#include "platform/core/type_registry.h"

namespace bw {

class Animator;
class Material;
class Mesh;
struct BrickStack;
class Texture;
class PlayerScript;
class aiScript;

/// The level manager: one per level scene. At start it rotates the
/// environment theme, numbers and colours the finish steps, finds the four
/// runners and dresses them in their characters. It holds what the level's
/// components share: the start flag, the brick template, the camera's
/// animation controller and the parent of the finish steps.
class GameManager final : public Component {
public:
    /// The registered level manager of the open level scene.
    static SingleInstance<GameManager> Instance;

    TemplateRef _PlatFormSpawn;                            ///< brick template of every spawner
    Ref<Animator> cameraAnim;                              ///< gets "Go" when the run begins
    Ref<Node> finalParent;                                 ///< its children are the finish steps 1, 2, …
    std::vector<std::shared_ptr<Mesh>> ai_characters;      ///< character meshes by character number
    bool startGame = false;                                ///< set by the play button; never reset
    std::array<Ref<aiScript>, 3> ai;                       ///< "Ai", "Ai_1", "Ai_2"
    Ref<PlayerScript> player;                              ///< the player's runner
    int32_t playerCharNo = 0;                              ///< the chosen character number
    std::vector<std::shared_ptr<Mesh>> dummyMesh;          ///< meshes not yet handed out while dressing
    std::shared_ptr<Material> groundMat;                   ///< shared ground material
    std::shared_ptr<Material> downMat;                     ///< shared underside material
    std::shared_ptr<Material> water;                       ///< shared water material
    std::vector<std::shared_ptr<Texture>> groundTextures;  ///< per theme 0 … 5
    std::vector<std::shared_ptr<Texture>> downTextures;    ///< per theme 0 … 5
    std::vector<std::shared_ptr<Texture>> waterTextures;   ///< per theme 0 … 5
    int32_t matNo = 0;                                     ///< the theme in use

    static void describe(TypeBuilder<GameManager>& b);
    void awake() override;
    void start() override;

    /// Re-reads the chosen character and dresses all four runners.
    void ChangeCharacter();
    /// The colour a runner wearing character `character` carries its bricks
    /// in: the outfit's main colour, or its trim where the main colour is a
    /// grey or near black that would read as no colour at all.
    static Color stackColour(int character);
    /// Draws one mesh at random from `dummyMesh` and removes it there.
    std::shared_ptr<Mesh> changeSkins();
    /// Shows the finish steps one by one, 0.2 s apart.
    Routine SpawnLastBrick();

private:
    void rotateTheme();
    void numberFinishSteps();
    void dress(const Node& runner, BrickStack& stack, const std::shared_ptr<Mesh>& mesh);

    int32_t finalStepNo = 1;  // number the next finish step receives
    int32_t bgCount = 0;      // level starts since the theme last changed (mirrors "bg")
};

}  // namespace bw
