/*
 * Gives the offer labels their shared behaviour: a background that blinks between two colours, an
 * entrance clip, the press report and a timed button lock. Update drives the blink through
 * AnimateButton, which also stores the colour for the next step. SortedByPriority prepares the
 * order in which a page asks its labels, and the two display-only kinds just write a text into
 * uiScore.
 */
#include "menus/GameOverLabel.h"

#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "platform/anim/Animation.h"
#include "platform/io/EventLog.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace zorbly {

void GameOverLabel::AnimateButton(bool on) {
  if (Image* bg = uiBackgroundImage.get()) bg->color = on ? ActiveColor : InactiveColor;
  active = !on;
}

void GameOverLabel::Update() {
  // The timer starts at 0, so the first update already makes a step. The next one is counted from
  // the current time: a step at 5.0 with TimeToChange 0.7 is followed by one on the first frame at
  // or after 5.7, and a long frame causes no catch-up steps.
  if (!uiBackgroundImage || Time::time < timer) return;
  AnimateButton(active);
  timer = Time::time + TimeToChange;
}

void GameOverLabel::OnButton() {
  gameObject->SetActive(false);
  GameManager* gm = GameManager::Instance();
  const LevelInfo* level = gm ? gm->currentLevel.get() : nullptr;
  Analytics().Send("qelvo.LabelPressed", {{"LabelName", uiText ? uiText->text : std::string()},
                                          {"GameMode", level ? ToString(level->currentGameplay) : std::string()},
                                          {"Endless", level && level->isendless},
                                          {"TotalCoins", gm ? gm->totalCoins : 0},
                                          {"PlayedGames", gm ? gm->playedGames : 0},
                                          {"CurrentSessionScore", gm ? gm->ActualScore() : 0}});
}

void GameOverLabel::Animate(bool instant) {
  if (Animation* a = anim.get()) a->Play(instant ? "LabelAnimation" : "LabelAnimationDelayed");
}

void GameOverLabel::LockButton(const Ref<Button>& button) {
  if (!button) return;
  // An earlier lock still waiting would enable the button too soon, so it is stopped and the full
  // wait starts again.
  StopRoutine("ButtonLock");
  StartRoutine("ButtonLock", ButtonLock(button));
}

// Takes the Ref by value because the routine outlives the call that started it; the button is
// looked up again after the wait.
Routine GameOverLabel::ButtonLock(Ref<Button> button) {
  if (Button* b = button.get()) b->interactable = false;
  co_await WaitSeconds(kButtonLockSeconds);
  if (Button* b = button.get()) b->interactable = true;
}

std::vector<Ref<GameOverLabel>> SortedByPriority(const std::vector<Ref<GameOverLabel>>& list) {
  std::vector<Ref<GameOverLabel>> out;
  // Empty entries go first, since the comparison below dereferences both sides.
  for (const auto& l : list)
    if (l) out.push_back(l);
  std::stable_sort(out.begin(), out.end(),
                   [](const Ref<GameOverLabel>& a, const Ref<GameOverLabel>& b) { return a->PriorityLevel < b->PriorityLevel; });
  return out;
}

void GOEarnedLabel::Init(const std::string& text) {
  if (Text* t = uiScore.get()) t->text = text;
}

// Expects the coins still missing, not the price; GameOverPage::DisplayRemaining does the
// subtraction.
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
