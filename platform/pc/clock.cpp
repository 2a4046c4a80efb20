/*
 * Converts between calendar dates and millisecond counts, derives midnight, tick and second timing
 * from the clock's adjusted local time, and keeps the clock offset in a small text file. Timing
 * methods go through LocalMs, so a changed offset shifts them all at once, while MonotonicMs stays
 * unaffected. Loading treats bad text as offset 0; saving reports failure to its caller.
 */
#include "platform/pc/clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/disks/hostfile.h"
#include "platform/pc/text.h"

namespace cv3 {

// Howard Hinnant's civil-date algorithms: exact for every Gregorian date.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // Years start in March here, so a leap day falls at the year's end and month lengths follow one
  // formula. For 1970-01-01, y is 1969, doy 306 and doe 135080; era 4 adds 584388, giving 719468,
  // which the last constant brings to 0.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days counted in doe, so that dividing by 365 cannot run into the next year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

std::int64_t ToEpochMs(const DateTime& t) {
  const std::int64_t days = DaysFromCivil(t.year, t.month, t.day);
  return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + t.second * 1000 + t.millis;
}

DateTime FromEpochMs(std::int64_t ms) {
  std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 ms becomes day -1 with
  // 86399999 ms left, 23:59:59.999 on 1969-12-31.
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  DateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600000);
  t.minute = static_cast<int>(rest / 60000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.millis = static_cast<int>(rest % 1000);
  return t;
}

std::int64_t Clock::MsSinceMidnight() const {
  const std::int64_t ms = LocalMs() % kMsPerDay;
  return ms < 0 ? ms + kMsPerDay : ms;
}

std::uint32_t Clock::TicksSinceMidnight() const {
  // ticks = seconds * 1193182 / 65536, kept in integers so it never drifts.
  return static_cast<std::uint32_t>(MsSinceMidnight() * 1193182 / 65536 / 1000);
}

std::int64_t Clock::MsToTick(std::int64_t ticks) const {
  // The target may pass the day's last tick; it still counts from the same midnight, so the wait
  // simply runs across it.
  const std::int64_t target = std::int64_t{TicksSinceMidnight()} + ticks;
  // The first millisecond whose tick count reaches target: the count above,
  // inverted and rounded up.
  const std::int64_t target_ms = (target * 65536000 + 1193181) / 1193182;
  // At midnight one tick gives 55 ms: 54 ms still counts as tick 0, 55 ms as tick 1.
  return std::max<std::int64_t>(1, target_ms - MsSinceMidnight());
}

std::int64_t Clock::MsToNextSecond() const {
  std::int64_t ms = LocalMs() % 1000;
  if (ms < 0) ms += 1000;
  // Exactly on a second this gives 1000, never 0.
  return 1000 - ms;
}

std::int64_t ParseClockOffset(std::string_view text) {
  text = Trim(text, " \t\r\n");
  const bool negative = !text.empty() && text.front() == '-';
  if (negative || (!text.empty() && text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return 0;
  std::int64_t ms = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    ms = ms * 10 + (c - '0');
    // Checking after each digit also keeps a long run of digits from overflowing ms.
    if (ms > kMaxClockOffsetMs) return 0;
  }
  return negative ? -ms : ms;
}

std::int64_t LoadClockOffset(const std::string& path) {
  // The saver writes one number and a line end; a longer file is no offset.
  const std::optional<std::string> text = ReadRegularFile(path, 64);
  return text ? ParseClockOffset(*text) : 0;
}

bool SaveClockOffset(const std::string& path, std::int64_t offset_ms, std::string* why) {
  auto fail = [why](int error) {
    if (why) *why = error == 0 ? "short write" : std::strerror(error);
    return false;
  };
  const std::string temp = path + ".tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno);
  const std::string text = std::to_string(offset_ms) + "\n";
  // A short write sets no errno, so clearing it first lets fail tell that case from a system
  // error.
  errno = 0;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  int error = written ? 0 : errno;
  // The data must reach the disk before the rename; a failure up to there leaves the old file in
  // place.
  if (written && fsync(fd) != 0) error = errno;
  close(fd);
  if (written && error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (!written || error != 0) {
    unlink(temp.c_str());
    return fail(error);
  }
  return true;
}

std::int64_t HostClock::MonotonicMs() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t HostClock::HostLocalMs() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  const time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  // tm_gmtoff is the zone's offset at this very moment, so daylight saving is included.
  return (static_cast<std::int64_t>(secs) + local.tm_gmtoff) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace cv3
