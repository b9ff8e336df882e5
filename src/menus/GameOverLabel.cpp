#include "menus/GameOverLabel.h"

#include <algorithm>
#include <string>

#include "platform/anim/Animation.h"
#include "platform/ui/Graphic.h"

namespace zorbly {

void GameOverLabel::Animate(bool instant) {
  if (Animation* a = anim.get()) a->Play(instant ? "LabelAnimation" : "LabelAnimationDelayed");
}

std::vector<Ref<GameOverLabel>> SortedByPriority(const std::vector<Ref<GameOverLabel>>& list) {
  std::vector<Ref<GameOverLabel>> out;
  for (const auto& l : list)
    if (l) out.push_back(l);
  std::stable_sort(out.begin(), out.end(),
                   [](const Ref<GameOverLabel>& a, const Ref<GameOverLabel>& b) { return a->PriorityLevel < b->PriorityLevel; });
  return out;
}

void GOEarnedLabel::Init(const std::string& text) {
  if (Text* t = uiScore.get()) t->text = text;
}

void GOUntilNextLabel::Init(int coins) {
  if (Text* t = uiScore.get()) t->text = std::to_string(coins);
}

void GOUntilNextLabel::Activate() { gameObject->SetActive(true); }

static const bool kGameOverLabelRegistered =
    RegisterComponent<GameOverLabel>("GameOverLabel", [](FieldList<GameOverLabel>& f) { AddGameOverLabelFields(f); });

static const bool kGOEarnedLabelRegistered =
    RegisterComponent<GOEarnedLabel>("GOEarnedLabel", [](FieldList<GOEarnedLabel>& f) {
      AddGameOverLabelFields(f);
      f.Add("uiScore", &GOEarnedLabel::uiScore);
    });

static const bool kGOUntilNextLabelRegistered =
    RegisterComponent<GOUntilNextLabel>("GOUntilNextLabel", [](FieldList<GOUntilNextLabel>& f) {
      AddGameOverLabelFields(f);
      f.Add("uiScore", &GOUntilNextLabel::uiScore);
      f.Add("deathsToDisplay", &GOUntilNextLabel::deathsToDisplay);
    });

}  // namespace zorbly
