#pragma once
#include <string>
#include <utility>

namespace bw {

/// Why a scene or template file could not be opened: the file, the node path
/// within it, the field (or "type" / a node key) and the reason.
struct LoadError {
    std::string file;
    std::string node;
    std::string field;
    std::string reason;
    /// One line naming all four, for the log.
    std::string message() const;
};

/// The error as its four parts.
inline LoadError loadError(const std::string& file, const std::string& node, const std::string& field,
                           std::string reason) {
    return {file, node, field, std::move(reason)};
}

// The path of a node being read or made, as links up to its ancestors: it is
// spelled out only for an error, so reading or making a node costs no string.
struct PathLink {
    const PathLink* up;
    const std::string& name;
    std::string str() const { return up ? up->str() + "/" + name : name; }  ///< "Root/Child/Name"
};

inline std::string pathOf(const PathLink* at) {
    return at ? at->str() : std::string();
}

}  // namespace bw
