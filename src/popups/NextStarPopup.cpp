/*
 * Fills in and shows the next-star popup for a given star count. The three-argument OpenPopup sets
 * the text, plays the sound, opens the popup and only then switches the faces and starts the
 * matching animation. The star count alone picks the face; the points only go into the text.
 */
#include "popups/NextStarPopup.h"

#include <string>

#include "core/GameManager.h"
#include "menus/MainPage.h"
#include "platform/anim/Animation.h"
#include "platform/io/Log.h"
#include "platform/ui/Graphic.h"
#include "services/AudioManager.h"

namespace zorbly {

namespace {
void Show(const Ref<GameObject>& g, bool on) {
  if (g) g->SetActive(on);
}
// Stops the animation first, so that Play starts it over if it is still running from an earlier
// opening.
void PlayFace(const Ref<Animation>& a) {
  if (Animation* anim = a.get()) {
    anim->Stop();
    anim->Play();
  }
}
}  // namespace

void NextStarPopup::OpenPopup(int currentStars, int /*currentPoints*/, int nextPoints) {
  if (Text* t = nextScoreText.get()) t->text = "NEXT STAR AT SCORE " + std::to_string(nextPoints);
  if (GameManager* gm = GameManager::Instance())
    if (AudioManager* a = gm->audioManager.get()) a->PlayNextStarPopupSound();
  Log::Info("Next star popup, stars: " + std::to_string(currentStars));

  // Background first, so the faces' animations run on an active popup.
  Open();
  // One face for one, two or three stars. With no star at all no face shows, and the text
  // and the third face's container stay as they were.
  const bool face = currentStars >= 1 && currentStars <= 3;
  // One or two stars show the score line and three hide it. A count outside 1 to 3 keeps the
  // visibility from the previous opening, though the text itself was already rewritten above.
  if (face && nextScoreText) nextScoreText->gameObject->SetActive(currentStars != 3);
  // These three calls run for any count, so a face left on by an earlier opening goes off: after
  // an opening with 1 star, one with 2 turns oneStar off and secondStar on.
  Show(oneStar, currentStars == 1);
  Show(secondStar, currentStars == 2);
  Show(thridStar, currentStars == 3);
  if (face) Show(thirdStarContainer, currentStars == 3);
  if (currentStars == 1) PlayFace(firstStarAnimation);
  if (currentStars == 2) PlayFace(secondStarAnimation);
  if (currentStars == 3) PlayFace(thirdStartAnimation);
}

void NextStarPopup::ClosePopup() { Close(); }

void NextStarPopup::PlaySound() { PlayButtonSound(); }

static const bool kNextStarPopupRegistered =
    RegisterComponent<NextStarPopup>("NextStarPopup", [](FieldList<NextStarPopup>& f) {
      AddMenuPopupFields(f);
      f.Add("nextScoreText", &NextStarPopup::nextScoreText);
      f.Add("oneStar", &NextStarPopup::oneStar);
      f.Add("secondStar", &NextStarPopup::secondStar);
      f.Add("thridStar", &NextStarPopup::thridStar);
      f.Add("thirdStarContainer", &NextStarPopup::thirdStarContainer);
      f.Add("firstStarAnimation", &NextStarPopup::firstStarAnimation);
      f.Add("secondStarAnimation", &NextStarPopup::secondStarAnimation);
      f.Add("thirdStartAnimation", &NextStarPopup::thirdStartAnimation);
      f.Method("ClosePopup", &NextStarPopup::ClosePopup);
      f.Method("PlaySound", &NextStarPopup::PlaySound);
    });

}  // namespace zorbly
