#include <gtest/gtest.h>

#include <string>

#include "platform/engine/web_device.h"

namespace bw {
namespace {

// A page opens store and promotion addresses in a new tab; anything but http
// and https (a script address above all) would run or go elsewhere.
TEST(WebAddress, OnlyHttpAndHttpsOpenInANewTab) {
    struct Case {
        std::string address;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/app", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"HtTp://x", true},
        {"https://", false},
        {"http:/x", false},
        {"javascript:alert(1)", false},
        {"JavaScript://%0aalert(1)", false},
        {"data:text/html,<script>1</script>", false},
        {"market://details?id=x", false},
        {"file:///etc/passwd", false},
        {" https://example.org", false},
        {"", false},
        {std::string("https://example.org\0javascript:x", 32), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isWebAddress(c.address), c.opens) << c.address;
}

}  // namespace
}  // namespace bw
