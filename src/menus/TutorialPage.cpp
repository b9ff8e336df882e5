/*
 * Leads the player through the tutorial level and back. OnPlay builds a level whose two outcome
 * callbacks store the result in TutorialState and change back to this page, where Show turns the
 * state into the lose or finish page. From the finish page OnContinue starts the main endless
 * course. The page also follows skin changes, from Awake until OnDestroy, to keep the star
 * animator in the skin's style.
 */
#include "menus/TutorialPage.h"

#include <string>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/PlayerLink.h"
#include "core/PlayerSkin.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/io/Log.h"
#include "platform/ui/Graphic.h"

namespace zorbly {

void TutorialPage::Awake() {
  firstTimeInPage = true;
  AbstractMenuPage::Awake();
  TutorialState = 0;
  EventManager::Instance().onChangeSkin.Add(this, &TutorialPage::OnChangeSkin);
  subscribed_ = true;
}

void TutorialPage::OnDestroy() {
  // The flag makes removal match a subscription really made in Awake, and keeps a second call from
  // removing it again.
  if (subscribed_) EventManager::Instance().onChangeSkin.Remove(this, &TutorialPage::OnChangeSkin);
  subscribed_ = false;
}

void TutorialPage::OnChangeSkin(const PlayerSkin& _skin) {
  EnvironmentSkin* env = _skin.environment.get();
  // A skin without its own star controller leaves the current one in place.
  if (env && env->starUIController && starAnimator) starAnimator->runtimeAnimatorController = env->starUIController;
}

void TutorialPage::Show() {
  AbstractMenuPage::Show();
  switch (TutorialState) {
    case 1: OnLosePage(); break;
    case 2: OnFinishPage(); break;
    default: OnFirstPage(); break;
  }
}

void TutorialPage::ShowOnly(const Ref<GameObject>& page) {
  // Compares object identity, so passing an empty reference hides all three pages. Pages that are
  // not configured are skipped.
  for (const Ref<GameObject>* p : {&firstPage, &losePage, &winPage})
    if (*p) (*p)->SetActive(p->get() == page.get());
}

void TutorialPage::OnFirstPage() {
  // Tutorial mode is entered on the first visit alone; showing this page again does not repeat it.
  if (firstTimeInPage) {
    player_link::EnterTutorialMode();
    firstTimeInPage = false;
  }
  ShowOnly(firstPage);
}

void TutorialPage::OnLosePage() {
  ShowOnly(losePage);
  GameManager* gm = GameManager::Instance();
  if (Text* t = currentScore.get()) t->text = std::to_string(gm ? gm->ActualScore() : 0);
  if (Text* t = uiCoins.get()) t->text = std::to_string(gm ? gm->totalCoins : 0);
}

void TutorialPage::OnFinishPage() {
  ShowOnly(winPage);
  if (AbstractMenuPage* go = gameOver.get()) go->ResetLabels();
}

void TutorialPage::OnPlay() {
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    Log::Error("TutorialPage.OnPlay: no game manager; nothing to start");
    return;
  }
  gm->fromTutorial = true;
  // The level's callbacks run later, when this page may be gone, so they hold a Ref and test it
  // instead of capturing this.
  Ref<TutorialPage> self(this);
  auto backToTutorial = [self](int state) {
    TutorialPage* page = self.get();
    if (!page) return;
    // Set before the page change, because Show reads the state to pick the page.
    page->TutorialState = state;
    if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::TutorialPage);
  };
  // The first callback leads to the finish page (state 2), the second to the lose page (state 1);
  // its int argument is not used.
  auto level = std::make_shared<LevelInfo>(
      World::Normal, player_link::CurrentPlayerType(), PlayerVisuals::OneBall, tutorialLevel, false, false, false, 0, 0,
      0, true, [backToTutorial] { backToTutorial(2); }, [backToTutorial](int) { backToTutorial(1); });
  EventManager::Instance().SendOnStartGameEvent(level, false);
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::InGamePage);
}

void TutorialPage::OnContinue() {
  GameManager* gm = GameManager::Instance();
  // Checked first, so the start event is not sent without a level and the player stays on the
  // finish page.
  if (!gm || !gm->MainEndlessLevel) {
    Log::Error("TutorialPage.OnContinue: the main endless course is not built yet");
    return;
  }
  EventManager::Instance().SendOnStartGameEvent(gm->MainEndlessLevel, false);
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::InGamePage);
}

static const bool kTutorialPageRegistered =
    RegisterComponent<TutorialPage>("TutorialPage", [](FieldList<TutorialPage>& f) {
      // TutorialState and firstTimeInPage are left out: they are run-time state, not
      // configuration.
      AddMenuPageFields(f);
      f.Add("currentScore", &TutorialPage::currentScore);
      f.Add("uiCoins", &TutorialPage::uiCoins);
      f.Add("firstPage", &TutorialPage::firstPage);
      f.Add("losePage", &TutorialPage::losePage);
      f.Add("winPage", &TutorialPage::winPage);
      f.Add("starAnimator", &TutorialPage::starAnimator);
      f.Add("gameOver", &TutorialPage::gameOver);
      f.Add("tutorialLevel", &TutorialPage::tutorialLevel);
      f.Method("OnPlay", &TutorialPage::OnPlay);
      f.Method("OnContinue", &TutorialPage::OnContinue);
    });

}  // namespace zorbly
