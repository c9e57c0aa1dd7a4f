/*
 * Reads the car catalogue and the quests from JSON into game data, and refuses the data at the
 * first broken rule with a message that names the source and the entry. buildCatalogue first reads
 * each car by itself, then checks what only shows across cars (unique names, group ranges, the
 * place of video cars), and only then splits the records into the catalogue's parallel vectors.
 * The checks report through fail, which does not return, and the public loaders run them inside
 * guarded to get a Loaded result. loadGameData takes the cars before the quests, because the quest
 * checks need them.
 */
#include "core/catalogue.h"

// Index: template names / catalogue / the data folder. The field readers are core/json_fields.h.

#include <algorithm>
#include <cstdint>
#include <map>

#include "core/json_fields.h"

namespace brak {
namespace {

using namespace jsonfields;

// --- template names ---

// A template name: "<kind>/<rest>", checked against the kind its field must hold. `name` names
// the value in messages; the value is read in place, never copied.
std::string checkTemplate(const json& j, std::string_view name, std::string_view kind, const Where& w) {
  std::string s = checkText(j, name, w);
  std::string prefix = std::string(kind) + "/";
  // The <= refuses a bare prefix as well: for the kind "car", "car/" fails and "car/x" passes.
  if (s.size() <= prefix.size() || s.compare(0, prefix.size(), prefix) != 0) {
    fail(w, "field " + inQuotes(name) + " is " + inQuotes(s) + "; its template name must start with " +
                inQuotes(prefix));
  }
  return s;
}

std::string readTemplate(const json& obj, std::string_view name, std::string_view kind, const Where& w) {
  return checkTemplate(field(obj, name, w), name, kind, w);
}

std::vector<std::string> readTemplateList(const json& obj, std::string_view name, std::string_view kind,
                                          const Where& w) {
  const json& list = readList(obj, name, w);
  if (list.empty()) fail(w, "field " + inQuotes(name) + " is an empty list; it needs at least one template");
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Gives a message the exact element, such as roads[1], instead of the whole list.
    const std::string entry = std::string(name) + "[" + std::to_string(i) + "]";
    out.push_back(checkTemplate(list[i], entry, kind, w));
  }
  return out;
}

// --- catalogue ---

constexpr std::array<std::string_view, 4> kGroupNames = {"start", "common", "rare", "epic"};
constexpr std::array<std::string_view, 3> kEngineNames = {"L4", "L6", "V8"};

std::string carEntry(std::size_t index, std::string_view name) { return entryName("car", index, name); }

std::uint32_t readColour(const json& obj, const Where& w) {
  std::string s = readText(obj, "colour", w);
  // The length is tested first, so s[0] exists when it is read. Each digit is checked here because
  // std::stoul would itself accept a sign or leading spaces and stop quietly at the first bad
  // character.
  bool ok = s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
              return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            });
  if (!ok) fail(w, "field \"colour\" is " + inQuotes(s) + "; it must be \"#RRGGBB\" in hexadecimal");
  // "#FF8000" becomes 0xFF8000: red in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and the
  // top byte zero.
  return static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16));
}

std::vector<Levels> readLevels(const json& obj, const Where& w) {
  const json& list = readList(obj, "level", w);
  // A run picks the only entry, or one at random; the random pick needs at least three to choose from.
  if (list.size() != 1 && list.size() < 3) {
    fail(w, "level list has " + std::to_string(list.size()) + " entries; it needs 1 or at least 3");
  }
  std::vector<Levels> out;
  for (const json& e : list) {
    // Checked before get<std::string>(), which throws the JSON library's own error on another
    // type.
    if (!e.is_string()) fail(w, "level list entry must be a level name, not " + describe(e));
    std::optional<Levels> l = levelFromName(e.get<std::string>());
    if (!l)
      fail(w, "unknown level " + inQuotes(e.get<std::string>()) + "; the levels are " + joined(kLevelNames));
    // With repeats refused, the count tested above is a count of different levels, so three
    // entries really give the random pick three choices.
    if (std::find(out.begin(), out.end(), *l) != out.end()) {
      fail(w, "level list names " + inQuotes(levelName(*l)) + " twice");
    }
    out.push_back(*l);
  }
  return out;
}

// One car as read from the file, kept whole so that the checks across cars can look at its
// settings, group and video target together.
struct CarRecord {
  LevelSettings settings;
  CarExtras extras;
  std::int32_t videoTarget = 0;  // 0 = not a video car
};

