/*
 * Ties the text label to scene data. One table pairs the anchors with their names, and both field
 * loading and textAnchorName use it, so the two directions agree.
 */
#include "platform/ui/text.h"

namespace bw {

// The header's extern declaration repeats the size, so adding an anchor means changing both.
const detail::EnumName<TextAnchor> detail::kTextAnchorNames[9] = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
};

std::string_view textAnchorName(TextAnchor a) {
    return detail::enumName(a, detail::kTextAnchorNames);
}

void Text::describe(TypeBuilder<Text>& b) {
    b.name("Text")
        .field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .range(0, 1000)
        .field("alignment", &Text::alignment)
        .field("raycastTarget", &Text::raycastTarget);
}

}  // namespace bw
