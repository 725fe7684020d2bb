#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bw {

class Engine;
class InputSource;

/// What a game tells the app about itself, from the game's own `main`: all
/// the app needs to run it without knowing any of its names. The app owns the
/// command line, the start-up, the headless and windowed loops and the exit
/// line; the game owns everything it puts into an engine. The app runs it
/// with `runApp` (platform/app/app.h).
struct GameDef {
    /// The program's name in messages and the usage text, and the name of its
    /// folders in the user's data and cache folders.
    std::string name = "game";
    /// The window's title.
    std::string title = "Game";
    /// Its build list, scenes and templates (`BRICKWAY_ASSETS` overrides it).
    std::filesystem::path assetDir;
    /// Registers its component types and assets in a new engine.
    std::function<void(Engine&)> install;
    /// The bot that plays the player's side (`--autoplay`); empty: none offered.
    std::function<std::unique_ptr<InputSource>(Engine&, uint64_t seed)> makeBot;
    /// How the open scene stands: "won", "lost" or "running". Empty: always running.
    std::function<std::string(Engine&)> outcome;
    /// The exit line's fields of the game's own, in order, each a name and a
    /// JSON value ("coins", "300"); they stand between the outcome and the frames.
    std::function<std::vector<std::pair<std::string, std::string>>(Engine&)> report;
    /// The exit line's fields of the game, by name, for the usage text.
    std::vector<std::string> reportFields;
};

}  // namespace bw