CarRecord readCar(const json& j, std::size_t index, std::string_view source) {
  Where w{source, carEntry(index, {})};
  requireObject(j, w, "a car");
  // Name the car in every later message, once its name is known to be usable.
  {
    // This early look reports nothing itself. A missing, blank or non-text name leaves the entry
    // known by its index alone, and reading the field further down deals with it.
    auto it = j.find("carName");
    if (it != j.end() && it->is_string() && !isBlank(it->get_ref<const std::string&>())) {
      w.entry = carEntry(index, it->get_ref<const std::string&>());
    }
  }
  // Runs before the fields are read because videoTarget may be left out: misspelt, it would
  // otherwise pass as a car without videos. A new field has to be added to this list too.
  refuseUnknownFields(j,
                      {"carName", "group", "engineType", "colour", "videoTarget", "carTemplate", "roads",
                       "obstacles", "pillarLeft", "pillarRight", "fadePanel", "turn360", "shield",
                       "hideObstaclesPowerUp", "has360", "hasJymkhana", "hasShield", "hasHiding", "level"},
                      w);
  CarRecord r;
  LevelSettings& s = r.settings;
  s.carName = readText(j, "carName", w);
  s.carTemplate = readTemplate(j, "carTemplate", "car", w);
  s.roads = readTemplateList(j, "roads", "road", w);
  s.obstacles = readTemplateList(j, "obstacles", "obstacle", w);
  s.pillarLeft = readTemplate(j, "pillarLeft", "pillar", w);
  s.pillarRight = readTemplate(j, "pillarRight", "pillar", w);
  s.fadePanel = readTemplate(j, "fadePanel", "fade", w);
  s.turn360 = readTemplate(j, "turn360", "pickup", w);
  s.shield = readTemplate(j, "shield", "pickup", w);
  s.hideObstaclesPowerUp = readTemplate(j, "hideObstaclesPowerUp", "pickup", w);
  s.has360 = readBool(j, "has360", w);
  s.hasJymkhana = readBool(j, "hasJymkhana", w);
  s.hasShield = readBool(j, "hasShield", w);
  s.hasHiding = readBool(j, "hasHiding", w);
  s.level = readLevels(j, w);
  r.extras.group = readEnum<CarGroup>(j, "group", kGroupNames, 0, false, w);
  r.extras.engineType = readEnum<EngineType>(j, "engineType", kEngineNames, 0, false, w);
  r.extras.colour = readColour(j, w);
  if (j.contains("videoTarget")) {
    r.videoTarget = readInt32(j, "videoTarget", w);
    // A written 0 is refused, since 0 in the record already means that the car is not a video car;
    // leaving the field out is how the file says that.
    if (r.videoTarget < 1) {
      fail(w,
           "videoTarget is " + std::to_string(r.videoTarget) + "; a video-unlock car needs at least 1 video");
    }
  }
  return r;
}

// The end is exclusive: common with 1 and 6 reads "common cars are 1 to 5", and equal bounds mean
// an empty group.
std::string groupRange(std::string_view group, int begin, int end) {
  if (begin >= end) return "the " + std::string(group) + " group is empty";
  return std::string(group) + " cars are " + std::to_string(begin) + " to " + std::to_string(end - 1);
}

// How many obstacle templates a car needs to drive a level: collect mode cycles seven kinds
// (0, 0, 1, 1, 2, 2, 3, 4, 5, 6), the first three collectable; an avoidance level asks what its
// row's copies rule takes (a lone-tractor level takes one template too). Empty text when the car
// fits, else what falls short.
std::string obstacleShortfall(const LevelSettings& car, Levels level) {
  const int have = static_cast<int>(car.obstacles.size());
  auto need = [&](int n, const std::string& why) {
    return have >= n
               ? std::string()
               : "has " + std::to_string(have) + " obstacle template" + (have == 1 ? "" : "s") + " but " +
                     std::string(levelName(level)) + " needs " + std::to_string(n) + " (" + why + ")";
  };
  // The first template alone decides the mode: if it is collectable, the car is held to the
  // collect-mode rules and the level's own rule is not asked.
  if (have > 0 && isCollectableObstacle(car.obstacles.front())) {
    // Must come before the loop, which reads indexes 0 to 6.
    if (have < 7) return need(7, "collect mode: three kinds to collect, four to avoid");
    for (int i = 0; i < 7; ++i) {
      const bool collect = isCollectableObstacle(car.obstacles[static_cast<std::size_t>(i)]);
      // Indexes 0 to 2 must be collectable and 3 to 6 must not be; the test fails when the two
      // sides disagree. Templates from the eighth on are not looked at.
      if (collect != (i < 3)) {
        return "obstacle template " + std::to_string(i) + " \"" + car.obstacles[static_cast<std::size_t>(i)] +
               "\" must be " + (i < 3 ? "a kind to collect" : "a kind to avoid") + " in collect mode on " +
               std::string(levelName(level));
      }
    }
    return {};
  }
  const LevelTemplates& t = levelInfo(level).templates;
  // The exception holds for exactly one template. With two, a lone-tractor level is measured by
  // the ordinary count below.
  if (t.loneTractor && have == 1) return {};
  return need(obstacleTemplatesNeeded(t), obstacleTemplatesWhy(t));
}

