#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace bw {

/// Named shared assets (meshes, materials, textures, clips), made by our own
/// code at start-up and referenced from scene files by name. Assets are shared:
/// every user of a material sees a change to it.
class AssetLibrary {
public:
    /// Registers `asset` under `name`, replacing an earlier one of the same type.
    template <class T>
    void add(std::string name, std::shared_ptr<T> asset) {
        items_[{std::type_index(typeid(T)), std::move(name)}] = std::move(asset);
    }
    /// The asset of type T named `name`, or nullptr.
    template <class T>
    std::shared_ptr<T> get(std::string_view name) const {
        return std::static_pointer_cast<T>(find(typeid(T), name));
    }
    /// Calls `f(name, asset)` for every asset of type T, in name order.
    template <class T, class F>
    void forEach(F&& f) const {
        for (const auto& [key, asset] : items_)
            if (key.first == std::type_index(typeid(T))) f(key.second, std::static_pointer_cast<T>(asset));
    }
    /// Type-erased lookup used by scene loading.
    std::shared_ptr<void> find(std::type_index type, std::string_view name) const {
        auto it = items_.find({type, std::string(name)});
        return it == items_.end() ? nullptr : it->second;
    }

private:
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> items_;
};

}  // namespace bw
