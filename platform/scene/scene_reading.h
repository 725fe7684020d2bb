#pragma once
// The first stage of opening a file: reading it, bounded. Only a regular file
// of at most 16 MiB is read, as strict JSON nested at most 256 deep
// (json_reader.h); anything else is a LoadError naming the file.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/load_error.h"

namespace bw {

/// The bytes of `path`.
std::optional<LoadError> readText(const std::filesystem::path& path, std::string& text);
/// `text` (read from `file`) as a document.
std::optional<LoadError> parseText(const std::string& file, const std::string& text, nlohmann::json& out);
/// Both of the above.
std::optional<LoadError> readJson(const std::filesystem::path& path, nlohmann::json& out);

/// Template and scene names are plain file names inside their folder.
bool plainName(std::string_view name);

}  // namespace bw
