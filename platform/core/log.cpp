#include "platform/core/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <exception>

namespace bw {

Log::Log(const std::string& file) {
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_st>());
    if (!file.empty()) {
        // A log that cannot be opened must not take the game down with it: the run goes on with
        // stderr alone and says so there, and the caller can refuse to start through fileError().
        try {
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_st>(file, true));
        } catch (const std::exception& e) {
            fileError_ = e.what();
        }
    }
    logger_ = std::make_shared<spdlog::logger>("brickway", sinks.begin(), sinks.end());
    logger_->set_pattern("[%l] %v");
    logger_->set_level(spdlog::level::info);
    // Every line goes out as it is written: lines come a few a level, and a run that is killed (or
    // crashes) must leave a log that shows everything up to that moment.
    logger_->flush_on(spdlog::level::info);
    if (!fileError_.empty())
        warn("log: cannot write to " + file + " (" + fileError_ + "); logging to stderr only");
}

Log::~Log() {
    logger_->flush();
}

void Log::info(std::string_view text) {
    write(LogLevel::Info, text);
}
void Log::warn(std::string_view text) {
    write(LogLevel::Warning, text);
}

void Log::setQuiet(bool quiet) {
    quiet_ = quiet;
    // The first sink is stderr; a file sink keeps everything.
    logger_->sinks().front()->set_level(quiet ? spdlog::level::off : spdlog::level::info);
}

int Log::count(std::string_view text) const {
    int n = 0;
    for (const LogLine& l : lines_) n += l.text == text;
    return n;
}

void Log::write(LogLevel level, std::string_view text) {
    if (capturing_) lines_.push_back({level, std::string(text)});
    if (quiet_ && logger_->sinks().size() == 1) return;
    logger_->log(level == LogLevel::Info ? spdlog::level::info : spdlog::level::warn, "{}", text);
}

}  // namespace bw
