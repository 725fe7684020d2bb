/*
 * Registers the image's scene fields, names its fill methods and keeps the fill fraction within
 * 0..1.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

namespace bw {

const detail::EnumName<FillMethod> detail::kFillMethodNames[4] = {
    {"None", FillMethod::None},
    {"Horizontal", FillMethod::Horizontal},
    {"Vertical", FillMethod::Vertical},
    {"Radial360", FillMethod::Radial360},
};

std::string_view fillMethodName(FillMethod m) {
    // The returned view points at a string literal, so it stays valid for the whole run.
    return detail::enumName(m, detail::kFillMethodNames);
}

void Image::describe(TypeBuilder<Image>& b) {
    b.name("Image")
        .field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fill_)
        .range(0, 1)
        .field("raycastTarget", &Image::raycastTarget);
}

namespace {
// NaN would survive std::clamp and reach the renderer; treat it as empty.
float clamp01(float v) {
    return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
}
}  // namespace

float Image::fillAmount() const {
    // Clamped on reading too, since describe binds the scene field to fill_ directly and not
    // through setFillAmount.
    return clamp01(fill_);
}

void Image::setFillAmount(float amount) {
    // 1.7 is stored as 1, -0.2 and NaN as 0.
    fill_ = clamp01(amount);
}

}  // namespace bw
