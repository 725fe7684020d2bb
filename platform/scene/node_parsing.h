#pragma once
// The second stage of opening a file: a document into node descriptions,
// every key, component type and field name checked (field values are read
// when the nodes are built).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/load_error.h"
#include "platform/scene/node_desc.h"

namespace bw {

class TypeRegistry;

/// The nodes of a scene or template document `j` read from `file`; the
/// descriptions point into `j`, which must outlive them.
std::optional<LoadError> parseNodes(const std::string& file, const nlohmann::json& j,
                                    const TypeRegistry& types, std::vector<NodeDesc>& out);

}  // namespace bw
