#pragma once
// The character page: a horizontal carousel of every character (or only the owned ones),
// moved one character at a time by a horizontal swipe or the arrow buttons. The selected
// character shows large and animated with its name and "position/count"; an owned one can be
// worn with the play button, a locked one shows its locked face and how to win it.
#include <memory>
#include <string>
#include <vector>

#include "core/PlayerSkin.h"
#include "menus/AbstractMenuPage.h"

namespace zorbly {

class Animator;
class Button;
class Image;
class RectTransform;
class Sprite;
class Text;
class UICharacter;

// What a finished swipe asks of the carousel: +1 the next character (a swipe to the left),
// -1 the previous one, 0 nothing (mostly vertical, or no movement at all). Only swipes whose
// normalised vertical part lies strictly between -threshold and threshold count.
int SwipeStep(Vector2 from, Vector2 to, float threshold);

class CharacterSelectPage : public AbstractMenuPage {
 public:
  // ---- configured ----
  float swipeSpeed = 10;       // fraction of the way per second of frame time
  float moveTreshHold = 0.5f;  // largest vertical part of a counted swipe
  float charWidth = 220;       // one cell, in the strip's units
  float switchDistance = 0.05f;
  // A swipe is measured from where the finger last rested. A frame without motion in the
  // middle of a drag (a mouse between two of its reports, a drag slowing before the release)
  // is no rest: the pointer must stay put this long.
  float swipeRestSeconds = 0.1f;
  bool allFilter = true;  // true: every character; false: the owned ones
  Ref<Transform> characterContainer;  // the strip, with a horizontal layout group
  Ref<UICharacter> charPref;          // the cell template
  Ref<Text> starsAmount;
  Ref<Text> characterName;
  Ref<Text> characterIndexText;
  Ref<Image> animBall;
  Ref<Animator> ballsAnimator;  // plays "SelectCharacterAnim"
  Ref<Button> playBtn;
  Ref<Image> lockImageGO;
  Ref<Image> allImageGO;
  std::shared_ptr<Sprite> lockImage;
  std::shared_ptr<Sprite> lockOFFImage;
  std::shared_ptr<Sprite> allImage;
  std::shared_ptr<Sprite> allOFFImage;
  // The locked face: what shows instead of PLAY (and over the big picture) for a character
  // the player does not own; and the hint under the name.
  std::vector<Ref<GameObject>> lockedFace;
  Ref<Text> characterHint;
  std::string wornHint = "YOU ARE WEARING IT";
  std::string ownedHint = "TAP PLAY TO WEAR IT";
  // {price} is the price of a new character in coins.
  std::string lockedHint = "COLLECT {price} COINS TO WIN A BALL";

  // ---- state ----
  std::vector<PlayerSkin> skins;         // listed, in display order
  std::vector<int> skinIndexes;          // for each listed skin, its index in the skin list
  std::vector<Ref<UICharacter>> characters;
  std::vector<float> characterPositions;
  int currentIndex = 0;
  int nextIndex = 0;
  bool swipeStart = false;
  bool canSwipe = false;
  Vector2 firstPressPos;
  Vector2 secondPressPos;
  Vector2 currentSwipe;
  float restTime = 0;  // how long the touch has stayed put

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void Show() override;

  // ---- buttons ----
  void OnSwitchChar(int sign);
  void OnPlayBtn();
  void OnHomePage();
  void OnAllButton();
  void OnLockButton();
  // The all / owned switch: the other filter.
  void OnFilterButton();
  // ---- for the scene and the game manager ----
  void GotoCharacter(int charIndex);
  void Refresh() override;
  void StartSwipe() { canSwipe = true; }
  void StopSwipe() { canSwipe = false; }
  void DebugAddCoins();

  // Whether the character at that index of the skin list is owned (the VIP one always is).
  static bool IsOwned(int skinIndex);

 private:
  void Create(bool all);
  void Init();
  void ReadSwipe();
  void Swap();
  void ShowSelected();
  void ShowFilter();
  void ShowCoins();
  RectTransform* Strip() const;
  int SelectedSkinIndex() const;

  int dumpProvider_ = 0;
};

}  // namespace zorbly
