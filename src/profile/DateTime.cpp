/*
 * Converts between UTC seconds, DateTime ticks and the stored 64-bit number or its decimal text.
 * Local times hold wall-clock ticks in memory but UTC ticks in binary form, so both directions go
 * through LocalUtcOffsetSeconds.
 */
#include "profile/DateTime.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace zorbly {

namespace {
constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;

int64_t Clamp(int64_t t) { return t < 0 ? 0 : (t > DateTime::kMaxTicks ? DateTime::kMaxTicks : t); }
}  // namespace

long LocalUtcOffsetSeconds(int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm tm{};
  // A time the platform cannot convert gets offset 0 and is thus treated as UTC.
  if (!localtime_r(&t, &tm)) return 0;
  return tm.tm_gmtoff;
}

DateTime DateTime::FromUnixSeconds(double utcSeconds, DateTimeKind kind) {
  double s = std::isfinite(utcSeconds) ? utcSeconds : 0.0;
  if (kind == DateTimeKind::Local) s += static_cast<double>(LocalUtcOffsetSeconds(static_cast<int64_t>(std::floor(s))));
  // Rounded to whole microseconds first, so a double's noise does not show in the stored text.
  double ticks = std::round(s * 1e6) * 10.0 + static_cast<double>(kUnixEpochTicks);
  if (ticks < 0) ticks = 0;
  if (ticks > static_cast<double>(kMaxTicks)) ticks = static_cast<double>(kMaxTicks);
  return DateTime{static_cast<int64_t>(ticks), kind};
}

double DateTime::ToUnixSeconds() const {
  double s = static_cast<double>(ticks - kUnixEpochTicks) / static_cast<double>(kTicksPerSecond);
  if (kind == DateTimeKind::Local) {
    // The offset that applies at this local time; near a clock change the one an hour off.
    long off = LocalUtcOffsetSeconds(static_cast<int64_t>(std::floor(s)));
    // With a constant offset of 3600, local second 7200 gives off = 3600; the offset is then
    // looked up at 3600, the real UTC instant, and subtracted.
    s -= static_cast<double>(LocalUtcOffsetSeconds(static_cast<int64_t>(std::floor(s)) - off));
  }
  return s;
}

int64_t DateTime::ToBinary() const {
  int64_t t = ticks;
  if (kind == DateTimeKind::Local) {
    int64_t localSeconds = (ticks - kUnixEpochTicks) / kTicksPerSecond;
    long off = LocalUtcOffsetSeconds(localSeconds - LocalUtcOffsetSeconds(localSeconds));
    t = ticks - static_cast<int64_t>(off) * kTicksPerSecond;
  }
  // The largest tick count is below 2^62, so ticks and kind do not overlap. Local is 2 and sets
  // bit 63, which makes a stored local time a negative number.
  uint64_t bits = static_cast<uint64_t>(Clamp(t)) | (static_cast<uint64_t>(kind) << 62);
  return static_cast<int64_t>(bits);
}

std::optional<DateTime> DateTime::FromBinary(int64_t binary) {
  uint64_t bits = static_cast<uint64_t>(binary);
  // The shift is done on the unsigned value, so a negative input yields 2 or 3 and no sign bits.
  int k = static_cast<int>(bits >> 62);
  auto t = static_cast<int64_t>(bits & kTicksMask);
  if (k > 2 || t > kMaxTicks) return std::nullopt;
  DateTime d{t, static_cast<DateTimeKind>(k)};
  if (d.kind == DateTimeKind::Local) {
    int64_t utcSeconds = (t - kUnixEpochTicks) / kTicksPerSecond;
    d.ticks = Clamp(t + static_cast<int64_t>(LocalUtcOffsetSeconds(utcSeconds)) * kTicksPerSecond);
  }
  return d;
}

std::string DateTime::ToBinaryText() const { return std::to_string(ToBinary()); }

std::optional<DateTime> DateTime::FromBinaryText(std::string_view text) {
  std::string s(text);
  if (s.empty() || s.size() > 24) return std::nullopt;
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(begin, &end, 10);
  // Overflow shows in errno and trailing text in end. strtoll itself would accept a leading space
  // or plus, so both are refused here.
  if (errno != 0 || end == begin || *end != '\0' || s[0] == ' ' || s[0] == '+') return std::nullopt;
  return FromBinary(static_cast<int64_t>(v));
}

}  // namespace zorbly
