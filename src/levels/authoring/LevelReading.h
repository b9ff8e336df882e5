#pragma once
// A level file read without building a course: what the authoring tools, the search and the
// check need to see (the slots of an endless file, every number, entries that are not numbers).
// Nothing here logs; callers report with their own messages.
#include <optional>
#include <string>
#include <vector>

#include "levels/LevelData.h"

namespace zorbly {

struct RawLevel {
  enum class Status {
    Ok,
    NoText,          // missing file, refused name, or text that is not JSON
    Unreadable,      // the file is there but could not be read
    NotAnObject,     // the top value is not a JSON object
    InvalidEndless,  // "Layers" not an object, no members, or an empty slot before the pool
  };
  Status status = Status::NoText;
  std::string name;
  bool endless = false;
  bool hasLayers = false;          // the file has a "Layers" member
  bool layersIsList = false;       // plain level: "Layers" is a JSON array
  std::vector<int> layers;         // plain level
  std::vector<LayerStruct> slots;  // endless level, the pool last
  // Entries of "Layers" that are not JSON numbers or numeric texts (read as 0 by the game).
  std::vector<std::string> notNumbers;

  // A file that the game's reader turns into a level (possibly empty).
  bool yieldsLevel() const { return status == Status::Ok || status == Status::NoText; }
  // Every number: the plain list, or every slot and the pool one after another.
  std::vector<int> AllNumbers() const;
};

// `text` none: as a missing file.
RawLevel ParseRawLevel(const std::optional<std::string>& text);
// Reads "Levels/" + level with the game reader's path rules (inside the levels folder only).
RawLevel ReadRawLevel(const std::string& level);

// The canonical path of "Levels/" + level (".txt" or ".json" appended when needed) when it is
// a file inside the levels folder; none otherwise.
std::optional<std::string> ResolveLevelPath(const std::string& level);

}  // namespace zorbly
