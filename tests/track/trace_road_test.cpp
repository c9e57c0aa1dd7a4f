// The "road" section of the headless trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/trace_sections.h"
#include "track/spawner_fixture.h"

namespace brak::test {
namespace {

using RoadTrace = SpawnerTest;

// Parses each line as its own JSON document. A malformed or empty line makes parse throw, which
// fails the test; a file that can't be opened gives an empty list, which the caller's size
// assertion catches.
std::vector<nlohmann::json> readLines(const std::filesystem::path& p) {
  std::vector<nlohmann::json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST_F(RoadTrace, ReportsTheRingOnlyWhileASpawnerExists) {
  // The seed and the fixture's address go into the name so that test processes running side by
  // side are unlikely to share a file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("trace_road_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".jsonl");
  {
    // Scoped so that the writer is destroyed before the file is read back and removed.
    TraceWriter trace;
    ASSERT_TRUE(trace.open(path.string()));
    addRoadSection(trace);
    trace.write(0, world(), {});  // no level yet
    start();
    driveTo(206);
    trace.write(1, world(), {});
  }
  const auto lines = readLines(path);
  std::filesystem::remove(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FALSE(lines[0].contains("road"));
  const auto& road = lines[1].at("road");
  EXPECT_FLOAT_EQ(road.at("z").get<float>(), 206);
  EXPECT_FLOAT_EQ(road.at("begin").get<float>(), 230);
  EXPECT_EQ(road.at("current").get<int>(), 1);
  EXPECT_EQ(road.at("next").get<int>(), spawner->nextRoad);
  EXPECT_EQ(road.at("nextTag").get<std::string>(),
            spawner->roads[static_cast<std::size_t>(spawner->nextRoad)].road->tag());
}

}  // namespace
}  // namespace brak::test
