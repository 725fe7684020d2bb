// The scene sweep: every list field of every component in the shipped scenes
// and templates (a field the type registry declares a list, in "components"
// and in a copy's "set"), emptied, cut to its first entry or removed, in
// every place the file gives it. Each such file either gives a LoadError
// naming that field, or its level is played by the autoplay bot long enough
// to reach a bridge and the first level's finish, with no crash and no
// sanitizer report (the suite runs this under the address sanitizer too).
//
// A field found in several files is swept in one of them, taken in turn, so
// the cases stay a few dozen and reach most levels: each case is a process of
// its own, and CTest runs them side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "levels/autoplay_bot.h"
#include "levels/game.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = BRICKWAY_ASSET_DIR;
// Long enough for every runner of the first level to lay bridges and reach its finish.
constexpr int kPlayedTicks = 9 * 60;

enum class Cut { Emptied, ToOne, Removed };

struct Sweep {
    std::string file;   // "scenes/level7.json" or "templates/level_ui.json"
    std::string level;  // the scene played: the file itself, or one that copies the template
    std::string type, field;
    Cut cut = Cut::Emptied;
    std::string name;
};

void PrintTo(const Sweep& s, std::ostream* os) {
    *os << s.name;
}

// Every component object of a node tree, "set" entries included.
template <class F>
void eachComponent(json& node, const F& visit) {
    for (const char* key : {"components", "set"})
        if (node.contains(key))
            for (json& c : node[key]) visit(c);
    if (node.contains("children"))
        for (json& child : node["children"]) eachComponent(child, visit);
}

template <class F>
void eachComponentOfFile(json& doc, const F& visit) {
    for (json& n : doc["nodes"]) eachComponent(n, visit);
}

json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

std::vector<std::string> buildList() {
    const json list = readJson(kAssets / "build.json");
    return list["scenes"].get<std::vector<std::string>>();
}

// The cases, found through the game's own type registry.
std::vector<Sweep> sweeps() {
    Engine engine;
    engine.log().setQuiet(true);
    installGame(engine);
    const TypeRegistry& types = engine.types();
    // (type, field) → the files that give it; a template's file plays the first level.
    std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::string, std::string>>> found;
    auto scan = [&](const std::string& file, const std::string& level) {
        json doc = readJson(kAssets / file);
        std::set<std::pair<std::string, std::string>> here;
        eachComponentOfFile(doc, [&](json& c) {
            const TypeInfo* type = c.contains("type") ? types.find(c["type"].get<std::string>()) : nullptr;
            if (!type) return;
            for (auto it = c.begin(); it != c.end(); ++it) {
                const FieldOf<Component>* f = type->field(it.key());
                if (f && f->list) here.emplace(type->name, f->name);
            }
        });
        for (const auto& key : here) found[key].emplace_back(file, level);
    };
    for (const std::string& scene : buildList()) scan("scenes/" + scene + ".json", scene);
    for (const auto& e : fs::directory_iterator(kAssets / "templates"))
        scan("templates/" + e.path().filename().string(), "level1");
    std::vector<Sweep> out;
    size_t turn = 0;
    for (const auto& [key, files] : found)
        for (Cut cut : {Cut::Emptied, Cut::ToOne, Cut::Removed}) {
            const auto& [file, level] = files[turn++ % files.size()];
            Sweep s{file, level, key.first, key.second, cut, ""};
            s.name = fs::path(file).stem().string() + "_" + s.type + "_" + s.field + "_" +
                     (cut == Cut::Emptied ? "emptied"
                      : cut == Cut::ToOne ? "cutToOne"
                                          : "removed");
            for (char& ch : s.name)
                if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
            out.push_back(std::move(s));
        }
    return out;
}

class SceneSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(SceneSweep, GivesALoadErrorNamingTheFieldOrPlays) {
    const Sweep& s = GetParam();
    json doc = readJson(kAssets / s.file);
    int cuts = 0;
    eachComponentOfFile(doc, [&](json& c) {
        if (!c.contains("type") || c["type"] != s.type || !c.contains(s.field)) return;
        ++cuts;
        json& list = c[s.field];
        if (s.cut == Cut::Emptied) list = json::array();
        if (s.cut == Cut::ToOne && list.size() > 1) list.erase(list.begin() + 1, list.end());
        if (s.cut == Cut::Removed) c.erase(s.field);
    });
    ASSERT_GT(cuts, 0);
    // A "set" entry left setting nothing is a fault of its own; it goes as well.
    std::function<void(json&)> dropEmptySets = [&](json& node) {
        if (node.contains("set")) {
            json& sets = node["set"];
            for (size_t i = sets.size(); i-- > 0;)
                if (sets[i].size() <= 2) sets.erase(i);  // only "node" and "type" left
        }
        if (node.contains("children"))
            for (json& child : node["children"]) dropEmptySets(child);
    };
    for (json& n : doc["nodes"]) dropEmptySets(n);

    // The swept file in a folder of its own; a swept template beside copies of the others.
    TempDir dir("brickway-scene-sweep");
    const bool isTemplate = s.file.rfind("templates/", 0) == 0;
    fs::path assets = kAssets;
    if (isTemplate) {
        assets = dir.path();
        fs::copy(kAssets / "templates", assets / "templates");
        fs::copy_file(kAssets / "build.json", assets / "build.json");
    }
    const fs::path swept = isTemplate ? assets / s.file : dir.path() / fs::path(s.file).filename();
    std::ofstream(swept, std::ios::binary | std::ios::trunc) << doc.dump(1);
    const fs::path scene = isTemplate ? kAssets / "scenes" / (s.level + ".json") : swept;

    EngineDef def;
    def.assetDir = assets;
    Engine engine(def);
    engine.log().setQuiet(true);
    installGame(engine);
    auto bot = std::make_unique<AutoplayBot>(engine, 1);
    bot->setPressResultButtons(false);
    engine.setInputSource(std::move(bot));
    const std::vector<std::string> build = buildList();
    const int index = int(std::find(build.begin(), build.end(), s.level) - build.begin());
    if (auto e = engine.scenes().openFile(scene, index)) {
        EXPECT_EQ(e->file, swept.string());
        EXPECT_FALSE(e->node.empty()) << e->message();
        EXPECT_EQ(e->field, s.type + "." + s.field) << e->message();
        return;
    }
    for (int t = 0; t < kPlayedTicks; ++t) engine.frame(Engine::kTick);
    // The race ran on (game time stops only once it is decided).
    EXPECT_GT(engine.time().time(), 5.0);
}

INSTANTIATE_TEST_SUITE_P(ShippedFiles, SceneSweep, ::testing::ValuesIn(sweeps()),
                         [](const auto& info) { return info.param.name; });

// A field the game keeps only so scene files load is still given by one of
// them; one no file gives any more has no reason to be kept.
TEST(ShippedFiles, EveryFieldKeptUnreadIsGivenByAShippedFile) {
    Engine engine;
    engine.log().setQuiet(true);
    installGame(engine);
    std::set<std::pair<std::string, std::string>> given;
    auto scan = [&](const fs::path& file) {
        json doc = readJson(file);
        eachComponentOfFile(doc, [&](json& c) {
            for (auto it = c.begin(); it != c.end(); ++it)
                if (c.contains("type")) given.emplace(c["type"].get<std::string>(), it.key());
        });
    };
    for (const std::string& scene : buildList()) scan(kAssets / "scenes" / (scene + ".json"));
    for (const auto& e : fs::directory_iterator(kAssets / "templates")) scan(e.path());
    int unread = 0;
    for (const TypeInfo* type : engine.types().all())
        for (const FieldOf<Component>& f : type->fields)
            if (f.unread) {
                ++unread;
                EXPECT_TRUE(given.count({type->name, f.name})) << type->name << "." << f.name;
            }
    EXPECT_GT(unread, 0);
}

}  // namespace
}  // namespace bw::test
