/*
 * Reads a level description from JSON into a LevelDesc, checking types, shapes and key names.
 * parseLevelDesc walks the top-level object and hands platforms, fields and computer runners to
 * the read functions, each of which wraps its object in an ObjectReader. All readers of one parse
 * share a single error slot: the first failure fills it, later lookups then find nothing, and the
 * loops over nested items stop. Each reader takes its members first and calls finish() after them.
 * Most checks of size and position are left to planLevel.
 */
#include "tools/level_builder/level_desc.h"

#include <set>

namespace bw::levelgen {

using nlohmann::json;

namespace {

// Reads the members of one JSON object, remembering which keys it used so
// the leftovers can be reported as unknown.
class ObjectReader {
public:
    // Holds references to the JSON value and the error slot, so both must outlive the reader. A
    // value that is not an object fails here, and every later member() call then returns nullptr.
    ObjectReader(const json& j, std::string path, std::optional<std::string>& error)
        : j_(j), path_(std::move(path)), error_(error) {
        if (!j_.is_object()) fail("", "expected an object");
    }
    bool ok() const { return !error_; }
    const std::string& path() const { return path_; }

    // An absent key leaves `v` as the caller set it, which is how defaults survive. A key that is
    // present but null is an error, not a request for the default.
    void number(const char* key, double& v) {
        if (const json* m = member(key)) {
            if (!m->is_number()) return fail(key, "expected a number");
            v = m->get<double>();
        }
    }
    void integer(const char* key, int& v) {
        if (const json* m = member(key)) {
            // A number written as 2.0 is held as a float, so it is rejected here although it is
            // whole.
            if (!m->is_number_integer()) return fail(key, "expected an integer");
            v = m->get<int>();
        }
    }
    void boolean(const char* key, bool& v) {
        if (const json* m = member(key)) {
            if (!m->is_boolean()) return fail(key, "expected true or false");
            v = m->get<bool>();
        }
    }
    void pair(const char* key, double& a, double& b) {
        if (const json* m = member(key)) {
            if (!m->is_array() || m->size() != 2 || !(*m)[0].is_number() || !(*m)[1].is_number())
                return fail(key, "expected [number, number]");
            a = (*m)[0].get<double>();
            b = (*m)[1].get<double>();
        }
    }
    /// The member `key` if present (marked used), else nullptr.
    const json* member(const char* key) {
        // Returning nullptr after an error lets callers read on without testing each call. The
        // contains() test also protects the lookup below: operator[] on a const object must not be
        // given a missing key.
        if (!ok() || !j_.contains(key)) return nullptr;
        used_.insert(key);
        return &j_[key];
    }
    void fail(const std::string& key, const std::string& reason) {
        // The first error wins, so follow-on failures cannot hide the cause. Path "ai[0]" with key
        // "start" gives "ai[0].start: " and the reason; at the top level, where the path is empty,
        // the dot is dropped.
        if (!error_) error_ = path_ + (key.empty() ? "" : (path_.empty() ? "" : ".") + key) + ": " + reason;
    }
    /// Reports the first key nobody asked for.
    void finish() {
        // After an error, member() no longer marks keys as used, so valid keys would be reported
        // as unknown without this return.
        if (!ok()) return;
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!used_.count(it.key())) return fail(it.key(), "unknown key");
    }

private:
    const json& j_;
    std::string path_;
    std::optional<std::string>& error_;
    std::set<std::string> used_;
};

// Path "platforms[1]", key "fields" and index 0 give "platforms[1].fields[0]"; an empty path gives
// "platforms[1]" with no leading dot.
std::string at(const std::string& path, const char* key, size_t i) {
    return (path.empty() ? "" : path + ".") + key + "[" + std::to_string(i) + "]";
}

void readField(const json& j, const std::string& path, FieldDesc& f, std::optional<std::string>& e) {
    ObjectReader r(j, path, e);
    r.integer("rows", f.rows);
    r.integer("columns", f.columns);
    r.pair("at", f.x, f.z);
    r.pair("spacing", f.dx, f.dz);
    r.finish();
    // Checked only when all else passed, so both counts are either values read from the JSON or
    // their defaults.
    if (r.ok() && (f.rows < 1 || f.columns < 1)) r.fail("", "a field needs at least one row and one column");
}

// A list of pieces, each [x, z] or, with `withValue`, [x, z, value].
void readPieces(ObjectReader& r, const char* key, bool withValue, std::vector<PieceDesc>& out) {
    // An absent list is fine and adds nothing. On a bad item, the pieces before it are already in
    // `out`, so the result counts only if no error was set.
    const json* list = r.member(key);
    if (!list) return;
    const size_t n = withValue ? 3 : 2;
    const char* shape = withValue ? "expected an array of [x, z, value]" : "expected an array of [x, z]";
    if (!list->is_array()) return r.fail(key, shape);
    for (const json& item : *list) {
        if (!item.is_array() || item.size() != n) return r.fail(key, shape);
        for (const json& v : item)
            if (!v.is_number()) return r.fail(key, shape);
        out.push_back(
            {item[0].get<double>(), item[1].get<double>(), withValue ? item[2].get<double>() : 0.0});
    }
}

// `dx` and `dz` are the level's brick spacing, passed down as the default for each field.
void readPlatform(const json& j, const std::string& path, double dx, double dz, PlatformDesc& p,
                  std::optional<std::string>& e) {
    ObjectReader r(j, path, e);
    r.number("gap", p.gap);
    r.number("length", p.length);
    r.number("width", p.width);
    r.number("x", p.x);
    r.number("height", p.height);
    readPieces(r, "pads", false, p.pads);
    readPieces(r, "bonus", false, p.bonus);
    readPieces(r, "pushers", true, p.pushers);
    if (const json* is = r.member("islands")) {
        if (!is->is_array()) return r.fail("islands", "expected an array of islands");
        // r.ok() looks at the shared error, so a fault found by the island's own reader `ir` ends
        // this loop too.
        for (size_t i = 0; i < is->size() && r.ok(); ++i) {
            IslandDesc d;
            ObjectReader ir((*is)[i], at(path, "islands", i), e);
            ir.number("x", d.x);
            ir.number("at", d.at);
            ir.number("length", d.length);
            ir.number("width", d.width);
            ir.pair("moves", d.moves, d.period);
            ir.finish();
            p.islands.push_back(d);
        }
    }
    if (const json* fs = r.member("fields")) {
        if (!fs->is_array()) return r.fail("fields", "expected an array of fields");
        for (size_t i = 0; i < fs->size() && r.ok(); ++i) {
            FieldDesc f;
            // Set before readField, so a field's own "spacing" replaces the level's and a field
            // without one keeps it.
            f.dx = dx;
            f.dz = dz;
            readField((*fs)[i], at(path, "fields", i), f, e);
            p.fields.push_back(f);
        }
    }
    r.finish();
}

void readAi(const json& j, const std::string& path, AiDesc& a, std::optional<std::string>& e) {
    ObjectReader r(j, path, e);
    r.number("start", a.start);
    if (const json* ls = r.member("lanes")) {
        if (!ls->is_array()) return r.fail("lanes", "expected one array of x positions per platform");
        for (size_t i = 0; i < ls->size(); ++i) {
            const json& lane = (*ls)[i];
            std::vector<double> xs;
            // An empty lane is refused here because planAi takes the lane's last x to leave the
            // platform.
            if (!lane.is_array() || lane.empty())
                return r.fail("lanes", "each lane is a non-empty array of numbers");
            for (const json& x : lane) {
                if (!x.is_number()) return r.fail("lanes", "each lane is a non-empty array of numbers");
                xs.push_back(x.get<double>());
            }
            a.lanes.push_back(std::move(xs));
        }
    }
    r.finish();
}

}  // namespace

