/*
 * Passes tag, activity and component changes on to the world, which keeps the tag index this
 * object is listed in.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace eng {

GameObject::GameObject(World& world, std::string name) : world_(&world), transform_(this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  // Removal comes before the assignment, while tag_ still names the list this object is in.
  world_->TagIndexRemove(this);
  tag_ = std::move(tag);
  if (!tag_.empty()) world_->byTag_[tag_].push_back(this);
}

void GameObject::SetActive(bool active) { world_->SetActive(this, active); }

void GameObject::AttachComponent(Component* c, uint8_t hooks, Component::CloneFn clone) {
  c->hooks_ = hooks;
  c->clone_ = clone;
  world_->AttachComponent(this, c);
}

}  // namespace eng
