#pragma once
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/type_registry.h"
#include "platform/ui/named_enum.h"

namespace bw {

/// Where a label's text sits inside its rectangle. Scene files use the names.
enum class TextAnchor {
    UpperLeft,     ///< top edge, left
    UpperCenter,   ///< top edge, centred
    UpperRight,    ///< top edge, right
    MiddleLeft,    ///< middle, left
    MiddleCenter,  ///< middle, centred
    MiddleRight,   ///< middle, right
    LowerLeft,     ///< bottom edge, left
    LowerCenter,   ///< bottom edge, centred
    LowerRight,    ///< bottom edge, right
};

/// The scene-file name of `a` ("MiddleCenter", …).
std::string_view textAnchorName(TextAnchor a);

/// A text label drawn in its node's RectTransform with the game's embedded
/// font. Code sets `text` directly; the renderer reads it every frame.
class Text final : public Component {
public:
    std::string text;                                 ///< what the label shows, UTF-8
    Color color{1.f, 1.f, 1.f, 1.f};                  ///< RGBA, 0..1
    int32_t fontSize = 40;                            ///< glyph height, reference pixels
    TextAnchor alignment = TextAnchor::MiddleCenter;  ///< placement inside the rectangle
    /// Whether the label catches presses (blocking buttons below it). Labels
    /// usually only decorate, so off by default; a label inside a button
    /// passes presses to the button either way.
    bool raycastTarget = false;

    /// Registry entry: the type name, its scene-data fields and operations.
    static void describe(TypeBuilder<Text>& b);
};

namespace detail {
/// Scene-file names of the text anchors.
extern const EnumName<TextAnchor> kTextAnchorNames[9];
}  // namespace detail

/// Text anchors are strings in scene files: "UpperLeft" … "LowerRight".
template <>
struct FieldCodec<TextAnchor> {
    static bool load(TextAnchor& v, const nlohmann::json& j, FieldResolver&, std::string& e) {
        return detail::loadNamedEnum(v, j, detail::kTextAnchorNames, e);
    }
};

}  // namespace bw