Catalogue buildCatalogue(const json& root, std::string_view source) {
  Where top{source, {}};
  requireObject(root, top, "the catalogue file");
  refuseUnknownFields(root, {"groupEnds", "cars", "displayNames"}, top);

  const json& carList = readList(root, "cars", top);
  if (carList.empty()) fail(top, "the car list is empty; it needs at least the starting car");
  std::vector<CarRecord> records;
  std::map<std::string, std::size_t, std::less<>> byName;
  for (std::size_t i = 0; i < carList.size(); ++i) {
    CarRecord r = readCar(carList[i], i, source);
    // emplace leaves an existing entry alone, so on a repeat it->second is still the index of the
    // first car with that name, which the message quotes. The name is copied into the map before
    // the record is moved away.
    auto [it, fresh] = byName.emplace(r.settings.carName, i);
    if (!fresh) {
      fail(Where{source, carEntry(i, r.settings.carName)},
           "carName is already used by car " + std::to_string(it->second) + "; car names must be unique");
    }
    records.push_back(std::move(r));
  }
  const int count = static_cast<int>(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const LevelSettings& car = records[i].settings;
    // Every level in the list is tested, not just the first, because a run may pick any of them.
    for (Levels level : car.level) {
      const std::string shortfall = obstacleShortfall(car, level);
      if (!shortfall.empty()) fail(Where{source, carEntry(i, car.carName)}, shortfall);
    }
  }

  // The starting car is the one every new player owns; the roulette and the gift rules assume car 0.
  if (records[0].extras.group != CarGroup::Start) {
    fail(Where{source, carEntry(0, records[0].settings.carName)},
         "car 0 must be the starting car (group \"start\"), not group " +
             inQuotes(kGroupNames[static_cast<std::size_t>(records[0].extras.group)]));
  }
  // Every new player owns car 0 from the start, so it cannot also be one to unlock.
  if (records[0].videoTarget != 0) {
    fail(Where{source, carEntry(0, records[0].settings.carName)},
         "the starting car cannot be a video-unlock car");
  }

  Where endsWhere{source, "groupEnds"};
  const json& ends = field(root, "groupEnds", top);
  requireObject(ends, endsWhere, "groupEnds");
  refuseUnknownFields(ends, {"common", "rare", "epic"}, endsWhere);
  Catalogue c;
  c.endCommon = readInt32(ends, "common", endsWhere);
  c.endRare = readInt32(ends, "rare", endsWhere);
  c.endEpic = readInt32(ends, "epic", endsWhere);
  // The ends are exclusive indexes into the one car list. With 10 cars and ends 6, 9 and 10, car 0
  // is the starting car, 1 to 5 are common, 6 to 8 rare and 9 epic. Equal neighbours make an empty
  // group, and common = 1 means no common cars. The last end must equal the count so that no car
  // falls outside the groups.
  if (!(1 <= c.endCommon && c.endCommon <= c.endRare && c.endRare <= c.endEpic && c.endEpic == count)) {
    fail(endsWhere, "common " + std::to_string(c.endCommon) + ", rare " + std::to_string(c.endRare) +
                        ", epic " + std::to_string(c.endEpic) +
                        " are out of order; they need 1 <= common <= rare <= epic = " +
                        std::to_string(count) + " (the number of cars)");
  }

  for (int i = 0; i < count; ++i) {
    const CarRecord& r = records[static_cast<std::size_t>(i)];
    // Takes the first end that lies above i, which works only because the ends were found to be in
    // order above.
    CarGroup expected = i == 0            ? CarGroup::Start
                        : i < c.endCommon ? CarGroup::Common
                        : i < c.endRare   ? CarGroup::Rare
                                          : CarGroup::Epic;
    if (r.extras.group != expected) {
      std::string range = expected == CarGroup::Start    ? std::string("only car 0 is the starting car")
                          : expected == CarGroup::Common ? groupRange("common", 1, c.endCommon)
                          : expected == CarGroup::Rare   ? groupRange("rare", c.endCommon, c.endRare)
                                                         : groupRange("epic", c.endRare, c.endEpic);
      fail(Where{source, carEntry(static_cast<std::size_t>(i), r.settings.carName)},
           "group is " + inQuotes(kGroupNames[static_cast<std::size_t>(r.extras.group)]) +
               " but groupEnds put it in the " +
               std::string(kGroupNames[static_cast<std::size_t>(expected)]) + " group (" + range + ")");
    }
  }
  // Comparing neighbours is enough because the loop above has shown that each group is one
  // unbroken run. In a group of video, video, plain, the first pair passes and the second fails.
  // The last car has no neighbour to compare.
  for (int i = 0; i + 1 < count; ++i) {
    const CarRecord& r = records[static_cast<std::size_t>(i)];
    // The roulette leaves out the last cars of a group as its video cars, so they must come last.
    if (r.videoTarget != 0) {
      const CarRecord& next = records[static_cast<std::size_t>(i) + 1];
      if (next.extras.group == r.extras.group && next.videoTarget == 0) {
        fail(Where{source, carEntry(static_cast<std::size_t>(i), r.settings.carName)},
             "is a video-unlock car but " + carEntry(static_cast<std::size_t>(i) + 1, next.settings.carName) +
                 " after it in the same group is not; video-unlock cars come last in their group");
      }
    }
  }

  const json& names = readList(root, "displayNames", top);
  // With 10 cars the list needs 12 names: 0 to 9 for the cars, 10 for the magnet and 11 for the
  // shield.
  std::size_t wanted = static_cast<std::size_t>(count) + 2;
  if (names.size() != wanted) {
    fail(Where{source, "displayNames"}, "has " + std::to_string(names.size()) + " entries; it needs " +
                                            std::to_string(wanted) +
                                            ": one per car, then the magnet, then the shield");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const json& n = names[i];
    Where nw{source, "displayNames[" + std::to_string(i) + "]"};
    if (!n.is_string()) fail(nw, "must be text, not " + describe(n));
    if (isBlank(n.get_ref<const std::string&>())) fail(nw, "is empty");
    c.displayNames.push_back(n.get<std::string>());
  }

  // All four vectors grow together, so one index means the same car in each of them. The settings
  // are moved out, which leaves the records of no further use.
  for (CarRecord& r : records) {
    c.adsPurchaseCarNumbers.push_back(r.videoTarget != 0);
    c.adsPurchaseTarget.push_back(r.videoTarget);
    c.extras.push_back(r.extras);
    c.cars.push_back(std::move(r.settings));
  }
  return c;
}

}  // namespace

