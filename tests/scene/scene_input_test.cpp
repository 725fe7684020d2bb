// Scene, template and build-list files that are damaged or hostile: each gives
// a LoadError naming the file, node and field, never a crash, a hang or a
// quietly wrong value, and a level that cannot open gives way to one that can.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "levels/game.h"
#include "levels/game_assets.h"
#include "levels/progress_keys.h"
#include "platform/core/settings_store.h"
#include "support/fixture.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

using ::testing::HasSubstr;

// Base-from-member: the folder must exist before the engine that reads it.
struct AssetFolder {
    TempDir assets{"brickway-scene-input"};
};

class SceneInput : public AssetFolder, public EngineFixture {
protected:
    SceneInput() : EngineFixture(assets.path()) {
        std::filesystem::create_directories(assets.path() / "scenes");
        std::filesystem::create_directories(assets.path() / "templates");
        registerTestTypes(engine->types());
    }
    std::filesystem::path scene(const std::string& name) const {
        return assets.path() / "scenes" / (name + ".json");
    }
    void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    void writeScene(const std::string& name, const std::string& text) { write(scene(name), text); }
    void writeTemplate(const std::string& name, const std::string& text) {
        write(assets.path() / "templates" / (name + ".json"), text);
    }
    std::optional<LoadError> openText(const std::string& text) {
        writeScene("input", text);
        return engine->scenes().openFile(scene("input"));
    }
    int warnings() const {
        int n = 0;
        for (const LogLine& l : engine->log().captured()) n += l.level == LogLevel::Warning;
        return n;
    }
};

// `depth` nodes, each the only child of the one before, the last one `leaf`.
std::string chain(int depth, const std::string& leaf = R"({"name": "N"})") {
    std::string s;
    for (int i = 1; i < depth; ++i) s += R"({"name": "N", "children": [)";
    s += leaf;
    for (int i = 1; i < depth; ++i) s += "]}";
    return s;
}

std::string oneNode(const std::string& body) {
    return R"({"nodes": [{"name": "A", )" + body + "}]}";
}
std::string component(const std::string& fields) {
    return oneNode(R"("components": [{)" + fields + "}]");
}

struct Hostile {
    const char* name;
    std::string text;
    const char* node;
    const char* field;
    const char* reason;
};

void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

class HostileText : public SceneInput, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileText, IsRefusedWithFileNodeAndField) {
    const Hostile& h = GetParam();
    writeScene("good", R"({"nodes": [{"name": "Good"}]})");
    ASSERT_FALSE(engine->scenes().openFile(scene("good")));
    auto e = openText(h.text);
    ASSERT_TRUE(e);
    EXPECT_THAT(e->file, HasSubstr("input.json"));
    if (std::string(h.node) != "*") {
        EXPECT_EQ(e->node, h.node);
    }
    EXPECT_EQ(e->field, h.field);
    EXPECT_THAT(e->reason, HasSubstr(h.reason));
    // The open scene is untouched.
    EXPECT_NE(world().find("Good"), nullptr);
}

const Hostile kHostile[] = {
    // Numbers a double cannot hold used to escape the parser as an exception and end the game.
    {"NumberPastDouble", component(R"("type": "Recorder", "waitFor": 1e400)"), "", "", "bad JSON"},
    {"NumberPastFloat", component(R"("type": "Recorder", "waitFor": 1e39)"), "A", "Recorder.waitFor",
     "out of range"},
    {"UnsignedWrapsToMinusOne", component(R"("type": "Text", "fontSize": 18446744073709551615)"), "A",
     "Text.fontSize", "out of range"},
    {"LayerWrapsToOne", oneNode(R"("layer": 4294967297)"), "A", "layer", "not in 0"},
    {"PositionFarOut", oneNode(R"("position": [0, 1e7, 0])"), "A", "position", "out of range"},
    {"ScaleHuge", oneNode(R"("scale": [1, 1, 3e38])"), "A", "scale", "out of range"},
    {"ParticleCapExhaustsMemory", component(R"("type": "ParticleSystem", "maxParticles": 100000000)"), "A",
     "ParticleSystem.maxParticles", "out of range [0, 10000]"},
    {"BurstCount", component(R"("type": "ParticleSystem", "bursts": [{"time": 0, "count": 2000000000}])"),
     "A", "ParticleSystem.bursts", "count: 2000000000 is out of range"},
    {"NegativeMass", component(R"("type": "Rigidbody", "mass": -1)"), "A", "Rigidbody.mass", "out of range"},
    {"ColliderTooLarge", component(R"("type": "BoxCollider", "size": [1, 1e9, 1])"), "A", "BoxCollider.size",
     "[1]: 1000000000.0 is out of range"},
    {"LayerPairPastLast", component(R"("type": "PhysicsSettings", "ignore": [{"a": 3, "b": 40}])"), "A",
     "PhysicsSettings.ignore", "b: 40 is out of range [0, 31]"},
    {"ColourPastOne", component(R"("type": "Image", "color": [1, 1, 2, 1])"), "A", "Image.color", "[0, 1]"},
    {"DuplicateNodeKey", R"({"nodes": [{"name": "A", "name": "B"}]})", "", "name", "twice"},
    {"DuplicateField", component(R"("type": "Rigidbody", "mass": 1, "mass": 2)"), "", "mass", "twice"},
    {"DuplicateTopLevel", R"({"nodes": [], "nodes": [{"name": "A"}]})", "", "nodes", "twice"},
    // Deep trees used to overflow the stack (release at 20,000 levels, ASan at 2,000).
    {"DeepChildren", "{\"nodes\": [" + chain(20000) + "]}", "", "", "nest deeper than 256 levels"},
    {"ChildrenPastTheLimit", "{\"nodes\": [" + chain(kMaxNodeDepth + 1) + "]}", "*", "children",
     "nodes nest deeper than 64 levels"},
    {"DeepValue",
     component(R"("type": "RefHolder", "points": )" + std::string(100000, '[') + std::string(100000, ']')),
     "", "", "deeper than 256"},
};

