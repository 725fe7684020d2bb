#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace bw {

/// Severity of a log line. Only the two levels the game uses.
enum class LogLevel { Info, Warning };

/// One captured log line.
struct LogLine {
    LogLevel level;
    std::string text;
};

/// The engine's log: information and warning lines to stderr (and to a file
/// with --log). Owned by the Engine; components reach it through their engine.
/// A capture can be switched on so tests can read what was written.
class Log {
public:
    /// A log writing to stderr; `file` (may be empty) adds a file sink. A file that cannot be
    /// opened leaves the log on stderr alone, with one warning there; it never throws.
    explicit Log(const std::string& file = {});
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    /// Writes one information line.
    void info(std::string_view text);
    /// Writes one warning line.
    void warn(std::string_view text);

    /// Silences the stderr sink (benchmarks, bots); the capture still records.
    void setQuiet(bool quiet);
    /// Starts recording every line into `captured()`.
    void capture(bool on) { capturing_ = on; }
    /// The lines recorded since capture was switched on (or cleared).
    const std::vector<LogLine>& captured() const { return lines_; }
    /// Number of captured lines whose text equals `text`.
    int count(std::string_view text) const;
    void clearCaptured() { lines_.clear(); }
    /// Why the file given to the constructor could not be opened; empty when it was (or none was given).
    const std::string& fileError() const { return fileError_; }

private:
    void write(LogLevel level, std::string_view text);
    std::shared_ptr<spdlog::logger> logger_;
    bool quiet_ = false;
    bool capturing_ = false;
    std::vector<LogLine> lines_;
    std::string fileError_;
};

}  // namespace bw
