#pragma once
// The win-a-prize page: one tap on SPIN draws a character from the current batch, pays the
// price for it, unlocks it and makes it the player's ball at once. Batches are handed out in
// order, one prize each; a batch whose characters are all owned is skipped; once every batch is
// spent, prizes come from every character still locked. The reveal shuffles through the
// candidates and lands on the prize; back returns to the win page after a finished level and to
// the game-over page otherwise.
#include <string>
#include <vector>

#include "menus/AbstractMenuPage.h"
#include "platform/scene/Event.h"

namespace zorbly {

class Animation;
class Animator;
class Image;
class ParticleSystem;
class Text;

// One batch of prizes: character indexes (places in the player manager's skin list).
struct CharactersList {
  std::vector<int> characters;

  template <class L>
  static void Reflect(L& f) {
    f.Add("characters", &CharactersList::characters);
  }
};

// The candidates of a draw. Walks the batches from `batch` on: the owned characters leave each
// batch it looks at (`batches` is the page's own copy and keeps the change), the first batch
// with someone left gives the candidates, and every batch found empty moves `batch` on by one.
// Past the last batch the candidates are `locked`, every character still locked.
struct PrizeCandidates {
  std::vector<int> candidates;
  int batch = 0;  // the batch index after the empty ones were skipped
};
PrizeCandidates ChoosePrizeCandidates(std::vector<CharactersList>& batches, int batch, const std::vector<int>& owned,
                                      const std::vector<int>& locked);

class WinAPrizePage : public AbstractMenuPage {
 public:
  enum class State { Ready, Spinning, Revealed };

  // ---- configured ----
  Ref<Text> coinsToUnlockText;  // the price
  Ref<GameObject> firstPage;    // before the draw
  Ref<GameObject> secondPage;   // after it
  Ref<Text> headerCoin;         // the player's coins
  Ref<Image> leftAnimBall;      // the prize's ball
  Ref<Text> characterName;
  Ref<Animator> anim;               // plays "PrizeSpinAnimation"
  Ref<Animation> openePrizeAnim;    // the reveal, when present
  std::vector<Ref<ParticleSystem>> giftParticle;
  float openAnimationDelay = 0.3f;
  Ref<GameObject> winButton;  // SPIN
  std::vector<CharactersList> batches;
  // The reveal: the ball shuffles through the candidates for this long, slowing down, then
  // lands on the prize; what only shows once it has landed (the name, the buttons).
  float shuffleSeconds = 1.2f;
  std::vector<Ref<GameObject>> afterReveal;
  // Shown instead of SPIN when no character is left to win.
  Ref<GameObject> allOwnedNote;

  // ---- state ----
  Event<> onWinAPrize;
  int currentBatch = 0;
  std::vector<int> CharactersUnlocked;
  std::vector<int> currentBatchList;
  int currentIndex = -1;
  State state = State::Ready;

  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void Hide(OnHideAnimationEnd callback = {}) override;

  // ---- buttons ----
  void OnButtonClick();  // SPIN
  void GoBack();
  void OnContinue();
  void OnStorePage();

  // Draws and awards the prize (the spin's last step).
  void OpenGift();

 private:
  Routine Spin();
  Routine Shuffle();
  void StopSpin();
  void ShowCoins();
  void ShowRevealed(bool on);
  bool landed_ = false;  // the reveal is over: the prize, its name and the buttons show
  int dumpProvider_ = 0;
};

}  // namespace zorbly
