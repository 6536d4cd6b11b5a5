// What the animal touches: pick-ups on the road, and how its death is announced.
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "player/game_link.h"
#include "player/player_controller.h"

using namespace eng;

eng::Event<const char*> PlayerController::PickedUp;

void PlayerController::Die(bool IsTanker) {
  if (PlayerDied.ListenerCount() > 0) PlayerDied.Raise(IsTanker);
}

void PlayerController::OnTriggerEnter(Collider& other) {
  // Outside play a pick-up stays where it is.
  if (!game_link::IsPlaying()) return;
  GameObject* go = other.gameObject();
  if (go->CompareTag("Gold")) {
    game_link::AddCoins(1);
    game_link::PlayGoldSound();
    go->SetActive(false);
    if (Animator* s = spark.Get()) s->SetTrigger("Gold");
    PickedUp.Raise("Gold");
  } else if (go->CompareTag("Nitro")) {
    go->SetActive(false);
    game_link::PlayNitroSound();
    NitroHandler();
    PickedUp.Raise("Nitro");
  }
}
