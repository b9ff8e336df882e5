/*
 * Shows the characters as a sliding strip, lets the player browse them and sets the chosen one as
 * the player's skin. Create builds the cells and the matching lists, and Init then works out where
 * the strip must stand for each cell, so the two run in that order. Swipes and arrow buttons only
 * move nextIndex; Swap slides the strip towards it frame by frame and makes it currentIndex once
 * the strip is near. ShowSelected and Refresh then bring name, counter, play button, lock and hint
 * into line with the selection. Both indexes are places in the filtered list, while ownership and
 * the profile use skin indexes, and SelectedSkinIndex translates between them.
 */
#include "rewards/CharacterSelectPage.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/PlayerLink.h"
#include "menus/MainPage.h"
#include "menus/UIManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/io/Json.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Scene.h"
#include "platform/services/Automation.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "player/PlayerManager.h"
#include "profile/UserData.h"
#include "rewards/CharacterWidgets.h"

namespace zorbly {

namespace {
// Played both when the list is set up and when a new character becomes the selected one.
constexpr const char* kSelectAnim = "SelectCharacterAnim";

// Lets callers pass text slots that are not set; those are skipped.
void SetText(const Ref<Text>& t, const std::string& s) {
  if (t) t->text = s;
}

// Replaces every occurrence. The search goes on behind the inserted value, so a value that
// contains the key is not replaced again. The key must not be empty, since an empty one is found
// everywhere and the loop would not end.
std::string Replace(std::string s, const std::string& key, const std::string& value) {
  for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
    s.replace(at, key.size(), value);
  return s;
}
}  // namespace

// Tells a sideways swipe from a slanted one by direction alone, whatever its length. The y of the
// unit vector is the sine of the angle, so a threshold of 0.5 lets through less than 30 degrees
// off the horizontal. From (300, 400) to (100, 440) the direction is about (-0.98, 0.20) and the
// result 1; from (300, 400) to (100, 600) y is about 0.71 and the result 0.
int SwipeStep(Vector2 from, Vector2 to, float threshold) {
  const Vector2 d = (to - from).normalized();
  if (!(d.y > -threshold && d.y < threshold)) return 0;
  if (d.x < 0) return 1;   // to the left: the next character comes in from the right
  if (d.x > 0) return -1;  // to the right: the previous one
  return 0;
}

// Takes an index into PlayerManager's playerSkins, not a place in the filtered list. The VIP
// character counts as owned without being in the profile, and without a profile only character 0
// and the VIP one do.
bool CharacterSelectPage::IsOwned(int skinIndex) {
  if (PlayerManager* pm = player_link::Current(); pm && skinIndex == pm->GetVipCharacter()) return true;
  GameManager* gm = GameManager::Instance();
  const UserData* user = gm ? gm->userData.get() : nullptr;
  if (!user) return skinIndex == 0;
  return std::find(user->characters.begin(), user->characters.end(), skinIndex) != user->characters.end();
}

// Null when no container is set or it is not a RectTransform, so callers check the result before
// using it.
RectTransform* CharacterSelectPage::Strip() const {
  return characterContainer ? dynamic_cast<RectTransform*>(characterContainer.get()) : nullptr;
}

// With skinIndexes 0, 4, 7 and currentIndex 2 this returns 7. -1 means that nothing is selected,
// as with an empty list.
int CharacterSelectPage::SelectedSkinIndex() const {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(skinIndexes.size())) return -1;
  return skinIndexes[static_cast<size_t>(currentIndex)];
}

// ---- life cycle ----

void CharacterSelectPage::Awake() {
  AbstractMenuPage::Awake();
  // The id doubles as a flag, so a second Awake does not register again. The callback holds
  // `this`, which is why OnDestroy has to remove it.
  if (!dumpProvider_)
    dumpProvider_ = Automation::AddDumpProvider([this](Json& out) {
      GameManager* gm = GameManager::Instance();
      const UserData* user = gm ? gm->userData.get() : nullptr;
      // Without a profile the dump gets none of this page's entries.
      if (!user) return;
      // Every owned character: the profile's, in the order won, and the VIP one.
      Json owned = Json::array();
      for (int i : user->characters) owned.push_back(i);
      if (PlayerManager* pm = player_link::Current()) {
        int vip = pm->GetVipCharacter();
        if (std::find(user->characters.begin(), user->characters.end(), vip) == user->characters.end())
          owned.push_back(vip);
      }
      out["characters"] = owned;
      out["currentCharacter"] = user->currentCharacter;
      const int selected = SelectedSkinIndex();
      out["characterPage"] = {{"index", currentIndex},
                              {"count", static_cast<int>(skins.size())},
                              {"character", selected},
                              {"owned", selected >= 0 && IsOwned(selected)},
                              {"moving", swipeStart},
                              {"filter", allFilter ? "all" : "owned"}};
    });
}

