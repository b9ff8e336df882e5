#pragma once
// The base of every page: show, hide and idle clips, and the lock that refuses page changes
// while the show or hide animation runs. By convention clip 0 shows the page, clip 1 hides
// it and clip 2 is the idle loop.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

class Animation;

class AbstractMenuPage : public Component {
 public:
  using OnHideAnimationEnd = std::function<void()>;

  AbstractMenuPage() = default;

  Ref<Animation> panelAnimation;  // may be absent
  Ref<GameObject> container;      // the page's content; active while the page is shown
  std::vector<std::string> animationsName;
  bool inAnimation = false;

  // Creation step: the clip names, in the order the clip player lists them.
  void Awake() override;
  virtual void Show();
  virtual void Hide(OnHideAnimationEnd callback = {});
  void PlayIdle();
  // Pages that show owned characters redraw themselves (the character page).
  virtual void Refresh() {}
  // Pages with offer labels put them back to their first state (the game-over page; the
  // tutorial's finish page asks for it).
  virtual void ResetLabels() {}

 protected:
  // Clip playback, kept in one place.
  int ClipCount() const;
  void PlayClip(int index);
  void StopClips();
  bool ClipsPlaying() const;

 private:
  Routine IdleRoutine();
  Routine HideRoutine(OnHideAnimationEnd callback);
};

// Registers the fields every page shares; pages call it from their own registration.
template <class T>
void AddMenuPageFields(FieldList<T>& f) {
  f.Add("panelAnimation", &AbstractMenuPage::panelAnimation);
  f.Add("container", &AbstractMenuPage::container);
}

}  // namespace zorbly
