// level_builder: turns level descriptions (tools/levels/*.json) into level
// scenes (assets/scenes/NAME.json), the templates every level shares
// (assets/templates/) and the two launch scenes (splash, loader). The
// committed scenes are this tool's output; a test rebuilds them and fails
// when they differ.
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/level_builder/json_format.h"
#include "tools/level_builder/layout.h"
#include "tools/level_builder/level_desc.h"
#include "tools/level_builder/scene.h"

namespace fs = std::filesystem;
using namespace bw::levelgen;

namespace {

// Turns each description named on the command line into a scene file by parsing it, planning a
// layout from the result and building the scene from both. A description that fails at one of
// these stages is reported and counted, and the loop goes on to the next. Finish-step templates
// are collected along the way and written after the loop, together with the templates that depend
// on no description. The launch scenes and templates are written even when descriptions failed.
// The exit code is 0 for success, 1 for at least one failure and 2 for a bad command line.
const char* kUsage =
    "usage: level_builder --out ASSET_DIR [--report] DESCRIPTION.json...\n"
    "  writes ASSET_DIR/scenes/NAME.json for each description (NAME is its file name)\n"
    "  the templates the levels share (bricks, finish steps, the screens) into\n"
    "  ASSET_DIR/templates/, and the splash and loader scenes;\n"
    "  --report prints what each computer runner's lane collects and spends.\n";

// Creates the parent directories first, because opening an ofstream does not. Binary mode keeps
// line endings the same on every platform, so the output can be compared byte for byte. A
// directory that cannot be created throws instead of returning false.
bool writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

std::string report(const std::string& name, const Layout& l) {
    std::string s = fmt::format("{}: {} platforms, {} spawners, {} finish steps\n", name, l.platforms.size(),
                                l.spawners.size(), l.stepCentres.size());
    for (size_t i = 0; i < 3; ++i) {
        double length = 0;
        Spot from = l.ai[i].start;
        // Adds up the straight legs from the start through the waypoints in the x-z plane: a start
        // at (0, 2) with waypoints (3, 6) and (3, 16) gives 5 + 10 = 15.
        for (const Spot& w : l.ai[i].waypoints) {
            length += std::hypot(w.x - from.x, w.z - from.z);
            from = w;
        }
        // Index 0 of kRunnerNames is the player, so computer runner i has its name at i + 1.
        s += fmt::format("  {:5} path {:5.1f}", kRunnerNames[i + 1], length);
        for (const LaneBudget& b : l.ai[i].budget)
            s += fmt::format("  p{}: +{} -{} ={}", b.platform + 1, b.collected, b.needed, b.carried);
        s += "\n";
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out;
    bool wantReport = false;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // When --out is the last argument it has no value to take, so it falls through to the
        // unknown-option branch and the tool exits with 2.
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--report") {
            wantReport = true;
        } else if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "level_builder: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            inputs.emplace_back(a);
        }
    }
    if (out.empty() || inputs.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int failures = 0;
    // Keyed by template name, so levels whose finish steps have the same name share one entry;
    // emplace keeps the first and ignores later ones.
    std::map<std::string, Json> stepTemplates;
    for (const fs::path& in : inputs) {
        std::ifstream f(in, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        nlohmann::json j;
        std::string error;
        LevelDesc desc;
        Layout layout;
        if (!f) {
            error = "cannot read the file";
        } else {
            // With exceptions turned off, a syntax error gives a discarded value. The chain below
            // stops at the first error, so planLevel only sees a description that parsed.
            j = nlohmann::json::parse(ss.str(), nullptr, false);
            if (j.is_discarded())
                error = "not valid JSON";
            else if (auto e = parseLevelDesc(j, desc))
                error = *e;
            else if (auto e2 = planLevel(desc, layout))
                error = *e2;
        }
        if (!error.empty()) {
            std::fprintf(stderr, "level_builder: %s: %s\n", in.string().c_str(), error.c_str());
            ++failures;
            continue;
        }
        // The stem drops directory and extension: tools/levels/level3.json becomes level3. Two
        // inputs with the same stem write the same scene file, and the later one stays.
        const std::string name = in.stem().string();
        if (!writeFile(out / "scenes" / (name + ".json"), formatJson(buildScene(desc, layout), 1000))) {
            std::fprintf(stderr, "level_builder: cannot write the scene of %s\n", name.c_str());
            ++failures;
        }
        if (wantReport) std::fputs(report(name, layout).c_str(), stdout);
        stepTemplates.emplace(finishStepName(desc.finish), finishStepTemplate(desc.finish));
    }
    // The launch scenes come with every build: they are the tool's output too.
    for (const auto& [name, scene] :
         {std::pair{"splash", buildSplashScene()}, std::pair{"loader", buildLoaderScene()}})
        if (!writeFile(out / "scenes" / (std::string(name) + ".json"), formatJson(scene, 1000))) {
            std::fprintf(stderr, "level_builder: cannot write the %s scene\n", name);
            ++failures;
        }
    std::vector<std::pair<std::string, Json>> templates = buildTemplates();
    templates.emplace_back(kLevelUiTemplate, levelUiTemplate());
    for (auto& t : placeTemplates()) templates.push_back(std::move(t));
    templates.insert(templates.end(), stepTemplates.begin(), stepTemplates.end());
    for (const auto& [name, tmpl] : templates) {
        // The screens keep the lines of the level scenes that held them before.
        const std::string text = name == kLevelUiTemplate ? formatJson(tmpl, 1000) : formatJson(tmpl);
        if (!writeFile(out / "templates" / (name + ".json"), text)) {
            std::fprintf(stderr, "level_builder: cannot write template %s\n", name.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