void CharacterSelectPage::OnDestroy() {
  if (dumpProvider_) Automation::RemoveDumpProvider(dumpProvider_);
  // Back to 0, which stands for no provider, so the same id is not removed twice.
  dumpProvider_ = 0;
}

void CharacterSelectPage::Start() {
  Create(true);
  Init();
}

// Brings the page back up with a fresh list, so characters won since the last show appear as
// owned. ShowFilter comes last and sets the two filter pictures for the list just built.
void CharacterSelectPage::Show() {
  AbstractMenuPage::Show();
  ShowCoins();
  if (currentIndex >= 0 && currentIndex < static_cast<int>(characters.size()))
    if (UICharacter* c = characters[static_cast<size_t>(currentIndex)].get()) c->ActivateSkin();
  // Setting swipeStart makes Swap select again on arrival even if the index has not changed.
  // canSwipe lets Update read touches and move the strip.
  swipeStart = true;
  canSwipe = true;
  Swap();
  // Every show starts again at the first listed character; the strip glides there.
  Create(allFilter);
  // Needs the cells from Create, as it makes one position for each. It does not move the strip;
  // that is left to Swap.
  Init();
  ShowFilter();
}

// Reading the touch before Swap lets a swipe that ends in this frame start moving the strip in the
// same frame. While canSwipe is off, a slide under way stands still too.
void CharacterSelectPage::Update() {
  GameObject* content = container.get();
  if (!content || !content->activeInHierarchy() || !canSwipe) return;
  ReadSwipe();
  Swap();
}

// Takes one step of the slide on return to the app, provided the page is enabled and visible.
void CharacterSelectPage::OnApplicationPause(bool paused) {
  if (!paused && enabled() && gameObject->activeInHierarchy()) Swap();
}

// ---- the list ----

void CharacterSelectPage::Create(bool all) {
  // Each skin is paired with its index in playerSkins, because sorting by OrderID loses that place
  // and IsOwned and the profile need it. The pointers go into PlayerManager's own list and are
  // used only within this call; the page keeps copies.
  std::vector<std::pair<int, const PlayerSkin*>> sorted;
  PlayerManager* pm = player_link::Current();
  if (pm)
    for (size_t i = 0; i < pm->playerSkins.size(); ++i) sorted.push_back({static_cast<int>(i), &pm->playerSkins[i]});
  // std::sort is not stable, so skins with the same OrderID may come out in either order.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second->OrderID < b.second->OrderID; });

  for (auto& c : characters)
    if (UICharacter* cell = c.get()) {
      // Out of the layout at once; gone at the end of the frame.
      cell->gameObject->SetActive(false);
      Destroy(cell->gameObject);
    }
  characters.clear();

  std::vector<PlayerSkin> listed;
  // skins and skinIndexes are filled in step, entry for entry, so one list place serves for both.
  skinIndexes.clear();
  RectTransform* strip = Strip();
  for (const auto& [index, skin] : sorted) {
    const bool owned = IsOwned(index);
    if (!all && !owned) continue;
    listed.push_back(*skin);
    skinIndexes.push_back(index);
    // Without a prefab or a strip the lists are still filled but no cells are made. Init then has
    // no positions, and Swap returns early.
    if (!charPref || !strip) continue;
    GameObject* copy = Instantiate(*charPref->gameObject, strip, false);
    UICharacter* cell = copy ? copy->GetComponent<UICharacter>() : nullptr;
    if (!cell) continue;
    copy->name = "Character" + std::to_string(index);
    cell->Init(skin->skinId, skin->ballSkin, skin->ballBackground);
    cell->SetOwned(owned);
    // The replaced cells stay children of the strip until the frame ends, so each new one goes
    // behind them, which also keeps the sorted order.
    copy->transform->SetAsLastSibling();
    copy->SetActive(true);
    characters.push_back(Ref<UICharacter>(cell));
  }
  skins = std::move(listed);
}

