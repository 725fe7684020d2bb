#include "platform/scene/scene_reading.h"

#include <cstdint>
#include <fstream>

#include "platform/scene/json_reader.h"

namespace bw {

using nlohmann::json;

namespace {

// Scene files are tens of kilobytes; anything far larger is not a scene file
// and would only exhaust memory.
constexpr uintmax_t kMaxFileBytes = uintmax_t(16) << 20;
// Deeper JSON than this is no scene file either; the bound also keeps every
// recursive walk over a document short.
constexpr int kMaxJsonDepth = 256;

}  // namespace

std::optional<LoadError> readText(const std::filesystem::path& path, std::string& text) {
    const std::string file = path.string();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return loadError(file, "", "", "cannot open the file");
    // A directory has no size to read and a FIFO blocks the loop until someone writes to it.
    if (!std::filesystem::is_regular_file(status))
        return loadError(file, "", "", "cannot open: not a regular file");
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return loadError(file, "", "", "cannot open the file");
    if (size > kMaxFileBytes)
        return loadError(
            file, "", "",
            "file of " + std::to_string(size) + " bytes is larger than the 16 MiB a scene file may be");
    std::ifstream in(path, std::ios::binary);
    if (!in) return loadError(file, "", "", "cannot open the file");
    text.assign(size_t(size), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));  // the file may have shrunk since its size was taken
    return std::nullopt;
}

std::optional<LoadError> parseText(const std::string& file, const std::string& text, json& out) {
    if (auto fault = readStrictJson(text, out, kMaxJsonDepth))
        return loadError(file, "", fault->key, fault->reason);
    return std::nullopt;
}

std::optional<LoadError> readJson(const std::filesystem::path& path, json& out) {
    std::string text;
    if (auto e = readText(path, text)) return e;
    return parseText(path.string(), text, out);
}

bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace bw
