/*
 * Pushes a rigid body about the XY plane from the input axes, and sorts the sprite again each
 * frame from where the body has come to. The body is looked up once at creation; without one the
 * sprite is still sorted but nothing pushes it.
 */
#include "demo/top_down_character.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/time/time.h"
#include "demo/sprite_sorter.h"

using eng::vec3;

void TopDownCharacter::OnCreate() {
  eng::RigidBody* rb = gameObject()->GetComponent<eng::RigidBody>();
  body_ = rb;
  if (!rb) return;
  rb->SetUseGravity(false);
  rb->SetConstraints(eng::Constraints::FreezePositionZ | eng::Constraints::FreezeRotation);
}

void TopDownCharacter::OnStart() { SortSprite(*this, sortOrderOffset, sortIndex); }

void TopDownCharacter::OnFrame() { SortSprite(*this, sortOrderOffset, sortIndex); }

void TopDownCharacter::OnPhysicsStep() {
  // Worked out every step, so a changed moveSpeed counts at once: 6 * 32 = 192.
  speed = moveSpeed * float(pixelsPerUnit);
  eng::RigidBody* rb = body_.Get();
  if (!rb) return;
  const float push = speed * eng::Time::DeltaTime();
  const float h = eng::Input::GetAxis("Horizontal"), v = eng::Input::GetAxis("Vertical");
  // The axis only picks the direction: past minMoveValue a half-tilted stick pushes as hard as a
  // full one.
  if (h > minMoveValue) rb->AddForce(vec3(push, 0, 0));
  else if (h < -minMoveValue) rb->AddForce(vec3(-push, 0, 0));
  if (v > minMoveValue) rb->AddForce(vec3(0, push, 0));
  else if (v < -minMoveValue) rb->AddForce(vec3(0, -push, 0));
}
