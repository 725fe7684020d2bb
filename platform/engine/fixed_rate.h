#pragma once

namespace bw {

/// The game's clock: real time in, whole ticks of a fixed length out. The
/// game's rules run once per tick whatever the display does, so a seed and
/// its input give the same race at any frame rate. A slow display runs
/// several ticks per drawn frame, at most `maxTicks`; time beyond that (a
/// stall, a debugger) is dropped rather than owed, so one long frame cannot
/// make the next ones longer. A fast display draws between ticks: `alpha`
/// says how far.
class FixedRate {
public:
    /// A clock of ticks `tick` seconds long, running at most `maxTicks` per call of `take`.
    FixedRate(double tick, int maxTicks) : tick_(tick), maxTicks_(maxTicks) {}

    /// Adds `seconds` of real time (negative counts as none) and returns the
    /// ticks now due, at most `limit` (and never above `maxTicks`). Time left
    /// over waits for the next call, but never more than one tick of it when
    /// the cap cut ticks short.
    int take(double seconds, int limit);
    /// How far the time left over lies into the next tick, 0..1.
    float alpha() const;
    /// Forgets the time left over (the app came back from the background).
    void reset() { owed_ = 0; }
    /// The tick length, seconds.
    double tick() const { return tick_; }

private:
    double tick_;
    int maxTicks_;
    double owed_ = 0;
};

}  // namespace bw
