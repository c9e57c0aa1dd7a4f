/*
 * Turns two kinds of car part every frame and hooks a third to its parent's body once at scene
 * start; the three behaviours share no state.
 */
#include "car/car_parts.h"

#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace brak {

void FrontWheel::OnFrame() {
  Quat q = transform().rotation();
  q.z = 0;
  // Clearing z can leave the quaternion shorter than unit length, so it is rescaled.
  transform().setRotation(q.normalized());
}

void RotPropeller::OnFrame() { transform().rotate({0, 0.5f * world().time().deltaTime, 0}); }

void SettingRopeJoint::OnSceneStart() {
  auto* hinge = gameObject().get<HingeJoint>();
  GameObject* parent = gameObject().parent();
  RigidBody* body = parent ? parent->get<RigidBody>() : nullptr;
  if (!hinge || !body) {
    logLine("SettingRopeJoint: " + gameObject().name() + " needs a hinge joint and a parent with a body");
    return;
  }
  hinge->connect(body);
}

}  // namespace brak