INSTANTIATE_TEST_SUITE_P(Files, HostileText, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneInput, DepthLimitCountsTheNodesOfTemplatesToo) {
    // 64 levels in the file alone load; 40 + a 40-level template do not.
    EXPECT_FALSE(openText("{\"nodes\": [" + chain(kMaxNodeDepth) + "]}"));
    writeTemplate("tall", "{\"nodes\": [" + chain(40) + "]}");
    auto e = openText("{\"nodes\": [" + chain(40, R"({"name": "T", "template": "tall"})") + "]}");
    ASSERT_TRUE(e);
    EXPECT_THAT(e->reason, HasSubstr("templates included"));
}

TEST_F(SceneInput, LongChainOfTemplatesIsCut) {
    // t0 names t1 in a field, t1 names t2, … : no nesting, but each open check waits on the next.
    for (int i = 0; i < 40; ++i)
        writeTemplate("t" + std::to_string(i),
                      R"({"nodes": [{"name": "T", "components": [{"type": "RefHolder", "spawn": "t)" +
                          std::to_string(i + 1) + R"("}]}]})");
    writeTemplate("t40", R"({"nodes": [{"name": "T"}]})");
    auto e = openText(R"({"nodes": [{"name": "X", "template": "t0"}]})");
    ASSERT_TRUE(e);
    EXPECT_THAT(e->message(), HasSubstr("more than 32 deep"));
    // Within the bound the same kind of chain loads.
    EXPECT_FALSE(openText(R"({"nodes": [{"name": "X", "template": "t20"}]})"));
}

TEST_F(SceneInput, TemplatesThatMultiplyAreCut) {
    // m0 holds four copies of m1, m1 four of m2, …: 4^10 nodes from eleven small files.
    for (int i = 0; i < 10; ++i) {
        const std::string next = R"({"name": "C", "template": "m)" + std::to_string(i + 1) + R"("})";
        writeTemplate("m" + std::to_string(i), R"({"nodes": [{"name": "M", "children": [)" + next + "," +
                                                   next + "," + next + "," + next + "]}]}");
    }
    writeTemplate("m10", R"({"nodes": [{"name": "Leaf"}]})");
    auto e = openText(R"({"nodes": [{"name": "X", "template": "m0"}]})");
    ASSERT_TRUE(e);
    EXPECT_THAT(e->message(), HasSubstr("more than 100000 nodes"));
    // A few levels of the same load, and copies of them are made at will.
    ASSERT_FALSE(openText(R"({"nodes": [{"name": "X", "template": "m7"}]})"));
    TemplateRef t = engine->scenes().findTemplate("m7");
    ASSERT_TRUE(t);
    for (int i = 0; i < 3; ++i) engine->scenes().instantiate(*t, Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f));
}

