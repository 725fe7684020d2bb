#pragma once
// The game's asset catalogue: every mesh, material, texture, clip and
// controller the level scenes name, made by our own code. The names are listed
// here once, so the level builder (tools/level_builder) writes exactly what is
// registered.
#include <string>

namespace bw {

class AssetLibrary;

namespace assets {

// Materials. "ground", "down" and "water" are shared by every platform, so
// the level manager's theme change reaches all of them at once.
inline constexpr const char* kGroundMaterial = "ground";
inline constexpr const char* kDownMaterial = "down";
inline constexpr const char* kWaterMaterial = "water";
inline constexpr const char* kFieldBrickMaterial = "field_brick";
inline constexpr const char* kStepMaterial = "step";
inline constexpr const char* kFinishMaterial = "finish";
inline constexpr const char* kMarkerMaterial = "marker";
inline constexpr const char* kCharacterMaterial = "character";
inline constexpr const char* kEffectMaterial = "effect";
inline constexpr const char* kCoinMaterial = "coin";
// The track's pieces, each in a colour of its own that no runner wears.
inline constexpr const char* kPadMaterial = "pad";
inline constexpr const char* kBonusMaterial = "bonus";
inline constexpr const char* kPushMaterial = "push";

// Meshes. Platforms and steps are unit cubes scaled by their node.
inline constexpr const char* kCubeMesh = "cube";
inline constexpr const char* kBrickMesh = "brick";
inline constexpr const char* kWaterMesh = "water_plane";
inline constexpr const char* kRingMesh = "ring";
inline constexpr const char* kMarkerMesh = "marker";
/// A low dome: the distant islands around the water.
inline constexpr const char* kIslandMesh = "island";
/// Props around the track: a unit cone (base radius 0.5, height 1, base at
/// the origin), an upright cylinder and a faceted ball, each of unit size.
inline constexpr const char* kConeMesh = "cone";
inline constexpr const char* kCylinderMesh = "cylinder";
inline constexpr const char* kBallMesh = "ball";
/// Props' materials: "prop_0_a", "prop_0_b" … two per theme, and the clouds'.
inline constexpr const char* kCloudMaterial = "cloud";

/// The coin sprite of the coin counter and of the coins the win burst sends to it.
inline constexpr const char* kCoinTexture = "coin_icon";

/// Environment themes: textures "ground_0" … "ground_5" and so on.
inline constexpr int kThemeCount = 6;
/// Runner colours: stacked-brick materials "stack_0" …, one per runner of a level.
inline constexpr int kStackColourCount = 4;
/// Characters: the engine's skinned meshes "char_0" … "char_11" (on the
/// humanoid skeleton) and shop icons "icon_0" … "icon_11".
inline constexpr int kCharacterCount = 12;
/// Animation controllers of the runners' characters and of the camera.
inline constexpr const char* kRunnerController = "runner";
inline constexpr const char* kCameraController = "camera";

/// The name of entry `i` of a numbered family ("ground", 2 → "ground_2").
inline std::string numbered(const char* family, int i) {
    return std::string(family) + "_" + std::to_string(i);
}

}  // namespace assets

/// Makes and registers every asset of `assets::` above, with the engine's
/// characters, clips and controllers. Meshes, textures and clips never change
/// once made and are shared by every engine of the process; materials and
/// controllers are made anew on each call, since a level changes them.
void registerGameAssets(AssetLibrary& library);

}  // namespace bw
