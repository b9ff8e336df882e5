/*
 * Looks up typed layer numbers in two lists of level files. SearchInFiles first turns each listed
 * file into its numbers through FileNumbers, then cuts the search text at the commas, parses each
 * token and compares it with those numbers. Number lists and file names are paired by index, so
 * both must keep the same order. Each search replaces the results of the one before.
 */
#include "levels/authoring/LevelSearch.h"

#include <algorithm>
#include <optional>

#include "levels/authoring/LevelReading.h"
#include "platform/io/Log.h"

namespace zorbly {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blanks around the token and one leading sign are accepted, any other non-digit refuses the whole
// token: " +7 " gives 7, while "12a" and "- 5" give none.
std::optional<int> ParseToken(const std::string& token) {
  size_t b = 0, e = token.size();
  while (b < e && Blank(token[b])) ++b;
  while (e > b && Blank(token[e - 1])) --e;
  if (b == e) return std::nullopt;
  size_t i = b;
  bool negative = false;
  if (token[i] == '+' || token[i] == '-') negative = token[i++] == '-';
  if (i == e) return std::nullopt;
  long long v = 0;
  for (; i < e; ++i) {
    if (token[i] < '0' || token[i] > '9') return std::nullopt;
    v = v * 10 + (token[i] - '0');
    // Tested after each digit, so v cannot overflow on a long text. The bound is one above the int
    // maximum because -2147483648 is valid; the same digits without a minus are refused after the
    // loop.
    if (v > 2147483648LL) return std::nullopt;
  }
  v = negative ? -v : v;
  if (v > 2147483647LL) return std::nullopt;
  return static_cast<int>(v);
}

// The numbers a file contributes, with the level reader's messages; none when no level.
std::vector<int> FileNumbers(const std::string& name) {
  // A file that yields no level returns an empty list, so it still holds its index in the caller's
  // lists and matches nothing.
  RawLevel raw = ReadRawLevel(name);
  switch (raw.status) {
    case RawLevel::Status::Unreadable:
      Log::Error("The level " + name + " couldn't be loaded");
      return {};
    case RawLevel::Status::NotAnObject:
    case RawLevel::Status::InvalidEndless:
      Log::Error("The level input is wrong!");
      return {};
    case RawLevel::Status::NoText:
      Log::Error("The level is inexistent or the json is incorrect " + name);
      return {};
    case RawLevel::Status::Ok:
      break;
  }
  return raw.AllNumbers();
}

bool Uses(const std::vector<int>& numbers, int n) { return std::find(numbers.begin(), numbers.end(), n) != numbers.end(); }

}  // namespace

void LayerFound::AddToLevels(const std::string& file) {
  if (std::find(levels.begin(), levels.end(), file) == levels.end()) levels.push_back(file);
}

void LayerFound::AddToEndless(const std::string& file) {
  if (std::find(endless.begin(), endless.end(), file) == endless.end()) endless.push_back(file);
}

void LevelSearch::SearchInFiles() {
  outFiles.clear();
  // Each file is read once per search, however many numbers are asked for.
  std::vector<std::vector<int>> plain, endless;
  plain.reserve(levelFiles.size());
  endless.reserve(endlessFiles.size());
  for (const std::string& f : levelFiles) plain.push_back(FileNumbers(f));
  for (const std::string& f : endlessFiles) endless.push_back(FileNumbers(f));

  size_t start = 0;
  // The test is <= so that the text after the last comma counts as a token even when empty. "12,
  // 7" has length 5: it gives "12" and " 7", then start becomes 6 and the loop ends.
  while (start <= layersToSearch.size()) {
    size_t comma = layersToSearch.find(',', start);
    if (comma == std::string::npos) comma = layersToSearch.size();
    LayerFound found;
    found.layerId = layersToSearch.substr(start, comma - start);
    std::optional<int> n = ParseToken(found.layerId);
    if (!n) {
      Log::Error("Not a layer number: \"" + found.layerId + "\"");
    } else {
      for (size_t i = 0; i < levelFiles.size(); ++i)
        if (Uses(plain[i], *n)) found.AddToLevels(levelFiles[i]);
      for (size_t i = 0; i < endlessFiles.size(); ++i)
        if (Uses(endless[i], *n)) found.AddToEndless(endlessFiles[i]);
    }
    outFiles.push_back(std::move(found));
    start = comma + 1;
  }
}

void LevelSearch::ClearFiles() { outFiles.clear(); }

static const bool kLevelSearchRegistered = RegisterComponent<LevelSearch>("LevelSearch", [](FieldList<LevelSearch>& f) {
  f.Add("layersToSearch", &LevelSearch::layersToSearch);
  f.Add("levelFiles", &LevelSearch::levelFiles);
  f.Add("endlessFiles", &LevelSearch::endlessFiles);
  f.Method("SearchInFiles", &LevelSearch::SearchInFiles);
  f.Method("ClearFiles", &LevelSearch::ClearFiles);
});

}  // namespace zorbly
