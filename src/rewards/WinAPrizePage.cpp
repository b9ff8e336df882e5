/*
 * Sells a random locked character for coins and stages the draw as a whirl followed by a shuffle
 * of faces. The button starts the spin routine, which ends in the draw; the draw buys and wears
 * the prize, moves the profile to the next batch, and only then starts the shuffle. The shuffle is
 * therefore pure display and can be cut off without changing the result. Show and Hide both stop
 * the two named routines, so neither can carry on into a later visit.
 */
#include "rewards/WinAPrizePage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/PlayerLink.h"
#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/services/Automation.h"
#include "platform/ui/Graphic.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"

namespace zorbly {

namespace {
constexpr const char* kSpinState = "PrizeSpinAnimation";
constexpr const char* kSpinRoutine = "PrizeSpin";
constexpr const char* kShuffleRoutine = "PrizeShuffle";

UserData* Profile() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->userData.get() : nullptr;
}
void SetShown(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}
const char* StateName(WinAPrizePage::State s) {
  switch (s) {
    case WinAPrizePage::State::Ready: return "ready";
    case WinAPrizePage::State::Spinning: return "spinning";
    case WinAPrizePage::State::Revealed: return "revealed";
  }
  // Reached only by a value outside the enumeration, since each listed state returns above.
  return "ready";
}
bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
}  // namespace

// Walks forward from the given batch to the first that still holds an unowned character. With
// batches {1, 2} and {3, 4}, batch 0 and 1 and 2 owned, the result is batch 1 with candidates 3
// and 4. Past the last batch the locked list takes over. Owned characters are erased from the
// caller's batches themselves, not from a copy.
PrizeCandidates ChoosePrizeCandidates(std::vector<CharactersList>& batches, int batch, const std::vector<int>& owned,
                                      const std::vector<int>& locked) {
  PrizeCandidates out;
  // A negative batch starts at 0; one beyond the end skips the loop and goes straight to the
  // locked list.
  out.batch = std::max(0, batch);
  const int count = static_cast<int>(batches.size());
  while (out.batch < count) {
    std::vector<int>& list = batches[static_cast<size_t>(out.batch)].characters;
    list.erase(std::remove_if(list.begin(), list.end(), [&](int c) { return Contains(owned, c); }), list.end());
    if (!list.empty()) {
      out.candidates = list;
      return out;
    }
    ++out.batch;
  }
  out.candidates = locked;
  return out;
}

// ---- life cycle ----

void WinAPrizePage::Awake() {
  AbstractMenuPage::Awake();
  // The guard keeps a repeated Awake from adding a second provider. The callback holds this page's
  // pointer, so OnDestroy has to remove it.
  if (!dumpProvider_)
    dumpProvider_ = Automation::AddDumpProvider([this](Json& out) {
      const UserData* user = Profile();
      Json candidates = Json::array();
      for (int c : currentBatchList) candidates.push_back(c);
      out["winAPrize"] = {{"state", StateName(state)},
                          {"prize", currentIndex},
                          {"landed", landed_},
                          {"batch", user ? user->characterBatch : 0},
                          {"candidates", candidates}};
    });
}

void WinAPrizePage::OnDestroy() {
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  dumpProvider_ = 0;
}

void WinAPrizePage::StopSpin() {
  StopRoutine(kSpinRoutine);
  StopRoutine(kShuffleRoutine);
}

void WinAPrizePage::Show() {
  // Stopped before the state is reset; a routine left over from an earlier visit could otherwise
  // draw a prize on the fresh page.
  StopSpin();
  AbstractMenuPage::Show();
  state = State::Ready;
  // -1 means no prize, and ShowRevealed then leaves picture and name alone.
  currentIndex = -1;
  landed_ = false;
  SetShown(firstPage, true);
  SetShown(secondPage, false);
  for (auto& p : giftParticle)
    if (ParticleSystem* ps = p.get()) ps->Stop(true);
  PlayerManager* pm = player_link::Current();
  // Only the label leads here, and only while a character is locked; should the page be shown
  // anyway with every character owned, it says so instead of offering a spin that cannot pay out.
  const bool anyLocked = pm && !pm->GetLockedCharacters().empty();
  // No player manager counts as nothing locked, so the note shows and the button stays hidden.
  SetShown(winButton, anyLocked);
  SetShown(allOwnedNote, !anyLocked);
  GameManager* gm = GameManager::Instance();
  if (Text* t = coinsToUnlockText.get()) t->text = std::to_string(gm ? gm->CoinsToBuyCharacter : 0);
  ShowCoins();
}

