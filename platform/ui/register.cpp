/*
 * Adds the UI component types, seven in all, to the registry it is given; a new type needs its own
 * line here before scene files can name it.
 */
#include "platform/ui/register.h"

#include "platform/core/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace bw {

void registerUiTypes(TypeRegistry& types) {
    types.add<Canvas>();
    types.add<ReservedSpace>();
    types.add<RectTransform>();
    types.add<Text>();
    types.add<Image>();
    types.add<Button>();
    types.add<Slider>();
}

}  // namespace bw
