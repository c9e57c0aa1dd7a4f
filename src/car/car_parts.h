// Small behaviours that sit on parts of some car models: a wheel kept upright, a part that turns
// slowly like a propeller, and a part hung from its parent's body by a hinge.
#pragma once

#include "platform/behaviour.h"

namespace brak {

// Every frame its world rotation is written back with the z component at 0.
class FrontWheel : public BehaviourOf<FrontWheel> {
 public:
  void OnFrame() override;
};

// Turns about its own y axis by half a degree per second of scaled game time.
class RotPropeller : public BehaviourOf<RotPropeller> {
 public:
  void OnFrame() override;
};

// At scene start, connects the hinge joint on its object to the physics body of its parent.
class SettingRopeJoint : public BehaviourOf<SettingRopeJoint> {
 public:
  void OnSceneStart() override;
};

}  // namespace brak