// Platforms and lanes are appended to `out` without clearing it, so pass a fresh LevelDesc. When a
// message is returned, `out` may be partly filled.
std::optional<std::string> parseLevelDesc(const json& j, LevelDesc& out) {
    std::optional<std::string> e;
    ObjectReader r(j, "", e);
    // Level-wide defaults, read before the platforms because each one copies them. The order of
    // keys in the JSON does not matter, as members are looked up by name.
    double width = 12, dx = 1.6, dz = 1.8;
    r.number("width", width);
    r.pair("spacing", dx, dz);
    r.number("thickness", out.thickness);
    r.number("playerStart", out.playerStart);
    r.boolean("lastInCycle", out.lastInCycle);
    if (const json* ps = r.member("platforms")) {
        if (!ps->is_array() || ps->empty()) {
            r.fail("platforms", "expected a non-empty array");
        } else {
            for (size_t i = 0; i < ps->size() && r.ok(); ++i) {
                PlatformDesc p;
                p.width = width;
                readPlatform((*ps)[i], at("", "platforms", i), dx, dz, p, e);
                out.platforms.push_back(std::move(p));
            }
        }
    } else {
        // Also reached when an earlier error made member() return nullptr; fail() then keeps that
        // first message instead of "missing".
        r.fail("platforms", "missing");
    }
    // Optional, like "tuning" below: without it the values already in `out` stay.
    if (const json* f = r.member("finish")) {
        ObjectReader fr(*f, "finish", e);
        fr.number("line", out.finish.line);
        fr.integer("steps", out.finish.steps);
        fr.pair("step", out.finish.stepWidth, out.finish.stepDepth);
        fr.number("stepGap", out.finish.stepGap);
        fr.finish();
    }
    if (const json* ai = r.member("ai")) {
        // Exactly three, matching the fixed loop below and the three plans in Layout.
        if (!ai->is_array() || ai->size() != 3) {
            r.fail("ai", "expected exactly three computer runners");
        } else {
            for (size_t i = 0; i < 3 && r.ok(); ++i) readAi((*ai)[i], at("", "ai", i), out.ai[i], e);
        }
    } else {
        r.fail("ai", "missing");
    }
    if (const json* t = r.member("tuning")) {
        ObjectReader tr(*t, "tuning", e);
        tr.integer("coinsNo", out.tuning.coinsNo);
        tr.integer("rewardCoins", out.tuning.rewardCoins);
        tr.number("rotSpeed", out.tuning.rotSpeed);
        tr.number("aiMargin", out.tuning.aiMargin);
        tr.number("startZ", out.tuning.startZ);
        tr.finish();
    }
    r.finish();
    return e;
}

}  // namespace bw::levelgen
