/*
 * Maps root-relative names to paths under one assets folder, and reads, lists and replaces files.
 * A look-up first checks the text of the name, then canonicalises the root, then has the file
 * system resolve links and compares the outcome with that root. The root string is shared by these
 * look-ups without a lock, which is why SetRoot has to come first. ReadFile and WriteFileAtomic
 * work on the path they are given and use neither the root nor the name checks.
 */
#include "platform/io/Resources.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/io/Log.h"

namespace fs = std::filesystem;

namespace zorbly::Resources {
namespace {

// Built on the first call, so a SetRoot made during another file's static initialisation still
// finds a constructed string.
std::string& RootStorage() {
  static std::string root;
  return root;
}

// The unsigned cast below matters where char is signed: bytes of UTF-8 text above 0x7f would be
// negative there and be escaped as control bytes.
std::string Quoted(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('"');
  for (char c : name) {
    // Keep control bytes (a NUL in a refused name) from garbling the log line.
    if (static_cast<unsigned char>(c) < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

void Refuse(std::string_view what, std::string_view name, std::string_view why) {
  Log::Error(std::string("Resources: refused ") + std::string(what) + " " + Quoted(name) + ": " +
             std::string(why));
}

// Checks the text of a name only; the file system checks come after. Empty is allowed only
// where the caller means the root itself.
bool NameIsSafe(std::string_view what, std::string_view name, bool allowEmpty) {
  if (name.empty() && !allowEmpty) {
    Refuse(what, name, "empty name");
    return false;
  }
  if (name.find('\0') != std::string_view::npos) {
    Refuse(what, name, "contains a NUL byte");
    return false;
  }
  if (name.find('\\') != std::string_view::npos) {
    Refuse(what, name, "contains a backslash");
    return false;
  }
  if (!name.empty() && name.front() == '/') {
    Refuse(what, name, "absolute path");
    return false;
  }
  // Whole segments are compared, so "a/../b" is refused while "a..b/c" passes. At the last segment
  // end equals the size, start becomes size + 1 and the loop stops.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") {
      Refuse(what, name, "'..' segment");
      return false;
    }
    start = end + 1;
  }
  return true;
}

// The canonical root, or nullopt (logged) when there is none to look in.
std::optional<fs::path> CanonicalRoot() {
  const std::string& root = RootStorage();
  if (root.empty()) {
    Log::Error("Resources: no assets folder has been set");
    return std::nullopt;
  }
  std::error_code ec;
  // Resolved on each call because IsInside needs a root with its own links followed; canonical
  // also fails when the folder does not exist.
  fs::path canonical = fs::canonical(root, ec);
  if (ec) {
    Log::Error("Resources: assets folder " + root + " is not reachable: " + ec.message());
    return std::nullopt;
  }
  return canonical;
}

// Component-wise, so "/a/assets2" is not taken to be inside "/a/assets".
bool IsInside(const fs::path& canonicalPath, const fs::path& canonicalRoot) {
  // Both paths must be canonical, since a leftover link or ".." would be compared as plain text.
  // The root itself counts as inside, and a path that runs out of components before the root does
  // is outside.
  auto p = canonicalPath.begin();
  for (auto r = canonicalRoot.begin(); r != canonicalRoot.end(); ++r, ++p) {
    if (p == canonicalPath.end() || *p != *r) return false;
  }
  return true;
}

// "Levels//./a/" -> "Levels/a": the form ListFiles hands back.
std::string NormalizeRelative(std::string_view name) {
  // A ".." segment would be copied through unchanged, so callers run NameIsSafe first. Both "" and
  // "." come out empty, meaning the root.
  std::string out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      if (!out.empty()) out.push_back('/');
      out.append(segment);
    }
    start = end + 1;
  }
  return out;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  // write may take only part of the data, so the loop goes on from where it stopped, and a call
  // interrupted by a signal is repeated. On false, errno still holds the cause for the caller to
  // save.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SetRoot(const std::string& assetsDir) {
  if (assetsDir.empty()) {  // back to "no root": every look-up is refused
    RootStorage().clear();
    return;
  }
  std::error_code ec;
  fs::path absolute = fs::absolute(assetsDir, ec);
  // Making the path absolute keeps it valid if the working directory changes later. Only the text
  // is tidied here; links are followed in CanonicalRoot.
  RootStorage() = ec ? assetsDir : absolute.lexically_normal().string();
  // The root stays stored even when the check fails, so a folder created afterwards is found by
  // the next look-up.
  if (!fs::is_directory(RootStorage(), ec)) {
    Log::Alert("Resources: assets folder not found: " + RootStorage());
  }
}

const std::string& Root() { return RootStorage(); }

std::optional<std::string> ResolvePath(std::string_view name,
                                       std::initializer_list<std::string_view> extensions) {
  if (!NameIsSafe("asset name", name, false)) return std::nullopt;
  std::optional<fs::path> root = CanonicalRoot();
  if (!root) return std::nullopt;

  // For "Levels/a" with ".txt" and ".json" the order is "Levels/a", "Levels/a.txt",
  // "Levels/a.json", and the first regular file wins.
  std::vector<std::string> candidates;
  candidates.emplace_back(name);
  for (std::string_view ext : extensions) candidates.push_back(std::string(name) + std::string(ext));

  for (const std::string& candidate : candidates) {
    std::error_code ec;
    fs::path path = *root / candidate;
    if (!fs::is_regular_file(path, ec)) continue;  // follows links; directories are skipped
    fs::path canonical = fs::canonical(path, ec);
    if (ec) continue;
    if (!IsInside(canonical, *root)) {
      // Ends the whole look-up: later extensions are not tried once a candidate has led outside.
      Refuse("asset name", candidate, "leads out of the assets folder to " + canonical.string());
      return std::nullopt;
    }
    return canonical.string();
  }
  Log::Info("Resources: no asset named " + Quoted(name));
  return std::nullopt;
}

std::optional<std::string> LoadText(std::string_view name) {
  std::optional<std::string> path = ResolvePath(name, {".txt", ".json"});
  if (!path) return std::nullopt;
  return ReadFile(*path);
}

std::vector<std::string> ListFiles(std::string_view folder,
                                   std::initializer_list<std::string_view> extensions) {
  std::vector<std::string> names;
  if (!NameIsSafe("folder", folder, true)) return names;
  std::optional<fs::path> root = CanonicalRoot();
  if (!root) return names;

  std::string relative = NormalizeRelative(folder);
  std::error_code ec;
  // The folder is resolved before it is opened, so the inside check applies to the directory that
  // is really listed, not to a link leading to it.
  fs::path dir = fs::canonical(*root / relative, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    Log::Info("Resources: no asset folder named " + Quoted(folder));
    return names;
  }
  if (!IsInside(dir, *root)) {
    Refuse("folder", folder, "leads out of the assets folder to " + dir.string());
    return names;
  }

  fs::directory_iterator it(dir, ec);
  if (ec) {
    Log::Error("Resources: could not list " + dir.string() + ": " + ec.message());
    return names;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string fileName = it->path().filename().string();
    bool wanted = extensions.size() == 0;
    for (std::string_view ext : extensions) {
      // The strict size test leaves out a file whose whole name is the extension, such as one
      // called ".txt".
      if (fileName.size() > ext.size() && EndsWith(fileName, ext)) wanted = true;
    }
    if (!wanted) continue;
    // Kept apart from ec, which belongs to the iterator: a dangling link must only skip its own
    // entry and not be taken for a failed listing.
    std::error_code entryEc;
    if (!fs::is_regular_file(it->path(), entryEc)) continue;
    // A link inside the folder may still point elsewhere; such entries are left out.
    fs::path canonical = fs::canonical(it->path(), entryEc);
    if (entryEc || !IsInside(canonical, *root)) continue;
    // Built from the entry's own name rather than its canonical path, so a link is listed under
    // the name that ResolvePath can look up.
    names.push_back(relative.empty() ? fileName : relative + "/" + fileName);
  }
  if (ec) Log::Error("Resources: listing " + dir.string() + " stopped: " + ec.message());
  // Directory order is unspecified, so sorting is what makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> ResolveForWrite(std::string_view name, std::string_view extension) {
  if (!NameIsSafe("save name", name, false)) return std::nullopt;
  std::optional<fs::path> root = CanonicalRoot();
  if (!root) return std::nullopt;

  std::string full(name);
  // With ".txt", both "level2" and "level2.txt" end up as "level2.txt".
  if (!EndsWith(full, extension)) full += extension;
  fs::path relative(NormalizeRelative(full));
  if (relative.empty() || !relative.has_filename()) {
    Refuse("save name", name, "names no file");
    return std::nullopt;
  }
  std::error_code ec;
  // The target may not exist yet and canonical needs an existing path, so the parent is resolved
  // and the file name is added back afterwards.
  fs::path parent = fs::canonical(*root / relative.parent_path(), ec);
  if (ec || !fs::is_directory(parent, ec)) {
    Refuse("save name", name, "its folder does not exist in the assets folder");
    return std::nullopt;
  }
  if (!IsInside(parent, *root)) {
    Refuse("save name", name, "leads out of the assets folder to " + parent.string());
    return std::nullopt;
  }
  fs::path target = parent / relative.filename();
  // symlink_status looks at the link itself where status would follow it. A target that does not
  // exist yet is neither a link nor a folder and passes both tests.
  fs::file_status status = fs::symlink_status(target, ec);
  if (fs::is_symlink(status)) {
    // Writing through a link would replace the link, not the file; refuse rather than guess.
    Refuse("save name", name, "is a symbolic link");
    return std::nullopt;
  }
  if (fs::is_directory(status)) {
    Refuse("save name", name, "is a folder");
    return std::nullopt;
  }
  return target.string();
}

std::optional<std::string> ReadFile(const std::string& absolutePath) {
  std::error_code ec;
  // Keeps out folders, which fopen can open for reading on Linux, and pipes, where opening could
  // block.
  if (!fs::is_regular_file(absolutePath, ec)) {
    Log::Info("Resources: no file at " + absolutePath);
    return std::nullopt;
  }
  std::FILE* file = std::fopen(absolutePath.c_str(), "rb");
  if (!file) {
    Log::Error("Resources: could not open " + absolutePath + ": " + std::strerror(errno));
    return std::nullopt;
  }
  std::string data;
  char buffer[8192];  // small: the browser build has a small stack
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, n);
  // fread returns 0 both at the end and on an error, so ferror tells them apart, and it has to be
  // asked before fclose. After an error the partial data is dropped.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    Log::Error("Resources: could not read " + absolutePath);
    return std::nullopt;
  }
  return data;
}