void WinAPrizePage::Hide(OnHideAnimationEnd callback) {
  // Left before the draw (BACK during the whirl): no prize and nothing paid. Left during the
  // shuffle: the prize is already the player's.
  StopSpin();
  AbstractMenuPage::Hide(std::move(callback));
}

void WinAPrizePage::ShowCoins() {
  GameManager* gm = GameManager::Instance();
  if (Text* t = headerCoin.get()) t->text = std::to_string(gm ? gm->totalCoins : 0);
}

// ---- the spin ----

void WinAPrizePage::OnButtonClick() {
  // Only the first press after Show gets through, as nothing else sets the state back to Ready.
  if (state != State::Ready) return;
  PlayButtonSound();
  SetShown(winButton, false);
  state = State::Spinning;
  // Started under its name so that StopSpin can end it during the delay, before anything is
  // bought.
  StartRoutine(kSpinRoutine, Spin());
}

Routine WinAPrizePage::Spin() {
  if (Animator* a = anim.get()) a->Play(kSpinState);
  for (auto& p : giftParticle)
    if (ParticleSystem* ps = p.get()) ps->Play();
  co_await WaitRealSeconds(openAnimationDelay);
  OpenGift();
}

void WinAPrizePage::OpenGift() {
  SetShown(firstPage, false);
  SetShown(secondPage, true);

  GameManager* gm = GameManager::Instance();
  UserData* user = Profile();
  PlayerManager* pm = player_link::Current();
  // Without these three there is nothing to draw from or pay with, so the page goes straight to
  // its revealed look, with no prize.
  if (!gm || !user || !pm) {
    Log::Error("WinAPrizePage: no game to award a prize in");
    state = State::Revealed;
    ShowRevealed(true);
    return;
  }
  currentBatch = user->characterBatch;
  // Copied before the purchase, so this list does not show the new prize.
  CharactersUnlocked = user->characters;
  // The VIP character is everyone's from the start, listed in the profile or not.
  std::vector<int> owned = CharactersUnlocked;
  owned.push_back(pm->GetVipCharacter());
  PrizeCandidates chosen = ChoosePrizeCandidates(batches, currentBatch, owned, pm->GetLockedCharacters());
  // May lie beyond the profile's batch when batches were skipped; the profile itself is written
  // further down.
  currentBatch = chosen.batch;
  currentBatchList = chosen.candidates;
  // A batch that names a character the skin list lacks is mistaken; that one is no prize.
  const int skins = static_cast<int>(pm->playerSkins.size());
  currentBatchList.erase(std::remove_if(currentBatchList.begin(), currentBatchList.end(),
                                        [skins](int c) { return c < 0 || c >= skins; }),
                         currentBatchList.end());
  if (currentBatchList.empty()) {
    // Nothing left to win: nothing is paid; the batches passed over stay passed.
    if (chosen.batch != user->characterBatch) user->SetCharacterBatch(chosen.batch);
    Log::Error("WinAPrizePage: no character left to win");
    currentIndex = -1;
    state = State::Revealed;
    SetShown(allOwnedNote, true);
    ShowRevealed(true);
    return;
  }
  // The result indexes the list directly, so the draw relies on the upper bound being left out.
  // Each candidate stands for one entry, and a character listed twice in a batch has twice the
  // chance.
  const int r = Random::Range(0, static_cast<int>(currentBatchList.size()));
  currentIndex = currentBatchList[static_cast<size_t>(r)];
  gm->BuyCharacter(currentIndex);
  gm->SetPlayerSkin(currentIndex);
  // The batch is left behind after one win, even with characters remaining in it. If 1 is won from
  // {1, 2}, then 2 can come up again through the locked list once the batches are used up.
  user->SetCharacterBatch(chosen.batch + 1);  // one write: past the batches skipped and this one
  onWinAPrize.Raise();
  // After the purchase, so the header reads the total that is left.
  ShowCoins();
  // The prize is the player's now; the reveal only shows it.
  state = State::Revealed;
  StartRoutine(kShuffleRoutine, Shuffle());
}