// Resets the selection to the first entry and works out the strip's x for each cell. With
// charWidth 200 and spacing 50 the positions are -100, -350, -600: one cell further means the
// strip stands 250 further left.
void CharacterSelectPage::Init() {
  currentIndex = nextIndex = 0;
  float spacing = 0;
  // Without a layout group the spacing stays 0 and the cells are taken to stand edge to edge.
  if (RectTransform* strip = Strip())
    if (auto* group = strip->gameObject->GetComponent<HorizontalLayoutGroup>()) spacing = group->spacing;
  const float a = -0.5f * charWidth;
  const float d = spacing + charWidth;
  characterPositions.clear();
  for (size_t i = 0; i < characters.size(); ++i) characterPositions.push_back(a - static_cast<float>(i) * d);
  if (Animator* anim = ballsAnimator.get()) anim->Play(kSelectAnim);
  // Marks the selection as pending, so Swap shows the first character once the strip has reached
  // it.
  swipeStart = true;
}

// ---- moving ----

void CharacterSelectPage::ReadSwipe() {
  // Only the first touch is followed; further fingers have no effect.
  if (Input::touchCount() == 0) return;
  const Touch t = Input::GetTouch(0);
  if (t.phase == TouchPhase::Began) {
    firstPressPos = t.position;
    restTime = 0;
  } else if (t.phase == TouchPhase::Stationary) {
    restTime += Time::unscaledDeltaTime;
    // A finger that has rested long enough starts a new swipe from where it lies, so the way it
    // went before the rest no longer counts. The rest has to be unbroken: a frame with movement
    // sets the time back to 0.
    if (restTime >= swipeRestSeconds) firstPressPos = t.position;
  } else {
    restTime = 0;
  }
  // A cancelled touch is judged like a lifted one, so a swipe that gets interrupted can still turn
  // the page.
  if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return;
  secondPressPos = t.position;
  currentSwipe = (secondPressPos - firstPressPos).normalized();
  // -1 for an empty list. nextIndex can then become -1 as well, which Swap catches before using
  // it.
  const int last = static_cast<int>(skins.size()) - 1;
  switch (SwipeStep(firstPressPos, secondPressPos, moveTreshHold)) {
    case 1:
      nextIndex = std::min(last, nextIndex + 1);
      swipeStart = true;
      break;
    case -1:
      nextIndex = std::max(0, nextIndex - 1);
      swipeStart = true;
      break;
    default:
      break;
  }
}

// Moves the target, not the current character, so quick presses add up: three presses of +1 at
// character 1 lead to 4, if the list is that long. The result is held within the list on the side
// it moves towards.
void CharacterSelectPage::OnSwitchChar(int sign) {
  PlayButtonSound();
  nextIndex += sign;
  if (sign < 0) nextIndex = std::max(0, nextIndex);
  else nextIndex = std::min(static_cast<int>(skins.size()) - 1, nextIndex);
  swipeStart = true;
}

// One step of the slide, called every frame from Update. The selection changes as soon as the
// strip is within switchDistance, not when it stands still, because each step covers only a share
// of the way left and the last bit takes long.
void CharacterSelectPage::Swap() {
  const int count = static_cast<int>(characterPositions.size());
  // Nothing to slide to, as with an empty strip. The move stays pending until a valid target
  // exists.
  if (nextIndex < 0 || nextIndex >= count) {
    swipeStart = true;
    return;
  }
  RectTransform* strip = Strip();
  if (!strip) return;
  const Vector3 at = strip->localPosition();
  const Vector3 target{characterPositions[static_cast<size_t>(nextIndex)], at.y, 0};
  if (swipeStart && std::fabs(at.x - target.x) <= switchDistance) {
    // The old cell is switched off before the new one is switched on. When both are the same cell,
    // as after Init, it ends up on.
    if (currentIndex >= 0 && currentIndex < count)
      if (UICharacter* c = characters[static_cast<size_t>(currentIndex)].get()) c->DeactivateSkin();
    currentIndex = nextIndex;
    if (UICharacter* c = characters[static_cast<size_t>(currentIndex)].get()) c->ActivateSkin();
    if (Animator* anim = ballsAnimator.get()) anim->Play(kSelectAnim);
    // Cleared so that this block runs once per move; the strip goes on gliding to its exact place
    // afterwards.
    swipeStart = false;
    ShowSelected();
  }
  // With swipeSpeed 10 and a frame of 0.02 s the step is a fifth of the remaining way: 250 left
  // becomes 200, then 160.
  strip->SetLocalPosition(Vector3::Lerp(at, target, swipeSpeed * Time::deltaTime));
}

