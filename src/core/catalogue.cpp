#include "core/catalogue.h"

// Index: message helpers / typed field readers / catalogue / quests / cross-checks and files.
// Every check raises a Fault carrying the finished message; the public functions turn a Fault, or
// any exception the JSON library or the allocator raises, into an error result.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/data_file.h"

namespace brak {
namespace {

using nlohmann::json;

// --- message helpers ---

struct Fault {
  std::string message;
};

// Where a check is: the file, and the entry in it ("car 12 (\"Vortex\")"), empty for the top.
struct Where {
  std::string_view source;
  std::string entry;
};

[[noreturn]] void fail(const Where& w, const std::string& detail) {
  std::string m(w.source);
  m += ": ";
  if (!w.entry.empty()) {
    m += w.entry;
    m += ": ";
  }
  m += detail;
  throw Fault{std::move(m)};
}

std::string inQuotes(std::string_view s) {
  std::string out = "\"";
  out += s;
  out += '"';
  return out;
}

std::string describe(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "a list";
    case json::value_t::string:
      return "text " + inQuotes(j.get_ref<const std::string&>());
    case json::value_t::boolean:
      return j.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "the number " + j.dump();
    default:
      return "a value of another kind";
  }
}

std::string joined(std::initializer_list<std::string_view> names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

// --- typed field readers ---

void requireObject(const json& j, const Where& w, std::string_view what) {
  if (!j.is_object()) fail(w, std::string(what) + " must be an object, not " + describe(j));
}

// Refuses fields the format does not have: a misspelt flag would otherwise be read as absent.
void refuseUnknownFields(const json& obj, std::initializer_list<std::string_view> known, const Where& w) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
      fail(w, "unknown field " + inQuotes(it.key()) + "; the fields are " + joined(known));
    }
  }
}

const json& field(const json& obj, std::string_view name, const Where& w) {
  auto it = obj.find(name);
  if (it == obj.end()) fail(w, "missing field " + inQuotes(name));
  return *it;
}

std::string fieldError(std::string_view name, std::string_view wanted, const json& got) {
  return "field " + inQuotes(name) + " must be " + std::string(wanted) + ", not " + describe(got);
}

bool isBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::string checkText(const json& j, std::string_view name, const Where& w) {
  if (!j.is_string()) fail(w, fieldError(name, "text", j));
  std::string s = j.get<std::string>();
  if (isBlank(s)) fail(w, "field " + inQuotes(name) + " is empty");
  return s;
}

std::string readText(const json& obj, std::string_view name, const Where& w) {
  return checkText(field(obj, name, w), name, w);
}

bool readBool(const json& obj, std::string_view name, const Where& w) {
  const json& j = field(obj, name, w);
  if (!j.is_boolean()) fail(w, fieldError(name, "true or false", j));
  return j.get<bool>();
}

std::optional<std::int64_t> integerOf(const json& j) {
  if (j.is_number_unsigned()) {
    std::uint64_t u = j.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (j.is_number_integer()) return j.get<std::int64_t>();
  return std::nullopt;
}

std::int32_t readInt32(const json& obj, std::string_view name, const Where& w) {
  const json& j = field(obj, name, w);
  std::optional<std::int64_t> v = integerOf(j);
  if (!v) fail(w, fieldError(name, "a whole number", j));
  if (*v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
    fail(w, "field " + inQuotes(name) + " is " + j.dump() + ", outside the 32-bit range");
  }
  return static_cast<std::int32_t>(*v);
}

const json& readList(const json& obj, std::string_view name, const Where& w) {
  const json& j = field(obj, name, w);
  if (!j.is_array()) fail(w, fieldError(name, "a list", j));
  return j;
}

// A template name: "<kind>/<rest>", checked against the kind its field must hold. `name` names
// the value in messages; the value is read in place, never copied.
std::string checkTemplate(const json& j, std::string_view name, std::string_view kind, const Where& w) {
  std::string s = checkText(j, name, w);
  std::string prefix = std::string(kind) + "/";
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
    const std::string entry = std::string(name) + "[" + std::to_string(i) + "]";
    out.push_back(checkTemplate(list[i], entry, kind, w));
  }
  return out;
}

