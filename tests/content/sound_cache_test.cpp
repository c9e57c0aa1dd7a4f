// The window's sound cache: clips made once and read back bit for bit; a broken file is found,
// logged once and written again; a folder that cannot be written leaves the clips playable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "backends/desktop/save_path.h"
#include "content/sound_cache.h"
#include "content/sounds.h"
#include "platform/log.h"
#include "support/log_capture.h"

namespace brak::content {
namespace {

namespace fs = std::filesystem;

using test::LogCapture;

// Runs makeSoundsCached against a real folder on disk, and checks cacheDirFor as a plain mapping
// from two strings to a path. dir_ is built from the process id and the test's name and is cleared
// before and after, so the first cached call in a test finds no cache file. Every bank that a test
// checks goes through expectSynthesised, while the SoundCacheUse value tells which route produced
// it: Made, Read or Replaced. The order of calls matters, because a Read needs an earlier call
// that wrote the file.
class SoundCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("brakkalor-sound-cache-" + std::to_string(::getpid()) + "-" + info->name());
    // A killed run can leave its folder behind and process ids are reused, so old files are
    // cleared first. A folder that does not exist is no error here.
    fs::remove_all(dir_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return soundCacheFile(dir_, kSoundSynthVersion); }

  // Every clip equals the synthesised one: name, rate, length and each sample's bits.
  static void expectSynthesised(const SoundBank& got) {
    // Static, so the reference bank is synthesised once per process and shared by later calls.
    static const SoundBank want = makeSounds(true);
    const auto a = got.all(), b = want.all();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k]->name, b[k]->name);
      EXPECT_EQ(a[k]->sampleRate, b[k]->sampleRate) << b[k]->name;
      EXPECT_EQ(a[k]->length, b[k]->length) << b[k]->name;
      ASSERT_EQ(a[k]->samples.size(), b[k]->samples.size()) << b[k]->name;
      // Compares bits, not values: 0.0f and -0.0f would count as different. The size check above
      // keeps the read inside both buffers.
      EXPECT_EQ(0, std::memcmp(a[k]->samples.data(), b[k]->samples.data(), 4 * a[k]->samples.size()))
          << b[k]->name;
    }
  }

  fs::path dir_;
};

TEST_F(SoundCacheTest, MadeOnceThenReadBackBitForBit) {
  LogCapture log;
  SoundCacheUse use{};
  expectSynthesised(makeSoundsCached(dir_, &use));
  EXPECT_EQ(use, SoundCacheUse::Made);
  ASSERT_TRUE(fs::is_regular_file(file()));
  expectSynthesised(makeSoundsCached(dir_, &use));
  EXPECT_EQ(use, SoundCacheUse::Read);
  // Neither a missing file nor a good one is worth a log line.
  EXPECT_TRUE(log.lines.empty());
}

// Each way a cache file can be spoiled (a crash mid write, a bad disk, another program): found,
// one line logged, the clips synthesised and the file made whole again.
TEST_F(SoundCacheTest, ABrokenFileIsLoggedOnceAndWrittenAgain) {
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto put = [](const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
  };
  const struct {
    const char* what;
    std::function<std::string(std::string)> spoil;
  } cases[] = {
      {"cut short", [](std::string s) { return s.substr(0, s.size() - 1000); }},
      {"empty", [](std::string) { return std::string(); }},
      {"a sample byte flipped",
       [](std::string s) {
         // One bit changes and the length stays the same, so a check of the size alone would miss
         // it.
         s[s.size() / 2] = static_cast<char>(s[s.size() / 2] ^ 0x10);
         return s;
       }},
      {"the header overwritten",
       [](std::string s) {
         s.replace(0, 8, "RIFFWAVE");
         return s;
       }},
      {"the checksum overwritten",
       [](std::string s) {
         // XOR with a non-zero mask is sure to change the byte; a fixed value might equal what was
         // there.
         s[s.size() - 1] = static_cast<char>(s[s.size() - 1] ^ 0x01);
         return s;
       }},
      {"bytes added at the end", [](std::string s) { return s + "more"; }},
  };
  SoundCacheUse use{};
  makeSoundsCached(dir_, &use);
  ASSERT_EQ(use, SoundCacheUse::Made);
  // Each case spoils this untouched copy, so damage does not add up from one case to the next.
  const std::string whole = bytes(file());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(file(), c.spoil(whole));
    {
      // A fresh capture for each case, so the count of one covers this call alone.
      LogCapture log;
      expectSynthesised(makeSoundsCached(dir_, &use));
      EXPECT_EQ(use, SoundCacheUse::Replaced);
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find("is broken"), std::string::npos) << log.lines[0];
    }
    EXPECT_EQ(bytes(file()), whole);
    makeSoundsCached(dir_, &use);
    EXPECT_EQ(use, SoundCacheUse::Read);
  }
}

TEST_F(SoundCacheTest, AFolderThatCannotBeWrittenLeavesTheClipsPlayable) {
  fs::create_directories(dir_);
  // A plain file stands where a parent folder is needed. That fails even for root, which
  // permission bits would not stop.
  std::ofstream(dir_ / "plain-file") << "x";
  LogCapture log;
  SoundCacheUse use{};
  expectSynthesised(makeSoundsCached(dir_ / "plain-file" / "brakkalor", &use));
  EXPECT_EQ(use, SoundCacheUse::Made);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cannot be kept"), std::string::npos) << log.lines[0];
}

TEST_F(SoundCacheTest, FilesOfOtherVersionsAreRemovedAndOthersKept) {
  fs::create_directories(dir_);
  // A higher version number, so files are removed for being different, not for being older.
  const fs::path old = soundCacheFile(dir_, kSoundSynthVersion + 1);
  std::ofstream(old) << "older or newer";
  std::ofstream(dir_ / "notes.txt") << "someone else's";
  makeSoundsCached(dir_);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(dir_ / "notes.txt"));
  EXPECT_TRUE(fs::exists(file()));
}

TEST(SoundCacheDirTest, FollowsTheXdgRule) {
  // A relative XDG value counts as unset: "relative" with home "/h" gives "/h/.cache/brakkalor".
  // When home is no absolute path either, the result is a folder under the current directory.
  const struct {
    const char* xdg;
    const char* home;
    const char* want;
  } cases[] = {
      {"/c", "/h", "/c/brakkalor"},
      {nullptr, "/h", "/h/.cache/brakkalor"},
      {"", "/h", "/h/.cache/brakkalor"},
      {"relative", "/h", "/h/.cache/brakkalor"},
      {nullptr, nullptr, "./brakkalor-cache"},
      {"rel", "rel_home", "./brakkalor-cache"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cacheDirFor(c.xdg, c.home), c.want)
        << "XDG_CACHE_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
}

}  // namespace
}  // namespace brak::content
