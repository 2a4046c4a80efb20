// The PC clock: the host's local time plus the suite's own offset, clock ticks
// of 1/18.2 s, and a monotonic clock for waits. The headless machine uses a
// virtual clock that advances only while the program waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cv3 {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int millis = 0;
};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);
std::int64_t ToEpochMs(const DateTime& t);
DateTime FromEpochMs(std::int64_t ms);

inline constexpr std::int64_t kMsPerDay = 86400000;

// The PC timer runs at 1193182 / 65536 Hz.
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t MonotonicMs() const = 0;
  // Host wall time as milliseconds since 1970-01-01 00:00 of the local zone.
  virtual std::int64_t HostLocalMs() const = 0;

  std::int64_t LocalMs() const { return HostLocalMs() + offset_ms; }
  DateTime Now() const { return FromEpochMs(LocalMs()); }
  // Milliseconds since midnight by the PC clock.
  std::int64_t MsSinceMidnight() const;
  std::uint32_t TicksSinceMidnight() const;
  // Milliseconds until the tick count has advanced by ticks (1: the next
  // tick), at least 1. On the integer scale the ticks are counted on, so a
  // wait ends at the tick itself and not up to a tick later.
  std::int64_t MsToTick(std::int64_t ticks = 1) const;
  // Milliseconds until the PC clock's seconds digit next changes (1..1000).
  std::int64_t MsToNextSecond() const;
  // Sets the PC date and time by moving the suite's offset; the host clock
  // belongs to the whole system and is never changed.
  void SetLocal(const DateTime& t) { offset_ms = ToEpochMs(t) - HostLocalMs(); }

  std::int64_t offset_ms = 0;
};

// The suite's clock offset on disk, shared by every program of the suite. A
// missing or unreadable file is an offset of 0. Saving replaces the file
// atomically (temporary file, fsync, rename); on failure it returns false
// and, when why is given, sets it to the reason.
// The file must be a regular one (a FIFO or a device in its place is no
// offset) holding one whole number of milliseconds; anything else, or an
// offset of more than kMaxClockOffsetMs either way, is an offset of 0.
std::int64_t LoadClockOffset(const std::string& path);
// The offset a file's text gives, by the rules above.
std::int64_t ParseClockOffset(std::string_view text);
// 1000 years: every date the windows can set is well inside it, and every
// date it can give keeps its year positive and of four digits.
inline constexpr std::int64_t kMaxClockOffsetMs = 1000LL * 366 * kMsPerDay;
bool SaveClockOffset(const std::string& path, std::int64_t offset_ms, std::string* why = nullptr);

class HostClock final : public Clock {
 public:
  std::int64_t MonotonicMs() const override;
  std::int64_t HostLocalMs() const override;
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(const DateTime& start) : local_ms_(ToEpochMs(start)) {}
  std::int64_t MonotonicMs() const override { return mono_ms_; }
  std::int64_t HostLocalMs() const override { return local_ms_ + mono_ms_; }
  void Advance(std::int64_t ms) {
    if (ms > 0) mono_ms_ += ms;
  }
  void AdvanceTo(std::int64_t mono_ms) {
    if (mono_ms > mono_ms_) mono_ms_ = mono_ms;
  }

 private:
  std::int64_t local_ms_;
  std::int64_t mono_ms_ = 0;
};

}  // namespace cv3