TEST_F(SceneInput, TemplateThatIncludesItselfReportsTheChain) {
    struct Case {
        const char* use;     // what the scene asks for
        const char* reason;  // the chain reported
        const char* field;   // where it closes
    };
    // a contains b contains a; c contains itself; d names itself in a field.
    writeTemplate("a", R"({"nodes": [{"name": "A", "children": [{"name": "B", "template": "b"}]}]})");
    writeTemplate("b", R"({"nodes": [{"name": "B", "children": [{"name": "A", "template": "a"}]}]})");
    writeTemplate("c", R"({"nodes": [{"name": "C", "children": [{"name": "C", "template": "c"}]}]})");
    writeTemplate("d", R"({"nodes": [{"name": "D", "components": [{"type": "RefHolder", "spawn": "d"}]}]})");
    for (Case c :
         {Case{"a", "template 'a' includes itself: a → b → a", "template"},
          Case{"b", "b → a → b", "template"}, Case{"c", "template 'c' includes itself: c → c", "template"},
          Case{"d", "d → d", "RefHolder.spawn"}}) {
        auto e = openText(R"({"nodes": [{"name": "X", "template": ")" + std::string(c.use) + R"("}]})");
        ASSERT_TRUE(e) << c.use;
        EXPECT_THAT(e->reason, HasSubstr(c.reason));
        EXPECT_EQ(e->field, c.field);
    }
    // A template named by a field, not contained, is checked the same way.
    auto e = openText(R"({"nodes": [{"name": "X", "components": [{"type": "RefHolder", "spawn": "a"}]}]})");
    ASSERT_TRUE(e);
    EXPECT_THAT(e->message(), HasSubstr("a → b → a"));
}

TEST_F(SceneInput, TemplateNamesStayInTheTemplateFolder) {
    write(assets.path() / "outside.json", R"({"nodes": [{"name": "Out"}]})");
    auto e = openText(R"({"nodes": [{"name": "X", "template": "../outside"}]})");
    ASSERT_TRUE(e);
    EXPECT_THAT(e->reason, HasSubstr("not a template name"));
}

// A directory or a FIFO where a file belongs used to throw bad_alloc (tellg()
// returned −1) or block the game for ever.
TEST_F(SceneInput, OnlyRegularFilesAreRead) {
    std::filesystem::create_directory(scene("folder"));
    ASSERT_EQ(::mkfifo(scene("fifo").c_str(), 0600), 0);
    {
        std::ofstream big(scene("big"), std::ios::binary);
        big << R"({"nodes": [])";
    }
    std::filesystem::resize_file(scene("big"), (uintmax_t(16) << 20) + 1);
    struct Case {
        const char* file;
        const char* reason;
    };
    for (Case c : {Case{"folder", "not a regular file"}, Case{"fifo", "not a regular file"},
                   Case{"big", "larger than"}, Case{"missing", "cannot open"}}) {
        auto e = engine->scenes().openFile(scene(c.file));
        ASSERT_TRUE(e) << c.file;
        EXPECT_THAT(e->reason, HasSubstr(c.reason)) << c.file;
        EXPECT_THAT(e->file, HasSubstr(c.file));
    }
    // The same holds for templates and the build list.
    std::filesystem::create_directory(assets.path() / "templates" / "t.json");
    auto e = openText(R"({"nodes": [{"name": "X", "template": "t"}]})");
    ASSERT_TRUE(e);
    EXPECT_THAT(e->reason, HasSubstr("not a regular file"));
    ASSERT_EQ(::mkfifo((assets.path() / "build.json").c_str(), 0600), 0);
    auto b = engine->scenes().loadBuildList();
    ASSERT_TRUE(b);
    EXPECT_THAT(b->reason, HasSubstr("not a regular file"));
}

TEST_F(SceneInput, BuildListFaultsAreLoadErrors) {
    struct Case {
        const char* text;
        const char* reason;
    };
    for (Case c :
         {Case{R"({"scenes": ["ok", "../../elsewhere"]})", "'../../elsewhere' is not a scene file name"},
          Case{R"({"scenes": ["ok", ""]})", "is not a scene file name"},
          Case{R"({"scenes": ["ok"], "scenes": ["other"]})", "key given twice"},
          Case{R"({"scenes": ["ok", 1e400]})", "number overflow"}}) {
        write(assets.path() / "build.json", c.text);
        auto e = engine->scenes().loadBuildList();
        ASSERT_TRUE(e) << c.text;
        EXPECT_THAT(e->reason, HasSubstr(c.reason));
    }
}

