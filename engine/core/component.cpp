/*
 * Passes a component's requests on to its owner and world, where the hook lists, routines and
 * delayed calls are kept. The owner comes with attachment: GetWorld, Name and CompareTag need it,
 * while the routine and invoke calls test for it first.
 */
#include "engine/core/component.h"

#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace eng {

World& Component::GetWorld() const { return owner_->GetWorld(); }
const std::string& Component::Name() const { return owner_->Name(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  // Not attached yet, so there is no world to tell and only the flag is kept.
  if (!owner_) {
    enabled_ = enabled;
    return;
  }
  owner_->GetWorld().SetEnabled(this, enabled);
}

// The base hooks run only for components that do not override them: the first call
// takes the component off that hook's list for good.
void Component::OnFrame() { owner_->GetWorld().DropHook(this, World::kFrame); }
// An override that called the base version would reach DropHook as well, so it must not.
void Component::OnPhysicsStep() { owner_->GetWorld().DropHook(this, World::kPhysics); }
void Component::OnLateFrame() { owner_->GetWorld().DropHook(this, World::kLate); }

RoutineHandle Component::StartRoutine(Routine r) {
  if (!owner_ || !owner_->ActiveInHierarchy() || destroyed_) {
    LogWarning("routine not started: '%s' is not active", owner_ ? owner_->Name().c_str() : "?");
    return {};
  }
  return GetWorld().Routines().Start(this, std::move(r));
}

void Component::StopRoutine(RoutineHandle& h) {
  if (owner_) GetWorld().Routines().Stop(h);
  // Emptied whether or not anything was stopped, so the caller keeps no stale handle.
  h = {};
}
void Component::StopAllRoutines() {
  if (owner_) GetWorld().Routines().StopAll(this);
}
bool Component::IsRunning(RoutineHandle h) const { return owner_ && GetWorld().Routines().IsRunning(h); }

void Component::InvokeRaw(void (Component::*m)(), float delay) {
  // Unlike StartRoutine, this does not ask whether the object is active.
  if (owner_ && !destroyed_) GetWorld().Routines().Invoke(this, m, delay);
}
void Component::CancelInvokeRaw(void (Component::*m)()) {
  if (owner_) GetWorld().Routines().CancelInvoke(this, m);
}
void Component::CancelInvoke() {
  if (owner_) GetWorld().Routines().CancelInvokes(this);
}
bool Component::IsInvokingRaw(void (Component::*m)()) const {
  return owner_ && GetWorld().Routines().IsInvoking(this, m);
}

}  // namespace eng
