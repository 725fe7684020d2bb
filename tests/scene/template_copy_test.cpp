// What a scene says about its template copies: fields it sets on a copy's
// components ("set", with references into the scene), and many copies of one
// template written compactly ("copies"). Both stay strict: every fault names
// the file, the node and the key, and the open scene stays.
#include <gmock/gmock.h>

#include <fstream>
#include <string>

#include "support/fixture.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

using ::testing::HasSubstr;

// Base-from-member: the folder must exist before the engine that reads it.
struct AssetFolder {
    TempDir assets{"brickway-template-copy"};
};

// "panel": a Recorder at its root, a Kid whose RefHolder points at the
// panel's root, twins that share a name, and a node with two Recorders.
constexpr const char* kPanel = R"({"nodes": [{"name": "Panel", "tag": "ui",
  "components": [{"type": "Recorder", "label": "default", "waitFor": 3}],
  "children": [
    {"name": "Kid", "components": [{"type": "RefHolder", "target": ""}]},
    {"name": "Twin"}, {"name": "Twin"},
    {"name": "Pair", "components": [{"type": "Recorder"}, {"type": "Recorder"}]}]}]})";

class TemplateCopies : public AssetFolder, public EngineFixture {
protected:
    TemplateCopies() : EngineFixture(assets.path()) {
        std::filesystem::create_directories(assets.path() / "scenes");
        std::filesystem::create_directories(assets.path() / "templates");
        registerTestTypes(engine->types());
        writeTemplate("panel", kPanel);
        writeTemplate(
            "spot", R"({"nodes": [{"name": "Spot", "tag": "spot", "components": [{"type": "Recorder"}]}]})");
    }
    void writeTemplate(const std::string& name, const std::string& text) {
        std::ofstream(assets.path() / "templates" / (name + ".json"), std::ios::binary) << text;
    }
    std::optional<LoadError> openText(const std::string& text) {
        const auto file = assets.path() / "scenes" / "input.json";
        std::ofstream(file, std::ios::binary) << text;
        return engine->scenes().openFile(file);
    }
};

TEST_F(TemplateCopies, ACopySetsItsTemplatesFieldsWithPathsOfItsOwnFile) {
    ASSERT_FALSE(openText(R"({"nodes": [
      {"name": "Runner"},
      {"name": "Other", "components": [{"type": "Recorder", "label": "other"}]},
      {"name": "UI", "template": "panel", "set": [
        {"node": "", "type": "Recorder", "label": "level"},
        {"node": "Kid", "type": "RefHolder", "target": "Runner", "recorder": "Other"}]},
      {"name": "Plain", "template": "panel"}]})"));
    Node* ui = world().find("UI");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->tag(), "ui");
    auto* rec = ui->getComponent<Recorder>();
    EXPECT_EQ(rec->label, "level");
    EXPECT_EQ(rec->waitFor, 3);  // a field the copy leaves alone keeps the template's value
    auto* kid = ui->findChild("Kid")->getComponent<RefHolder>();
    EXPECT_EQ(kid->target.get(), world().find("Runner"));
    EXPECT_EQ(kid->recorder.get(), world().find("Other")->getComponent<Recorder>());
    // Another copy, and a copy made later, get the template as it is written.
    Node* plain = world().find("Plain");
    EXPECT_EQ(plain->getComponent<Recorder>()->label, "default");
    EXPECT_EQ(plain->findChild("Kid")->getComponent<RefHolder>()->target.get(), plain);
    TemplateRef panel = engine->scenes().findTemplate("panel");
    ASSERT_TRUE(panel);
    Node& later = engine->scenes().instantiate(*panel, Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(later.getComponent<Recorder>()->label, "default");
}

TEST_F(TemplateCopies, CopiesAreChildrenAfterTheListedOnes) {
    ASSERT_FALSE(openText(R"({"nodes": [{"name": "Field", "position": [10, 0, 0],
      "children": [{"name": "First"}],
      "copies": {"template": "spot", "at": [["S1", 1, 0, 2], ["S2", -1.5, 0.25, 3]]}}]})"));
    Node* field = world().find("Field");
    ASSERT_EQ(field->childCount(), 3);
    EXPECT_EQ(field->child(0)->name(), "First");
    EXPECT_EQ(field->child(1)->name(), "S1");
    EXPECT_EQ(field->child(2)->name(), "S2");
    EXPECT_EQ(field->child(2)->localPosition(), Vec3(-1.5f, 0.25f, 3.f));
    EXPECT_EQ(field->child(1)->worldPosition(), Vec3(11.f, 0.f, 2.f));
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(field->child(i)->tag(), "spot");
        EXPECT_NE(field->child(i)->getComponent<Recorder>(), nullptr);
    }
}

