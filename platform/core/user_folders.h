#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace bw {

/// Looks up an environment variable: null when it is unset. Tests hand in a table of their own.
using EnvLookup = std::function<const char*(const char*)>;

/// The process's own environment (`std::getenv`).
const char* processEnv(const char* name);

/// Which of a user's folders: where an app keeps its data, or what it may throw away.
enum class UserFolder { Data, Cache };

/// A folder chosen from the environment, and what was passed over on the way to it.
struct FolderChoice {
    std::filesystem::path path;  ///< empty when no folder at all could be found
    std::string note;            ///< empty when the first choice was taken
};

/// Where `app` keeps its files of `kind` on a desktop: `$XDG_DATA_HOME/app` (`$XDG_CACHE_HOME/app`),
/// else `$HOME/.local/share/app` (`$HOME/.cache/app`), else `app` in the temporary folder. A variable
/// that is unset, empty or not an absolute path is passed over, as the XDG rules say (a relative one
/// would move with the working folder); the note says what was passed over and what is used instead.
FolderChoice userFolder(UserFolder kind, const std::string& app, const EnvLookup& env = processEnv);

/// The temporary folder: `$TMPDIR` when it is an absolute path to a folder, else /tmp when that is
/// one; empty when neither is. Never throws, unlike `std::filesystem::temp_directory_path`.
std::filesystem::path tempFolder(const EnvLookup& env = processEnv);

}  // namespace bw