// Puts the strip in place at once, without a slide. The argument is a place in the current list,
// not a skin index, and one outside the list is ignored.
void CharacterSelectPage::GotoCharacter(int charIndex) {
  if (charIndex < 0 || charIndex >= static_cast<int>(characterPositions.size())) return;
  if (RectTransform* strip = Strip())
    strip->SetLocalPosition({characterPositions[static_cast<size_t>(charIndex)], strip->localPosition().y, 0});
  currentIndex = nextIndex = charIndex;
}

// ---- what the selection shows ----

void CharacterSelectPage::ShowSelected() {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(skins.size())) return;
  const PlayerSkin& skin = skins[static_cast<size_t>(currentIndex)];
  // Counts from 1 for the player: the first of twelve shows as "1/12".
  SetText(characterIndexText, std::to_string(currentIndex + 1) + "/" + std::to_string(skins.size()));
  SetText(characterName, skin.name);
  if (Image* big = animBall.get()) big->sprite = skin.ballSkin;
  Refresh();
}

// Depends only on the present selection and ownership, so it can be repeated without a change of
// character.
void CharacterSelectPage::Refresh() {
  const int selected = SelectedSkinIndex();
  const bool owned = selected >= 0 && IsOwned(selected);
  if (Button* b = playBtn.get()) b->gameObject->SetActive(owned);
  for (auto& part : lockedFace)
    if (GameObject* g = part.get()) g->SetActive(selected >= 0 && !owned);
  // A character not owned is shown darkened; with nothing selected the picture keeps its normal
  // colour.
  if (Image* big = animBall.get()) big->color = owned || selected < 0 ? Color::white() : Color{0.22f, 0.26f, 0.34f, 1};
  if (characterHint) {
    GameManager* gm = GameManager::Instance();
    const UserData* user = gm ? gm->userData.get() : nullptr;
    const bool worn = owned && user && user->currentCharacter == selected;
    // An owned character is "worn" when the profile has it as the current one, and the lock hint
    // is for those not owned. {price} is filled in for whichever hint is chosen, so each of the
    // three may use it.
    std::string hint = worn ? wornHint : owned ? ownedHint : lockedHint;
    characterHint->text = Replace(hint, "{price}", std::to_string(gm ? gm->CoinsToBuyCharacter : 0));
  }
  // A character won while the page is up loses its lock in the strip too.
  for (size_t i = 0; i < characters.size() && i < skinIndexes.size(); ++i)
    if (UICharacter* c = characters[i].get()) c->SetOwned(IsOwned(skinIndexes[i]));
}

// The two pictures always show opposite states: when all characters are listed, the "all" picture
// is on and the lock picture off.
void CharacterSelectPage::ShowFilter() {
  if (Image* lock = lockImageGO.get()) lock->sprite = allFilter ? lockOFFImage : lockImage;
  if (Image* all = allImageGO.get()) all->sprite = allFilter ? allImage : allOFFImage;
}

void CharacterSelectPage::ShowCoins() {
  GameManager* gm = GameManager::Instance();
  SetText(starsAmount, std::to_string(gm ? gm->totalCoins : 0));
}

// ---- buttons ----

void CharacterSelectPage::OnPlayBtn() {
  PlayButtonSound();
  const int selected = SelectedSkinIndex();
  // Ownership is checked again here, so the choice does not depend on the button having been
  // hidden in time.
  if (selected < 0 || !IsOwned(selected)) return;
  // Passes the skin index and not the list place, which would differ under the owned filter or any
  // OrderID sorting.
  if (GameManager* gm = GameManager::Instance()) gm->SetPlayerSkin(selected);
  if (UIManager* ui = UIManager::Instance()) ui->ChangePage(MenuPages::MainPage);
}

