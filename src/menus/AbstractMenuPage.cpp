/*
 * Plays a page's clips by their position in a name list that Awake fills, so Awake has to run
 * before Show or Hide. Show and Hide start coroutines that poll the clip player and clear
 * inAnimation. With fewer than two clips, Hide finishes within the call itself.
 */
#include "menus/AbstractMenuPage.h"

#include "platform/anim/Animation.h"

namespace zorbly {

// Zero without an animation, which sends Show and Hide down their clipless paths.
int AbstractMenuPage::ClipCount() const {
  Animation* a = panelAnimation.get();
  return a ? static_cast<int>(animationsName.size()) : 0;
}

void AbstractMenuPage::PlayClip(int index) {
  if (Animation* a = panelAnimation.get(); a && index >= 0 && index < static_cast<int>(animationsName.size()))
    a->Play(animationsName[static_cast<size_t>(index)]);
}

void AbstractMenuPage::StopClips() {
  if (Animation* a = panelAnimation.get()) a->Stop();
}

bool AbstractMenuPage::ClipsPlaying() const {
  Animation* a = panelAnimation.get();
  return a && a->isPlaying();
}

void AbstractMenuPage::Awake() {
  animationsName.clear();
  Animation* a = panelAnimation.get();
  if (!a) return;
  for (const auto& c : a->clips)
    if (c) animationsName.push_back(c->name);
  // The fallback gives a count of 1: enough for a show clip, but Hide then switches off at once.
  if (animationsName.empty() && a->clip) animationsName.push_back(a->clip->name);
}

void AbstractMenuPage::Show() {
  if (container) container->SetActive(true);
  if (ClipCount() >= 1) {
    StopClips();
    PlayClip(0);
    inAnimation = true;
    StartRoutine("IdleRoutine", IdleRoutine());
  }
}

void AbstractMenuPage::Hide(OnHideAnimationEnd callback) {
  // An idle routine still waiting for the show clip must not start the idle clip later.
  StopRoutine("IdleRoutine");
  if (ClipCount() >= 2) {
    StopClips();
    PlayClip(1);
    inAnimation = true;
    StartRoutine("HideRoutine", HideRoutine(std::move(callback)));
    return;
  }
  // The idle routine stopped above can no longer clear this.
  inAnimation = false;
  if (container) container->SetActive(false);
  if (callback) callback();
}

void AbstractMenuPage::PlayIdle() {
  if (ClipCount() > 2) PlayClip(2);
}

Routine AbstractMenuPage::IdleRoutine() {
  if (ClipCount() < 3) {
    inAnimation = false;
    co_await NextFrame();
    co_return;
  }
  do {
    co_await EndOfFrame();
  } while (ClipsPlaying());
  inAnimation = false;
  PlayIdle();
}

Routine AbstractMenuPage::HideRoutine(OnHideAnimationEnd callback) {
  do {
    co_await EndOfFrame();
  } while (ClipsPlaying());
  // Cleared first, so the callback sees the page unlocked; the container is still active then,
  // unlike in Hide's immediate path.
  inAnimation = false;
  if (callback) callback();
  if (container) container->SetActive(false);
}

}  // namespace zorbly
