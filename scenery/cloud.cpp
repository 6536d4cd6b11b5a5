/*
 * Sets up a cloud once, then slides it each frame by speed times frame time until its local x
 * passes the limit.
 */
#include "scenery/cloud.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/time/time.h"

eng::GameObject* Cloud::SetParams(bool IsBig, float speed_, float adder) {
  eng::Transform& t = transform();
  if (!IsBig) t.SetLocalScale(eng::vec3(kSmallScale));
  // The drop adds to the present height, so a second call lowers it again.
  t.SetPosition(t.Position() + eng::vec3(0, adder, 0));
  speed = speed_;
  return gameObject();
}

void Cloud::OnFrame() {
  eng::Transform& t = transform();
  t.Translate(t.Right() * (-speed * eng::Time::DeltaTime()));
  if (t.LocalPosition().x < kRemoveBelowX) GetWorld().Destroy(gameObject());
}