Routine WinAPrizePage::Shuffle() {
  PlayerManager* pm = player_link::Current();
  // Hides the name and the after-reveal objects first, so the prize is not given away during the
  // shuffle.
  ShowRevealed(false);
  // The candidates in turn, or every character when the draw had only one, slowing down.
  std::vector<int> faces = currentBatchList;
  // A lone candidate would show one unchanging picture, hence the full list is added behind it.
  if (faces.size() < 2 && pm)
    for (int i = 0; i < static_cast<int>(pm->playerSkins.size()); ++i) faces.push_back(i);
  float t = 0;
  // The start is random, and the lower limit of 0 covers an empty list, for which the loop does
  // not run.
  size_t at = static_cast<size_t>(std::max(0, Random::Range(0, static_cast<int>(faces.size()))));
  while (pm && shuffleSeconds > 0 && t < shuffleSeconds && !faces.empty()) {
    if (Image* ball = leftAnimBall.get()) ball->sprite = pm->GetPlayerSkin(faces[at % faces.size()]).ballSkin;
    ++at;
    // From a face every 0.05 s to one every 0.25 s.
    const float step = 0.05f + 0.2f * (t / shuffleSeconds) * (t / shuffleSeconds);
    // The time shown is added up from the steps, which grow with the square of the progress. With
    // shuffleSeconds at 2 the step is 0.05 at the start, 0.1 after one second and close to 0.25 at
    // the end; the last step may run slightly past the limit.
    t += step;
    co_await WaitRealSeconds(step);
  }
  // Puts up the drawn character whatever face came last, so the shuffle need not stop on it. A
  // shuffle time of 0 or less comes here directly.
  ShowRevealed(true);
  if (Animation* a = openePrizeAnim.get()) a->Play();
}

// Switching on shows the prize, if there is one, and the objects in afterReveal; switching off
// blanks the name and hides them. The picture is left as it is when switching off, for the shuffle
// to change.
void WinAPrizePage::ShowRevealed(bool on) {
  landed_ = on;
  PlayerManager* pm = player_link::Current();
  if (on && pm && currentIndex >= 0) {
    const PlayerSkin& skin = pm->GetPlayerSkin(currentIndex);
    if (Image* ball = leftAnimBall.get()) ball->sprite = skin.ballSkin;
    if (Text* t = characterName.get()) t->text = skin.name;
  }
  if (Text* t = characterName.get(); t && !on) t->text = "";
  for (auto& g : afterReveal) SetShown(g, on);
}

// ---- buttons ----

void WinAPrizePage::GoBack() {
  PlayButtonSound();
  GameManager* gm = GameManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  // Back to the page of the run that led here; with no run behind the page, the main page.
  if (!gm || !gm->currentLevel) ui->ChangePage(MenuPages::MainPage);
  else ui->ChangePage(gm->currentLevel->finished ? MenuPages::WinPage : MenuPages::GameOverPage);
}

void WinAPrizePage::OnContinue() {
  PlayButtonSound();
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->currentLevel) {
    if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::MainPage);
    return;
  }
  // The local pointer also keeps the level usable after the event, whatever happens to the
  // manager's own.
  LevelInfoPtr level = gm->currentLevel;  // the start replaces currentLevel with itself
  // A finished level decides for itself how to go on; an unfinished one is started again below and
  // the game page opened.
  if (level->finished) {
    level->OnContinue();
    return;
  }
  EventManager::Instance().SendOnStartGameEvent(level, false);
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::InGamePage);
}

void WinAPrizePage::OnStorePage() {
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::CharacterSelectPage);
}

// Batches, delays and scene objects are registered by name; the state, the prize index and the
// candidates are left out because Show and the draw set them.
static const bool kWinAPrizePageRegistered =
    RegisterComponent<WinAPrizePage>("WinAPrizePage", [](FieldList<WinAPrizePage>& f) {
      AddMenuPageFields(f);
      f.Add("coinsToUnlockText", &WinAPrizePage::coinsToUnlockText);
      f.Add("firstPage", &WinAPrizePage::firstPage);
      f.Add("secondPage", &WinAPrizePage::secondPage);
      f.Add("headerCoin", &WinAPrizePage::headerCoin);
      f.Add("leftAnimBall", &WinAPrizePage::leftAnimBall);
      f.Add("characterName", &WinAPrizePage::characterName);
      f.Add("anim", &WinAPrizePage::anim);
      f.Add("openePrizeAnim", &WinAPrizePage::openePrizeAnim);
      f.Add("giftParticle", &WinAPrizePage::giftParticle);
      f.Add("openAnimationDelay", &WinAPrizePage::openAnimationDelay);
      f.Add("winButton", &WinAPrizePage::winButton);
      f.Add("batches", &WinAPrizePage::batches);
      f.Add("shuffleSeconds", &WinAPrizePage::shuffleSeconds);
      f.Add("afterReveal", &WinAPrizePage::afterReveal);
      f.Add("allOwnedNote", &WinAPrizePage::allOwnedNote);
      f.Method("OnButtonClick", &WinAPrizePage::OnButtonClick);
      f.Method("GoBack", &WinAPrizePage::GoBack);
      f.Method("OnContinue", &WinAPrizePage::OnContinue);
      f.Method("OnStorePage", &WinAPrizePage::OnStorePage);
      f.Method("OpenGift", &WinAPrizePage::OpenGift);
    });

}  // namespace zorbly
