/*
 * Checks the numbers in scene data against a field's interval and looks up registered component
 * types, their fields and their operations by exact name. Lookups return null for an unknown name,
 * whereas keepUnread asserts that its type is registered.
 */
#include "platform/core/type_registry.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace bw {

bool detail::checkRange(const nlohmann::json& j, const FieldRange& range, std::string& error) {
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            if (!checkRange(j[i], range, error)) {
                // Each level of nesting puts its index in front: [[0, 2000000], [5]] under the
                // default range reports "[0]: [1]: 2000000 is out of range". A list of one entry
                // adds no index.
                if (j.size() > 1) error = "[" + std::to_string(i) + "]: " + error;
                return false;
            }
        return true;
    }
    if (!j.is_number()) return true;  // the field's own codec judges other kinds
    // At these magnitudes a double holds every integer the file can give closely enough.
    const double x = j.is_number_unsigned()  ? double(j.get<uint64_t>())
                     : j.is_number_integer() ? double(j.get<int64_t>())
                                             : j.get<double>();
    if (x >= range.min && x <= range.max) return true;
    error = fmt::format("{} is out of range [{}, {}]", j.dump(), range.min, range.max);
    return false;
}

const FieldOf<Component>* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

// Calling this twice for one field is harmless, since the second call finds the entry the first
// one added. New entries go at the end, so the indexes held in counted stay valid.
void TypeRegistry::keepUnread(std::string_view type, std::string_view field) {
    auto it = byName_.find(type);
    BW_ASSERT(it != byName_.end(), "keepUnread names a type not registered");
    TypeInfo& info = *it->second;
    FieldOf<Component>* f = nullptr;
    for (auto& candidate : info.fields)
        if (candidate.name == field) f = &candidate;
    if (!f) {
        f = &info.fields.emplace_back();
        f->name = std::string(field);
        f->read = [](Component&, const nlohmann::json&, FieldResolver&, std::string&) { return true; };
    }
    f->unread = true;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    out.reserve(byName_.size());
    for (const auto& [name, info] : byName_) out.push_back(info);
    return out;
}

}  // namespace bw
