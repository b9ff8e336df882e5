/*
 * Drives three independent widgets: a carousel cell, a spinning entrance decoration and a scrolled
 * strip of cells. A cell receives its id and pictures from its caller and then switches between
 * selected and unselected, owned and locked. The strip works in two stages: Start reads the
 * spacing and schedules the measuring, which sets the cell pitch and both end positions that the
 * scroll handler relies on. The registrations at the end of each part tie field and method names
 * to the members.
 */
#include "rewards/CharacterWidgets.h"

#include <cmath>

#include "platform/render/Sprite.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace zorbly {

// ---- UICharacter ----

void UICharacter::Init(PlayerSkins _skinId, const std::shared_ptr<Sprite>& charSprite,
                       const std::shared_ptr<Sprite>& bgSprite) {
  skinId = _skinId;
  if (Image* i = img.get()) i->sprite = charSprite;
  if (Image* b = bgImg.get()) {
    if (bgSprite) {
      b->sprite = bgSprite;
    } else {
      b->sprite = nullptr;
      b->color = Color{1, 1, 1, 0};
    }
  }
}

// The effect is the reverse of the name: activating hides the ball's object, deactivating brings
// it back.
void UICharacter::ActivateSkin() {
  if (Image* i = img.get()) i->gameObject->SetActive(false);
}

void UICharacter::DeactivateSkin() {
  if (Image* i = img.get()) i->gameObject->SetActive(true);
}

// Both branches write the colour, so a cell that becomes owned later returns to plain white.
void UICharacter::SetOwned(bool owned) {
  if (GameObject* f = lockedFace.get()) f->SetActive(!owned);
  // A locked ball is a dark silhouette under the lock.
  if (Image* i = img.get()) i->color = owned ? Color::white() : Color{0.22f, 0.26f, 0.34f, 1};
}

static const bool kUICharacterRegistered = RegisterComponent<UICharacter>("UICharacter", [](FieldList<UICharacter>& f) {
  f.Add("skinId", &UICharacter::skinId);
  f.Add("img", &UICharacter::img);
  f.Add("bgImg", &UICharacter::bgImg);
  f.Add("lockedFace", &UICharacter::lockedFace);
});

// ---- UICharEnterAnim ----

void UICharEnterAnim::Start() { animStarted = true; }

void UICharEnterAnim::Update() {
  const float dt = Time::deltaTime;
  transform()->SetLocalRotation(transform()->localRotation() + speed * dt);
  if (!animStarted) return;
  // Each frame covers the fraction dt of the distance left, so the pieces ease in and slow down:
  // 100 units away at dt 0.02, a piece moves 2 units, then 1.96.
  auto glide = [dt](const Ref<GameObject>& g, Vector3 to) {
    if (GameObject* o = g.get()) o->transform->SetLocalPosition(Vector3::Lerp(o->transform->localPosition(), to, dt));
  };
  glide(left, {50, 0, 0});
  glide(right, {-50, 0, 0});
}

static const bool kUICharEnterAnimRegistered =
    RegisterComponent<UICharEnterAnim>("UICharEnterAnim", [](FieldList<UICharEnterAnim>& f) {
      f.Add("speed", &UICharEnterAnim::speed);
      f.Add("left", &UICharEnterAnim::left);
      f.Add("right", &UICharEnterAnim::right);
    });

// ---- SpinContent ----

RectTransform* SpinContent::Rect() const { return dynamic_cast<RectTransform*>(transform()); }

// Without a first cell the width counts as 0.
float SpinContent::CellWidth() const {
  GameObject* first = characters.empty() ? nullptr : characters.front().get();
  auto* rt = first ? dynamic_cast<RectTransform*>(first->transform) : nullptr;
  return rt ? rt->size().x : 0.f;
}

void SpinContent::Start() {
  hGroup = GetComponent<HorizontalLayoutGroup>();
  elementSpace = hGroup ? hGroup->spacing : 0.f;
  // Laid out a moment later, once the layout pass has sized the strip.
  Invoke(&SpinContent::PositionContent, 0.01f);
}

void SpinContent::PositionContent() {
  RectTransform* rt = Rect();
  if (!rt) return;
  const float cell = CellWidth();
  spaceBetweenChars = elementSpace + cell;
  const float y = rt->localPosition().y;
  // A strip 1000 wide with cells of 200 and spacing 20 gets a pitch of 220 and ends at 580 and
  // -580; it starts at 580, where index 0 belongs.
  rightClampPos = {0.5f * rt->size().x - elementSpace + 0.5f * cell, y, 0};
  leftClampPos = {-rightClampPos.x, y, 0};
  rt->SetLocalPosition(rightClampPos);
  currentCharIndex = 0;
}

void SpinContent::OnScrollValueChanged() {
  RectTransform* rt = Rect();
  if (!rt) return;
  const float x = rt->localPosition().x;
  if (spaceBetweenChars != 0) {
    // Truncation moves the index on only after a whole pitch: with pitch 220 and right end 580, x
    // = 140 gives 440 / 220 = 2, and x = 150 still gives 1.
    const int index = static_cast<int>(std::trunc(std::trunc(rightClampPos.x - x) / spaceBetweenChars));
    if (index != currentCharIndex && index >= 0 && index < transform()->childCount()) currentCharIndex = index;
  }
  ScrollRect* scroll = scrollRect.get();
  if (!scroll) return;
  const float vx = scroll->velocity.x;
  // The strip is pulled back only while moving outwards, so a motion back inside is not cut off.
  if (vx > 0 && x > rightClampPos.x) {
    rt->SetLocalPosition(rightClampPos);
    scroll->velocity = {};
  } else if (vx < 0 && x < leftClampPos.x) {
    rt->SetLocalPosition(leftClampPos);
    scroll->velocity = {};
  }
}

static const bool kSpinContentRegistered = RegisterComponent<SpinContent>("SpinContent", [](FieldList<SpinContent>& f) {
  f.Add("scrollRect", &SpinContent::scrollRect);
  f.Add("characters", &SpinContent::characters);
  f.Method("OnScrollValueChanged", &SpinContent::OnScrollValueChanged);
});

}  // namespace zorbly
