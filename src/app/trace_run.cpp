// The trace's "run" section: the run controller's state after each frame of a level scene.
#include "app/trace_sections.h"
#include "core/quests.h"
#include "run/game_manager.h"

namespace brak {

void addRunSection(TraceWriter& trace) {
  trace.addSection([](nlohmann::ordered_json& line) {
    const GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    nlohmann::ordered_json run;
    run["started"] = gm->isGameStarted;
    run["paused"] = gm->isPaused;
    run["score"] = gm->score;
    run["coins"] = gm->coins;
    run["highScore"] = gm->highScore;
    run["hasShield"] = gm->hasShield;
    nlohmann::ordered_json wallTap;
    wallTap["stage"] = gm->isWallTapStage;
    wallTap["timer"] = gm->startWallTapTimer;
    wallTap["finished"] = gm->isWallTapStageFinished;
    wallTap["time"] = gm->wallTapTime;
    run["wallTap"] = std::move(wallTap);
    // The active quest of the car, as the run counts it.
    if (const QuestInfo* q = gm->currentQuest; q && gm->HasActiveQuest()) {
      const QuestTypeRow* type = findQuestType(q->type);
      nlohmann::ordered_json quest;
      quest["type"] = type ? type->traceName : std::string_view{};
      quest["duration"] = q->questDuration == QuestDuration::Sum ? "Sum" : "OneRun";
      quest["progress"] = gm->currentQuestScore;
      quest["target"] = q->targetAmount;
      run["quest"] = std::move(quest);
    } else {
      run["quest"] = nullptr;
    }
    // The free gifts handed out, and the seconds to the second one while its countdown runs.
    nlohmann::ordered_json gift;
    gift["count"] = gm->giftCount;
    gift["secondsLeft"] = gm->secondsLeft;
    run["gift"] = std::move(gift);
    nlohmann::ordered_json loan;
    loan["state"] = gm->loanState();
    loan["car"] =
        gm->loanState() == 1 ? nlohmann::ordered_json(gm->lentCar()) : nlohmann::ordered_json(nullptr);
    run["loan"] = std::move(loan);
    line["run"] = std::move(run);
  });
}

}  // namespace brak
