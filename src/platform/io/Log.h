#pragma once
// One log for the whole program. Output is off by default (the game switches it on with
// --log); sinks always see every line, which is how tests read what was logged.
#include <functional>
#include <string_view>

namespace zorbly::Log {

void Info(std::string_view message);
void Error(std::string_view message);
// An engine failure a player or operator must see (a store moved aside, a missing asset
// folder): written to stderr whatever the switch says, and delivered to sinks as an error.
void Alert(std::string_view message);

void SetEnabled(bool enabled);
bool Enabled();
// --log: output stays on even when the game switches logging off at start.
void ForceEnabled(bool on);
// Fuzzers and benchmarks: nothing at all on standard error (sinks still get every line).
void SetQuiet(bool on);

// Sinks get the message without the "[info] "/"[error] " prefix. They run under the log's
// lock, so a sink may log again but must not block on another thread that logs.
using Sink = std::function<void(bool isError, std::string_view line)>;
int AddSink(Sink sink);
void RemoveSink(int id);

}  // namespace zorbly::Log
