#pragma once
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/texture.h"
#include "platform/core/type_registry.h"
#include "platform/ui/named_enum.h"

namespace bw {

/// How an image shows only part of itself by `fillAmount`. Scene files use the
/// names; "None" draws the whole image whatever the amount.
enum class FillMethod {
    None,        ///< the whole image
    Horizontal,  ///< filled from the left edge
    Vertical,    ///< filled from the bottom edge
    Radial360,   ///< a sweep clockwise from the top
};

/// The scene-file name of `m` ("None", "Horizontal", …).
std::string_view fillMethodName(FillMethod m);

/// A picture (or a flat colour when it has no sprite) drawn over its node's
/// RectTransform, tinted by `color`.
class Image final : public Component {
public:
    Color color{1.f, 1.f, 1.f, 1.f};           ///< tint, RGBA 0..1; alpha fades the image
    std::shared_ptr<Texture> sprite;           ///< shared asset; null draws a flat colour
    FillMethod fillMethod = FillMethod::None;  ///< how `fillAmount` cuts the image
    bool raycastTarget = true;                 ///< whether it catches presses (blocking what lies below)

    /// Registry entry: the type name, its scene-data fields and operations.
    static void describe(TypeBuilder<Image>& b);

    /// The filled fraction, 0..1 (a stored value outside is read clamped).
    float fillAmount() const;
    /// Sets the filled fraction, clamped to 0..1.
    void setFillAmount(float amount);

private:
    float fill_ = 1.f;
};

namespace detail {
/// Scene-file names of the fill methods.
extern const EnumName<FillMethod> kFillMethodNames[4];
}  // namespace detail

/// Fill methods are strings in scene files: "None", "Horizontal", "Vertical", "Radial360".
template <>
struct FieldCodec<FillMethod> {
    static bool load(FillMethod& v, const nlohmann::json& j, FieldResolver&, std::string& e) {
        return detail::loadNamedEnum(v, j, detail::kFillMethodNames, e);
    }
};

}  // namespace bw