bool WriteFileAtomic(const std::string& absolutePath, std::string_view data) {
  // Together with the process id this gives concurrent writers different temporary names, even for
  // the same target.
  static std::atomic<unsigned> counter{0};
  fs::path target(absolutePath);
  if (!target.has_filename()) {
    Log::Error("Resources: cannot write to " + absolutePath + ": names no file");
    return false;
  }
  // Same folder as the target, so the rename stays on one file system and is atomic.
  std::string temp = absolutePath + ".tmp-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1));
  // O_EXCL makes the open fail if the temporary name is already there, so an existing file is not
  // overwritten.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("Resources: could not create " + temp + ": " + std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, data);
  // Saved at once because close and unlink may change errno; the steps below replace it only while
  // ok is still true, so the first failure is the one logged.
  int savedErrno = errno;
  // Must come before the rename, or a crash could leave the target's name on data that never
  // reached the disk.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  // rename swaps the file in one step, so a reader opening the target gets either the old contents
  // or the new, not a mixture.
  if (ok && std::rename(temp.c_str(), absolutePath.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    Log::Error("Resources: could not write " + absolutePath + ": " + std::strerror(savedErrno));
    return false;
  }
  // The rename itself is durable only once the folder is synced.
  fs::path dirPath = target.parent_path();
  // A bare name such as "save.txt" has an empty parent, which here means the current folder.
  if (dirPath.empty()) dirPath = ".";
  int dirFd = ::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace zorbly::Resources