void CharacterSelectPage::OnHomePage() {
  PlayButtonSound();
  if (UIManager* ui = UIManager::Instance()) ui->BackPage();
}

// Changing the filter rebuilds the list and returns to its first entry, since a place in the old
// list may mean another character in the new one. OnLockButton does the same for the owned
// characters.
void CharacterSelectPage::OnAllButton() {
  allFilter = true;
  ShowFilter();
  Create(allFilter);
  Init();
}

void CharacterSelectPage::OnLockButton() {
  allFilter = false;
  ShowFilter();
  Create(allFilter);
  Init();
}

// The click sound is played here because the two filter methods play none themselves.
void CharacterSelectPage::OnFilterButton() {
  PlayButtonSound();
  if (allFilter) OnLockButton();
  else OnAllButton();
}

void CharacterSelectPage::DebugAddCoins() {
  if (GameManager* gm = GameManager::Instance()) gm->AddFreeStars(100);
  // The amount on the page is a text written on demand, so it has to be refreshed after the
  // change.
  ShowCoins();
}

// The registration runs while static variables are initialised. The strings are names of their
// own, so renaming a member in C++ does not change the name it is registered under.
static const bool kCharacterSelectPageRegistered =
    RegisterComponent<CharacterSelectPage>("CharacterSelectPage", [](FieldList<CharacterSelectPage>& f) {
      AddMenuPageFields(f);
      f.Add("swipeSpeed", &CharacterSelectPage::swipeSpeed);
      f.Add("moveTreshHold", &CharacterSelectPage::moveTreshHold);
      f.Add("charWidth", &CharacterSelectPage::charWidth);
      f.Add("switchDistance", &CharacterSelectPage::switchDistance);
      f.Add("swipeRestSeconds", &CharacterSelectPage::swipeRestSeconds);
      f.Add("allFilter", &CharacterSelectPage::allFilter);
      f.Add("characterContainer", &CharacterSelectPage::characterContainer);
      f.Add("charPref", &CharacterSelectPage::charPref);
      f.Add("starsAmount", &CharacterSelectPage::starsAmount);
      f.Add("characterName", &CharacterSelectPage::characterName);
      f.Add("characterIndexText", &CharacterSelectPage::characterIndexText);
      f.Add("animBall", &CharacterSelectPage::animBall);
      f.Add("ballsAnimator", &CharacterSelectPage::ballsAnimator);
      f.Add("playBtn", &CharacterSelectPage::playBtn);
      f.Add("lockImageGO", &CharacterSelectPage::lockImageGO);
      f.Add("allImageGO", &CharacterSelectPage::allImageGO);
      f.Add("lockImage", &CharacterSelectPage::lockImage);
      f.Add("lockOFFImage", &CharacterSelectPage::lockOFFImage);
      f.Add("allImage", &CharacterSelectPage::allImage);
      f.Add("allOFFImage", &CharacterSelectPage::allOFFImage);
      f.Add("lockedFace", &CharacterSelectPage::lockedFace);
      f.Add("characterHint", &CharacterSelectPage::characterHint);
      f.Add("wornHint", &CharacterSelectPage::wornHint);
      f.Add("ownedHint", &CharacterSelectPage::ownedHint);
      f.Add("lockedHint", &CharacterSelectPage::lockedHint);
      f.Method("OnSwitchChar", &CharacterSelectPage::OnSwitchChar);
      f.Method("OnPlayBtn", &CharacterSelectPage::OnPlayBtn);
      f.Method("OnHomePage", &CharacterSelectPage::OnHomePage);
      f.Method("OnAllButton", &CharacterSelectPage::OnAllButton);
      f.Method("OnLockButton", &CharacterSelectPage::OnLockButton);
      f.Method("OnFilterButton", &CharacterSelectPage::OnFilterButton);
      f.Method("GotoCharacter", &CharacterSelectPage::GotoCharacter);
      f.Method("StartSwipe", &CharacterSelectPage::StartSwipe);
      f.Method("StopSwipe", &CharacterSelectPage::StopSwipe);
      f.Method("DebugAddCoins", &CharacterSelectPage::DebugAddCoins);
    });

}  // namespace zorbly
