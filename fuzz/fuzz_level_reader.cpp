// Level files from untrusted text: the game's reader and the tools' reader must parse or refuse,
// never crash, and what they build must be safe to stream from.
#include <cstdint>
#include <optional>
#include <string>

#include "levels/LevelFile.h"
#include "levels/authoring/LevelReading.h"
#include "platform/io/Log.h"

// Refusals are expected by the thousand: they are not printed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zorbly::Log::SetQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<std::string> text(std::string(reinterpret_cast<const char*>(data), size));
  std::shared_ptr<zorbly::LevelData> level = zorbly::ParseLevelData(text, "fuzz");
  if (level) {
    // Every index the loader could ask for, past the opening into the pool.
    const int n = static_cast<int>(level->layers.size());
    for (int i = -1; i < n + 8; ++i) {
      int index = level->GetNextLevel(i);
      if (index < -1) __builtin_trap();
    }
    // What the writer makes of it reads back to the same course.
    std::string again = zorbly::GetJsonStringForNormalLevel(level->name, level->layers);
    std::shared_ptr<zorbly::LevelData> back = zorbly::ParseLevelData(again, "fuzz-again");
    if (!back || back->layers != level->layers) __builtin_trap();
  }
  zorbly::RawLevel raw = zorbly::ParseRawLevel(text);
  std::vector<int> all = raw.AllNumbers();
  if (raw.endless && raw.status == zorbly::RawLevel::Status::Ok && raw.slots.empty()) __builtin_trap();
  (void)all;
  return 0;
}
