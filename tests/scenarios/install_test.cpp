// The installed game: `cmake --install` into a scratch prefix gives a game that starts headless
// from there on the data installed beside it (never the source tree's), still does after the
// prefix moves, and says where it looked when that data is gone. Also --version and --help.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/version.h"
#include "scenarios/game_process.h"

namespace brak::test {
namespace {

namespace fs = std::filesystem;

// The width and height that a PNG file's header gives, or {0, 0} when it is no PNG.
std::pair<std::uint32_t, std::uint32_t> installTestPngSize(const fs::path& file) {
  const std::string bytes = readText(file);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  const auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix = dir.path() / "prefix";
    const GameRun install =
        runProgram(dir, BRAKKALOR_CMAKE, {"--install", BRAKKALOR_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
  }
  // Starts the installed game headless for 60 frames with no --save and no --data: its save goes
  // under XDG_DATA_HOME, its data is found from where it lies.
  GameRun start(const fs::path& root) {
    return runProgram(dir, (root / "bin/brakkalor").string(), {"--headless", "--frames", "60"}, {},
                      {"XDG_DATA_HOME=" + (dir / "xdg")});
  }
  ScratchDir dir;
  fs::path prefix;
};

TEST_F(InstalledGame, StartsHeadlessOnTheDataInstalledBesideIt) {
  const GameRun run = start(prefix);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out).at("frames"), 60);
  const std::string want = "brakkalor: data from " + (prefix / "share/brakkalor/data").string() + "\n";
  EXPECT_NE(run.err.find(want), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(BRAKKALOR_DATA), std::string::npos) << "read the source tree:\n" << run.err;
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "xdg/brakkalor/saved_state.db"));
  // Every data file is installed as it is in the source tree.
  for (const auto& e : fs::recursive_directory_iterator(BRAKKALOR_DATA)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), BRAKKALOR_DATA);
    EXPECT_EQ(readText(prefix / "share/brakkalor/data" / rel), readText(e.path())) << rel;
  }
}

TEST_F(InstalledGame, AMovedPrefixStillFindsItsData) {
  const fs::path moved = dir.path() / "elsewhere";
  fs::rename(prefix, moved);
  const GameRun run = start(moved);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("data from " + (moved / "share/brakkalor/data").string()), std::string::npos)
      << run.err;
}

TEST_F(InstalledGame, WithoutItsDataItNamesTheInstalledFolderNotTheSourceTree) {
  fs::remove_all(prefix / "share/brakkalor/data");
  const GameRun run = start(prefix);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find((prefix / "share/brakkalor/data/catalogue.json").string()), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find(BRAKKALOR_DATA), std::string::npos) << run.err;
}

TEST_F(InstalledGame, HasItsDesktopEntryMetainfoManualAndAnIconOfEveryHicolorSize) {
  const std::string id = "org.brakkalor.Brakkalor";
  const std::vector<std::string> files{"share/applications/" + id + ".desktop",
                                       "share/metainfo/" + id + ".metainfo.xml",
                                       "share/icons/hicolor/scalable/apps/" + id + ".svg",
                                       "share/man/man6/brakkalor.6.gz",
                                       "share/doc/brakkalor/copyright",
                                       "share/doc/brakkalor/changelog.gz"};
  for (const std::string& f : files) {
    std::error_code ec;
    EXPECT_GT(fs::file_size(prefix / f, ec), 0u) << f;
    EXPECT_FALSE(ec) << f << ": " << ec.message();
  }
  const std::string desktop = readText(prefix / ("share/applications/" + id + ".desktop"));
  EXPECT_NE(desktop.find("\nExec=brakkalor\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=" + id + "\n"), std::string::npos) << desktop;
  const std::string metainfo = readText(prefix / ("share/metainfo/" + id + ".metainfo.xml"));
  EXPECT_NE(metainfo.find("<release version=\"" + std::string(kGameVersion) + "\""), std::string::npos);
  for (std::uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
    const std::string s = std::to_string(size);
    const auto [w, h] =
        installTestPngSize(prefix / ("share/icons/hicolor/" + s + "x" + s + "/apps/" + id + ".png"));
    EXPECT_EQ(w, size) << s;
    EXPECT_EQ(h, size) << s;
  }
}

TEST(CommandLine, VersionPrintsTheReleaseAndTheRulesVersion) {
  ScratchDir dir;
  const std::vector<std::vector<std::string>> cases{{"--version"}, {"--headless", "--version"}};
  for (const auto& args : cases) {
    const GameRun run = runGame(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "brakkalor " + std::string(kGameVersion) + " (game rules " +
                           std::to_string(kGameRulesVersion) + ")\n");
  }
}

// Every option of the headless contract, each on a line of its own in the help.
TEST(CommandLine, HelpListsEveryOptionOnALineOfItsOwn) {
  ScratchDir dir;
  for (const char* flag : {"--help", "-h"}) {
    const GameRun run = runGame(dir, {flag});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string option :
         {"--headless", "--save PATH", "--seed N", "--scene NAME", "--frames N", "--dt S", "--data DIR",
          "--input FILE", "--trace FILE", "--screenshot FILE@FRAME", "--width W", "--height H",
          "--clock TICKS", "--native-layer CMD", "--autopilot", "--verbose", "--log FILE", "--version",
          "-h,--help"}) {
      std::size_t lines = 0;
      std::istringstream in(run.out);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("  " + option + " ", 0) == 0) ++lines;
      EXPECT_EQ(lines, 1u) << option << " in:\n" << run.out;
    }
  }
}

}  // namespace
}  // namespace brak::test
