#pragma once
#include <vector>

namespace bw {

/// The device's vibration motor, where it has one: a phone's, a browser's
/// vibration call, a game pad's rumble. A device without one does nothing.
class Haptics {
public:
    virtual ~Haptics() = default;
    /// One pulse of `milliseconds` at `strength` (0..1; devices that cannot
    /// vary it use their one strength).
    virtual void pulse(int milliseconds, float strength) = 0;
};

/// A pulse asked for, for tests.
struct PulseRecord {
    int milliseconds = 0;  ///< its length
    float strength = 0;    ///< its strength, 0..1
};

/// The headless twin: nothing vibrates, every pulse is recorded.
class NullHaptics final : public Haptics {
public:
    void pulse(int milliseconds, float strength) override { pulses_.push_back({milliseconds, strength}); }
    /// Every pulse so far, in order.
    const std::vector<PulseRecord>& pulses() const { return pulses_; }

private:
    std::vector<PulseRecord> pulses_;
};

}  // namespace bw
