// A line over every scene, for a few seconds of real time, telling the player that progress
// cannot be saved right now (the save file cannot be written). The game shows it once a session.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace brak {

class SaveNotice : public BehaviourOf<SaveNotice> {
 public:
  static constexpr float kShowSeconds = 6;  // real seconds
  static constexpr const char* kText = "Progress cannot be saved right now";

  GameObject* noticePanel = nullptr;  // hidden once the time is up

  void OnCreate() override;
  void OnFrame() override;

 private:
  float shownSeconds_ = 0;
};

}  // namespace brak
