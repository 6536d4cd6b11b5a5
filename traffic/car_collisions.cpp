// Impacts: two vehicles meeting, the player's squeeze and hurtle, and the removal of a
// vehicle a few seconds after it was thrown off the road.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/game_manager.h"
#include "player/extensions.h"
#include "player/player_controller.h"
#include "screens/ui_manager.h"
#include "services/korvo/sound_manager.h"
#include "traffic/car_controller.h"

using eng::vec3;

namespace {

constexpr float kFarFromPlayer = 40.0f;
constexpr float kPushForce = 100.0f;
constexpr float kPushLift = 6.0f;
constexpr float kPushTorque = 40.0f;
constexpr float kFlatScale = 0.2f;
constexpr float kFlatY = 0.2f;
constexpr float kSqueezeTime = 0.8f;
constexpr float kHurtleSpeed = 100.0f;
constexpr float kTumbleTime = 2.0f;
constexpr float kRemoveAfter = 4.0f;

bool IsVehicle(const eng::GameObject& go) {
  return go.CompareTag("Car") || go.CompareTag("Bus") || go.CompareTag("Tanker");
}

void Play(Korvo::Sound Korvo::SoundManager::*sound) {
  if (Korvo::SoundManager* s = Korvo::SoundManager::Instance) s->PlaySound(s->*sound, false, true, 1.0f);
}

}  // namespace

void CarController::OnContactEnter(const eng::Contact& contact) {
  if (stopMoving) return;
  if (!contact.gameObject || !IsVehicle(*contact.gameObject)) return;
  StartRoutine(AddForce(transform().Position() - contact.gameObject->transform().Position()));
  stopMoving = true;
  stopTurn = true;
  VehicleContact.Raise(*this);
  GameManager* gm = GameManager::Instance();
  if (PlayerController* p = gm ? gm->playerController.Get() : nullptr)
    if (std::abs(transform().Position().z - p->transform().Position().z) > kFarFromPlayer)
      GetWorld().Destroy(gameObject());
  transform().SetRotation(eng::kIdentityQuat);
}

eng::Routine CarController::AddForce(vec3 dirCollision) {
  int i = 0;
  do {
    co_await eng::NextPhysicsStep{};
    if (eng::RigidBody* rb = rigid.Get()) {
      rb->AddForce(eng::Normalized(dirCollision + vec3(0, kPushLift, 0)) * kPushForce, eng::ForceMode::Force);
      rb->AddTorque(dirCollision * kPushTorque, eng::ForceMode::Force);
    }
    ++i;
  } while (i < 2);
}

void CarController::Squeeze() {
  Play(&Korvo::SoundManager::squeeze);
  stopMoving = true;
  if (eng::RigidBody* rb = rigid.Get()) rb->SetUseGravity(false);
  if (auto* c = gameObject()->GetComponent<eng::Collider>()) c->SetTrigger(true);
  eng::Tween::ScaleY(transform(), kFlatScale, kSqueezeTime);
  squeezeHold_ = eng::Tween::MoveY(transform(), kFlatY, kSqueezeTime);
  Squeezed.Raise(*this);
}

void CarController::Hurtle() {
  Play(&Korvo::SoundManager::Wiuw);
  // The squeeze's hold at the road's height would keep the vehicle skimming the road.
  squeezeHold_.Stop();
  eng::RigidBody* rb = rigid.Get();
  if (rb) rb->SetConstraints(eng::Constraints::None);
  const float tilt = eng::Random::Range(60.0f, 80.0f);
  const vec3 axis = eng::Random::Range(0, 2) == 1 ? -eng::kForward : eng::kForward;
  if (rb) rb->AddForce(eng::AngleAxis(tilt, axis) * eng::kUp * kHurtleSpeed, eng::ForceMode::VelocityChange);
  eng::Tween::RotateTo(transform(), Extensions::QuaternionUtil::GetRandomQuaternion(), kTumbleTime);
  const int gold = GoldFor(*gameObject());
  if (UIManager* ui = GetWorld().FindObjectOfType<UIManager>()) {
    if (ui->total_gold() == 0)
      if (eng::GameObject* icon = ui->GoldImage.Get()) icon->SetActive(true);
    ui->set_total_gold(ui->total_gold() + gold);
  }
  Hurtled.Raise(*this, gold);
  Invoke(&CarController::DestroyThisGameobject, kRemoveAfter);
}

void CarController::DestroyThisGameobject() {
  if (CompareTag("Bus") || CompareTag("Tanker")) {
    GetWorld().Destroy(gameObject());
    return;
  }
  stopMoving = false;
  gameObject()->SetActive(false);
  GameManager* gm = GameManager::Instance();
  if (eng::GameObject* holder = gm ? gm->unactiveCarManager.Get() : nullptr)
    transform().SetParent(&holder->transform(), true);
}
