/*
 * Turns game events into JSON lines and back, and passes events from the game to the context's
 * sink. sendEvent stamps an event with the frame count and hands it to the sink; JsonLinesEvents
 * puts it through eventJson and flushes it as one line. Reading goes the other way:
 * parseEventLines splits text at newlines and keeps what parseEventJson accepts.
 */
#include "platform/services/events.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/context.h"

namespace bw {

using nlohmann::json;

const EventValue* GameEvent::field(std::string_view key) const {
    // The first match wins if a key repeats. The pointer returned points into `fields`, so it
    // lasts only until that vector changes.
    for (const EventField& f : fields)
        if (f.key == key) return &f.value;
    return nullptr;
}

int64_t GameEvent::number(std::string_view key, int64_t fallback) const {
    const EventValue* v = field(key);
    // Types are matched exactly, with no conversion: a field holding `true` gives the fallback,
    // not 1.
    const int64_t* n = v ? std::get_if<int64_t>(v) : nullptr;
    return n ? *n : fallback;
}

std::string GameEvent::text(std::string_view key) const {
    const EventValue* v = field(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string();
}

std::string eventJson(const GameEvent& event) {
    // nlohmann's ordered_json keeps the fields in the order sent: a reader of
    // the file sees tick and event first on every line.
    nlohmann::ordered_json line;
    line["tick"] = event.tick;
    line["event"] = event.name;
    // Keys must be unique and differ from tick and event, since assigning to a key already on the
    // line replaces its value.
    for (const EventField& f : event.fields) std::visit([&](const auto& v) { line[f.key] = v; }, f.value);
    return line.dump();
}

namespace {

// A whole number an event can hold: one that fits int64 (the parser reads
// larger ones as unsigned).
bool wholeNumber(const nlohmann::ordered_json& v) {
    if (!v.is_number_integer()) return false;
    // Compared as unsigned, before any cast could wrap to a negative: 9223372036854775807 passes,
    // 9223372036854775808 does not.
    return !v.is_number_unsigned() || v.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max());
}

}  // namespace

std::optional<GameEvent> parseEventJson(std::string_view line) {
    // With exceptions turned off, malformed text gives a discarded value, which the object check
    // below turns away.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    const auto tick = j.find("tick");
    const auto name = j.find("event");
    if (tick == j.end() || !wholeNumber(*tick) || name == j.end() || !name->is_string()) return std::nullopt;
    GameEvent e;
    e.tick = tick->get<int64_t>();
    e.name = name->get<std::string>();
    for (const auto& [key, value] : j.items()) {
        if (key == "tick" || key == "event") continue;
        if (value.is_boolean())
            e.fields.emplace_back(key, value.get<bool>());
        else if (wholeNumber(value))
            e.fields.emplace_back(key, value.get<int64_t>());
        else if (value.is_string())
            e.fields.emplace_back(key, value.get<std::string>());
        else
            return std::nullopt;  // no event of ours carries any other kind of value
    }
    return e;
}

std::vector<GameEvent> parseEventLines(std::string_view text) {
    std::vector<GameEvent> out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (auto e = parseEventJson(line)) out.push_back(std::move(*e));
        if (end == std::string_view::npos) break;
        // Drops the line and its newline: for "a\nb", `end` is 1, two characters go and "b" is
        // left.
        text.remove_prefix(end + 1);
    }
    return out;
}

JsonLinesEvents::JsonLinesEvents(std::FILE* out, bool owned) : out_(out), owned_(owned) {}

std::unique_ptr<JsonLinesEvents> JsonLinesEvents::open(const std::string& path) {
    // Passed as not owned, so the destructor leaves stdout open for the rest of the process.
    if (path == "-") return std::make_unique<JsonLinesEvents>(stdout, false);
    // Mode "w" empties a file that already exists.
    std::FILE* f = std::fopen(path.c_str(), "w");
    return f ? std::make_unique<JsonLinesEvents>(f, true) : nullptr;
}

JsonLinesEvents::~JsonLinesEvents() {
    if (owned_) std::fclose(out_);
}

void JsonLinesEvents::record(const GameEvent& event) {
    const std::string line = eventJson(event) + "\n";
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

void sendEvent(const Context& context, std::string name, std::vector<EventField> fields) {
    EventSink* sink = context.find<EventSink>();
    if (!sink) return;
    sink->record(GameEvent{context.time().frameCount(), std::move(name), std::move(fields)});
}

}  // namespace bw
