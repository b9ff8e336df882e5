#pragma once
// A log sink that collects lines while it lives, for tests.
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/Log.h"

namespace zorbly {

// Collects every log line while it lives; for tests.
struct LogCapture {
  LogCapture()
      : sinkId(Log::AddSink([this](bool isError, std::string_view line) {
          lines.emplace_back(line);
          if (isError) errors.emplace_back(line);
        })) {}
  ~LogCapture() { Log::RemoveSink(sinkId); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines;   // every line, errors included
  std::vector<std::string> errors;  // error and alert lines only

  bool Contains(std::string_view text) const {
    for (const auto& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  int sinkId;
};

}  // namespace zorbly
