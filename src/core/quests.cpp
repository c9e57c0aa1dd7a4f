#include "core/quests.h"

#include <utility>

#include "core/keys.h"
#include "core/local_text.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"

namespace brak {

namespace {
constexpr int kListOrderPicks = 5;  // quests handed out in list order before the random ones
}

void QuestBook::SelectQuest(int carIndex) {
  if (store.getInt(keys::carHasQuest(carIndex)) != 1) {
    RandomizeQuest(carIndex);
    return;
  }
  store.setInt(keys::kCurrentQuest, store.getInt(keys::carSetQuest(carIndex)));
}

void QuestBook::RandomizeQuest(int carIndex) {
  std::vector<int> available;
  for (std::size_t i = 0; i < quests.size(); ++i)
    if (quests[i].refersTo(carIndex) && store.getInt(keys::questBeaten(quests[i].tag)) != 1)
      available.push_back(static_cast<int>(i));
  if (available.empty()) {
    store.setInt(keys::kCurrentQuest, -1);
    return;
  }
  int chosen = 0;
  if (firstQuests < kListOrderPicks) {
    // A car with fewer available quests than the picks so far takes its last one; the count goes
    // on all the same, so that the list-order picks still end after five.
    const std::size_t at = firstQuests < 0 ? 0 : static_cast<std::size_t>(firstQuests);
    chosen = available[at < available.size() ? at : available.size() - 1];
    ++firstQuests;
    store.setInt(keys::kFirstQuests, firstQuests);
  } else {
    chosen = available[static_cast<std::size_t>(random.range(0, static_cast<int>(available.size())))];
  }
  const QuestInfo& q = quests[static_cast<std::size_t>(chosen)];
  store.setInt(keys::kCurrentQuest, chosen);
  store.setInt(keys::carSetQuest(carIndex), chosen);
  store.setInt(keys::carQuestCurrent(carIndex, q.tag), 0);
  store.setInt(keys::carHasQuest(carIndex), 1);
}

const QuestInfo* activeQuest(const std::vector<QuestInfo>& quests, Store& store, int carIndex) {
  if (store.getInt(keys::carHasQuest(carIndex)) != 1) return nullptr;
  const int index = store.getInt(keys::kCurrentQuest);
  if (index < 0 || index >= static_cast<int>(quests.size())) {
    logLine("quests: saved quest " + std::to_string(index) + " of car " + std::to_string(carIndex) +
            " is not in the quest list");
    return nullptr;
  }
  return &quests[static_cast<std::size_t>(index)];
}

std::string questSentence(std::string text, int targetAmount) {
  for (char& c : text)
    if (c == '_') c = ' ';
  return withNumber(std::move(text), targetAmount);
}

}  // namespace brak
