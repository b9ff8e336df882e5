/*
 * Pins down how loosely typed JSON values convert to C++ types, how members and arrays are looked
 * up, and how text is parsed and dumped. The conversion tests are tables: each row is parsed,
 * converted with a recognisable default, and compared, so a fallback shows up as that default. The
 * parsing tests hold a LogCapture to tell errors handed to the caller from errors written to the
 * log.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/io/Json.h"
#include "platform/io/LogCapture.h"

namespace zorbly {
namespace {

// Throws on malformed text, so it suits literals known to be valid; ParseJson is the call under
// test for bad input.
Json J(const char* text) { return Json::parse(text); }

// Fractions are cut toward zero, so -3.9 gives -3, and numbers out of range clamp to the nearest
// limit. Text converts if the whole of it is a number, surrounding spaces aside: " 42 " gives 42
// while "12abc" falls back to -7.
TEST(JsonTest, AsIntAndAsInt64) {
  struct Case {
    const char* json;
    int asInt;  // default -7
    long long asInt64;  // default -7
  };
  const Case cases[] = {
      {"12", 12, 12},
      {"-3", -3, -3},
      {"3.9", 3, 3},
      {"-3.9", -3, -3},
      {"\"12\"", 12, 12},
      {"\" 42 \"", 42, 42},
      {"\"-3.5\"", -3, -3},
      {"true", 1, 1},
      {"false", 0, 0},
      {"1e20", INT_MAX, LLONG_MAX},
      {"-1e20", INT_MIN, LLONG_MIN},
      {"9007199254740993", INT_MAX, 9007199254740993LL},  // beyond a double's exact range
      {"18446744073709551615", INT_MAX, LLONG_MAX},
      {"\"\"", -7, -7},
      {"\"12abc\"", -7, -7},
      {"\"True\"", -7, -7},
      {"null", -7, -7},
      {"[1]", -7, -7},
      {"{\"a\": 1}", -7, -7},
  };
  for (const Case& c : cases) {
    // Adds the row's JSON to a failure message, since every row shares the same two checks.
    SCOPED_TRACE(c.json);
    Json value = J(c.json);
    EXPECT_EQ(AsInt(value, -7), c.asInt);
    EXPECT_EQ(AsInt64(value, -7), c.asInt64);
  }
}

// A value too large for float becomes infinity of the same sign, unlike the integer conversions,
// which clamp. 1e300 still fits a double and comes back unchanged.
TEST(JsonTest, AsFloatAndAsDouble) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* json;
    float asFloat;  // default -1.5
    double asDouble;  // default -1.5
  };
  const Case cases[] = {
      {"2", 2.0f, 2.0},
      {"0.1", 0.1f, 0.1},
      {"\"0.5\"", 0.5f, 0.5},
      {"\"-2e3\"", -2000.0f, -2000.0},
      {"true", 1.0f, 1.0},
      {"1e300", inf, 1e300},
      {"-1e300", -inf, -1e300},
      {"\"half\"", -1.5f, -1.5},
      {"null", -1.5f, -1.5},
      {"{}", -1.5f, -1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Json value = J(c.json);
    EXPECT_EQ(AsFloat(value, -1.5f), c.asFloat);
    EXPECT_EQ(AsDouble(value, -1.5), c.asDouble);
  }
}

// Two defaults are needed to tell a decoded value from a fallback: "0" gives false under both,
// while "yes" follows whichever default was passed.
TEST(JsonTest, AsBool) {
  struct Case {
    const char* json;
    bool ifDefaultFalse;
    bool ifDefaultTrue;
  };
  const Case cases[] = {
      {"true", true, true},      {"false", false, false},    {"\"True\"", true, true},
      {"\"False\"", false, false}, {"\"TRUE\"", true, true}, {"\"false\"", false, false},
      {"1", true, true},          {"0", false, false},        {"0.0", false, false},
      {"-2.5", true, true},       {"\"1\"", true, true},      {"\"0\"", false, false},
      {"\"yes\"", false, true},   {"\"\"", false, true},      {"null", false, true},
      {"[]", false, true},        {"{}", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Json value = J(c.json);
    EXPECT_EQ(AsBool(value, false), c.ifDefaultFalse);
    EXPECT_EQ(AsBool(value, true), c.ifDefaultTrue);
  }
}

TEST(JsonTest, AsString) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"abc\"", "abc"}, {"\"\"", ""},    {"12", "12"}, {"-4", "-4"},      {"3.5", "3.5"},
      {"true", "true"},   {"null", "def"}, {"[1]", "def"}, {"{\"a\":1}", "def"},
  };
  for (const auto& [json, expected] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(AsString(J(json), "def"), expected);
  }
}

TEST(JsonTest, MemberAndArrayLookups) {
  // Member returns pointers into doc, so doc must stay alive and unchanged while they are used.
  Json doc = J(R"({"name": "level2", "layers": [3, 12], "nested": {"x": 1}})");
  ASSERT_NE(Member(doc, "name"), nullptr);
  EXPECT_EQ(AsString(*Member(doc, "name")), "level2");
  EXPECT_EQ(Member(doc, "missing"), nullptr);
  EXPECT_EQ(Member(*Member(doc, "layers"), "0"), nullptr);  // arrays have no members
  // The temporary document lives until the end of this statement, long enough for the lookup.
  EXPECT_EQ(Member(J("\"text\""), "name"), nullptr);

  const Json::array_t* layers = AsArray(*Member(doc, "layers"));
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->size(), 2u);
  EXPECT_EQ(AsInt((*layers)[1]), 12);
  EXPECT_EQ(AsArray(*Member(doc, "nested")), nullptr);
  EXPECT_EQ(AsArray(J("null")), nullptr);
}

TEST(JsonTest, ParseReportsErrorsWithoutThrowing) {
  {
    LogCapture capture;
    std::string error;
    EXPECT_FALSE(ParseJson("{\"a\": ", &error).has_value());
    EXPECT_FALSE(error.empty());
    // Cleared so that the next check proves the second call wrote a message of its own.
    error.clear();
    EXPECT_FALSE(ParseJson("", &error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(capture.errors.empty()) << "the caller asked for the message, so it logs";
  }
  {
    LogCapture capture;
    // With no error pointer the trailing comma is reported through the log instead, once.
    EXPECT_FALSE(ParseJson("[1, 2,]").has_value());
    EXPECT_EQ(capture.errors.size(), 1u);
  }
}

TEST(JsonTest, ParseAndDumpKeepMemberOrder) {
  // The keys are not in alphabetical order; a sorting container would dump "alpha" first.
  std::optional<Json> doc = ParseJson(R"({"zeta": 1, "alpha": [true, 2.5], "mid": "x"})");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(DumpCompact(*doc), R"({"zeta":1,"alpha":[true,2.5],"mid":"x"})");
}

TEST(JsonTest, DumpReplacesInvalidUtf8) {
  // The byte 0xff never occurs in valid UTF-8. The space after it also ends the hex escape, which
  // would otherwise swallow the b of "byte".
  Json value = std::string("bad \xff byte");
  std::string text = DumpCompact(value);
  EXPECT_EQ(text.front(), '"');
  EXPECT_NE(text.find("bad "), std::string::npos);
  EXPECT_EQ(text.find('\xff'), std::string::npos);
}

}  // namespace
}  // namespace zorbly
