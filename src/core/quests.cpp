/*
 * Turns the quest file into a checked list and records in saved keys which quest each car holds.
 * Two constant tables drive the reading: their names are the accepted spellings and their
 * positions give the enum values. Loading goes through buildQuests and readQuest, and the first
 * fault ends it, so a caller gets a whole list or a message. QuestBook saves positions in that
 * list, not tags, so saved state depends on the list's order. The current-quest key is shared by
 * all cars, so a car's quest must be selected before activeQuest is asked about that car.
 */
#include "core/quests.h"

// Index: the rows / the quest file / selection.

#include <algorithm>
#include <map>
#include <utility>

#include "core/json_fields.h"
#include "core/keys.h"
#include "core/local_text.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"

namespace brak {

namespace {

using namespace jsonfields;

// Quests handed out in list order before the random ones; so every car needs at least as many.
constexpr int kListOrderPicks = 5;

// --- the rows ---

// The sentences each type allows.
constexpr QuestText kScoreTexts[] = {QuestText::Get_AAA_scores, QuestText::Gain_scores};
constexpr QuestText kWallTapTexts[] = {QuestText::Make_AAA_walltaps};
constexpr QuestText kTurn360Texts[] = {QuestText::Make_AAA_three_sixty_turns};
constexpr QuestText kBallTexts[] = {QuestText::Hit_AAA_balls};
constexpr QuestText kAdsTexts[] = {QuestText::Watch_AAA_Ads, QuestText::Watch_an_ad};

// A row without carNeeds can be given to any car. A new type needs its row at the place its enum
// value calls for, since lookups go by position.
constexpr QuestTypeRow kQuestTypeRows[] = {
    {.type = QuestInfo::Type::Turn360,
     .name = "Turn360",
     .traceName = "Turn360",
     .labelKey = "turn360",
     .texts = kTurn360Texts,
     .carNeeds = &LevelSettings::has360,
     .carLacks = "no turn-360 pickups (has360 is false)",
     .counting = QuestCounting::Steps},
    {.type = QuestInfo::Type::WallTap,
     .name = "WallTap",
     .traceName = "WallTap",
     .labelKey = "walltaps",
     .texts = kWallTapTexts,
     .counting = QuestCounting::Steps},
    {.type = QuestInfo::Type::Ball,
     .name = "Ball",
     .traceName = "Ball",
     .labelKey = "ball",
     .texts = kBallTexts,
     .carNeeds = &LevelSettings::hasJymkhana,
     .carLacks = "no pillar slalom (hasJymkhana is false)",
     .counting = QuestCounting::Steps},
    {.type = QuestInfo::Type::Scores,
     .name = "Scores",
     .traceName = "Scores",
     .labelKey = "score",
     .texts = kScoreTexts,
     .counting = QuestCounting::RunScore},
    {.type = QuestInfo::Type::Ads,
     .name = "Ads",
     .traceName = "Ads",
     .labelKey = "adsCars",
     .texts = kAdsTexts,
     .counting = QuestCounting::Videos},
};

// Gain_scores has no sentenceKey, so its name serves as the sentence. Watch_an_ad names no amount,
// which is why it is tied to a target of 1.
constexpr QuestTextRow kQuestTextRows[] = {
    {.text = QuestText::Get_AAA_scores, .name = "Get_AAA_scores", .sentenceKey = "getScores"},
    {.text = QuestText::Gain_scores, .name = "Gain_scores"},
    {.text = QuestText::Make_AAA_walltaps, .name = "Make_AAA_walltaps", .sentenceKey = "makeWalltaps"},
    {.text = QuestText::Make_AAA_three_sixty_turns,
     .name = "Make_AAA_three_sixty_turns",
     .sentenceKey = "make360"},
    {.text = QuestText::Hit_AAA_balls, .name = "Hit_AAA_balls", .sentenceKey = "hitBalls"},
    {.text = QuestText::Watch_AAA_Ads, .name = "Watch_AAA_Ads", .sentenceKey = "watchAds"},
    {.text = QuestText::Watch_an_ad,
     .name = "Watch_an_ad",
     .sentenceKey = "watchAnAd",
     .onlyTarget = 1,
     .onlyTargetMeans = "one video"},
};

// Reordering the rows or leaving out a needed field stops the build here, which is what lets the
// lookups below index without comparing the row's own value.
static_assert(!questRowFault(kQuestTypeRows, kQuestTextRows),
              "a quest-type or sentence row lacks what it needs");

// The names the loader reads, in row order.
template <class Row, std::size_t N>
constexpr std::array<std::string_view, N> questRowNames(const Row (&rows)[N]) {
  // A name's position carries its value: "Ball" is at position 2 in the type names, and with the
  // first type being 1 it reads as type 3.
  std::array<std::string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = rows[i].name;
  return names;
}
constexpr auto kQuestTypeNames = questRowNames(kQuestTypeRows);
constexpr auto kQuestTextNames = questRowNames(kQuestTextRows);
// Must stay in the order of QuestDuration's values, as no table check covers these two names.
constexpr std::array<std::string_view, 2> kDurationNames = {"OneRun", "Sum"};

// --- the quest file ---

std::string questEntry(std::size_t index, std::string_view tag) { return entryName("quest", index, tag); }

bool isTagChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Gives one flag per car of the catalogue, so that refersTo is a plain index. The code relies on
// fail not returning: each check assumes that the ones before it held.
std::vector<bool> readCarList(const json& q, int carCount, const Where& w) {
  const json& j = field(q, "cars", w);
  std::vector<bool> refers(static_cast<std::size_t>(std::max(carCount, 0)), false);
  if (j.is_string() && j.get_ref<const std::string&>() == "all") {
    std::fill(refers.begin(), refers.end(), true);
    return refers;
  }
  if (!j.is_array()) fail(w, fieldError("cars", "\"all\" or a list of car indices", j));
  // An empty list is refused rather than read as "no cars"; "all" is the only short form.
  if (j.empty()) fail(w, "car list is empty; the quest could never be given");
  for (const json& e : j) {
    std::optional<std::int64_t> v = integerOf(e);
    if (!v) fail(w, "car list entry must be a car index, not " + describe(e));
    // The range is checked on the 64-bit value before it is narrowed to an index. With 3 cars, 0
    // to 2 pass and 3 is refused.
    if (*v < 0 || *v >= carCount) {
      fail(w, "car list names car " + std::to_string(*v) + " but the catalogue has cars 0 to " +
                  std::to_string(carCount - 1));
    }
    // The flag doubles as the record of cars already named, so [1, 1] is refused at its second
    // entry.
    if (refers[static_cast<std::size_t>(*v)]) fail(w, "car list names car " + std::to_string(*v) + " twice");
    refers[static_cast<std::size_t>(*v)] = true;
  }
  return refers;
}

// Reads the fields one by one and then checks how they fit together. The type and the sentence
// must be known before the sentence and the target can be judged.
QuestInfo readQuest(const json& j, std::size_t index, std::string_view source, int carCount) {
  Where w{source, questEntry(index, {})};
  requireObject(j, w, "a quest");
  {
    // Taken early, without complaint, so that messages from here on can name the quest by its tag
    // as well as its index. A missing or blank tag is left for readText below.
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
  // The 1 is the value of the first type; the duration and the sentence start at 0.
  q.type = readEnum<QuestInfo::Type>(j, "type", kQuestTypeNames, 1, true, w);
  q.questDuration = readEnum<QuestDuration>(j, "questDuration", kDurationNames, 0, true, w);
  q.questText = readEnum<QuestText>(j, "questText", kQuestTextNames, 0, true, w);
  // Both rows exist: readEnum gives only values that have one.
  const QuestTypeRow& type = kQuestTypeRows[static_cast<std::size_t>(q.type) - 1];
  const QuestTextRow& text = kQuestTextRows[static_cast<std::size_t>(q.questText)];
  // Keeps a quest from counting one thing and describing another, such as type Ball with
  // Make_AAA_walltaps.
  if (std::find(type.texts.begin(), type.texts.end(), q.questText) == type.texts.end()) {
    fail(w, "questText " + inQuotes(text.name) + " does not describe a " + std::string(type.name) + " quest");
  }
  q.targetAmount = readInt32(j, "targetAmount", w);
  if (q.targetAmount <= 0) {
    fail(w, "targetAmount is " + std::to_string(q.targetAmount) + "; it must be at least 1");
  }
  // An onlyTarget of 0 means that any target fits. Watch_an_ad has 1, so a targetAmount of 3 is
  // refused with "asks for one video".
  if (text.onlyTarget > 0 && q.targetAmount != text.onlyTarget) {
    fail(w, "questText " + inQuotes(text.name) + " asks for " + std::string(text.onlyTargetMeans) +
                " but targetAmount is " + std::to_string(q.targetAmount));
  }
  q.reward = readInt32(j, "reward", w);
  if (q.reward < 0) fail(w, "reward is " + std::to_string(q.reward) + " coins; it cannot be negative");
  q.carRefers = readCarList(j, carCount, w);
  return q;
}

// Does the checks that need the whole list: unique tags, and enough quests for each car. These
// come after the checks of each single quest.
std::vector<QuestInfo> buildQuests(const json& root, std::string_view source, int carCount) {
  Where top{source, {}};
  requireObject(root, top, "the quest file");
  refuseUnknownFields(root, {"quests"}, top);
  const json& list = readList(root, "quests", top);
  std::vector<QuestInfo> quests;
  std::map<std::string, std::size_t, std::less<>> byTag;
  for (std::size_t i = 0; i < list.size(); ++i) {
    QuestInfo q = readQuest(list[i], i, source, carCount);
    // The map keeps its own copy of the tag, so moving q into the list below does not disturb it.
    // When the tag is taken, emplace leaves the first entry in place, and the message can name
    // that earlier quest.
    auto [it, fresh] = byTag.emplace(q.tag, i);
    if (!fresh) {
      fail(Where{source, questEntry(i, q.tag)},
           "tag is already used by quest " + std::to_string(it->second) + "; tags must be unique");
    }
    quests.push_back(std::move(q));
  }
  // Counts by car, not by quest: a file with 20 quests still fails if one car is named by only 4
  // of them.
  for (int car = 0; car < carCount; ++car) {
    int available = 0;
    for (const QuestInfo& q : quests) available += q.refersTo(car) ? 1 : 0;
    if (available < kListOrderPicks) {
      fail(Where{source, "car " + std::to_string(car)},
           "only " + std::to_string(available) + " quests refer to it; every car needs at least " +
               std::to_string(kListOrderPicks) + ", since the first five quests handed out go in list order");
    }
  }
  return quests;
}

}  // namespace

std::span<const QuestTypeRow> questTypes() { return kQuestTypeRows; }
std::span<const QuestTextRow> questTexts() { return kQuestTextRows; }

const QuestTypeRow* findQuestType(QuestInfo::Type type) {
  // Row i holds type i + 1 (checked with the rows above), so the bounds are the whole check.
  const int at = static_cast<int>(type) - 1;
  // Turn360 is 1 and gives row 0. A value of 0 becomes -1 and yields null, as does 6, which
  // becomes 5, the number of rows.
  return at >= 0 && at < static_cast<int>(std::size(kQuestTypeRows)) ? &kQuestTypeRows[at] : nullptr;
}

const QuestTextRow* findQuestText(QuestText text) {
  const int at = static_cast<int>(text);
  return at >= 0 && at < static_cast<int>(std::size(kQuestTextRows)) ? &kQuestTextRows[at] : nullptr;
}

std::string_view questTextName(QuestText text) {
  const QuestTextRow* row = findQuestText(text);
  return row ? row->name : std::string_view{};
}

// The parsing runs inside guarded too, so that malformed JSON comes back as a failed result in the
// same way as a bad quest.
Loaded<std::vector<QuestInfo>> parseQuests(std::string_view jsonText, std::string_view source, int carCount) {
  return guarded<std::vector<QuestInfo>>(
      source, [&] { return buildQuests(parseJson(jsonText, source), source, carCount); });
}

// Reading the file is also inside guarded, so an unreadable file is reported through the same
// result; source is made first because the messages need it.
Loaded<std::vector<QuestInfo>> loadQuests(const std::filesystem::path& path, int carCount) {
  std::string source = path.string();
  return guarded<std::vector<QuestInfo>>(
      source, [&] { return buildQuests(parseJson(readFile(path), source), source, carCount); });
}

// Separate from the loader, which knows only the number of cars and not their settings. It stops
// at the first misfit, so several faults show up one at a time.
std::string checkQuestsFitCars(const std::vector<QuestInfo>& quests, const std::vector<LevelSettings>& cars,
                               std::string_view source) {
  for (std::size_t qi = 0; qi < quests.size(); ++qi) {
    const QuestInfo& q = quests[qi];
    const QuestTypeRow* type = findQuestType(q.type);
    if (!type || !type->carNeeds) continue;
    for (std::size_t car = 0; car < cars.size(); ++car) {
      const LevelSettings& s = cars[car];
      // The member pointer picks the flag to test, so a Ball quest reads hasJymkhana and a Turn360
      // quest reads has360 without a switch on the type.
      if (q.refersTo(static_cast<int>(car)) && !(s.*type->carNeeds)) {
        return std::string(source) + ": " + questEntry(qi, q.tag) + ": refers to " +
               entryName("car", car, s.carName) + ", whose track has " + std::string(type->carLacks);
      }
    }
  }
  return {};
}

// --- selection ---

void QuestBook::SelectQuest(int carIndex) {
  if (store.getInt(keys::carHasQuest(carIndex)) != 1) {
    RandomizeQuest(carIndex);
    return;
  }
  // A car that already holds a quest keeps it, and its progress is left alone; only the shared
  // current-quest key is pointed at it.
  store.setInt(keys::kCurrentQuest, store.getInt(keys::carSetQuest(carIndex)));
}

void QuestBook::RandomizeQuest(int carIndex) {
  // Holds positions in the full list, in list order. The beaten key is asked by tag alone, so a
  // quest beaten with one car is out for every car.
  std::vector<int> available;
  for (std::size_t i = 0; i < quests.size(); ++i)
    if (quests[i].refersTo(carIndex) && store.getInt(keys::questBeaten(quests[i].tag)) != 1)
      available.push_back(static_cast<int>(i));
  if (available.empty()) {
    // The car's has-quest key is not touched. If it was not 1, activeQuest returns null without a
    // log line; if it was, the -1 is logged as a bad index.
    store.setInt(keys::kCurrentQuest, -1);
    return;
  }
  int chosen = 0;
  if (firstQuests < kListOrderPicks) {
    // A car with fewer available quests than the picks so far takes its last one; the count goes
    // on all the same, so that the list-order picks still end after five.
    const std::size_t at = firstQuests < 0 ? 0 : static_cast<std::size_t>(firstQuests);
    // With available quests 0, 2 and 7, a count of 1 picks quest 2, and a count of 4 falls back to
    // the last, quest 7.
    chosen = available[at < available.size() ? at : available.size() - 1];
    ++firstQuests;
    // Saved with each pick, so that the list-order phase goes on where it stopped after a restart.
    // The count is for the whole game, not for one car.
    store.setInt(keys::kFirstQuests, firstQuests);
  } else {
    // Relies on range leaving out its upper bound, since an index equal to the size would be past
    // the end.
    chosen = available[static_cast<std::size_t>(random.range(0, static_cast<int>(available.size())))];
  }
  const QuestInfo& q = quests[static_cast<std::size_t>(chosen)];
  // The four keys belong together: the shared current quest, the car's own copy that SelectQuest
  // restores, progress back at 0 for this car and tag, and the mark that the car holds a quest.
  store.setInt(keys::kCurrentQuest, chosen);
  store.setInt(keys::carSetQuest(carIndex), chosen);
  store.setInt(keys::carQuestCurrent(carIndex, q.tag), 0);
  store.setInt(keys::carHasQuest(carIndex), 1);
}

// Reads the shared key and not the car's own copy, so the answer is right only after this car's
// quest was selected.
const QuestInfo* activeQuest(const std::vector<QuestInfo>& quests, Store& store, int carIndex) {
  if (store.getInt(keys::carHasQuest(carIndex)) != 1) return nullptr;
  const int index = store.getInt(keys::kCurrentQuest);
  // The saved index may come from a longer list, so it is checked against the present one before
  // use.
  if (index < 0 || index >= static_cast<int>(quests.size())) {
    logLine("quests: saved quest " + std::to_string(index) + " of car " + std::to_string(carIndex) +
            " is not in the quest list");
    return nullptr;
  }
  // Points into the caller's list, so it must not be used after that list is changed or destroyed.
  return &quests[static_cast<std::size_t>(index)];
}

// Takes a translated text or a sentence's plain name alike: "Get_AAA_scores" with 500 becomes "Get
// 500 scores", and "Gain_scores" becomes "Gain scores" with the target unused.
std::string questSentence(std::string text, int targetAmount) {
  for (char& c : text)
    if (c == '_') c = ' ';
  return withNumber(std::move(text), targetAmount);
}

}  // namespace brak