// An enumeration given by its name, or by its number where `numbers` allows it.
template <class E, std::size_t N>
E readEnum(const json& obj, std::string_view name, const std::array<std::string_view, N>& names,
           int firstValue, bool numbers, const Where& w) {
  const json& j = field(obj, name, w);
  std::string expected = "one of " + joined(names);
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == s) return static_cast<E>(firstValue + static_cast<int>(i));
    }
    fail(w, "unknown " + std::string(name) + " " + inQuotes(s) + "; expected " + expected);
  }
  if (numbers) {
    if (std::optional<std::int64_t> v = integerOf(j)) {
      std::int64_t last = firstValue + static_cast<std::int64_t>(N) - 1;
      if (*v >= firstValue && *v <= last) return static_cast<E>(*v);
      fail(w, std::string(name) + " " + std::to_string(*v) + " is not a valid value; the values are " +
                  std::to_string(firstValue) + " to " + std::to_string(last) + " (" + expected + ")");
    }
  }
  fail(w, fieldError(name, expected, j));
}

// --- catalogue ---

constexpr std::array<std::string_view, 4> kGroupNames = {"start", "common", "rare", "epic"};
constexpr std::array<std::string_view, 3> kEngineNames = {"L4", "L6", "V8"};

std::string carEntry(std::size_t index, std::string_view name) {
  std::string e = "car " + std::to_string(index);
  if (!name.empty()) e += " (" + inQuotes(name) + ")";
  return e;
}

std::uint32_t readColour(const json& obj, const Where& w) {
  std::string s = readText(obj, "colour", w);
  bool ok = s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
              return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            });
  if (!ok) fail(w, "field \"colour\" is " + inQuotes(s) + "; it must be \"#RRGGBB\" in hexadecimal");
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
    if (!e.is_string()) fail(w, "level list entry must be a level name, not " + describe(e));
    std::optional<Levels> l = levelFromName(e.get<std::string>());
    if (!l)
      fail(w, "unknown level " + inQuotes(e.get<std::string>()) + "; the levels are " + joined(kLevelNames));
    if (std::find(out.begin(), out.end(), *l) != out.end()) {
      fail(w, "level list names " + inQuotes(levelName(*l)) + " twice");
    }
    out.push_back(*l);
  }
  return out;
}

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
    auto it = j.find("carName");
    if (it != j.end() && it->is_string() && !isBlank(it->get_ref<const std::string&>())) {
      w.entry = carEntry(index, it->get_ref<const std::string&>());
    }
  }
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
    if (r.videoTarget < 1) {
      fail(w,
           "videoTarget is " + std::to_string(r.videoTarget) + "; a video-unlock car needs at least 1 video");
    }
  }
  return r;
}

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
  if (have > 0 && isCollectableObstacle(car.obstacles.front())) {
    if (have < 7) return need(7, "collect mode: three kinds to collect, four to avoid");
    for (int i = 0; i < 7; ++i) {
      const bool collect = isCollectableObstacle(car.obstacles[static_cast<std::size_t>(i)]);
      if (collect != (i < 3)) {
        return "obstacle template " + std::to_string(i) + " \"" + car.obstacles[static_cast<std::size_t>(i)] +
               "\" must be " + (i < 3 ? "a kind to collect" : "a kind to avoid") + " in collect mode on " +
               std::string(levelName(level));
      }
    }
    return {};
  }
  const LevelTemplates& t = levelInfo(level).templates;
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
  if (!(1 <= c.endCommon && c.endCommon <= c.endRare && c.endRare <= c.endEpic && c.endEpic == count)) {
    fail(endsWhere, "common " + std::to_string(c.endCommon) + ", rare " + std::to_string(c.endRare) +
                        ", epic " + std::to_string(c.endEpic) +
                        " are out of order; they need 1 <= common <= rare <= epic = " +
                        std::to_string(count) + " (the number of cars)");
  }

  for (int i = 0; i < count; ++i) {
    const CarRecord& r = records[static_cast<std::size_t>(i)];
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

  for (CarRecord& r : records) {
    c.adsPurchaseCarNumbers.push_back(r.videoTarget != 0);
    c.adsPurchaseTarget.push_back(r.videoTarget);
    c.extras.push_back(r.extras);
    c.cars.push_back(std::move(r.settings));
  }
  return c;
}

// --- quests ---

constexpr std::array<std::string_view, 5> kQuestTypeNames = {"Turn360", "WallTap", "Ball", "Scores", "Ads"};
constexpr std::array<std::string_view, 2> kDurationNames = {"OneRun", "Sum"};
constexpr int kMinQuestsPerCar = 5;

bool textFitsType(QuestText text, QuestInfo::Type type) {
  switch (type) {
    case QuestInfo::Type::Scores:
      return text == QuestText::Get_AAA_scores || text == QuestText::Gain_scores;
    case QuestInfo::Type::WallTap:
      return text == QuestText::Make_AAA_walltaps;
    case QuestInfo::Type::Turn360:
      return text == QuestText::Make_AAA_three_sixty_turns;
    case QuestInfo::Type::Ball:
      return text == QuestText::Hit_AAA_balls;
    case QuestInfo::Type::Ads:
      return text == QuestText::Watch_AAA_Ads || text == QuestText::Watch_an_ad;
  }
  return false;
}

