/*
 * Keeps a material's textures in a map by slot name, where an empty slot is simply absent.
 */
#include "platform/render/material.h"

namespace bw {

Material::Material(std::string name, std::string shader)
    : name_(std::move(name)), shader_(std::move(shader)) {}

void Material::setTexture(std::string_view slot, std::shared_ptr<Texture> texture) {
    if (!texture) {
        auto it = textures_.find(slot);
        if (it != textures_.end()) textures_.erase(it);
        return;
    }
    auto it = textures_.find(slot);
    if (it != textures_.end())
        it->second = std::move(texture);
    else
        textures_.emplace(std::string(slot), std::move(texture));
}

std::shared_ptr<Texture> Material::texture(std::string_view slot) const {
    auto it = textures_.find(slot);
    return it == textures_.end() ? nullptr : it->second;
}

// The copy constructor copies the map of shared pointers, so replacing a texture in the copy
// leaves the original alone, while the textures themselves stay common to both.
std::shared_ptr<Material> Material::clone() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name_ = name_ + " (Instance)";
    return copy;
}

}  // namespace bw
