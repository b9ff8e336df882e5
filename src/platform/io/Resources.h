#pragma once
// Asset look-ups under one root folder. Names are relative with '/' separators
// ("Levels/level2"); absolute names, ".." segments, backslashes, NUL bytes and symbolic links
// that lead out of the root are refused with a logged error.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorbly::Resources {

// Set once at start-up, before other threads run. A root that is not a folder is alerted.
void SetRoot(const std::string& assetsDir);
const std::string& Root();  // absolute; empty until SetRoot

// The canonical absolute path of an existing regular file: the name as is, then the name with
// each extension appended in order.
std::optional<std::string> ResolvePath(std::string_view name,
                                       std::initializer_list<std::string_view> extensions = {});
// ResolvePath(name, {".txt", ".json"}) and read. A missing file is only an info line, since
// callers log their own message.
std::optional<std::string> LoadText(std::string_view name);
// Regular files directly in a folder under the root whose names end in one of the extensions
// (all files when none are given), as root-relative names with their extension, sorted by
// byte order. "" or "." is the root itself.
std::vector<std::string> ListFiles(std::string_view folder,
                                   std::initializer_list<std::string_view> extensions);
// Where a tool may save `name` + `extension` (not appended twice): same refusals, and the
// parent folder must already exist inside the root.
std::optional<std::string> ResolveForWrite(std::string_view name, std::string_view extension);

// Whole-file read and an atomic replace (temporary file, fsync, rename, fsync of the folder),
// for any path; neither throws.
std::optional<std::string> ReadFile(const std::string& absolutePath);
bool WriteFileAtomic(const std::string& absolutePath, std::string_view data);

}  // namespace zorbly::Resources
