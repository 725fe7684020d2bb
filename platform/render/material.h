#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/texture.h"

namespace bw {

/// Well-known texture slot names.
inline constexpr std::string_view kMainTex = "_MainTex";          ///< base colour map
inline constexpr std::string_view kEmissionMap = "_EmissionMap";  ///< self-lit map, added unlit

/// How a material is drawn: a colour, named texture slots and the shader it
/// asks for. A material is an asset shared through std::shared_ptr: every
/// renderer holding the same pointer sees a change made through any of them.
/// `clone()` makes an independent copy for one object (its own colour); the
/// copy still shares the textures, which are assets themselves.
class Material {
public:
    /// A white material named `name` using the shader `shader`.
    explicit Material(std::string name, std::string shader = "standard");

    /// The name the AssetLibrary and scene files know it by.
    const std::string& name() const { return name_; }
    /// The shader the renderer should use ("standard", "unlit", "particle", …).
    const std::string& shader() const { return shader_; }
    void setShader(std::string shader) { shader_ = std::move(shader); }  ///< changes the shader

    /// Base colour, multiplied with `_MainTex` and the vertex colours; RGBA 0..1.
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }  ///< changes the base colour

    /// Puts `texture` (may be nullptr, which empties the slot) into slot `slot`.
    void setTexture(std::string_view slot, std::shared_ptr<Texture> texture);
    /// The texture in slot `slot`, or nullptr when the slot is empty.
    std::shared_ptr<Texture> texture(std::string_view slot) const;
    /// Every filled slot, by name.
    const std::map<std::string, std::shared_ptr<Texture>, std::less<>>& textures() const { return textures_; }

    /// An independent copy named "<name> (Instance)": same colour, shader and
    /// textures now, its own from then on. Owned by the caller.
    std::shared_ptr<Material> clone() const;

private:
    std::string name_;
    std::string shader_;
    Color color_{1.f, 1.f, 1.f, 1.f};
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
};

}  // namespace bw
