/*
 * Turns JSON text into values and reads stored values of loosely matching kinds as the C++ type a
 * caller wants. Parser exceptions stop in ParseJson, which LoadJsonObject runs on resource text
 * before insisting that the top value is an object. The numeric reads share one route: AsNumber
 * normalises booleans and text to a JSON number, then ToInteger or the floating-point readers fit
 * it to the result type. AsBool tries the words true and false before falling back on that route.
 * Nothing is kept between calls.
 */
#include "platform/io/Json.h"

#include <cmath>
#include <limits>

#include "platform/io/Log.h"
#include "platform/io/Resources.h"

namespace zorbly {
namespace {

// Numeric text goes through the JSON number grammar, which does not depend on the C locale.
std::optional<Json> NumberFromText(const std::string& text) {
  // With exceptions off, bad text gives a discarded value, which is_number() rejects. So "",
  // "12abc" and "+5" end as nullopt, and so does "true", which parses but is no number.
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_number()) return parsed;
  return std::nullopt;
}

// Numbers only (after turning text and booleans into numbers); anything else is nullopt.
std::optional<Json> AsNumber(const Json& value) {
  if (value.is_number()) return value;
  if (value.is_boolean()) return Json(value.get<bool>() ? 1 : 0);
  if (value.is_string()) return NumberFromText(value.get_ref<const std::string&>());
  return std::nullopt;
}

template <typename Int>
Int ToInteger(const Json& value, Int def) {
  std::optional<Json> number = AsNumber(value);
  if (!number) return def;
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  // This test comes first because is_number_integer() is also true for unsigned values, and
  // 18446744073709551615 read as long long would turn into -1 instead of saturating to hi.
  if (number->is_number_unsigned()) {
    auto u = number->get<unsigned long long>();
    return u > static_cast<unsigned long long>(hi) ? hi : static_cast<Int>(u);
  }
  if (number->is_number_integer()) {
    auto i = number->get<long long>();
    if (i < static_cast<long long>(lo)) return lo;
    if (i > static_cast<long long>(hi)) return hi;
    return static_cast<Int>(i);
  }
  double d = number->get<double>();
  if (std::isnan(d)) return def;
  // Compare in double before converting: an out-of-range conversion is undefined.
  if (d <= static_cast<double>(lo)) return lo;
  // The >= matters for long long: its maximum rounds up to 2^63 as a double, which no longer fits,
  // so equality must saturate too.
  if (d >= static_cast<double>(hi)) return hi;
  return static_cast<Int>(std::trunc(d));
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    if (error) {
      *error = e.what();
    } else {
      Log::Error(std::string("JSON: could not parse text: ") + e.what());
    }
  }
  return std::nullopt;
}

// `why` is written without a null check on both failure paths, so it must point to a string; on
// success it is left untouched.
std::optional<Json> LoadJsonObject(std::string_view name, std::string* why) {
  std::optional<std::string> text = Resources::LoadText(name);
  if (!text) {
    *why = "not found";
    return std::nullopt;
  }
  std::string error;
  std::optional<Json> j = ParseJson(*text, &error);
  if (!j || !j->is_object()) {
    *why = "is not a JSON object: " + (j ? std::string("its top value is of another kind") : error);
    return std::nullopt;
  }
  return j;
}

int AsInt(const Json& value, int def) { return ToInteger<int>(value, def); }

long long AsInt64(const Json& value, long long def) { return ToInteger<long long>(value, def); }

double AsDouble(const Json& value, double def) {
  std::optional<Json> number = AsNumber(value);
  return number ? number->get<double>() : def;
}

float AsFloat(const Json& value, float def) {
  std::optional<Json> number = AsNumber(value);
  if (!number) return def;
  double d = number->get<double>();
  // Out of float's range the conversion is undefined; saturate to infinity as IEEE would.
  if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// Numeric text works through AsNumber, so "0.0" is false and "2" is true, while "yes" or an object
// gives def.
bool AsBool(const Json& value, bool def) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    auto equalsNoCase = [&text](const char* word) {
      size_t i = 0;
      for (; word[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
      }
      return i == text.size();
    };
    if (equalsNoCase("true")) return true;
    if (equalsNoCase("false")) return false;
  }
  std::optional<Json> number = AsNumber(value);
  if (!number) return def;
  if (number->is_number_float()) {
    double d = number->get<double>();
    return std::isnan(d) ? def : d != 0.0;
  }
  if (number->is_number_unsigned()) return number->get<unsigned long long>() != 0;
  return number->get<long long>() != 0;
}

std::string AsString(const Json& value, std::string def) {
  // Strings are taken out before dump() is considered, since dump() would add quotes and escapes.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number() || value.is_boolean()) return value.dump();
  return def;
}

const Json* Member(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(std::string(key));
  return it == obj.end() ? nullptr : &*it;
}

// The pointer looks into `value` itself, so it lasts no longer than that array does.
const Json::array_t* AsArray(const Json& value) { return value.get_ptr<const Json::array_t*>(); }

std::string DumpCompact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zorbly
