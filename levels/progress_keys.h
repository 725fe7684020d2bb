#pragma once
// The keys of the progress store and the fallback each read uses. Every read
// of a key goes through these, so a fallback is decided in one place.
#include <cstdint>
#include <limits>

#include "platform/core/settings_store.h"

namespace bw::keys {

inline constexpr const char* kLevel = "level";          ///< build index the loader opens
inline constexpr const char* kLevelShow = "levelshow";  ///< level number shown
inline constexpr const char* kCoins = "coins";          ///< coin balance
inline constexpr const char* kCharNo = "charno";        ///< chosen character
inline constexpr const char* kBg = "bg";                ///< level starts since the theme changed
inline constexpr const char* kMatNo = "matno";          ///< environment theme

inline constexpr int32_t kLevelFallback = 2;
inline constexpr int32_t kLevelShowFallback = 1;
/// A player with no stored balance starts with nothing (see docs/DECISIONS.md).
inline constexpr int32_t kCoinsFallback = 0;
inline constexpr int32_t kCharNoFallback = 0;
inline constexpr int32_t kBgFallback = 0;
inline constexpr int32_t kMatNoFallback = 0;

/// Build index of the first level scene; the level cycle restarts here.
inline constexpr int32_t kFirstLevelScene = 2;
/// Number of environment themes (0 … 5).
inline constexpr int32_t kThemeCount = 6;

/// `value` held to what a stored value can be. Sums of balances, rewards and
/// level numbers are taken in 64 bits and passed through here, so a balance
/// near the top stays at the top instead of wrapping to a large debt.
inline constexpr int32_t saturated(int64_t value) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value < lo ? lo : value > hi ? hi : value);
}

/// The coin balance the game acts on. No rule of the game makes it negative,
/// so a negative stored balance (a damaged or edited file) counts as none.
inline int32_t balance(const SettingsStore& store) {
    const int32_t coins = store.read(kCoins, kCoinsFallback);
    return coins < 0 ? kCoinsFallback : coins;
}

}  // namespace bw::keys
