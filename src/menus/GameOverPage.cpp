/*
 * Fills the page after a lost run and handles its buttons. Show refreshes the coins and the
 * vibration picture each time, but handles the score, the best score and the offers just once per
 * run, guarded by the game manager's FromGame flag. ChooseOffers takes up to two available labels
 * from the list sorted in Awake and may add the hint about missing coins. Hide switches those
 * labels off again, so a later Show without a new run starts without them.
 */
#include "menus/GameOverPage.h"

#include <algorithm>
#include <filesystem>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/PlayerSkin.h"
#include "field/CameraFollow2D.h"
#include "menus/GameOverLabel.h"
#include "menus/MainPage.h"
#include "menus/ScoreAnimation.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/io/EventLog.h"
#include "platform/io/Log.h"
#include "platform/render/Display.h"
#include "platform/render/Sprite.h"
#include "platform/services/Device.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/UserData.h"

namespace zorbly {

namespace {
// The plain overload is needed for GameObject references, which are switched directly; the
// template below goes through a component's gameObject. Both ignore an empty reference.
void SetShown(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}
template <class C>
void SetShown(const Ref<C>& c, bool on) {
  if (c) c->gameObject->SetActive(on);
}
void SetText(const Ref<Text>& t, const std::string& s) {
  if (t) t->text = s;
}
}  // namespace

// A score of 42 gives "Can you beat this high score? #42 #Zorbly".
std::string GameOverPage::ShareText(int score) {
  return "Can you beat this high score? #" + std::to_string(score) + " #Zorbly";
}

void GameOverPage::Awake() {
  AbstractMenuPage::Awake();
  EventManager& ev = EventManager::Instance();
  ev.onChangeSkin.Add(this, &GameOverPage::OnChangeSkin);
  ev.onRewardCurrency.Add(this, &GameOverPage::OnRewardCurrencyReceived);
  // Sorted once here, so later changes to labels or levelLabels do not reach the page. Init runs
  // on the sorted lists, which hold no empty entries.
  sortedLabels = SortedByPriority(labels);
  sortedLevelLabels = SortedByPriority(levelLabels);
  for (auto* list : {&sortedLabels, &sortedLevelLabels})
    for (auto& l : *list)
      if (l) l->Init();
}

void GameOverPage::Show() {
  AbstractMenuPage::Show();
  GameManager* gm = GameManager::Instance();
  ShowVibration(gm && gm->userData && gm->userData->isVibrationOn);
  SetShown(labeledScoreAnimation, false);
  ShowCoins();
  if (CameraFollow2D* cam = cameraFollow.get()) cam->StartBlur();
  // When the page is opened again without a new run, for example from another menu page, the rest
  // is skipped: otherwise the same loss would count again in deathCounter and the offers would be
  // drawn a second time.
  if (!gm || !gm->FromGame) return;

  SetText(currentScore, std::to_string(gm->ActualScore()));
  const LevelInfo* level = gm->currentLevel.get();
  bool endless = level && level->isendless;
  if (endless) {
    SetText(bestScore, "BEST " + std::to_string(level->BestScore));
    SetShown(bestScore, true);
    // The labels are asked while level->BestScore still holds the old best; CheckBestScore raises
    // it afterwards and rewrites the text if the run beat it.
    ChooseOffers(sortedLabels);
    CheckBestScore();
  } else {
    SetShown(bestScore, false);
    ChooseOffers(sortedLevelLabels);
  }
  gm->FromGame = false;
}

// Clears the previous choice, then walks the sorted list and shows the first two labels that are
// available. Labels behind the second one are not asked at all.
void GameOverPage::ChooseOffers(const std::vector<Ref<GameOverLabel>>& sorted) {
  for (auto& g : activeLabels) SetShown(g, false);
  activeLabels.clear();
  SetShown(earnedLabel, false);
  SetShown(untilNext, false);
  currentLabelNumber = 0;

  for (const auto& ref : sorted) {
    if (currentLabelNumber >= 2) break;
    GameOverLabel* label = ref.get();
    if (!label || !label->IsAvailable()) continue;
    label->gameObject->SetActive(true);
    ++currentLabelNumber;
    label->Activate();
    // The first label gets the delayed entrance, the second the immediate one.
    label->Animate(currentLabelNumber == 2);
    activeLabels.emplace_back(label->gameObject);
  }

  if (GOUntilNextLabel* next = untilNext.get()) {
    // Counts each choice of offers, whether or not the hint shows. With deathsToDisplay 3 the hint
    // can first appear at the third loss; if two offers fill the page or DisplayRemaining
    // declines, the count stays and the next loss tries again.
    ++next->deathCounter;
    if (currentLabelNumber <= 1 && next->deathCounter >= next->deathsToDisplay) DisplayRemaining(true);
  }
}

// Shows how many coins the next character still needs, if at most one offer is up and the player
// has more than half the price. At a price of 100, a total of 50 changes nothing, 60 shows 40, and
// 100 hides the label because nothing is missing. The counter goes back to 0 just when the label
// is really shown.
void GameOverPage::DisplayRemaining(bool animation) {
  GameManager* gm = GameManager::Instance();
  GOUntilNextLabel* next = untilNext.get();
  if (!gm || !next) return;
  if (currentLabelNumber > 1) return;
  int price = gm->CoinsToBuyCharacter;
  int total = gm->totalCoins;
  // The cast drops the fraction: a price of 75 gives 37, so 38 coins are enough for the hint.
  if (total <= static_cast<int>(price * 0.5)) return;
  if (price - total <= 0) {
    next->gameObject->SetActive(false);
    return;
  }
  next->deathCounter = 0;
  next->Init(price - total);
  next->gameObject->SetActive(true);
  // Beside a single offer the hint enters at once; alone it uses the delayed entrance.
  if (animation) next->Animate(currentLabelNumber == 1);
  ShowCoins();
}

void GameOverPage::CheckBestScore() {
  GameManager* gm = GameManager::Instance();
  LevelInfo* level = gm ? gm->currentLevel.get() : nullptr;
  if (!level) return;
  // Reset before the comparison, so a flag from an earlier run does not stay set. A score equal to
  // the best is no new best: with a best of 10, 10 changes nothing and 11 does.
  gm->newBestScore = false;
  int score = gm->ActualScore();
  if (score <= level->BestScore) return;
  gm->newBestScore = true;
  SetShown(bestScore, true);
  // Raised in the descriptor too, so the next run of this course counts from the new best.
  level->BestScore = score;
  SetText(bestScore, "Best " + std::to_string(score));
  if (Animation* a = labeledScoreAnimation.get()) {
    a->gameObject->SetActive(true);
    a->Play();
  }
}

// Counts the display from the current total to the total plus number, say from 120 to 140 for 20
// coins. It leaves totalCoins alone, so the figures fit as long as the total does not yet include
// number.
void GameOverPage::DisplayEarned(int number) {
  GameManager* gm = GameManager::Instance();
  int total = gm ? gm->totalCoins : 0;
  if (ScoreAnimation* s = scoreAnim.get()) s->IncreaseScore(total, total + number);
  if (GOEarnedLabel* e = earnedLabel.get()) {
    e->Init(std::to_string(number));
    e->gameObject->SetActive(true);
  }
}

// Takes down what the last run put up before the base class hides the page. The offers must go
// here because Show calls ChooseOffers only after a new run.
void GameOverPage::Hide(OnHideAnimationEnd callback) {
  if (GOEarnedLabel* e = earnedLabel.get(); e && e->gameObject->activeSelf()) e->gameObject->SetActive(false);
  if (CameraFollow2D* cam = cameraFollow.get()) cam->StopBlur();
  SetShown(untilNext, false);
  for (auto& g : activeLabels) SetShown(g, false);
  activeLabels.clear();
  SetShown(vibrationAnim, false);
  AbstractMenuPage::Hide(std::move(callback));
}

void GameOverPage::ResetLabels() {
  for (auto* list : {&sortedLabels, &sortedLevelLabels})
    for (auto& l : *list)
      if (l) l->Reset();
}

void GameOverPage::OnApplicationPause(bool paused) {
  // Acts on going to the background, not on the return.
  if (!paused) return;
  ResetLabels();
  // The hint has its own field beside the two label lists, so its counter is cleared separately.
  if (GOUntilNextLabel* next = untilNext.get()) next->deathCounter = 0;
}

void GameOverPage::ShowCoins() {
  GameManager* gm = GameManager::Instance();
  SetText(uiCoins, std::to_string(gm ? gm->totalCoins : 0));
}

void GameOverPage::ShowVibration(bool on) {
  if (Image* img = vibrationImg.get()) {
    const auto& s = on ? vibrationOnSprite : vibrationOffSprite;
    // Without a configured sprite the image keeps its present picture.
    if (s) img->sprite = s;
  }
}

// ---- buttons ----

void GameOverPage::OnRefreshButton() {
  PlayButtonSound();
  GameManager* gm = GameManager::Instance();
  if (gm && gm->currentLevel) {
    // The shared pointer is copied, so the level stays alive while the start handlers replace
    // currentLevel. The event goes out before the page change because InGamePage::Show reads the
    // run's coins and mode as it opens.
    LevelInfoPtr level = gm->currentLevel;  // the start replaces currentLevel with itself
    EventManager::Instance().SendOnStartGameEvent(level, false);
  }
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::InGamePage);
}