TEST_F(SceneInput, SiblingsSharingANameAreAmbiguousNotMissing) {
    // Two "Kid"s under "Root"; only the second has a "Leaf".
    const std::string tree =
        R"({"name": "Root", "children": [{"name": "Kid"}, {"name": "Kid", "children": [{"name": "Leaf"}]}]})";
    auto holder = [&](const char* path) {
        return openText(R"({"nodes": [)" + tree +
                        R"(, {"name": "H", "components": [{"type": "RefHolder", "target": ")" + path +
                        R"("}]}]})");
    };
    auto e = holder("Root/Kid");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->field, "RefHolder.target");
    EXPECT_THAT(e->reason, HasSubstr("path 'Root/Kid' is ambiguous: 2 nodes match"));
    // A path that only one of them continues names one node.
    ASSERT_FALSE(holder("Root/Kid/Leaf"));
    EXPECT_EQ(world().find("H")->getComponent<RefHolder>()->target->path(), "Root/Kid/Leaf");
    // Two roots of the same name are told apart the same way.
    e = openText(R"({"nodes": [{"name": "R"}, {"name": "R", "children": [{"name": "S"}]},
                     {"name": "H", "components": [{"type": "RefHolder", "target": "R"}]}]})");
    ASSERT_TRUE(e);
    EXPECT_THAT(e->reason, HasSubstr("ambiguous"));
    e = openText(
        R"({"nodes": [{"name": "R"}, {"name": "R"}, {"name": "H", "components": [{"type": "RefHolder", "target": "R/Z"}]}]})");
    ASSERT_TRUE(e);
    EXPECT_THAT(e->reason, HasSubstr("no node at path 'R/Z'"));
}

struct FallbackCase {
    const char* name;
    std::vector<std::string> build;  // scene per build index; "bad" cannot be opened
    int request;
    int opens;  // −1: the open scene stays
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class Fallback : public SceneInput, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(Fallback, ASceneThatCannotOpenGivesWayToTheNextThatCan) {
    const FallbackCase& c = GetParam();
    writeScene("ok", R"({"nodes": [{"name": "Ok"}]})");
    writeScene("bad", component(R"("type": "Recorder", "waitFor": 1e400)"));
    writeScene("start", R"({"nodes": [{"name": "Start"}]})");
    std::vector<std::string> build = c.build;
    build.insert(build.begin(), "start");  // index 0 is where the request comes from
    engine->scenes().setBuildList(build);
    ASSERT_FALSE(engine->scenes().openNow(0));
    engine->log().clearCaptured();
    engine->scenes().requestLoad(c.request, 1);
    frames(1);
    EXPECT_EQ(engine->scenes().activeIndex(), c.opens < 0 ? 0 : c.opens);
    EXPECT_EQ(warnings(), 1);
    ASSERT_FALSE(log().captured().empty());
    EXPECT_THAT(log().captured().back().text,
                HasSubstr("scene " + std::to_string(c.request) + " not opened"));
    if (c.opens >= 0) {
        EXPECT_THAT(log().captured().back().text,
                    HasSubstr("opened scene " + std::to_string(c.opens) + " instead"));
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, Fallback,
                         ::testing::Values(FallbackCase{"SkipsToTheNext", {"ok", "bad", "ok"}, 2, 3},
                                           FallbackCase{"SkipsSeveral", {"ok", "bad", "bad", "ok"}, 2, 4},
                                           FallbackCase{"WrapsToTheFirst", {"ok", "ok", "bad"}, 3, 1},
                                           FallbackCase{"PastTheListFromTheFirst", {"bad", "ok"}, 7, 2},
                                           FallbackCase{"NoneOpens", {"bad", "bad"}, 1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneInput, WithoutFallbackTheOpenSceneStays) {
    writeScene("start", R"({"nodes": [{"name": "Start"}]})");
    writeScene("bad", "{");
    engine->scenes().setBuildList({"start", "bad", "start"});
    ASSERT_FALSE(engine->scenes().openNow(0));
    engine->scenes().requestLoad(1);
    frames(1);
    EXPECT_EQ(engine->scenes().activeIndex(), 0);
    EXPECT_EQ(warnings(), 1);
}

// The crash loop: a finished level stores the next index, and that level's
// file aborted the game at every launch. Now the loader opens the next level
// that loads, with one line in the log.
TEST_F(SceneInput, LoaderSkipsAStoredLevelThatCannotOpen) {
    registerGameTypes(engine->types());
    writeScene("loader", R"({"nodes": [{"name": "Loader", "components": [{"type": "levelloader"}]}]})");
    writeScene("broken", component(R"("type": "Recorder", "waitFor": 1e400)"));
    writeScene("level", R"({"nodes": [{"name": "Level"}]})");
    engine->scenes().setBuildList({"loader", "loader", "level", "broken", "level"});
    engine->store().write(keys::kLevel, 3);
    ASSERT_FALSE(engine->scenes().openNow(1));
    engine->log().clearCaptured();
    frames(3);
    EXPECT_EQ(engine->scenes().activeIndex(), 4);
    EXPECT_NE(world().find("Level"), nullptr);
    EXPECT_EQ(warnings(), 1);
}

}  // namespace
}  // namespace bw::test