struct Refused {
    const char* name;
    const char* text;  // a root node, after one named "Runner"
    const char* node;
    const char* field;
    const char* reason;
};

void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

class RefusedCopy : public TemplateCopies, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedCopy, NamesFileNodeAndKeyAndLeavesTheOpenSceneAlone) {
    const Refused& r = GetParam();
    writeTemplate("loop",
                  R"({"nodes": [{"name": "L", "copies": {"template": "loop", "at": [["L", 0, 0, 0]]}}]})");
    ASSERT_FALSE(openText(R"({"nodes": [{"name": "Good"}]})"));
    auto e = openText(std::string(R"({"nodes": [{"name": "Runner"}, )") + r.text + "]}");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->node, r.node);
    EXPECT_EQ(e->field, r.field);
    EXPECT_THAT(e->reason, HasSubstr(r.reason));
    EXPECT_NE(world().find("Good"), nullptr);
}

const Refused kRefused[] = {
    {"SetOnAPlainNode", R"({"name": "A", "set": []})", "A", "set", "only a template copy"},
    {"SetNotAList", R"({"name": "A", "template": "panel", "set": {}})", "A", "set", "expected an array"},
    {"SetEntryWithoutNode",
     R"({"name": "A", "template": "panel", "set": [{"type": "Recorder", "label": "x"}]})", "A", "set",
     "names a \"node\""},
    {"SetUnknownType", R"({"name": "A", "template": "panel", "set": [{"node": "", "type": "Nope", "x": 1}]})",
     "A", "type", "unknown component type 'Nope'"},
    {"SetUnknownField",
     R"({"name": "A", "template": "panel", "set": [{"node": "", "type": "Recorder", "lable": "x"}]})", "A",
     "Recorder.lable", "unknown field"},
    {"SetNothing", R"({"name": "A", "template": "panel", "set": [{"node": "", "type": "Recorder"}]})", "A",
     "set", "sets no field"},
    {"SetMissingNode",
     R"({"name": "A", "template": "panel", "set": [{"node": "Nobody", "type": "Recorder", "label": "x"}]})",
     "A", "set", "no node at path 'Nobody'"},
    {"SetAmbiguousNode",
     R"({"name": "A", "template": "panel", "set": [{"node": "Twin", "type": "Recorder", "label": "x"}]})",
     "A", "set", "ambiguous"},
    {"SetTypeTheNodeLacks",
     R"({"name": "A", "template": "panel", "set": [{"node": "Kid", "type": "Recorder", "label": "x"}]})", "A",
     "set", "has no Recorder component"},
    {"SetTypeTheNodeHasTwice",
     R"({"name": "A", "template": "panel", "set": [{"node": "Pair", "type": "Recorder", "label": "x"}]})",
     "A", "set", "has 2 Recorder components"},
    {"SetWrongValueType",
     R"({"name": "A", "template": "panel", "set": [{"node": "", "type": "Recorder", "waitFor": "soon"}]})",
     "A", "Recorder.waitFor", "expected a number"},
    {"SetValueOutOfRange",
     R"({"name": "A", "template": "panel", "set": [{"node": "", "type": "Recorder", "waitFor": 1e39}]})", "A",
     "Recorder.waitFor", "out of range"},
    // References in a set value are paths of the scene, not of the template.
    {"SetReferenceNamesNoSceneNode",
     R"({"name": "A", "template": "panel", "set": [{"node": "Kid", "type": "RefHolder", "target": "Kid"}]})",
     "A/Kid", "RefHolder.target", "no node at path 'Kid'"},
    {"CopiesNotAnObject", R"({"name": "F", "copies": [["S", 0, 0, 0]]})", "F", "copies", "expected {"},
    {"CopiesExtraKey", R"({"name": "F", "copies": {"template": "spot", "at": [], "scale": 2}})", "F",
     "copies", "expected {"},
    {"CopiesWithoutTemplate", R"({"name": "F", "copies": {"at": [["S", 0, 0, 0]], "x": 1}})", "F", "copies",
     "expected {"},
    {"CopyOfThreeValues", R"({"name": "F", "copies": {"template": "spot", "at": [["S", 0, 0]]}})", "F",
     "copies", "[CHILD_NAME, x, y, z]"},
    {"CopyWithoutName", R"({"name": "F", "copies": {"template": "spot", "at": [[1, 0, 0, 0]]}})", "F",
     "copies", "[CHILD_NAME, x, y, z]"},
    {"CopyPositionNotANumber", R"({"name": "F", "copies": {"template": "spot", "at": [["S", 0, "up", 0]]}})",
     "F/S", "copies", "three numbers"},
    {"CopyFarOut", R"({"name": "F", "copies": {"template": "spot", "at": [["S", 0, 1e7, 0]]}})", "F/S",
     "copies", "out of range"},
    {"CopiesOfATemplateThatIncludesItself",
     R"({"name": "F", "copies": {"template": "loop", "at": [["S", 0, 0, 0]]}})", "", "template",
     "template 'loop' includes itself: loop → loop"},
    {"CopiesOfAMissingTemplate", R"({"name": "F", "copies": {"template": "nope", "at": [["S", 0, 0, 0]]}})",
     "", "", "cannot open the file"},
};