std::string_view typeName(QuestInfo::Type t) { return kQuestTypeNames[static_cast<std::size_t>(t) - 1]; }

std::string questEntry(std::size_t index, std::string_view tag) {
  std::string e = "quest " + std::to_string(index);
  if (!tag.empty()) e += " (" + inQuotes(tag) + ")";
  return e;
}

bool isTagChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::vector<bool> readCarList(const json& q, int carCount, const Where& w) {
  const json& j = field(q, "cars", w);
  std::vector<bool> refers(static_cast<std::size_t>(std::max(carCount, 0)), false);
  if (j.is_string() && j.get_ref<const std::string&>() == "all") {
    std::fill(refers.begin(), refers.end(), true);
    return refers;
  }
  if (!j.is_array()) fail(w, fieldError("cars", "\"all\" or a list of car indices", j));
  if (j.empty()) fail(w, "car list is empty; the quest could never be given");
  for (const json& e : j) {
    std::optional<std::int64_t> v = integerOf(e);
    if (!v) fail(w, "car list entry must be a car index, not " + describe(e));
    if (*v < 0 || *v >= carCount) {
      fail(w, "car list names car " + std::to_string(*v) + " but the catalogue has cars 0 to " +
                  std::to_string(carCount - 1));
    }
    if (refers[static_cast<std::size_t>(*v)]) fail(w, "car list names car " + std::to_string(*v) + " twice");
    refers[static_cast<std::size_t>(*v)] = true;
  }
  return refers;
}

QuestInfo readQuest(const json& j, std::size_t index, std::string_view source, int carCount) {
  Where w{source, questEntry(index, {})};
  requireObject(j, w, "a quest");
  {
    auto it = j.find("tag");
    if (it != j.end() && it->is_string() && !isBlank(it->get_ref<const std::string&>())) {
      w.entry = questEntry(index, it->get_ref<const std::string&>());
    }
  }
  refuseUnknownFields(j, {"tag", "type", "questDuration", "questText", "targetAmount", "reward", "cars"}, w);
  QuestInfo q;
  q.tag = readText(j, "tag", w);
  // The tag is part of saved keys: keep it to plain characters so that it reads back the same anywhere.
  if (!std::all_of(q.tag.begin(), q.tag.end(), isTagChar)) {
    fail(w, "tag " + inQuotes(q.tag) + " may hold only letters, digits and '_'");
  }
  q.type = readEnum<QuestInfo::Type>(j, "type", kQuestTypeNames, 1, true, w);
  q.questDuration = readEnum<QuestDuration>(j, "questDuration", kDurationNames, 0, true, w);
  q.questText = readEnum<QuestText>(j, "questText", kQuestTextNames, 0, true, w);
  if (!textFitsType(q.questText, q.type)) {
    fail(w, "questText " + inQuotes(questTextName(q.questText)) + " does not describe a " +
                std::string(typeName(q.type)) + " quest");
  }
  q.targetAmount = readInt32(j, "targetAmount", w);
  if (q.targetAmount <= 0) {
    fail(w, "targetAmount is " + std::to_string(q.targetAmount) + "; it must be at least 1");
  }
  if (q.questText == QuestText::Watch_an_ad && q.targetAmount != 1) {
    fail(w, "questText \"Watch_an_ad\" asks for one video but targetAmount is " +
                std::to_string(q.targetAmount));
  }
  q.reward = readInt32(j, "reward", w);
  if (q.reward < 0) fail(w, "reward is " + std::to_string(q.reward) + " coins; it cannot be negative");
  q.carRefers = readCarList(j, carCount, w);
  return q;
}

std::vector<QuestInfo> buildQuests(const json& root, std::string_view source, int carCount) {
  Where top{source, {}};
  requireObject(root, top, "the quest file");
  refuseUnknownFields(root, {"quests"}, top);
  const json& list = readList(root, "quests", top);
  std::vector<QuestInfo> quests;
  std::map<std::string, std::size_t, std::less<>> byTag;
  for (std::size_t i = 0; i < list.size(); ++i) {
    QuestInfo q = readQuest(list[i], i, source, carCount);
    auto [it, fresh] = byTag.emplace(q.tag, i);
    if (!fresh) {
      fail(Where{source, questEntry(i, q.tag)},
           "tag is already used by quest " + std::to_string(it->second) + "; tags must be unique");
    }
    quests.push_back(std::move(q));
  }
  for (int car = 0; car < carCount; ++car) {
    int available = 0;
    for (const QuestInfo& q : quests) available += q.refersTo(car) ? 1 : 0;
    if (available < kMinQuestsPerCar) {
      fail(Where{source, "car " + std::to_string(car)},
           "only " + std::to_string(available) + " quests refer to it; every car needs at least " +
               std::to_string(kMinQuestsPerCar) +
               ", since the first five quests handed out go in list order");
    }
  }
  return quests;
}

