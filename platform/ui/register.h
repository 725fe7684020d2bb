#pragma once

namespace bw {

class TypeRegistry;

/// Registers the UI component types (Canvas, RectTransform, Text, Image,
/// Button, Slider) so scene files can name them.
void registerUiTypes(TypeRegistry& types);

}  // namespace bw