void GameOverPage::OnHomeButton() {
  PlayButtonSound();
  GameManager* gm = GameManager::Instance();
  const LevelInfo* level = gm ? gm->currentLevel.get() : nullptr;
  Analytics().Send("qelvo.HomeButtonPressed", {{"GameMode", level ? ToString(level->currentGameplay) : std::string()},
                                               {"Level", level ? level->levelIndex : 0},
                                               {"IsEndless", level && level->isendless}});
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::MainPage);
}

void GameOverPage::OnStoreButton() {
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::CharacterSelectPage);
}

void GameOverPage::OnCharacterPage() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::CharacterSelectPage);
}

void GameOverPage::OnShareScoreButton() {
  PlayButtonSound();
  GameManager* gm = GameManager::Instance();
  int score = gm ? gm->ActualScore() : 0;
  std::string text = ShareText(score);
  // The share takes a picture of the screen as it is, this page included.
  std::string picture;
  // A picture needs a data folder and an open display. If either is missing or saving fails, the
  // path stays empty and the text is shared alone.
  if (!Device::DataFolder().empty() && Display::isOpen()) {
    picture = (std::filesystem::path(Device::DataFolder()) / "share-screen.png").string();
    if (!Display::SaveScreenshot(picture)) picture.clear();
  }
  Device::Share(text, picture);
  if (!picture.empty()) {
    // The temporary picture goes as soon as Share returns; the error_code form keeps a failed
    // removal from throwing.
    std::error_code ec;
    std::filesystem::remove(picture, ec);
  }
  // A press restarts the lock, so an older wait cannot enable the button early.
  StopRoutine("LockShareButton");
  StartRoutine("LockShareButton", LockShareButton());
  Analytics().Send("qelvo.ShareScore", {{"CurrentScore", std::to_string(score)}});
}

