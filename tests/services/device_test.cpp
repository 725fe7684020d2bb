// The headless device: addresses handed over verbatim, screenshot names that
// cannot leave the cache folder, and a PNG of the screen's size on disk.
#include "platform/services/device.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace bw::test {
namespace {

// Exercises the headless device and the screenshot path built on it. Addresses and written files
// are recorded by the device and read back, while cacheFile() turns a plain name into a path
// inside the device's own folder or refuses it. saveScreenshot() joins these steps: it checks the
// name, captures the screen and writes the image, and a failure gives no path but a text in the
// error argument. The pictures are decoded again with stb_image.
TEST(Device, OpenUrlHandsOverEachAddressVerbatim) {
    const std::vector<std::string> addresses = {
        "https://example.com/store/apps/details?id=",  // empty package name: nothing after "?id="
        "https://example.com/a b?q=\"x\"&y='z'",
        "x; rm -rf ~ #",  // would be harmful through a shell: it is only recorded
        "",
    };
    HeadlessDevice device;
    for (const std::string& a : addresses) device.openUrl(a);
    EXPECT_EQ(device.openedUrls(), addresses);
}

TEST(Device, CacheFileRefusesNamesThatCouldLeaveTheFolder) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Spaces and a bare extension pass. Both kinds of slash, a drive colon and ".." are refused,
    // on platforms where a backslash is an ordinary character too.
    const Case cases[] = {
        {"shot.png", true},     {".png", true},         {"my shot.png", true},
        {"../shot.png", false}, {"a/b.png", false},     {"a\\b.png", false},
        {"..", false},          {"/etc/passwd", false}, {"C:shot.png", false},
    };
    HeadlessDevice device;
    for (const Case& c : cases) {
        auto path = device.cacheFile(c.name);
        EXPECT_EQ(path.has_value(), c.ok) << c.name;
        if (path) {
            EXPECT_EQ(path->parent_path(), device.cacheDir()) << c.name;
        }
    }
    // The explicit length keeps the NUL in the name; as a plain C string it would end after "a".
    EXPECT_FALSE(device.cacheFile(std::string_view("a\0b", 3)));
}

TEST(Device, ScreenshotIsAPngOfTheScreenInTheCacheFolder) {
    HeadlessDeviceDef def;
    // Unequal sides and three different colour values make swapped dimensions or channels visible.
    def.width = 36;
    def.height = 64;
    def.frameColor[0] = 200;
    def.frameColor[1] = 100;
    def.frameColor[2] = 50;
    HeadlessDevice device(def);
    std::string error;
    auto path = saveScreenshot(device, ".png", error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(*path, device.cacheDir() / ".png");
    EXPECT_EQ(device.writtenFiles(), std::vector<std::filesystem::path>{*path});

    int w = 0, h = 0, n = 0;
    // The buffer has the 3 channels asked for, while n reports how many the file itself holds.
    unsigned char* px = stbi_load(path->string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 36);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(n, 3);  // RGB, no alpha
    EXPECT_EQ(px[0], 200);
    // The blue byte of the last pixel: (2304 - 1) * 3 + 2 = 6911, the final index of 6912 bytes.
    EXPECT_EQ(px[(w * h - 1) * 3 + 2], 50);
    stbi_image_free(px);

    // The screen turned: the next capture has the new size and replaces the file.
    device.setScreenSize(64, 36);
    ASSERT_TRUE(saveScreenshot(device, ".png", error));
    ASSERT_TRUE(stbi_info(path->string().c_str(), &w, &h, &n));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 36);
}

TEST(Device, ScreenshotFailsCleanlyOnABadNameOrAFailedWrite) {
    HeadlessDevice device({.width = 8, .height = 8});
    std::string error;
    EXPECT_FALSE(saveScreenshot(device, "../escape.png", error));
    EXPECT_NE(error.find("../escape.png"), std::string::npos) << error;
    // No capture was made, so the name is checked before the screen is read.
    EXPECT_EQ(device.captures(), 0);

    device.setWritesFail(true);
    // Cleared so that the text found below can only come from this second failure.
    error.clear();
    EXPECT_FALSE(saveScreenshot(device, "shot.png", error));
    EXPECT_NE(error.find("written"), std::string::npos) << error;
    EXPECT_TRUE(device.writtenFiles().empty());
}

TEST(Device, OwnCacheFolderGoesWithTheDevice) {
    std::filesystem::path dir;
    {
        HeadlessDevice device;
        dir = device.cacheDir();
        EXPECT_TRUE(std::filesystem::is_directory(dir));
        HeadlessDevice other;
        EXPECT_NE(other.cacheDir(), dir);  // each device has its own
        // Leaves a file behind, so removing the folder has to cope with contents.
        ASSERT_TRUE(device.writeFile(dir / "x.bin", {1, 2, 3}));
    }
    EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(Device, EncodePngRejectsMalformedImages) {
    EXPECT_TRUE(encodePng({}).empty());
    // A 2 by 2 RGB image needs 12 bytes, not 5.
    EXPECT_TRUE(encodePng({2, 2, std::vector<uint8_t>(5)}).empty());
    const std::vector<uint8_t> png = encodePng({1, 1, {1, 2, 3}});
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin() + 1, png.begin() + 4), (std::vector<uint8_t>{'P', 'N', 'G'}));
}

}  // namespace
}  // namespace bw::test
