/*
 * Caches a grandchild of the parent, then sets this object's local height from it every frame.
 */
#include "player/spark_update.h"

void sparkUpdate::OnFrame() {
  eng::Transform* player = transform().Parent();
  if (!player || player->ChildCount() == 1) return;  // no model yet
  if (!mesh) {
    eng::Transform* model = player->GetChild(1);
    eng::Transform* part = model ? model->GetChild(1) : nullptr;
    if (!part) return;
    mesh = part->gameObject();
  }
  // A part at y 5 gives 5 / 10 + 4.5 = 5.
  transform().SetLocalPosition(eng::vec3(0, mesh->transform().LocalPosition().y / 10 + 4.5f, 0));
}
