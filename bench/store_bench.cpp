#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

// A disk store in a fresh temporary folder holding a game's worth of keys, removed afterwards.
class BenchStore {
public:
    BenchStore() {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        dir_ = fs::temp_directory_path() / fmt::format("brickway-store-bench-{}-{}", getpid(), ticks);
        log_.setQuiet(true);
        store_ = bw::SqliteStore::open(dir_, log_);
        for (int i = 0; i < 64; ++i) store_->write(fmt::format("level{}.best", i), i);
        store_->write("coins", 0);
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bw::SettingsStore& operator*() { return *store_; }
    fs::path file() const { return dir_ / bw::SqliteStore::kFileName; }

private:
    fs::path dir_;
    bw::Log log_;
    std::unique_ptr<bw::SettingsStore> store_;
};

// One durable write of a changed value: a single UPSERT transaction into the write-ahead log.
void BM_StoreWrite(benchmark::State& state) {
    BenchStore store;
    int32_t value = 0;
    for (auto _ : state) (*store).write("coins", ++value);
}
BENCHMARK(BM_StoreWrite);

// Writing the value a key already holds, as code that saves every frame does: no disk work.
void BM_StoreWriteUnchanged(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) (*store).write("coins", 0);
}
BENCHMARK(BM_StoreWriteUnchanged);

// A write while another process holds the write lock: the value waits in memory, and the try costs
// the frame no more than the store's short lock wait.
void BM_StoreWriteWhileLocked(benchmark::State& state) {
    BenchStore store;
    sqlite3* other = nullptr;
    if (sqlite3_open(store.file().c_str(), &other) != SQLITE_OK ||
        sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot take the lock");
        sqlite3_close(other);
        return;
    }
    int32_t value = 0;
    for (auto _ : state) (*store).write("coins", ++value);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    state.counters["unsaved"] = double((*store).unsaved());
}
BENCHMARK(BM_StoreWriteWhileLocked)->Unit(benchmark::kMillisecond);

// One read from the in-memory copy, as the main loop does.
void BM_StoreRead(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize((*store).read("level42.best", -1));
}
BENCHMARK(BM_StoreRead);

}  // namespace
