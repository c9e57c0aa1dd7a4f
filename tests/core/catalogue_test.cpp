// The car catalogue and the quest list: the game's own data loads and has the structure the
// screens rely on, and each kind of broken file is refused with a message naming file and entry.
#include "core/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace brak {
namespace {

using nlohmann::json;

// --- the game's data ---

const GameData& realData() {
  // The static is filled once, by the first test that asks. If loading fails, the failure is
  // recorded in that test alone, and later tests get an empty GameData, so their own checks fail
  // without the loader's message.
  static const GameData data = [] {
    Loaded<GameData> loaded = loadGameData(BRAKKALOR_DATA);
    if (!loaded) ADD_FAILURE() << loaded.error;
    return loaded ? std::move(*loaded.value) : GameData{};
  }();
  return data;
}

// Loads the files again rather than through realData(), so the loader's message shows here
// whichever test runs first.
TEST(RealData, LoadsWithoutError) {
  Loaded<GameData> loaded = loadGameData(BRAKKALOR_DATA);
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_TRUE(loaded.error.empty());
}

// Pins the totals of the shipped data. Adding a car means changing the 31s here and in the tests
// below, and the 33, which is one display name for each car plus the magnet and the shield.
TEST(RealData, CatalogueShape) {
  const Catalogue& c = realData().catalogue;
  ASSERT_EQ(c.size(), 31);
  ASSERT_EQ(c.displayNames.size(), 33u);
  EXPECT_EQ(c.magnetEntry(), 31);
  EXPECT_EQ(c.shieldEntry(), 32);
  EXPECT_EQ(c.groupOf(0), CarGroup::Start);
  // The group counts are running ends, not sizes: epicCount() is 31, the whole catalogue, just as
  // the small catalogue further down gives 3, 4 and 5 for groups of two, one and one.
  EXPECT_EQ(c.epicCount(), 31);
  // Ends are exclusive. Car 0 is the start car, commons run from 1 up to endCommon, rares from
  // there up to endRare, and epics up to endEpic. The strict signs keep the rare and epic groups
  // from being empty.
  EXPECT_TRUE(1 <= c.endCommon && c.endCommon < c.endRare && c.endRare < c.endEpic);
  EXPECT_EQ(c.carGroupsCount(), (std::array<int, 2>{c.endCommon, c.endRare}));
  EXPECT_EQ(c.carGroupCount(), (std::array<int, 3>{c.commonCount(), c.rareCount(), c.epicCount()}));

  // The set drops repeats, so its size falls below 31 as soon as two cars share a name.
  std::set<std::string> names;
  for (const LevelSettings& car : c.cars) names.insert(car.carName);
  EXPECT_EQ(names.size(), 31u) << "car names must be distinct";
}

TEST(RealData, EveryGroupEndsWithItsVideoCars) {
  const Catalogue& c = realData().catalogue;
  ASSERT_EQ(c.adsPurchaseCarNumbers.size(), 31u);
  ASSERT_EQ(c.adsPurchaseTarget.size(), 31u);
  // Half-open index ranges of the common, rare and epic groups. Car 0 belongs to none of them and
  // gets its own check after the loop.
  const std::pair<int, int> groups[] = {{1, c.endCommon}, {c.endCommon, c.endRare}, {c.endRare, c.endEpic}};
  for (auto [begin, end] : groups) {
    ASSERT_LT(begin, end);
    // The last car of each group must be a video car, so every group has at least one.
    EXPECT_TRUE(c.adsPurchaseCarNumbers[static_cast<std::size_t>(end - 1)]) << "group ending at " << end;
    // Once a video car has been seen, the rest of the group must be video cars too. Flags of
    // false, true, false fail at the third car.
    bool seenVideo = false;
    for (int i = begin; i < end; ++i) {
      const bool video = c.adsPurchaseCarNumbers[static_cast<std::size_t>(i)];
      EXPECT_FALSE(seenVideo && !video) << "car " << i << " follows a video car";
      seenVideo = seenVideo || video;
      // The flag and the target must agree: a video car has a target above 0, and any other car
      // has 0.
      EXPECT_EQ(video, c.adsPurchaseTarget[static_cast<std::size_t>(i)] > 0) << "car " << i;
    }
  }
  EXPECT_FALSE(c.adsPurchaseCarNumbers[0]);
  const std::array<int, 2> ads = c.adsCarCount();
  EXPECT_GE(ads[0], 1);
  EXPECT_GE(ads[1], 1);
  // endCommon - 1 is the size of the common group, as car 0 is not part of it. The strict
  // comparison leaves at least one common car that is not a video car. The small catalogue shows
  // the sum: an end of 3 gives two commons, one of them a video car, and 1 < 2.
  EXPECT_LT(ads[0], c.endCommon - 1) << "the roulette must still find common cars";
  EXPECT_LT(ads[1], c.endRare - c.endCommon) << "the roulette must still find rare cars";
}

// Gathers the levels of all cars in one set and looks for at least one car that pairs each themed
// obstacle with its level.
TEST(RealData, EveryLevelIsReachedAndThemedObstaclesFitTheirLevels) {
  const Catalogue& c = realData().catalogue;
  std::set<Levels> reached;
  bool zombieCar = false;
  bool snowmanCar = false;
  auto has = [](const std::vector<std::string>& v, std::string_view s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (const LevelSettings& car : c.cars) {
    // A list of two levels or none is refused by the parser as well; the NoLevels and TwoLevels
    // cases below pin its messages.
    EXPECT_TRUE(car.level.size() == 1 || car.level.size() >= 3) << car.carName;
    reached.insert(car.level.begin(), car.level.end());
    auto goesTo = [&](Levels l) {
      return std::find(car.level.begin(), car.level.end(), l) != car.level.end();
    };
    // Both halves must hold for the same car. A zombie obstacle on one car and Zombieland on
    // another do not count.
    zombieCar = zombieCar || (has(car.obstacles, "obstacle/zombie") && goesTo(Levels::Zombieland));
    snowmanCar = snowmanCar || (has(car.obstacles, "obstacle/snowman") && goesTo(Levels::RusWinter));
  }
  // The set keeps each level once, so this size is reached only when kLevelCount different levels
  // are named by the cars together.
  EXPECT_EQ(reached.size(), static_cast<std::size_t>(kLevelCount));
  EXPECT_TRUE(zombieCar);
  EXPECT_TRUE(snowmanCar);
}

TEST(RealData, TrackFlagsVary) {
  const Catalogue& c = realData().catalogue;
  int withPowerUps = 0;
  int without360 = 0;
  int withoutSlalom = 0;
  for (const LevelSettings& car : c.cars) {
    // The condition is the whole of hasShield && hasHiding, so only a car with both power-ups adds
    // one.
    withPowerUps += car.hasShield && car.hasHiding ? 1 : 0;
    without360 += car.has360 ? 0 : 1;
    withoutSlalom += car.hasJymkhana ? 0 : 1;
  }
  EXPECT_GT(withPowerUps, 0);
  // Together with the line above: some cars have both power-ups, and not all of them do. The two
  // counts after it need only one car without the feature.
  EXPECT_LT(withPowerUps, c.size());
  EXPECT_GT(without360, 0);
  EXPECT_GT(withoutSlalom, 0);
}

// Checks the two files against each other: the quests must cover every car of the catalogue, and
// between them use every type and both durations.
TEST(RealData, EveryCarHasFiveQuestsAndAllKindsOccur) {
  const GameData& d = realData();
  for (int car = 0; car < d.catalogue.size(); ++car) {
    int available = 0;
    for (const QuestInfo& q : d.quests) available += q.refersTo(car) ? 1 : 0;
    // Five is the parser's own minimum, as the CarWithFourQuests case shows.
    EXPECT_GE(available, 5) << "car " << car;
  }
  std::set<QuestInfo::Type> types;
  std::set<QuestDuration> durations;
  std::set<std::string> tags;
  for (const QuestInfo& q : d.quests) {
    types.insert(q.type);
    durations.insert(q.questDuration);
    tags.insert(q.tag);
    // carRefers holds one flag per car, so its length must follow the catalogue and not the number
    // of cars the quest names.
    EXPECT_EQ(q.carRefers.size(), 31u) << q.tag;
  }
  EXPECT_EQ(types.size(), questTypes().size());
  EXPECT_EQ(durations.size(), 2u);
  // Equal sizes mean that no two quests share a tag.
  EXPECT_EQ(tags.size(), d.quests.size());
}

// --- broken catalogues ---

json carJson(std::string name, std::string group) {
  // A complete, valid car entry. The inner braces around a single text make a JSON list of one, as
  // roads, obstacles and level must be lists. City accepts the single obstacle template, so a case
  // can break a template count by changing the level alone.
  return json{{"carName", name},
              {"group", group},
              {"engineType", "L4"},
              {"colour", "#336699"},
              {"carTemplate", "car/" + name},
              {"fadePanel", "fade/" + name},
              {"roads", {"road/city-a"}},
              {"obstacles", {"obstacle/cone"}},
              {"pillarLeft", "pillar/city-left"},
              {"pillarRight", "pillar/city-right"},
              {"turn360", "pickup/turn360"},
              {"shield", "pickup/shield"},
              {"hideObstaclesPowerUp", "pickup/hide"},
              {"has360", true},
              {"hasJymkhana", true},
              {"hasShield", true},
              {"hasHiding", false},
              {"level", {"City"}}};
}

// Five cars: 0 start; 1, 2 common (2 a video car); 3 rare; 4 epic.
json smallCatalogue() {
  // The order matters: the broken cases below reach cars by index and expect these names in the
  // messages. Car 2 can carry the video target because it is the last of the commons.
  json cars = json::array({carJson("Alpha", "start"), carJson("Beta", "common"), carJson("Gamma", "common"),
                           carJson("Delta", "rare"), carJson("Epsilon", "epic")});
  cars[2]["videoTarget"] = 3;
  // Ends are exclusive: common 3 covers cars 1 and 2, rare 4 covers car 3, epic 5 covers car 4.
  // The display names are the five cars in order, then the magnet and the shield, seven in all.
  return json{{"groupEnds", {{"common", 3}, {"rare", 4}, {"epic", 5}}},
              {"cars", cars},
              {"displayNames", {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Magnet", "Shield"}}};
}

// Proves that the unbroken base passes. Without that, a refusal in BrokenCatalogue could come from
// the base and not from the change a case makes.
TEST(CatalogueFile, SmallCatalogueLoadsWithItsGroupForms) {
  Loaded<Catalogue> c = parseCatalogue(smallCatalogue().dump(), "small.json");
  ASSERT_TRUE(c) << c.error;
  // Two forms of the same ends: carGroupsCount() gives only common and rare, carGroupCount() gives
  // epic as well.
  EXPECT_EQ(c.value->carGroupsCount(), (std::array<int, 2>{3, 4}));
  EXPECT_EQ(c.value->carGroupCount(), (std::array<int, 3>{3, 4, 5}));
  // Video cars among the commons and the rares: car 2 is the one common, and the single rare has
  // no target.
  EXPECT_EQ(c.value->adsCarCount(), (std::array<int, 2>{1, 0}));
  EXPECT_EQ(c.value->adsPurchaseCarNumbers, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(c.value->adsPurchaseTarget, (std::vector<std::int32_t>{0, 0, 3, 0, 0}));
  // The text "#336699" is read as hexadecimal red, green and blue, with red in the highest byte.
  EXPECT_EQ(c.value->extras[0].colour, 0x336699u);
  EXPECT_EQ(c.value->cars[1].roads, (std::vector<std::string>{"road/city-a"}));
}

// Cars whose obstacle templates fit every level they drive: a one-template tractor car on
// Farmland, six templates on Desert, seven collect-mode kinds in their order.
TEST(CatalogueFile, ObstacleTemplatesThatFitTheirLevelsLoad) {
  // One template is enough for Farmland with the tractor, while FarmlandNeedsOneOrThree below
  // shows that two are refused.
  json j = smallCatalogue();
  j["cars"][1]["level"] = {"Farmland"};
  j["cars"][1]["obstacles"] = {"obstacle/tractor"};
  // One obstacle list serves all the levels of a car, so it must meet the largest need: Desert
  // asks for six, Port and AuBeach for four each.
  j["cars"][2]["level"] = {"Desert", "Port", "AuBeach"};
  j["cars"][2]["obstacles"] = {"obstacle/cactus",  "obstacle/rock", "obstacle/barrel",
                               "obstacle/boulder", "obstacle/tyre", "obstacle/crate"};
  // Zombieland sets the need here with seven, which also covers Desert and Port. The order counts:
  // the runner stands at index 2, a place where CollectKindsInOrder shows that a kind to collect
  // is required.
  j["cars"][3]["level"] = {"Zombieland", "Desert", "Port"};
  j["cars"][3]["obstacles"] = {"obstacle/zombie", "obstacle/brute", "obstacle/runner", "obstacle/wreck",
                               "obstacle/barrel", "obstacle/tyre",  "obstacle/crate"};
  Loaded<Catalogue> c = parseCatalogue(j.dump(), "small.json");
  EXPECT_TRUE(c) << c.error;
}

// One way to spoil a valid document. breakIt edits the JSON in place, and entry and phrase say
// what the message must hold. An empty entry means the fault belongs to the file as a whole. The
// catalogue and quest suites share this type.
struct BadCase {
  const char* name;
  std::function<void(json&)> breakIt;
  std::string entry;   // the message starts with "<file>: <entry>: "
  std::string phrase;  // and says what is wrong
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BrokenCatalogue : public testing::TestWithParam<BadCase> {};

// Runs once for each BadCase: builds the valid catalogue anew, spoils it, and parses its text as
// if it came from the named file. The name is only a label for the message; nothing is read from
// disk.
TEST_P(BrokenCatalogue, IsRefusedWithAMessageNamingFileAndEntry) {
  const BadCase& bad = GetParam();
  json j = smallCatalogue();
  bad.breakIt(j);
  Loaded<Catalogue> c = parseCatalogue(j.dump(), "data/catalogue.json");
  ASSERT_FALSE(c);
  // The parentheses are needed: + binds tighter than ?:, so without them the joined text would
  // become the condition.
  const std::string prefix = "data/catalogue.json: " + (bad.entry.empty() ? "" : bad.entry + ": ");
  // rfind with position 0 can match only at the start, so this tests that the message begins with
  // the prefix. The phrase may stand anywhere in it.
  EXPECT_EQ(c.error.rfind(prefix, 0), 0u) << c.error;
  EXPECT_NE(c.error.find(bad.phrase), std::string::npos) << c.error;
}

// The lambda at the end turns each case's name into part of the test name, so names must be unique
// within the suite and hold only characters that GoogleTest accepts there, with no blanks or
// dashes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BrokenCatalogue,
    testing::Values(
        BadCase{"NotAnObject", [](json& j) { j = json::array(); }, "", "must be an object, not a list"},
        BadCase{"MissingCars", [](json& j) { j.erase("cars"); }, "", "missing field \"cars\""},
        BadCase{"NoCars", [](json& j) { j["cars"] = json::array(); }, "", "the car list is empty"},
        BadCase{"MissingField", [](json& j) { j["cars"][1].erase("obstacles"); }, "car 1 (\"Beta\")",
                "missing field \"obstacles\""},
        BadCase{"WrongTypeBool", [](json& j) { j["cars"][1]["has360"] = "yes"; }, "car 1 (\"Beta\")",
                "field \"has360\" must be true or false, not text \"yes\""},
        BadCase{"WrongTypeList", [](json& j) { j["cars"][3]["roads"] = "road/city-a"; }, "car 3 (\"Delta\")",
                "field \"roads\" must be a list"},
        BadCase{"WrongTypeEnds", [](json& j) { j["groupEnds"]["rare"] = 4.5; }, "groupEnds",
                "field \"rare\" must be a whole number, not the number 4.5"},
        BadCase{"UnknownField", [](json& j) { j["cars"][2]["has306"] = true; }, "car 2 (\"Gamma\")",
                "unknown field \"has306\""},
        BadCase{"DuplicateName", [](json& j) { j["cars"][3]["carName"] = "Beta"; }, "car 3 (\"Beta\")",
                "carName is already used by car 1"},
        BadCase{"EmptyName", [](json& j) { j["cars"][2]["carName"] = ""; }, "car 2",
                "field \"carName\" is empty"},
        BadCase{"NoLevels", [](json& j) { j["cars"][1]["level"] = json::array(); }, "car 1 (\"Beta\")",
                "level list has 0 entries; it needs 1 or at least 3"},
        BadCase{"TwoLevels",
                [](json& j) {
                  // Port would also want four obstacle templates where this car has one, so the
                  // case expects the length of the level list to be what is reported.
                  j["cars"][4]["level"] = {"City", "Port"};
                },
                "car 4 (\"Epsilon\")", "level list has 2 entries; it needs 1 or at least 3"},
        BadCase{"UnknownLevel",
                [](json& j) {
                  // Three entries satisfy the length rule, which leaves the unknown name to be
                  // reported.
                  j["cars"][1]["level"] = {"City", "Moon", "Port"};
                },
                "car 1 (\"Beta\")", "unknown level \"Moon\""},
        BadCase{"RepeatedLevel",
                [](json& j) {
                  // Three entries again, but only two different levels: a repeat must not help a
                  // list reach the minimum.
                  j["cars"][1]["level"] = {"City", "Port", "City"};
                },
                "car 1 (\"Beta\")", "names \"City\" twice"},
        BadCase{"TemplateOfWrongKind", [](json& j) { j["cars"][1]["carTemplate"] = "road/Beta"; },
                "car 1 (\"Beta\")", "must start with \"car/\""},
        BadCase{"BadColour", [](json& j) { j["cars"][1]["colour"] = "blue"; }, "car 1 (\"Beta\")",
                "it must be \"#RRGGBB\""},
        BadCase{"UnknownEngine", [](json& j) { j["cars"][1]["engineType"] = "W12"; }, "car 1 (\"Beta\")",
                "unknown engineType \"W12\""},
        BadCase{"EndsOutOfOrder",
                [](json& j) {
                  // Epic stays at 5, the number of cars, so only the order of common and rare is
                  // wrong.
                  j["groupEnds"] = {{"common", 4}, {"rare", 3}, {"epic", 5}};
                },
                "groupEnds", "are out of order"},
        BadCase{"EpicEndIsNotCarCount", [](json& j) { j["groupEnds"]["epic"] = 6; }, "groupEnds",
                "epic = 5 (the number of cars)"},
        BadCase{"CommonEndZero",
                [](json& j) {
                  // These ends do rise, but a common end of 0 would leave no room for the starting
                  // car, which sits before the commons at index 0.
                  j["groupEnds"] = {{"common", 0}, {"rare", 4}, {"epic", 5}};
                },
                "groupEnds", "are out of order"},
        BadCase{"GroupDisagreesWithEnds", [](json& j) { j["groupEnds"]["common"] = 2; }, "car 2 (\"Gamma\")",
                "group is \"common\" but groupEnds put it in the rare group (rare cars are 2 to 3)"},
        BadCase{"UnknownGroup", [](json& j) { j["cars"][4]["group"] = "legendary"; }, "car 4 (\"Epsilon\")",
                "unknown group \"legendary\""},
        BadCase{"FirstCarNotStart", [](json& j) { j["cars"][0]["group"] = "common"; }, "car 0 (\"Alpha\")",
                "car 0 must be the starting car (group \"start\")"},
        BadCase{"SecondStartCar", [](json& j) { j["cars"][1]["group"] = "start"; }, "car 1 (\"Beta\")",
                "group is \"start\" but groupEnds put it in the common group"},
        BadCase{"VideoCarNotLast",
                [](json& j) {
                  // The target has to be taken from car 2 as well. With both commons marked as
                  // video cars, none would follow a video car and the order would be legal.
                  j["cars"][2].erase("videoTarget");
                  j["cars"][1]["videoTarget"] = 3;
                },
                "car 1 (\"Beta\")", "video-unlock cars come last in their group"},
        BadCase{"VideoTargetZero", [](json& j) { j["cars"][2]["videoTarget"] = 0; }, "car 2 (\"Gamma\")",
                "needs at least 1 video"},
        BadCase{"StartCarIsVideoCar", [](json& j) { j["cars"][0]["videoTarget"] = 2; }, "car 0 (\"Alpha\")",
                "the starting car cannot be a video-unlock car"},
        BadCase{"DesertNeedsSix",
                [](json& j) {
                  // Five templates, one short of what Desert needs.
                  j["cars"][1]["level"] = {"Desert"};
                  j["cars"][1]["obstacles"] = {"obstacle/cactus", "obstacle/rock", "obstacle/barrel",
                                               "obstacle/boulder", "obstacle/tyre"};
                },
                "car 1 (\"Beta\")", "has 5 obstacle templates but Desert needs 6"},
        BadCase{"PortNeedsFour",
                [](json& j) {
                  // Three templates are enough for Bridge, which needs two, and for City, so Port
                  // is the level the message must name.
                  j["cars"][3]["level"] = {"City", "Bridge", "Port"};
                  j["cars"][3]["obstacles"] = {"obstacle/crate", "obstacle/container", "obstacle/forklift"};
                },
                "car 3 (\"Delta\")", "has 3 obstacle templates but Port needs 4"},
        BadCase{"AuBeachNeedsFour", [](json& j) { j["cars"][2]["level"] = {"AuBeach"}; }, "car 2 (\"Gamma\")",
                "has 1 obstacle template but AuBeach needs 4"},
        BadCase{"BridgeNeedsTemplateOne", [](json& j) { j["cars"][1]["level"] = {"Bridge"}; },
                "car 1 (\"Beta\")", "has 1 obstacle template but Bridge needs 2"},
        BadCase{"FarmlandNeedsOneOrThree",
                [](json& j) {
                  // One template or three would do; two falls between them, and the message asks
                  // for three.
                  j["cars"][1]["level"] = {"Farmland"};
                  j["cars"][1]["obstacles"] = {"obstacle/haybale", "obstacle/fence"};
                },
                "car 1 (\"Beta\")", "has 2 obstacle templates but Farmland needs 3"},
        BadCase{"CollectNeedsSeven",
                [](json& j) {
                  // The first template is a proper kind to collect, so the count is at fault: two
                  // where seven are needed.
                  j["cars"][4]["level"] = {"Zombieland"};
                  j["cars"][4]["obstacles"] = {"obstacle/zombie", "obstacle/wreck"};
                },
                "car 4 (\"Epsilon\")", "has 2 obstacle templates but Zombieland needs 7"},
        BadCase{"CollectKindsInOrder",
                [](json& j) {
                  // The count of seven is right and only the order is wrong: the ice block has
                  // taken index 2 and pushed the snow kid to index 3.
                  j["cars"][4]["level"] = {"RusWinter"};
                  j["cars"][4]["obstacles"] = {"obstacle/snowman", "obstacle/snowgiant", "obstacle/iceblock",
                                               "obstacle/snowkid", "obstacle/rock",      "obstacle/log",
                                               "obstacle/barrel"};
                },
                "car 4 (\"Epsilon\")", "obstacle template 2 \"obstacle/iceblock\" must be a kind to collect"},
        BadCase{"DisplayNamesShort", [](json& j) { j["displayNames"].erase(6); }, "displayNames",
                "has 6 entries; it needs 7"},
        BadCase{"DisplayNameEmpty", [](json& j) { j["displayNames"][5] = " "; }, "displayNames[5]",
                "is empty"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Goes through loadCatalogue and a real file, so the message must begin with the path as it was
// passed in. Of the position only the word "line" is checked, which leaves the rest of the wording
// free to change.
TEST(CatalogueFile, MalformedJsonNamesTheFileAndPosition) {
  const std::string path = std::string(BRAKKALOR_TEST_DATA) + "/catalogue_malformed.json";
  Loaded<Catalogue> c = loadCatalogue(path);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error.rfind(path + ": not valid JSON: ", 0), 0u) << c.error;
  EXPECT_NE(c.error.find("line"), std::string::npos) << c.error;
}

// A template list nested far deeper than any catalogue needs is refused before it is walked.
TEST(CatalogueFile, DeepNestingIsRefusedNotACrash) {
  // The list sits inside the root object, the cars list and a car, so 65 brackets make 68 levels,
  // a little over the limit of 64. The two large depths are there for code that recurses once per
  // level and would run out of stack.
  for (const std::size_t depth : {65u, 50'000u, 150'000u}) {
    // The nesting is spliced into the text, so the test itself never builds or dumps a deeply
    // nested JSON value. The search relies on dump() writing no blanks, and it changes only the
    // first match, the roads of car 0.
    std::string text = smallCatalogue().dump();
    const std::string roads = "[\"road/city-a\"]";
    const auto at = text.find(roads);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, roads.size(), std::string(depth, '[') + std::string(depth, ']'));
    Loaded<Catalogue> c = parseCatalogue(text, "deep.json");
    ASSERT_FALSE(c) << depth;
    EXPECT_EQ(c.error, "deep.json: lists and objects are nested deeper than 64 levels") << depth;
  }
}

TEST(CatalogueFile, ATemplateListEntryIsNamedByItsIndex) {
  json j = smallCatalogue();
  // The first entry is valid and the second is a list, so the message must give index 1, counted
  // from zero.
  j["cars"][1]["roads"] = json::array({"road/city-a", json::array({"road/x"})});
  Loaded<Catalogue> c = parseCatalogue(j.dump(), "data/catalogue.json");
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error, "data/catalogue.json: car 1 (\"Beta\"): field \"roads[1]\" must be text, not a list");
}

TEST(CatalogueFile, MissingFileIsAMessageNotACrash) {
  const std::string path = std::string(BRAKKALOR_TEST_DATA) + "/no_such_catalogue.json";
  Loaded<Catalogue> c = loadCatalogue(path);
  ASSERT_FALSE(c);
  // Compared whole: a file that is not there is reported by its path and must not be mistaken for
  // malformed JSON.
  EXPECT_EQ(c.error, path + ": no such file");
}

// --- broken quest lists ---

// Five quests every one of `cars` cars can get: the smallest list that passes.
json smallQuests() {
  // One quest of each type. The three arrays run in step: texts[i] must describe a quest of
  // types[i], or the parser refuses it, as TextOfAnotherType shows.
  json list = json::array();
  const char* tags[] = {"ScoreA", "WallB", "AdC", "TurnD", "BallE"};
  const char* types[] = {"Scores", "WallTap", "Ads", "Turn360", "Ball"};
  const char* texts[] = {"Get_AAA_scores", "Make_AAA_walltaps", "Watch_AAA_Ads", "Make_AAA_three_sixty_turns",
                         "Hit_AAA_balls"};
  for (int i = 0; i < 5; ++i) {
    // Even indexes are OneRun and odd ones Sum, so both durations occur. With "all", every car
    // gets exactly the five quests it needs, so taking one car out of one quest is enough to break
    // the list.
    list.push_back({{"tag", tags[i]},
                    {"type", types[i]},
                    {"questDuration", i % 2 ? "Sum" : "OneRun"},
                    {"questText", texts[i]},
                    {"targetAmount", 3},
                    {"reward", 50},
                    {"cars", "all"}});
  }
  return json{{"quests", list}};
}

// parseQuests learns the catalogue's size from this number alone: valid car indexes are 0 to 4,
// and "all" becomes five flags.
constexpr int kSmallCarCount = 5;

TEST(QuestFile, SmallListLoadsAndSpellsCarLists) {
  json j = smallQuests();
  // A sixth quest that spells its enums as numbers and its cars as a list. It may leave cars out
  // because the first five already give each car its minimum. The reward of 0 is allowed; only a
  // negative one is refused.
  j["quests"].push_back({{"tag", "Only13"},
                         {"type", 4},
                         {"questDuration", 1},
                         {"questText", "Gain_scores"},
                         {"targetAmount", 900},
                         {"reward", 0},
                         {"cars", {1, 3}}});
  Loaded<std::vector<QuestInfo>> q = parseQuests(j.dump(), "q.json", kSmallCarCount);
  ASSERT_TRUE(q) << q.error;
  ASSERT_EQ(q.value->size(), 6u);
  const QuestInfo& last = q.value->back();
  EXPECT_EQ(last.tag, "Only13");
  // The numbers are read as enum values: type 4 is Scores and duration 1 is Sum.
  EXPECT_EQ(last.type, QuestInfo::Type::Scores);
  EXPECT_EQ(last.questDuration, QuestDuration::Sum);
  EXPECT_EQ(last.questText, QuestText::Gain_scores);
  EXPECT_EQ(last.targetAmount, 900);
  // The indexes 1 and 3 become flags at those places in a vector as long as the car count.
  EXPECT_EQ(last.carRefers, (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(q.value->front().carRefers, std::vector<bool>(kSmallCarCount, true));
}

class BrokenQuests : public testing::TestWithParam<BadCase> {};

// The quest counterpart of BrokenCatalogue, with the same rules for prefix and phrase. Entries are
// named by index and tag, and the tag is the one after the change, as in quest 4 ("WallB").
TEST_P(BrokenQuests, IsRefusedWithAMessageNamingFileAndEntry) {
  const BadCase& bad = GetParam();
  json j = smallQuests();
  bad.breakIt(j);
  Loaded<std::vector<QuestInfo>> q = parseQuests(j.dump(), "data/quests.json", kSmallCarCount);
  ASSERT_FALSE(q);
  const std::string prefix = "data/quests.json: " + (bad.entry.empty() ? "" : bad.entry + ": ");
  EXPECT_EQ(q.error.rfind(prefix, 0), 0u) << q.error;
  EXPECT_NE(q.error.find(bad.phrase), std::string::npos) << q.error;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BrokenQuests,
    testing::Values(
        BadCase{"MissingList", [](json& j) { j = json::object(); }, "", "missing field \"quests\""},
        BadCase{"MissingField", [](json& j) { j["quests"][1].erase("reward"); }, "quest 1 (\"WallB\")",
                "missing field \"reward\""},
        BadCase{"WrongTypeTarget", [](json& j) { j["quests"][0]["targetAmount"] = "ten"; },
                "quest 0 (\"ScoreA\")", "field \"targetAmount\" must be a whole number, not text \"ten\""},
        BadCase{"UnknownType", [](json& j) { j["quests"][0]["type"] = "Drift"; }, "quest 0 (\"ScoreA\")",
                "unknown type \"Drift\""},
        BadCase{"TypeZero", [](json& j) { j["quests"][2]["type"] = 0; }, "quest 2 (\"AdC\")",
                "type 0 is not a valid value; the values are 1 to 5"},
        BadCase{"UnknownDuration", [](json& j) { j["quests"][1]["questDuration"] = "Forever"; },
                "quest 1 (\"WallB\")", "unknown questDuration \"Forever\""},
        BadCase{"UnknownText", [](json& j) { j["quests"][1]["questText"] = "Drive_fast"; },
                "quest 1 (\"WallB\")", "unknown questText \"Drive_fast\""},
        BadCase{"TextOfAnotherType", [](json& j) { j["quests"][1]["questText"] = "Hit_AAA_balls"; },
                "quest 1 (\"WallB\")", "does not describe a WallTap quest"},
        BadCase{"OneAdWithTargetTwo",
                [](json& j) {
                  // Both fields change together: the new text does fit an Ads quest, so the clash
                  // left to report is one video against a target of 2.
                  j["quests"][2]["questText"] = "Watch_an_ad";
                  j["quests"][2]["targetAmount"] = 2;
                },
                "quest 2 (\"AdC\")", "asks for one video but targetAmount is 2"},
        BadCase{"TargetZero", [](json& j) { j["quests"][3]["targetAmount"] = 0; }, "quest 3 (\"TurnD\")",
                "targetAmount is 0; it must be at least 1"},
        BadCase{"TargetNegative", [](json& j) { j["quests"][3]["targetAmount"] = -4; }, "quest 3 (\"TurnD\")",
                "targetAmount is -4"},
        BadCase{"NegativeReward", [](json& j) { j["quests"][4]["reward"] = -10; }, "quest 4 (\"BallE\")",
                "reward is -10 coins; it cannot be negative"},
        BadCase{"DuplicateTag", [](json& j) { j["quests"][4]["tag"] = "WallB"; }, "quest 4 (\"WallB\")",
                "tag is already used by quest 1"},
        BadCase{"TagWithBlank", [](json& j) { j["quests"][4]["tag"] = "Ball E"; }, "quest 4 (\"Ball E\")",
                "may hold only letters, digits and '_'"},
        BadCase{"CarIndexTooHigh",
                [](json& j) {
                  // Index 5 is one past the last car. The list also leaves cars 1 to 4 with only
                  // four quests, but the bad index is what must be reported.
                  j["quests"][0]["cars"] = {0, 5};
                },
                "quest 0 (\"ScoreA\")", "car list names car 5 but the catalogue has cars 0 to 4"},
        BadCase{"CarIndexNegative", [](json& j) { j["quests"][0]["cars"] = {-1}; }, "quest 0 (\"ScoreA\")",
                "car list names car -1"},
        BadCase{"CarListEmpty", [](json& j) { j["quests"][0]["cars"] = json::array(); },
                "quest 0 (\"ScoreA\")", "car list is empty"},
        BadCase{"CarListWord", [](json& j) { j["quests"][0]["cars"] = "some"; }, "quest 0 (\"ScoreA\")",
                "field \"cars\" must be \"all\" or a list of car indices"},
        BadCase{"CarWithFourQuests",
                [](json& j) {
                  // Car 3 is left out of one quest and keeps four, while the others still have
                  // five. The fault belongs to no single quest, so the entry names the car.
                  j["quests"][3]["cars"] = {0, 1, 2, 4};
                },
                "car 3", "only 4 quests refer to it; every car needs at least 5"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(QuestFile, MalformedJson) {
  // The text stops in the middle of an entry, so parsing fails before the car count of 3 can
  // matter.
  Loaded<std::vector<QuestInfo>> q = parseQuests("{\"quests\": [ {\"tag\": ", "data/quests.json", 3);
  ASSERT_FALSE(q);
  EXPECT_EQ(q.error.rfind("data/quests.json: not valid JSON: ", 0), 0u) << q.error;
}

// A turn-360 quest given to a car whose track has no turn-360 pickups could never be done.
TEST(GameDataFolder, QuestThatACarCannotDoIsRefused) {
  // parseQuests gets only the number of cars and cannot see has360, so this rule needs
  // loadGameData, which has both files. The message blames quests.json and names the quest and the
  // car by index and name.
  const std::string dir = std::string(BRAKKALOR_TEST_DATA) + "/misfit";
  Loaded<GameData> d = loadGameData(dir);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error, dir +
                         "/quests.json: quest 3 (\"Turn3\"): refers to car 1 (\"Plain\"), "
                         "whose track has no turn-360 pickups (has360 is false)");
}

}  // namespace
}  // namespace brak
