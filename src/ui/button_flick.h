// A flashing button: its image swaps between the first two of buttonColors every 0.7 real
// seconds while the object is shown, so it flashes on while the game is paused.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/sequence.h"
#include "platform/widgets.h"

namespace brak {

class ButtonFlick : public BehaviourOf<ButtonFlick> {
 public:
  Image* buttonImage = nullptr;
  std::vector<Color> buttonColors;  // at least two
  Color temp;

  static constexpr float kPeriod = 0.7f;  // real seconds between two swaps

  // The flashing restarts each time the object is shown (a hidden object ends its sequences).
  void OnEnable() override;
  void OnRemap(const RefMap& m) override { m(buttonImage); }

 private:
  Sequence Flick();
};

}  // namespace brak
