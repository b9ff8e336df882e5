#pragma once
// Event logs: named events with typed parameters, written as JSON lines (analytics, app and
// device events) and optionally kept in memory for tests.
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zorbly {

using ParamValue = std::variant<long long, double, std::string, bool>;

struct Param {
  std::string key;
  ParamValue value;

  Param() = default;
  Param(std::string k, ParamValue v) : key(std::move(k)), value(std::move(v)) {}
  // Picks the alternative by the kind of value, so a literal "text" never becomes a bool and
  // any integer type (size_t included) is accepted on every standard library.
  template <typename T, typename D = std::decay_t<T>,
            typename = std::enable_if_t<!std::is_same_v<D, ParamValue>>>
  Param(std::string k, T&& v) : key(std::move(k)), value(Convert(std::forward<T>(v))) {}

 private:
  template <typename T>
  static ParamValue Convert(T&& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
      return ParamValue(std::in_place_type<bool>, v);
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
      return ParamValue(std::in_place_type<long long>, static_cast<long long>(v));
    } else if constexpr (std::is_floating_point_v<D>) {
      return ParamValue(std::in_place_type<double>, static_cast<double>(v));
    } else {
      static_assert(std::is_convertible_v<T, std::string_view>, "unsupported parameter type");
      return ParamValue(std::in_place_type<std::string>, std::string(std::string_view(v)));
    }
  }
};

using Params = std::vector<Param>;

struct EventRecord {
  std::string name;
  Params params;
};

// A stream of named events: JSON lines in a file, and optionally kept in memory for tests.
class EventLog {
 public:
  EventLog() = default;
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // One line per event, written straight to the file so a killed process loses nothing sent.
  // A file that cannot be opened or written (a folder in its place, a full disk) is reported
  // on stderr once; its events are then lost, and the game goes on.
  void Send(std::string_view name, const Params& params = {});
  // Appends {"event": NAME, "params": {k: v, ...}} lines, keeping parameter order and types
  // (a double stays a JSON float even when integral, "3.0"). Creates missing parent folders.
  bool OpenFile(const std::string& path);
  void CloseFile();
  bool FileOpen() const;

  void SetMemory(bool keep);
  const std::vector<EventRecord>& Records() const;
  void Clear();

  // The JSON line Send writes for an event, without the newline.
  static std::string FormatLine(std::string_view name, const Params& params);

 private:
  mutable std::mutex mutex_;
  int fd_ = -1;
  std::string path_;
  bool writeFailed_ = false;  // reported once per opened file
  bool keep_ = false;
  std::vector<EventRecord> records_;
};

EventLog& Analytics();
EventLog& AppEvents();
EventLog& DeviceActions();

}  // namespace zorbly
