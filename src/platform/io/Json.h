#pragma once
// The engine's JSON type, parsing that never throws, and lenient reads of stored values.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zorbly {

// Member order matters: level files and stored lists are read back in the order written.
using Json = nlohmann::ordered_json;

// Never throws. With `error` the parser's message is handed back and nothing is logged (the
// caller knows which file it was); without it the failure is logged as an error.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// A configuration asset: the JSON object in the text resource `name` (Resources::LoadText).
// Without one, nullopt, and `why` says "not found" or "is not a JSON object: REASON"; the
// caller logs it with its own name and what it does without.
std::optional<Json> LoadJsonObject(std::string_view name, std::string* why);

// Lenient reads that convert the way stored game data needs and return `def` otherwise.
// Numbers: integers, floats (truncated toward zero, saturated to the type's range), numeric
// text such as "12" or "-3.5", and booleans (1/0).
int AsInt(const Json& value, int def = 0);
long long AsInt64(const Json& value, long long def = 0);
float AsFloat(const Json& value, float def = 0);
double AsDouble(const Json& value, double def = 0);
// true/false, the texts true/false in any letter case ("True"), numbers and numeric text
// (non-zero is true).
bool AsBool(const Json& value, bool def = false);
// Texts as they are; numbers and booleans as their JSON text ("12", "3.5", "true").
std::string AsString(const Json& value, std::string def = {});

// nullptr when `obj` is not an object or has no such member.
const Json* Member(const Json& obj, std::string_view key);
// nullptr when `value` is not an array.
const Json::array_t* AsArray(const Json& value);

// Compact text; invalid UTF-8 in strings is replaced rather than thrown about.
std::string DumpCompact(const Json& value);

}  // namespace zorbly
