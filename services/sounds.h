#pragma once
// The game's named sounds, made by our own code on the engine's synthesizer.
#include <string>
#include <vector>

namespace bw {

class AssetLibrary;

/// The clips `registerGameSounds` makes: the named sounds "bg" (music),
/// "collect", "brick", "jump", "dead", "final", the screens' "click",
/// "fanfare", "sting" and "reveal", and the coin burst's
/// "coinRelease" and "coinArrive".
const std::vector<std::string>& gameSoundNames();

/// Registers every clip of `gameSoundNames()` as an AudioClip asset under its
/// name. Clips never change once made: one set serves every engine.
void registerGameSounds(AssetLibrary& assets);

}  // namespace bw
