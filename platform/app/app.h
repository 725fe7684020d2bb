#pragma once

namespace bw {

struct GameDef;

/// Runs `game` as the command line asks (see `usageText`) and returns the
/// process's exit status: 0 for a run that ended normally, 1 when the game or
/// its window could not start, 2 for a bad argument. A windowed run ends the
/// process itself once its last frame is drawn and its store closed.
int runApp(int argc, char** argv, const GameDef& game);

}  // namespace bw