Routine GameOverPage::LockShareButton() {
  if (Button* b = shareButton.get()) b->interactable = false;
  co_await WaitSeconds(kShareLockSeconds);
  if (Button* b = shareButton.get()) b->interactable = true;
}

void GameOverPage::OnVibrationButton() {
  GameManager* gm = GameManager::Instance();
  UserData* user = gm ? gm->userData.get() : nullptr;
  if (!user) return;
  // The object is switched on before Play is called on its animation; Hide switches it off again.
  SetShown(vibrationAnim, true);
  bool on = !user->isVibrationOn;
  user->SetIsVibrationOn(on);
  ShowVibration(on);
  SetText(vibrationText, on ? vibrationOnText : vibrationOffText);
  if (Animation* a = vibrationAnim.get()) a->Play();
}

// ---- event bus ----

void GameOverPage::OnChangeSkin(const PlayerSkin& skin) {
  EnvironmentSkin* env = skin.environment.get();
  // A skin without an environment or star controller leaves the current star animation in place.
  if (env && env->starUIController)
    if (Animator* a = starAnimator.get()) a->SetController(env->starUIController);
  // The character hint belongs to environments of a derived kind; the game ships only plain
  // ones, which hide it.
  SetShown(chTutorial, false);
}

// The quantity is ignored and the total read afresh, so the text is right only if the total was
// updated before the event.
void GameOverPage::OnRewardCurrencyReceived(int) { ShowCoins(); }

static const bool kGameOverPageRegistered = RegisterComponent<GameOverPage>("GameOverPage", [](FieldList<GameOverPage>& f) {
  AddMenuPageFields(f);
  f.Add("uiCoins", &GameOverPage::uiCoins);
  f.Add("currentScore", &GameOverPage::currentScore);
  f.Add("bestScore", &GameOverPage::bestScore);
  f.Add("labeledScoreAnimation", &GameOverPage::labeledScoreAnimation);
  f.Add("earnedLabel", &GameOverPage::earnedLabel);
  f.Add("untilNext", &GameOverPage::untilNext);
  f.Add("scoreAnim", &GameOverPage::scoreAnim);
  f.Add("starAnimator", &GameOverPage::starAnimator);
  f.Add("shareButton", &GameOverPage::shareButton);
  f.Add("chTutorial", &GameOverPage::chTutorial);
  f.Add("vibrationOnSprite", &GameOverPage::vibrationOnSprite);
  f.Add("vibrationOffSprite", &GameOverPage::vibrationOffSprite);
  f.Add("vibrationOnText", &GameOverPage::vibrationOnText);
  f.Add("vibrationOffText", &GameOverPage::vibrationOffText);
  f.Add("vibrationText", &GameOverPage::vibrationText);
  f.Add("vibrationAnim", &GameOverPage::vibrationAnim);
  f.Add("vibrationImg", &GameOverPage::vibrationImg);
  f.Add("labels", &GameOverPage::labels);
  f.Add("levelLabels", &GameOverPage::levelLabels);
  f.Add("cameraFollow", &GameOverPage::cameraFollow);
  f.Method("OnRefreshButton", &GameOverPage::OnRefreshButton);
  f.Method("OnHomeButton", &GameOverPage::OnHomeButton);
  f.Method("OnStoreButton", &GameOverPage::OnStoreButton);
  f.Method("OnCharacterPage", &GameOverPage::OnCharacterPage);
  f.Method("OnShareScoreButton", &GameOverPage::OnShareScoreButton);
  f.Method("OnVibrationButton", &GameOverPage::OnVibrationButton);
});

}  // namespace zorbly
