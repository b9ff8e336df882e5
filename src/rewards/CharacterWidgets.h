#pragma once
// The small pieces of the character screens: one carousel cell (UICharacter), the entrance
// decoration behind the big ball (UICharEnterAnim), and a scrolled strip of cells that keeps
// itself inside its bounds (SpinContent).
#include <memory>
#include <vector>

#include "core/GameEnums.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class HorizontalLayoutGroup;
class Image;
class RectTransform;
class ScrollRect;
class Sprite;

class UICharacter : public Component {
 public:
  PlayerSkins skinId = PlayerSkins::Default;
  Ref<Image> img;             // the character's ball picture
  Ref<Image> bgImg;           // its background picture
  Ref<GameObject> lockedFace; // shown over a character the player does not own

  // Keeps the id and shows the pictures; without a background picture the background is
  // fully transparent white.
  void Init(PlayerSkins _skinId, const std::shared_ptr<Sprite>& charSprite, const std::shared_ptr<Sprite>& bgSprite);
  // The selected cell hides its ball: the page's big animated picture stands in for it.
  void ActivateSkin();
  void DeactivateSkin();
  // Locked cells show the ball darkened under a lock.
  void SetOwned(bool owned);
};

class UICharEnterAnim : public Component {
 public:
  float speed = 0;  // degrees per second about z
  Ref<GameObject> left;
  Ref<GameObject> right;
  bool animStarted = false;

  void Start() override;
  void Update() override;
};

class SpinContent : public Component {
 public:
  Ref<ScrollRect> scrollRect;
  std::vector<Ref<GameObject>> characters;  // the cells; the first one gives the cell width

  // ---- state ----
  Ref<HorizontalLayoutGroup> hGroup;
  float elementSpace = 0;
  float spaceBetweenChars = 0;
  Vector3 leftClampPos;
  Vector3 rightClampPos;
  int currentCharIndex = 0;

  void Start() override;
  void PositionContent();
  // Bound to the scroll view's value change: follows the cell under the middle and stops
  // the strip at its ends.
  void OnScrollValueChanged();

 private:
  RectTransform* Rect() const;
  float CellWidth() const;
};

}  // namespace zorbly
