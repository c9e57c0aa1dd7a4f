// --screenshot FILE@FRAME on the whole game, headless: a PNG of the virtual screen's size for
// every request, exit 2 on a malformed request, exit 1 when a picture could not be written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

struct PngSize {
  // The sizes stay 0 while ok is false, so comparing them with a real size fails even where ok is
  // not checked.
  std::uint32_t width = 0, height = 0;
  bool ok = false;
};

// Width and height from the PNG signature and IHDR chunk.
PngSize pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, the chunk type at 12, the
  // width at 16 and the height at 20.
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  PngSize s;
  // A missing or shorter file makes the read fail and gives ok = false, just as a wrong signature
  // does.
  if (!in || h[0] != 0x89 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G' || h[12] != 'I' || h[13] != 'H')
    return s;
  // PNG stores numbers high byte first: 00 00 05 00 gives 5 << 8 = 1280. Casting before the shift
  // keeps a byte of 128 or more out of an int's sign bit.
  auto be = [&](int i) {
    return static_cast<std::uint32_t>(h[i]) << 24 | static_cast<std::uint32_t>(h[i + 1]) << 16 |
           static_cast<std::uint32_t>(h[i + 2]) << 8 | static_cast<std::uint32_t>(h[i + 3]);
  };
  s.width = be(16);
  s.height = be(20);
  s.ok = true;
  return s;
}

TEST(Screenshot, EveryRequestGivesAPictureOfTheVirtualScreen) {
  ScratchDir dir;
  const GameRun r = runGame(dir, {"--headless", "--save", ":memory:", "--frames", "12", "--screenshot",
                                  dir / "a.png@3", "--screenshot", dir / "b.png@11"});
  // This has to come before the status check, or a machine without offscreen GL would fail here
  // and not skip.
  if (r.err.find("no screenshots") != std::string::npos) GTEST_SKIP() << "no offscreen GL here: " << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"a.png", "b.png"}) {
    const PngSize s = pngSize(dir / f);
    ASSERT_TRUE(s.ok) << f;
    EXPECT_EQ(s.width, 1280u);
    EXPECT_EQ(s.height, 720u);
  }
  // The picture follows --width and --height; 640x360 is not scaled up to 1280x720.
  const GameRun small = runGame(dir, {"--headless", "--save", ":memory:", "--frames", "2", "--width", "640",
                                      "--height", "360", "--screenshot", dir / "c.png@1"});
  ASSERT_EQ(small.status, 0) << small.err;
  const PngSize c = pngSize(dir / "c.png");
  EXPECT_EQ(c.width, 640u);
  EXPECT_EQ(c.height, 360u);
}

TEST(Screenshot, MalformedRequestsStopWithStatus2) {
  ScratchDir dir;
  // In order: no @, no frame after it, no file before it, a frame that is not a number, a negative
  // frame.
  for (const std::string& bad : {std::string("shot.png"), std::string("shot.png@"), std::string("@5"),
                                 std::string("shot.png@x1"), std::string("shot.png@-3")}) {
    const GameRun r =
        runGame(dir, {"--headless", "--save", ":memory:", "--frames", "2", "--screenshot", bad});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("FILE@FRAME"), std::string::npos) << bad << ": " << r.err;
  }
}

TEST(Screenshot, APictureThatCannotBeMadeIsAFailure) {
  ScratchDir dir;
  // A frame the run never reaches, and a folder that does not exist.
  const GameRun late =
      runGame(dir, {"--headless", "--save", ":memory:", "--frames", "5", "--screenshot", dir / "late.png@9"});
  if (late.err.find("no screenshots") != std::string::npos)
    GTEST_SKIP() << "no offscreen GL here: " << late.err;
  // The run ends after 5 frames, so the request for frame 9 is still open and turns the status
  // into 1.
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.err.find("ended before frame 9"), std::string::npos) << late.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "late.png"));
  const GameRun nowhere = runGame(dir, {"--headless", "--save", ":memory:", "--frames", "3", "--screenshot",
                                        dir / "no/such/dir/x.png@1"});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.err.find("could not write"), std::string::npos) << nowhere.err;
  // The picture fails at frame 1, yet the count reaches 3; the failure shows in the status and in
  // err.
  EXPECT_NE(nowhere.out.find("\"frames\":3"), std::string::npos) << "the run goes on after a failed picture";
}

}  // namespace
}  // namespace brak::test
