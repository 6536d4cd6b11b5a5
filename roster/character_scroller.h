#pragma once
// The character selection carousel: one display model per roster entry, in a row
// (Line) or on a ring (Circle), scrolled by horizontal swipes of the mouse or a
// finger, by the two arrow buttons or by the arrow keys, snapping to the model
// nearest the centre. The centred animal turns slowly, shows its price while locked
// and can be unlocked with coins or selected (Enter works the button on show).
// Selecting stores the index and makes the player rebuild its model.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/routine/routine.h"
#include "engine/core/service_registry.h"

namespace eng {
class Image;
class Text;
class Transform;
}  // namespace eng
class Character;

class CharacterScroller : public eng::Component {
 public:
  enum class ScrollerStyle { Line = 0, Circle = 1 };

  // The scroller last created.
  static CharacterScroller* Instance() { return eng::Services::Get<CharacterScroller>(); }

  // --- settings ---
  eng::Ref<eng::GameObject> characterScrollerCamera;
  float minScale = 0.1f;
  float maxScale = 0.2f;
  float characterSpace = 3;
  float moveForwardAmount = 2;
  float swipeThresholdX = 5;
  float rotateSpeed = 30;
  float snapTime = 0.3f;
  float resetRotateSpeed = 180;
  ScrollerStyle scrollerStyle = ScrollerStyle::Line;
  float characterScrollerRadius = 100;
  float scrollSpeedFactor = 0.25f;
  eng::vec3 centerPoint{0.0f};  // local to the scroller; a world point from the first frame on
  eng::vec3 originalScale{1.0f};
  eng::vec3 originalRotation{0.0f};
  eng::Ref<eng::Text> totalCoins, priceText;
  eng::Ref<eng::Image> priceImg;
  eng::Ref<eng::GameObject> selectButon, unlockButton, lockButton;
  eng::Ref<eng::GameObject> IncButton, DecButton;
  eng::Ref<eng::Text> nameText;  // the centred animal's name (may be empty)
  // The select button's label: `selectText`, or `selectedText` for the animal ridden now.
  eng::Ref<eng::Text> selectLabel;
  std::string selectText = "RIDE", selectedText = "RIDING";

  // Unlocks paid for and selections made (the trace listens).
  static eng::Event<const Character&> CharacterUnlocked;
  static eng::Event<int> CharacterSelected;
  // Hides the game-over screen's continue button; connected by the scene content.
  static std::function<void()> HideContinueButton;

  // --- buttons ---
  void UnlockCharacter();
  void SelectCharacter();
  void SnapInc();
  void SnapDec();

  void StartRotateCurrentCharacter();
  void StopRotateCurrentCharacter(bool resetRotation);
  eng::GameObject* FindCharacterNearestToCenter(int& index) const;
  // The model `inc_dec` places after the nearest one; null when that is off the list.
  eng::GameObject* FindCharacterNearestToCenter(int inc_dec, int& index) const;
  eng::GameObject* FindCharacterNearestToCenterCircleVer() const;
  void MoveAndScale(eng::Transform& tf, eng::vec3 moveVector);
  void MoveAndScaleCircleVer(eng::Transform& tf, eng::vec3 moveVector, int index);

  eng::Routine SnapAndRotate(float snapDistance, int char_index);
  eng::Routine SnapAndRotateCircleVer();
  eng::Routine CRRotateCharacter(eng::Ref<eng::GameObject> charTf);
  eng::Routine CRResetCharacterRotation(eng::Ref<eng::GameObject> charTf);

  // --- read-outs (tests, the trace) ---
  const std::vector<eng::Ref<eng::GameObject>>& ListCharacter() const { return listCharacter; }
  eng::GameObject* CurrentCharacter() const { return currentCharacter.Get(); }
  Character* CurrentRecord() const;
  float CurrentAngle() const { return currentAngle; }
  float CharacterAngleSpace() const { return characterAngleSpace; }
  bool IsCurrentCharacterRotating() const { return isCurrentCharacterRotating; }
  bool IsSnapping() const { return snaps_ > 0; }
  eng::vec3 CenterLocal() const { return centerLocal_; }

  CharacterScroller() = default;
  CharacterScroller(const CharacterScroller&) = default;

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void UpdateArrows(int index);
  void ReadPointer();
  void ReadKeys();
  void UpdateLabels();
  void PlaySound(bool unlock);
  float WrapAngle(float a) const;
  // How high a model stands at a scale factor: entries built about their middle are
  // raised by an amount tuned for the centred scale, so a smaller one stands lower.
  float RaiseOf(const eng::Transform& tf, float factor) const;

  std::vector<eng::Ref<eng::GameObject>> listCharacter;
  eng::Ref<eng::GameObject> currentCharacter, lastCurrentCharacter;
  eng::RoutineHandle rotateRoutine_;
  eng::vec2 startPos{0.0f}, endPos{0.0f};
  double startTime = 0, endTime = 0;
  bool isCurrentCharacterRotating = false, hasMoved = false;
  float characterAngleSpace = 1;
  float currentAngle = 0;
  eng::vec3 centerLocal_{0.0f};
  bool started_ = false;
  int snaps_ = 0;
  int shownCoins_ = -1, shownPrice_ = -1;
  std::vector<float> raise_;  // by sequence number: the local raise at the centred scale
};
