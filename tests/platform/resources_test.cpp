/*
 * Checks that names handed to Resources stay inside one root folder, and how loading, listing,
 * save paths and atomic writes behave at the edges. The fixture builds a small asset tree on disk,
 * points the static root at it and puts the earlier root back afterwards. A refused name gives an
 * empty result plus a logged error, while a file that is merely absent gives the empty result with
 * no error. A LogCapture opened just before the calls tells these two outcomes apart.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "io_test_util.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Resources.h"

namespace zorbly {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// assets/ with a few level files, a link that stays inside, and two that lead out of it.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.Path().empty());
    root = tmp / "assets";
    WriteBytes(root + "/Levels/level2.txt", "layers 1 2 3");
    WriteBytes(root + "/Levels/level3.json", "{\"layers\": [4]}");
    WriteBytes(root + "/Levels/both", "bare");
    WriteBytes(root + "/Levels/both.txt", "with extension");
    WriteBytes(root + "/Levels/notes.md", "not a level");
    fs::create_directories(root + "/Levels/sub.txt");  // a folder that looks like a level
    WriteBytes(tmp / "secret.txt", "outside");
    // Relative link targets count from the folder holding the link. So level2.txt means its
    // neighbour in Levels, and ../../secret.txt climbs from Levels through assets to the file
    // beside the root.
    fs::create_symlink("level2.txt", root + "/Levels/alias.txt");
    fs::create_symlink("../../secret.txt", root + "/Levels/escape.txt");
    fs::create_symlink(tmp.Path(), root + "/out");
    Resources::SetRoot(root);
  }
  void TearDown() override { Resources::SetRoot(saved); }

  test::TempDir tmp;
  std::string root;
  // Read while the fixture is being constructed, before SetUp changes the root, so TearDown has
  // the earlier value to restore.
  std::string saved = Resources::Root();
};

TEST_F(ResourcesTest, ResolvesTheNameThenEachExtension) {
  // Resolved paths have their links followed, so the expected prefix must be canonical too. The
  // temporary folder may itself lie behind a link.
  const std::string canonicalRoot = fs::canonical(root).string();
  EXPECT_EQ(Resources::LoadText("Levels/level2"), "layers 1 2 3");
  EXPECT_EQ(Resources::LoadText("Levels/level3"), "{\"layers\": [4]}");
  EXPECT_EQ(Resources::LoadText("Levels/both"), "bare");  // the name as is comes first
  EXPECT_EQ(Resources::ResolvePath("Levels/both", {".txt"}), canonicalRoot + "/Levels/both");
  EXPECT_EQ(Resources::ResolvePath("Levels/level3", {".txt", ".json"}),
            canonicalRoot + "/Levels/level3.json");
  EXPECT_EQ(Resources::ResolvePath("./Levels//level2.txt"), canonicalRoot + "/Levels/level2.txt");
  // A link that stays inside the root is fine and resolves to its target.
  EXPECT_EQ(Resources::ResolvePath("Levels/alias.txt"), canonicalRoot + "/Levels/level2.txt");
  EXPECT_EQ(Resources::ResolvePath("Levels/sub.txt"), std::nullopt);  // folders are not files
}

TEST_F(ResourcesTest, MissingFileIsNotAnError) {
  LogCapture capture;
  EXPECT_EQ(Resources::LoadText("Levels/level99"), std::nullopt);
  EXPECT_TRUE(capture.errors.empty());
  EXPECT_TRUE(capture.Contains("Levels/level99"));
}

TEST_F(ResourcesTest, RefusesNamesThatLeaveTheRoot) {
  // Several of these lead to files that do exist, so a plain "not found" cannot explain the empty
  // result. The NUL case needs its length spelled out, 13 + 1 + 4 = 18, because a string built
  // from the bare literal would end at the NUL.
  const std::string names[] = {
      tmp / "secret.txt",                      // absolute
      "/etc/passwd",
      "../secret.txt",                         // ".." segments, even ones that come back inside
      "Levels/../../secret",
      "Levels/../Levels/level2",
      "..",
      "Levels\\level2",                        // backslash
      std::string("Levels/level2\0.txt", 18),  // NUL byte
      "Levels/escape.txt",                     // link out of the root
      "out/secret.txt",                        // folder link out of the root
      "",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // A fresh capture for each name, so an error logged for one cannot satisfy the check for the
    // next.
    LogCapture capture;
    EXPECT_EQ(Resources::ResolvePath(name, {".txt"}), std::nullopt);
    EXPECT_EQ(Resources::LoadText(name), std::nullopt);
    EXPECT_FALSE(capture.errors.empty());
  }
}

TEST_F(ResourcesTest, ListsFilesInsideTheRootOnly) {
  // Results are in name order, relative to the root, and a link is listed under its own name. Left
  // out are escape.txt (leads outside), sub.txt (a folder), and both and notes.md (extension not
  // asked for).
  EXPECT_EQ(Resources::ListFiles("Levels", {".txt", ".json"}),
            (std::vector<std::string>{"Levels/alias.txt", "Levels/both.txt", "Levels/level2.txt",
                                      "Levels/level3.json"}));
  EXPECT_EQ(Resources::ListFiles("Levels/", {".md"}), (std::vector<std::string>{"Levels/notes.md"}));
  EXPECT_EQ(Resources::ListFiles("", {}), (std::vector<std::string>{}));  // root holds folders only

  for (const char* folder : {"out", "../assets/Levels", "/tmp", "Levels\\"}) {
    SCOPED_TRACE(folder);
    LogCapture capture;
    EXPECT_TRUE(Resources::ListFiles(folder, {}).empty());
    EXPECT_FALSE(capture.errors.empty());
  }
}

TEST_F(ResourcesTest, ResolvesSavePathsInsideExistingFolders) {
  const std::string canonicalRoot = fs::canonical(root).string();
  // The target need not exist yet, but its folder must. The extension is added only when missing,
  // so both spellings give level9.json.
  EXPECT_EQ(Resources::ResolveForWrite("Levels/level9", ".json"), canonicalRoot + "/Levels/level9.json");
  EXPECT_EQ(Resources::ResolveForWrite("Levels/level9.json", ".json"),
            canonicalRoot + "/Levels/level9.json");
  for (const char* name : {"NoSuchFolder/level9", "out/level9", "../level9", "/tmp/level9",
                           "Levels/escape", "Levels/sub"}) {
    SCOPED_TRACE(name);
    LogCapture capture;
    // "Levels/escape" + ".txt" is a link and "Levels/sub" + ".txt" a folder: both refused.
    EXPECT_EQ(Resources::ResolveForWrite(name, ".txt"), std::nullopt);
    EXPECT_FALSE(capture.errors.empty());
  }
}

TEST_F(ResourcesTest, AtomicWriteReplacesWholeFile) {
  const std::string path = tmp / "out.json";
  ASSERT_TRUE(Resources::WriteFileAtomic(path, "first version, longer"));
  // Shorter than the first text, so a leftover tail would show. Length 7 keeps the NUL as part of
  // the data.
  ASSERT_TRUE(Resources::WriteFileAtomic(path, std::string("second\0", 7)));
  EXPECT_EQ(Resources::ReadFile(path), std::string("second\0", 7));
  for (const auto& entry : fs::directory_iterator(tmp.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
        << "temporary file left behind: " << entry.path();
  }

  LogCapture capture;
  // The parent folder is not created on demand, so the write fails.
  EXPECT_FALSE(Resources::WriteFileAtomic(tmp / "missing/out.json", "x"));
  EXPECT_FALSE(capture.errors.empty());
  EXPECT_EQ(Resources::ReadFile(tmp / "missing/out.json"), std::nullopt);
}

}  // namespace
}  // namespace zorbly
