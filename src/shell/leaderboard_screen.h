// The leaderboard screen over the main menu, for a leaderboard service that has no screen of its
// own (the desktop): one row per level with the best score kept on this device, and a watch button
// where the replay of that best run is kept. It opens when the service is asked to show its
// leaderboards and closes with its button or the Escape key. A watch that starts nothing (the
// kept file cannot be played, or a replay already plays) says so in a message over the screen.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

class Leaderboard;
class Replays;

class LeaderboardScreen : public BehaviourOf<LeaderboardScreen> {
 public:
  // Scene-editor values.
  GameObject* leaderboardPanel = nullptr;
  Button* closeLeaderboardButton = nullptr;
  std::vector<Label*> levelScoreTexts;      // one per level, in Levels order
  std::vector<Button*> watchButtons;        // one per level, in Levels order; shown with a kept replay
  GameObject* watchMessagePanel = nullptr;  // hidden until a watch starts nothing
  Label* watchMessageText = nullptr;
  Button* watchMessageOkButton = nullptr;

  bool isOpen() const;
  // Fills every row from the service's kept scores ("-" where a level has none) and shows the
  // panel.
  void Open();
  void Close();
  // Plays the kept replay of the level's best run, or says why it does not.
  void Watch(int level);
  bool messageShown() const;
  void CloseMessage();

  void OnCreate() override;
  void OnDestroy() override;
  void OnRemap(const RefMap& m) override;

 private:
  Leaderboard* board_ = nullptr;
  Replays* replays_ = nullptr;
  Subscription shown_;
  Subscription boards_;
};

}  // namespace brak
