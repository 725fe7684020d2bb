#include "platform/core/ref.h"

#include <string>

namespace bw::detail {

void deadReference(const std::type_info& type) {
    fail(std::string("dereferenced a dead or empty reference to ") + type.name());
    // A handler that returns must not let the caller touch the object.
    std::abort();
}

}  // namespace bw::detail