INSTANTIATE_TEST_SUITE_P(Files, RefusedCopy, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Each engine reads a template file of its own: one rewritten in between is
// read again by the next engine.
TEST_F(TemplateCopies, ATemplateRewrittenOnDiskIsReadAgain) {
    ASSERT_FALSE(openText(R"({"nodes": [{"name": "UI", "template": "panel"}]})"));
    writeTemplate("panel",
                  R"({"nodes": [{"name": "Panel", "components": [{"type": "Recorder", "label": "new"}]}]})");
    EngineDef def;
    def.assetDir = assets.path();
    Engine second(def);
    second.log().setQuiet(true);
    registerTestTypes(second.types());
    TemplateRef t = second.scenes().findTemplate("panel");
    ASSERT_TRUE(t);
    Node& copy = second.scenes().instantiate(*t, Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(copy.getComponent<Recorder>()->label, "new");
    // This engine keeps the template it checked until it is told to forget it.
    EXPECT_EQ(world().find("UI")->getComponent<Recorder>()->label, "default");
}

// A loader told to forget its templates reads each file again: a file with
// the bytes it last read is not parsed again, and one rewritten since (here to
// the same length, or broken) is never served from what was kept.
TEST_F(TemplateCopies, AForgottenTemplateIsReadAgainAndOnlyAnUnchangedFileKeepsItsDocument) {
    TemplateRef first = engine->scenes().findTemplate("spot");
    ASSERT_TRUE(first);
    engine->scenes().forgetTemplates();
    TemplateRef again = engine->scenes().findTemplate("spot");
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->document, first->document);

    const std::string labelled =
        R"({"nodes": [{"name": "Spot", "components": [{"type": "Recorder", "label": "AAA"}]}]})";
    writeTemplate("spot", labelled);
    engine->scenes().forgetTemplates();
    ASSERT_TRUE(engine->scenes().findTemplate("spot"));
    std::string same = labelled;
    same.replace(same.find("AAA"), 3, "BBB");
    writeTemplate("spot", same);
    engine->scenes().forgetTemplates();
    TemplateRef rewritten = engine->scenes().findTemplate("spot");
    ASSERT_TRUE(rewritten);
    Node& copy = engine->scenes().instantiate(*rewritten, Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(copy.getComponent<Recorder>()->label, "BBB");

    writeTemplate("spot", same.substr(0, same.size() - 1));
    engine->scenes().forgetTemplates();
    std::optional<LoadError> error;
    EXPECT_FALSE(engine->scenes().findTemplate("spot", &error));
    ASSERT_TRUE(error);
    EXPECT_THAT(error->reason, HasSubstr("bad JSON"));
}

}  // namespace
}  // namespace bw::test
