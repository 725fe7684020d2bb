#pragma once
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/scene/load_error.h"
#include "platform/scene/node_desc.h"

namespace bw {

/// A node template from assets/templates/NAME.json: one root node, checked
/// when first loaded and shared afterwards.
class Template {
public:
    std::string name;
    std::string file;
    std::shared_ptr<const nlohmann::json> document;  ///< what `root`'s field values point into
    NodeDesc root;
};

/// The parsed documents of the template files one loader has read, each kept
/// with the bytes it came from. The biggest template, the levels' screens, is
/// most of a level's text: when the loader forgets its templates (the fuzzer
/// does before every input) a file that still holds those bytes is not parsed
/// again, and one rewritten since is.
class TemplateDocuments {
public:
    /// The parsed document of the file at `path` into `out` (shared, kept while
    /// the file's bytes stay the same), or why it could not be read or parsed.
    std::optional<LoadError> read(const std::filesystem::path& path,
                                  std::shared_ptr<const nlohmann::json>& out);

private:
    struct Kept {
        std::string text;
        std::shared_ptr<const nlohmann::json> document;
    };
    std::unordered_map<std::string, Kept> kept_;
};

}  // namespace bw
