#pragma once
// The game as one description: what the app needs to run it (platform/app/game.h).
#include <string>

namespace bw {

class Engine;
class TypeRegistry;
struct GameDef;
struct OfflineAdsDef;

/// Registers every component type of the game.
void registerGameTypes(TypeRegistry& types);

/// Registers the game's types and assets in `engine`: what every engine that
/// plays the game's scenes needs.
void installGame(Engine& engine);
/// The game's interstitial policy on the offline ad stand-in: shown only at
/// natural breaks, a minute of play apart (`installGame` applies it).
void applyAdPolicy(OfflineAdsDef& def);

/// How the open level stands, as its screens show it: "won", "lost" or "running".
std::string currentOutcome(Engine& engine);

/// The game as the app runs it: its name, assets, types, bot, outcome and the
/// fields of its exit line ("coins", "levelshow").
GameDef brickwayGame();

}  // namespace bw
