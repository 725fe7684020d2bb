#include "platform/core/user_folders.h"

#include <cstdlib>
#include <system_error>

namespace bw {

namespace fs = std::filesystem;

namespace {

// The variable's value if it names an absolute path; otherwise null, and why it is passed over is added
// to `note` (an unset one only when `sayUnset`).
const char* absolute(const EnvLookup& env, const char* name, bool sayUnset, std::string& note) {
    const char* value = env(name);
    std::string why;
    if (!value)
        why = sayUnset ? " is not set" : "";
    else if (!*value)
        why = " is empty";
    else if (!fs::path(value).is_absolute())
        why = std::string(" is not an absolute path ('") + value + "')";
    else
        return value;
    if (!why.empty()) note += (note.empty() ? "" : ", ") + std::string(name) + why;
    return nullptr;
}

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

const char* processEnv(const char* name) {
    return std::getenv(name);
}

fs::path tempFolder(const EnvLookup& env) {
    const char* tmp = env("TMPDIR");
    if (tmp && fs::path(tmp).is_absolute() && isFolder(tmp)) return tmp;
    if (isFolder("/tmp")) return "/tmp";
    return {};
}

FolderChoice userFolder(UserFolder kind, const std::string& app, const EnvLookup& env) {
    FolderChoice choice;
    const bool data = kind == UserFolder::Data;
    // An unset XDG variable is the usual case and needs no word.
    const char* base = absolute(env, data ? "XDG_DATA_HOME" : "XDG_CACHE_HOME", false, choice.note);
    if (base) {
        choice.path = fs::path(base) / app;
    } else if (const char* home = absolute(env, "HOME", true, choice.note)) {
        choice.path = fs::path(home) / (data ? ".local/share" : ".cache") / app;
    } else if (const fs::path tmp = tempFolder(env); !tmp.empty()) {
        choice.path = tmp / app;
        choice.note += "; using " + choice.path.string() + ", which the system may clear";
        return choice;
    } else {
        choice.note += ", and there is no temporary folder (TMPDIR, /tmp)";
        return choice;
    }
    if (!choice.note.empty()) choice.note += "; using " + choice.path.string();
    return choice;
}

}  // namespace bw
