#pragma once

namespace bw {

class Engine;
class TypeRegistry;

/// Registers every component type of the game. Defined by the game code, so
/// the engine layer never includes it.
void registerGameTypes(TypeRegistry& types);

/// How the open level stands, as its screens show it: "won", "lost" or "running".
const char* currentOutcome(Engine& engine);

}  // namespace bw