// --- files and the common wrapper ---

json parseJson(std::string_view text, std::string_view source) {
  if (!jsonDepthWithin(text)) {
    throw Fault{std::string(source) + ": lists and objects are nested deeper than " +
                std::to_string(kMaxJsonDepth) + " levels"};
  }
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag; the rest names line and column.
    std::string what = e.what();
    std::size_t close = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos) what.erase(0, close + 2);
    // The library quotes the bytes it stopped at; keep the message printable for the log.
    for (char& ch : what) {
      if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7f) ch = '?';
    }
    throw Fault{std::string(source) + ": not valid JSON: " + what};
  }
}

template <class T, class Build>
Loaded<T> guarded(std::string_view source, Build build) {
  try {
    return Loaded<T>::ok(build());
  } catch (const Fault& f) {
    return Loaded<T>::fail(f.message);
  } catch (const std::exception& e) {
    return Loaded<T>::fail(std::string(source) + ": cannot be read: " + e.what());
  }
}

std::string readFile(const std::filesystem::path& path) {
  FileText file = readDataFile(path);
  if (!file) throw Fault{std::move(file.error)};
  return std::move(file.text);
}

}  // namespace

int Catalogue::videoCarCount(CarGroup group) const {
  int n = 0;
  for (std::size_t i = 0; i < cars.size() && i < extras.size() && i < adsPurchaseCarNumbers.size(); ++i) {
    if (extras[i].group == group && adsPurchaseCarNumbers[i]) ++n;
  }
  return n;
}

Loaded<Catalogue> parseCatalogue(std::string_view jsonText, std::string_view source) {
  return guarded<Catalogue>(source, [&] { return buildCatalogue(parseJson(jsonText, source), source); });
}

Loaded<Catalogue> loadCatalogue(const std::filesystem::path& path) {
  std::string source = path.string();
  return guarded<Catalogue>(source,
                            [&] { return buildCatalogue(parseJson(readFile(path), source), source); });
}

Loaded<std::vector<QuestInfo>> parseQuests(std::string_view jsonText, std::string_view source, int carCount) {
  return guarded<std::vector<QuestInfo>>(
      source, [&] { return buildQuests(parseJson(jsonText, source), source, carCount); });
}

Loaded<std::vector<QuestInfo>> loadQuests(const std::filesystem::path& path, int carCount) {
  std::string source = path.string();
  return guarded<std::vector<QuestInfo>>(
      source, [&] { return buildQuests(parseJson(readFile(path), source), source, carCount); });
}

std::string checkQuestsFitCars(const std::vector<QuestInfo>& quests, const Catalogue& catalogue,
                               std::string_view source) {
  for (std::size_t qi = 0; qi < quests.size(); ++qi) {
    const QuestInfo& q = quests[qi];
    for (int car = 0; car < catalogue.size(); ++car) {
      if (!q.refersTo(car)) continue;
      const LevelSettings& s = catalogue.cars[static_cast<std::size_t>(car)];
      std::string missing;
      if (q.type == QuestInfo::Type::Turn360 && !s.has360) missing = "no turn-360 pickups (has360 is false)";
      if (q.type == QuestInfo::Type::Ball && !s.hasJymkhana)
        missing = "no pillar slalom (hasJymkhana is false)";
      if (!missing.empty()) {
        return std::string(source) + ": " + questEntry(qi, q.tag) + ": refers to " +
               carEntry(static_cast<std::size_t>(car), s.carName) + ", whose track has " + missing;
      }
    }
  }
  return {};
}

Loaded<GameData> loadGameData(const std::filesystem::path& dataDir) {
  Loaded<Catalogue> catalogue = loadCatalogue(dataDir / "catalogue.json");
  if (!catalogue) return Loaded<GameData>::fail(std::move(catalogue.error));
  std::filesystem::path questPath = dataDir / "quests.json";
  Loaded<std::vector<QuestInfo>> quests = loadQuests(questPath, catalogue.value->size());
  if (!quests) return Loaded<GameData>::fail(std::move(quests.error));
  std::string misfit = checkQuestsFitCars(*quests.value, *catalogue.value, questPath.string());
  if (!misfit.empty()) return Loaded<GameData>::fail(std::move(misfit));
  return Loaded<GameData>::ok(GameData{std::move(*catalogue.value), std::move(*quests.value)});
}

}  // namespace brak
