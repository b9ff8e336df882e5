#pragma once
// The base of the offer labels that the game-over and win pages show after a run, and its two
// display-only kinds: the coins just earned (GOEarnedLabel) and the coins still missing for
// the next character (GOUntilNextLabel). The pages ask each label, in ascending order of
// PriorityLevel, whether it is available and show the first one or two that are.
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

class Animation;
class Text;

class GameOverLabel : public Component {
 public:
  // ---- configured ----
  int PriorityLevel = 0;  // the lower, the earlier the label is asked
  Ref<Animation> anim;    // entrance clips "LabelAnimation" and "LabelAnimationDelayed"

  // Once, when the page is created.
  virtual void Init() {}
  // The page has just shown this label.
  virtual void Activate() {}
  virtual bool IsAvailable() { return false; }
  // The application went to the background: counters back to their first state.
  virtual void Reset() {}
  // The immediate entrance when `instant`, else the delayed one.
  void Animate(bool instant);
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
}

}  // namespace zorbly
