#pragma once
#include <cstdint>
#include <memory>

namespace bw {

class AssetLibrary;
class Engine;
class InputSource;
class TypeRegistry;

/// Registers every component type of the game. Defined by the game code, so
/// the engine layer never includes it.
void registerGameTypes(TypeRegistry& types);

/// Registers the game's generated meshes, materials, textures and clips by name.
void registerGameAssets(AssetLibrary& library);

/// The bot that plays the player's side through pointer input (`--autoplay`).
std::unique_ptr<InputSource> makeAutoplayBot(Engine& engine, uint64_t seed);

/// How the open level stands, as its screens show it: "won", "lost" or "running".
const char* currentOutcome(Engine& engine);

}  // namespace bw
