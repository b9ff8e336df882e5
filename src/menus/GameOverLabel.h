#pragma once
// The base of the offer labels that the game-over and win pages show after a run, and its two
// display-only kinds: the coins just earned (GOEarnedLabel) and the coins still missing for
// the next character (GOUntilNextLabel). The pages ask each label, in ascending order of
// PriorityLevel, whether it is available and show the first one or two that are. The offer
// kinds themselves are in menus/labels/OfferLabels.h.
#include <vector>

#include "platform/scene/Reflection.h"
#include "platform/scene/Routine.h"

namespace zorbly {

class Animation;
class Button;
class Image;
class Text;

class GameOverLabel : public Component {
 public:
  // ---- configured ----
  int PriorityLevel = 0;  // the lower, the earlier the label is asked
  Ref<Animation> anim;    // entrance clips "LabelAnimation" and "LabelAnimationDelayed"
  Ref<Image> uiImage;     // the picture
  Ref<Image> uiBackgroundImage;  // the blinking background (none: no blink)
  Ref<Text> uiText;              // the label's text; it names the label in analytics
  Color ActiveColor = Color::white();
  Color InactiveColor = Color::white();
  float TimeToChange = 0.7f;  // seconds between two blink steps

  // ---- state ----
  bool init = false;    // one-time set-up done
  bool active = false;  // which colour comes next
  double timer = 0;     // game time of the next blink step

  static constexpr float kButtonLockSeconds = 4;

  // The background takes ActiveColor when `on`, else InactiveColor; the next step flips.
  virtual void AnimateButton(bool on);
  // Once, when the page is created.
  virtual void Init() {}
  // The page has just shown this label.
  virtual void Activate() {}
  // Hides the label and reports the press ("qelvo.LabelPressed").
  virtual void OnButton();
  virtual bool IsAvailable() { return false; }
  // The application went to the background: counters back to their first state.
  virtual void Reset() {}
  // The immediate entrance when `instant`, else the delayed one.
  void Animate(bool instant);

  void Update() override;

 protected:
  // Locks `button` for kButtonLockSeconds after a press that asked for a video.
  void LockButton(const Ref<Button>& button);

 private:
  Routine ButtonLock(Ref<Button> button);
};

class GOEarnedLabel : public GameOverLabel {
 public:
  Ref<Text> uiScore;
  void Init(const std::string& text);
  using GameOverLabel::Init;
};

class GOUntilNextLabel : public GameOverLabel {
 public:
  Ref<Text> uiScore;
  int deathsToDisplay = 3;
  // ---- state ----
  int deathCounter = 0;

  void Init(int coins);
  using GameOverLabel::Init;
  void Activate() override;
};

// The labels of a page's list in the order the page asks them: ascending PriorityLevel, equal
// priorities in configured order; missing labels left out.
std::vector<Ref<GameOverLabel>> SortedByPriority(const std::vector<Ref<GameOverLabel>>& list);

template <class T>
void AddGameOverLabelFields(FieldList<T>& f) {
  f.Add("PriorityLevel", &GameOverLabel::PriorityLevel);
  f.Add("anim", &GameOverLabel::anim);
  f.Add("uiImage", &GameOverLabel::uiImage);
  f.Add("uiBackgroundImage", &GameOverLabel::uiBackgroundImage);
  f.Add("uiText", &GameOverLabel::uiText);
  f.Add("ActiveColor", &GameOverLabel::ActiveColor);
  f.Add("InactiveColor", &GameOverLabel::InactiveColor);
  f.Add("TimeToChange", &GameOverLabel::TimeToChange);
  f.Method("OnButton", &GameOverLabel::OnButton);
}

}  // namespace zorbly
