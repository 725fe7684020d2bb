// What a field's declaration asks of the loader beyond its value's kind and range.
//
// A list a component's code indexes (`.minCount(n)` where it is declared) is
// checked where the scene is loaded: fewer entries, an unset one among the
// first n, or none given at all is a LoadError naming the file, the node and
// the field, and the open scene stays. The count is of what the component
// holds once all its values have landed, so a template copy's "set" counts
// and a template must hold its lists on its own (game code copies templates
// as they are).
//
// A field kept only so scene files load (`TypeRegistry::keepUnread`) is still
// read and checked when the type declares it, and accepted with any value
// when it does not.
#include <gmock/gmock.h>

#include <fstream>
#include <string>

#include "support/fixture.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

using ::testing::HasSubstr;

struct AssetFolder {
    TempDir assets{"brickway-list-minimum"};
};

class ListMinimum : public AssetFolder, public EngineFixture {
protected:
    ListMinimum() : EngineFixture(assets.path()) {
        std::filesystem::create_directories(assets.path() / "scenes");
        std::filesystem::create_directories(assets.path() / "templates");
        registerTestTypes(engine->types());
    }
    void writeTemplate(const std::string& name, const std::string& text) {
        std::ofstream(assets.path() / "templates" / (name + ".json"), std::ios::binary) << text;
    }
    std::filesystem::path sceneFile() const { return assets.path() / "scenes" / "input.json"; }
    std::optional<LoadError> openText(const std::string& text) {
        std::ofstream(sceneFile(), std::ios::binary) << text;
        return engine->scenes().openFile(sceneFile());
    }
};

struct Case {
    const char* name;
    const char* pair;      // the EndPair node, after nodes "A" and "B"; "" for the template's own
    const char* pairTmpl;  // the template "pair" (an EndPair at its root, children "A" and "B"), or ""
    bool opens;
    const char* file;  // "scene" or "template": the file the error names
    const char* node;
    const char* reason;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kWholePair =
    R"({"nodes": [{"name": "T", "components": [{"type": "EndPair", "ends": ["A", "B"]}],
                   "children": [{"name": "A"}, {"name": "B"}]}]})";
constexpr const char* kHalfPair =
    R"({"nodes": [{"name": "T", "components": [{"type": "EndPair", "ends": ["A"]}],
                   "children": [{"name": "A"}, {"name": "B"}]}]})";

const Case kCases[] = {
    {"TwoEntries", R"({"name": "P", "components": [{"type": "EndPair", "ends": ["A", "B"]}]})", "", true, "",
     "", ""},
    {"MoreThanTwo", R"({"name": "P", "components": [{"type": "EndPair", "ends": ["A", "B", "A"]}]})", "",
     true, "", "", ""},
    {"OneEntry", R"({"name": "P", "components": [{"type": "EndPair", "ends": ["A"]}]})", "", false, "scene",
     "P", "needs at least 2 entries, each set; has 1"},
    {"Empty", R"({"name": "P", "components": [{"type": "EndPair", "ends": []}]})", "", false, "scene", "P",
     "has 0"},
    {"LeftOut", R"({"name": "P", "components": [{"type": "EndPair", "extra": ["A"]}]})", "", false, "scene",
     "P", "has 0"},
    {"FirstUnset", R"({"name": "P", "components": [{"type": "EndPair", "ends": [null, "B", "A"]}]})", "",
     false, "scene", "P", "has 0"},
    {"SecondUnset", R"({"name": "P", "components": [{"type": "EndPair", "ends": ["A", null]}]})", "", false,
     "scene", "P", "has 1"},
    {"UnsetPastTheMinimum", R"({"name": "P", "components": [{"type": "EndPair", "ends": ["A", "B", null]}]})",
     "", true, "", "", ""},
    {"DeepInTheTree",
     R"({"name": "P", "children": [{"name": "Q", "components": [{"type": "EndPair", "ends": ["B"]}]}]})", "",
     false, "scene", "P/Q", "has 1"},
    {"WholeTemplate", R"({"name": "P", "template": "pair"})", kWholePair, true, "", "", ""},
    {"TemplateCutShort", R"({"name": "P", "template": "pair"})", kHalfPair, false, "template", "T", "has 1"},
    // The template's components count on their own; a copy setting more does not mend it.
    {"TemplateCutShortACopyMends",
     R"({"name": "P", "template": "pair", "set": [{"node": "", "type": "EndPair", "ends": ["A", "B"]}]})",
     kHalfPair, false, "template", "T", "has 1"},
    {"CopyCutsItShort",
     R"({"name": "P", "template": "pair", "set": [{"node": "", "type": "EndPair", "ends": ["A"]}]})",
     kWholePair, false, "scene", "P", "has 1"},
    {"CopySetsAnotherField",
     R"({"name": "P", "template": "pair", "set": [{"node": "", "type": "EndPair", "extra": []}]})",
     kWholePair, true, "", "", ""},
};

class CountedList : public ListMinimum, public ::testing::WithParamInterface<Case> {};

TEST_P(CountedList, OpensOrNamesFileNodeAndField) {
    const Case& c = GetParam();
    if (*c.pairTmpl) writeTemplate("pair", c.pairTmpl);
    ASSERT_FALSE(openText(R"({"nodes": [{"name": "Good"}]})"));
    auto e = openText(std::string(R"({"nodes": [{"name": "A"}, {"name": "B"}, )") + c.pair + "]}");
    if (c.opens) {
        EXPECT_FALSE(e) << e->message();
        return;
    }
    ASSERT_TRUE(e);
    const auto file =
        std::string(c.file) == "scene" ? sceneFile() : assets.path() / "templates" / "pair.json";
    EXPECT_EQ(e->file, file.string());
    EXPECT_EQ(e->node, c.node);
    EXPECT_EQ(e->field, "EndPair.ends");
    EXPECT_THAT(e->reason, HasSubstr(c.reason));
    EXPECT_NE(world().find("Good"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, CountedList, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A list nobody indexes may be empty, left out or hold unset entries.
TEST_F(ListMinimum, AListWithoutAMinimumTakesAnyCount) {
    EXPECT_FALSE(openText(R"({"nodes": [{"name": "A"}, {"name": "P", "components": [
      {"type": "EndPair", "ends": ["A", "A"], "extra": []},
      {"type": "EndPair", "ends": ["A", "A"], "extra": [null]},
      {"type": "EndPair", "ends": ["A", "A"]}]}]})"));
}

TEST_F(ListMinimum, AnUnreadFieldIsCheckedWhenDeclaredAndTakesAnyValueWhenNot) {
    engine->types().keepUnread("Recorder", "label");
    engine->types().keepUnread("Recorder", "legacy");
    const TypeInfo* recorder = engine->types().find("Recorder");
    ASSERT_TRUE(recorder->field("legacy"));
    EXPECT_TRUE(recorder->field("legacy")->unread);
    EXPECT_TRUE(recorder->field("label")->unread);
    EXPECT_FALSE(recorder->field("waitFor")->unread);

    ASSERT_FALSE(openText(R"({"nodes": [{"name": "R", "components": [
      {"type": "Recorder", "label": "kept", "legacy": {"any": ["value", 1]}},
      {"type": "Recorder", "legacy": null}]}]})"));
    EXPECT_EQ(world().find("R")->getComponent<Recorder>()->label, "kept");
    auto e = openText(R"({"nodes": [{"name": "R", "components": [{"type": "Recorder", "label": 3}]}]})");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->field, "Recorder.label");
}

}  // namespace
}  // namespace bw::test
