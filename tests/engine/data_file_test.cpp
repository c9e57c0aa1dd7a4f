// Files from outside: only bounded regular files are read; deep JSON is refused before parsing.
#include "platform/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace brak {
namespace {

namespace fs = std::filesystem;

// Checks file reading against real files in a temporary folder, and the JSON depth limit against
// plain strings. A read gives a result that tests true and holds the text, or tests false and
// holds an error that names the path. The folder is made afresh before a test of the fixture and
// removed after it.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder. Tests
    // within one process share the path, so it is emptied before use.
    dir_ = fs::temp_directory_path() / ("brakkalor-datafile-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(DataFileTest, ReadsARegularFileAndALinkToOne) {
  const fs::path file = write("a.json", "{\"x\": 1}\n");
  fs::create_symlink(file, dir_ / "link.json");
  for (const fs::path& p : {file, dir_ / "link.json"}) {
    const FileText t = readDataFile(p);
    EXPECT_TRUE(t) << t.error;
    EXPECT_EQ(t.text, "{\"x\": 1}\n");
  }
}

TEST_F(DataFileTest, RefusesWhatIsNotABoundedRegularFile) {
  write("big", std::string(2048, 'x'));
  // A source without end, behind a link: the link's target has to be judged, not the link.
  fs::create_symlink("/dev/zero", dir_ / "zero");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder");
  struct Case {
    std::string name;
    std::size_t cap;
    std::string says;
  } cases[] = {
      {"missing", kMaxDataFileBytes, "no such file"},
      {"folder", kMaxDataFileBytes, "is a folder"},
      {"zero", kMaxDataFileBytes, "not a regular file"},
      {"fifo", kMaxDataFileBytes, "not a regular file"},  // and no writer: must not block
      {"big", 1024, "larger than"},
  };
  // The 2048 bytes of "big" exceed its own cap of 1024. A refused read must also leave no partial
  // text behind.
  for (const Case& c : cases) {
    const FileText t = readDataFile(dir_ / c.name, c.cap);
    EXPECT_FALSE(t) << c.name;
    EXPECT_NE(t.error.find(c.says), std::string::npos) << c.name << ": " << t.error;
    EXPECT_NE(t.error.find((dir_ / c.name).string()), std::string::npos) << t.error;
    EXPECT_TRUE(t.text.empty());
  }
}

TEST(JsonDepth, CountsListsAndObjectsOutsideStrings) {
  // The pair fixes the limit at exactly 64 open brackets. Forty of one kind and forty of the other
  // make 80, which is refused although neither kind alone passes 64.
  const std::string deep64 = std::string(64, '[') + std::string(64, ']');
  const std::string deep65 = std::string(65, '[') + std::string(65, ']');
  struct Case {
    std::string text;
    bool within;
  } cases[] = {
      {"", true},
      {"{\"a\": [1, {\"b\": []}]}", true},
      {deep64, true},
      {deep65, false},
      {"{\"a\": \"" + std::string(200, '[') + "\"}", true},  // brackets inside a string
      {"[\"\\\"" + std::string(100, '{') + "\"]", true},     // an escaped quote keeps the string open
      {std::string(150000, '['), false},                     // never closed
      {std::string(40, '{') + std::string(40, '['), false},  // both kinds count
  };
  for (const Case& c : cases) EXPECT_EQ(jsonDepthWithin(c.text), c.within) << c.text.substr(0, 80);
}

}  // namespace
}  // namespace brak