int Catalogue::videoCarCount(CarGroup group) const {
  int n = 0;
  // Stops at the shortest of the three vectors, so uneven lengths cannot lead to a read past an
  // end.
  for (std::size_t i = 0; i < cars.size() && i < extras.size() && i < adsPurchaseCarNumbers.size(); ++i) {
    if (extras[i].group == group && adsPurchaseCarNumbers[i]) ++n;
  }
  return n;
}

Loaded<Catalogue> parseCatalogue(std::string_view jsonText, std::string_view source) {
  // Here source only labels the messages; no file is opened.
  return guarded<Catalogue>(source, [&] { return buildCatalogue(parseJson(jsonText, source), source); });
}

Loaded<Catalogue> loadCatalogue(const std::filesystem::path& path) {
  std::string source = path.string();
  // The file is read inside the guarded call too, so a failure to read comes back in the same form
  // as a failed check.
  return guarded<Catalogue>(source,
                            [&] { return buildCatalogue(parseJson(readFile(path), source), source); });
}

Loaded<GameData> loadGameData(const std::filesystem::path& dataDir) {
  Loaded<Catalogue> catalogue = loadCatalogue(dataDir / "catalogue.json");
  if (!catalogue) return Loaded<GameData>::fail(std::move(catalogue.error));
  std::filesystem::path questPath = dataDir / "quests.json";
  // The quests are loaded against the number of cars, so the catalogue has to be complete by now.
  Loaded<std::vector<QuestInfo>> quests = loadQuests(questPath, catalogue.value->size());
  if (!quests) return Loaded<GameData>::fail(std::move(quests.error));
  // Returns empty text when the quests fit the cars, otherwise the message to hand on.
  std::string misfit = checkQuestsFitCars(*quests.value, catalogue.value->cars, questPath.string());
  if (!misfit.empty()) return Loaded<GameData>::fail(std::move(misfit));
  // Both values are moved only here, after the check above has finished reading them.
  return Loaded<GameData>::ok(GameData{std::move(*catalogue.value), std::move(*quests.value)});
}

}  // namespace brak
