#pragma once
// Game events as data: what a game on a phone sends its analytics, one event
// at a time with the tick it happened on. The game calls `sendEvent`; where
// the events go is the app's choice (a JSON Lines file, the page's console, a
// test's record), and with no sink provided they go nowhere at no cost.
// docs/EVENTS.md lists the game's events and their fields.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace bw {

class Context;

/// One field's value: a whole number, a flag or a text.
using EventValue = std::variant<int64_t, bool, std::string>;

/// One field of an event, in the order sent.
struct EventField {
    std::string key;
    EventValue value;
    EventField(std::string k, int64_t v) : key(std::move(k)), value(v) {}
    EventField(std::string k, int v) : key(std::move(k)), value(int64_t(v)) {}
    EventField(std::string k, bool v) : key(std::move(k)), value(v) {}
    EventField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
    EventField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
    bool operator==(const EventField&) const = default;
};

/// One event: the tick it happened on, its name and its fields.
struct GameEvent {
    int64_t tick = 0;
    std::string name;
    std::vector<EventField> fields;
    bool operator==(const GameEvent&) const = default;

    /// The field `key`'s value, or null.
    const EventValue* field(std::string_view key) const;
    /// The field `key` as a whole number, or `fallback` when absent or of another type.
    int64_t number(std::string_view key, int64_t fallback = 0) const;
    /// The field `key` as text, or "" when absent or of another type.
    std::string text(std::string_view key) const;
};

/// The event as one JSON object on one line, no newline:
/// {"tick":T,"event":"name", then the fields in order}.
std::string eventJson(const GameEvent& event);
/// An event read back from `eventJson`'s line; nothing for a line that is not one
/// (another JSON line, such as the app's exit line, or no JSON at all).
std::optional<GameEvent> parseEventJson(std::string_view line);
/// Every event in `text`, one a line; other lines are skipped.
std::vector<GameEvent> parseEventLines(std::string_view text);

/// Where events go. Provided to the engine's Context; main loop only.
class EventSink {
public:
    virtual ~EventSink() = default;
    /// Takes one event, in the order the game sent them.
    virtual void record(const GameEvent& event) = 0;
};

/// Writes each event as one JSON line to a stdio stream (a file, or the
/// page's console through stdout) and flushes it, so a run killed midway
/// keeps every line it sent.
class JsonLinesEvents final : public EventSink {
public:
    /// Writes to `out`, closing it at the end when `owned`.
    JsonLinesEvents(std::FILE* out, bool owned);
    /// Opens `path` for writing ("-" is stdout), or nullptr when it cannot be opened.
    static std::unique_ptr<JsonLinesEvents> open(const std::string& path);
    ~JsonLinesEvents() override;
    JsonLinesEvents(const JsonLinesEvents&) = delete;
    JsonLinesEvents& operator=(const JsonLinesEvents&) = delete;
    void record(const GameEvent& event) override;

private:
    std::FILE* out_;
    bool owned_;
};

/// Keeps every event in memory (tests).
class RecordingEvents final : public EventSink {
public:
    void record(const GameEvent& event) override { events.push_back(event); }
    std::vector<GameEvent> events;  ///< in the order sent
};

/// Sends the event `name` with `fields`, stamped with the context's tick, to
/// the context's sink; nothing happens when none was provided.
void sendEvent(const Context& context, std::string name, std::vector<EventField> fields = {});

}  // namespace bw
