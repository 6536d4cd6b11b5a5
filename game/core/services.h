#pragma once
// The long-lived services the game folders call, as they see them. The services
// themselves live above (services/, screens/) and provide these to core::Locator.
namespace eng {
class Button;
class GameObject;
}  // namespace eng

namespace core {

// The effects the things on the road make.
enum class Sound { Jump, Turn, Gold, Nitro, Rocket, NitroReverse, Squeeze, Hurtle, GameOver };

class SoundService {
 public:
  virtual void Play(Sound sound) = 0;
  // The game's music (when it has one).
  virtual void PlayBackgroundMusic() = 0;
  virtual void StopBackgroundMusic() = 0;

 protected:
  ~SoundService() = default;
};

class ScoreService {
 public:
  virtual void AddScore(float amount) = 0;
  virtual float CurrentScore() const = 0;
  virtual void ResetScore() = 0;

 protected:
  ~ScoreService() = default;
};

class CoinService {
 public:
  virtual void AddCoins(int amount) = 0;
  // The wallet's scene object: taken coins go back under it, with the pattern pool.
  virtual eng::GameObject* Wallet() = 0;

 protected:
  ~CoinService() = default;
};

class CharacterService {
 public:
  // The template of the selected animal; null for an empty roster.
  virtual eng::GameObject* SelectedTemplate() const = 0;

 protected:
  ~CharacterService() = default;
};

// What the game flow asks of the screens showing.
class ScreensService {
 public:
  // The daily-reward button grabs the reward on the screens (when no ad comes first).
  virtual void WireDailyRewardGrab(eng::Button& button) = 0;
  virtual void HideRestartButton() = 0;

 protected:
  ~ScreensService() = default;
};

}  // namespace core
