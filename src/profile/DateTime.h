#pragma once
// A calendar date-time the way the profile stores the gift timer: ticks of 100 ns since
// 0001-01-01 00:00 and a kind. The 64-bit binary form keeps the ticks in bits 0-61 and the
// kind in bits 62-63; a local time is stored as the equivalent UTC ticks with kind Local and
// turned back into local time when read, so a stored value does not move with the time zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorbly {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999

  int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;

  // From UTC seconds since 1970; a Local result carries the local wall-clock ticks.
  static DateTime FromUnixSeconds(double utcSeconds, DateTimeKind kind);
  // Back to UTC seconds since 1970 (a local time through the local offset).
  double ToUnixSeconds() const;

  int64_t ToBinary() const;
  // None for a kind of 3 or ticks beyond year 9999.
  static std::optional<DateTime> FromBinary(int64_t binary);

  // The decimal text of ToBinary, and its reverse (None when the text is not such a number).
  std::string ToBinaryText() const;
  static std::optional<DateTime> FromBinaryText(std::string_view text);

  bool operator==(const DateTime&) const = default;
};

// Seconds the local time zone is ahead of UTC at that UTC instant.
long LocalUtcOffsetSeconds(int64_t utcSeconds);

}  // namespace zorbly
