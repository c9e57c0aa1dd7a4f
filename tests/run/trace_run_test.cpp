// The "quest" entry of the trace's "run" section: the type's name is its row's trace name, and a
// quest whose type has no row writes an empty name instead of reading past the rows.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/trace_sections.h"
#include "core/keys.h"
#include "core/quests.h"
#include "run/game_manager.h"
#include "run_fixture.h"

namespace brak::test {
namespace {

class RunTrace : public RunTest {
 protected:
  // Car 0 holds the first quest of the list of type `type`; false when the list has none.
  bool giveQuestOf(QuestInfo::Type type) {
    const auto& quests = gameData().quests;
    for (std::size_t i = 0; i < quests.size(); ++i) {
      if (quests[i].type != type) continue;
      store.setInt(keys::kCurrentCar, 0);
      store.setInt(keys::carHasQuest(0), 1);
      store.setInt(keys::carSetQuest(0), static_cast<int>(i));
      store.setInt(keys::kCurrentQuest, static_cast<int>(i));
      return true;
    }
    return false;
  }

  nlohmann::ordered_json questLine() {
    TraceWriter trace;
    addRunSection(trace);
    return trace.line(0, world(), {}).at("run").at("quest");
  }
};

TEST_F(RunTrace, NamesEachQuestTypeByItsRow) {
  for (const QuestTypeRow& row : questTypes()) {
    SCOPED_TRACE(std::string(row.name));
    world_.reset();
    store = MemoryStore();
    ASSERT_TRUE(giveQuestOf(row.type)) << "data/quests.json holds no quest of this type";
    load("City");
    EXPECT_EQ(questLine().at("type"), std::string(row.traceName));
  }
}

TEST_F(RunTrace, AQuestTypeWithoutARowIsAnEmptyName) {
  ASSERT_TRUE(giveQuestOf(QuestInfo::Type::Ads));
  GameManager& gm = load("City");
  ASSERT_TRUE(gm.HasActiveQuest());
  QuestInfo unknown = *gm.currentQuest;
  unknown.type = static_cast<QuestInfo::Type>(static_cast<int>(questTypes().size()) + 1);
  gm.currentQuest = &unknown;
  const nlohmann::ordered_json quest = questLine();
  EXPECT_EQ(quest.at("type"), "");
  EXPECT_EQ(quest.at("target"), unknown.targetAmount);
  gm.currentQuest = nullptr;
}

}  // namespace
}  // namespace brak::test
