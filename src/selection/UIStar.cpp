/*
 * Swaps a star between its two images by turning one object on and the other off; the two methods
 * differ just in the order of the arguments.
 */
#include "selection/UIStar.h"

namespace zorbly {

namespace {
// Either reference may be unset; the other object still switches.
void Show(const Ref<GameObject>& on, const Ref<GameObject>& off) {
  if (GameObject* g = on.get()) g->SetActive(true);
  if (GameObject* g = off.get()) g->SetActive(false);
}
}  // namespace

void UIStar::ActivateStar() { Show(activeStar, inactiveStar); }
void UIStar::DeactivateStar() { Show(inactiveStar, activeStar); }

static const bool kUIStarRegistered = RegisterComponent<UIStar>("UIStar", [](FieldList<UIStar>& f) {
  f.Add("inactiveStar", &UIStar::inactiveStar);
  f.Add("activeStar", &UIStar::activeStar);
  f.Method("ActivateStar", &UIStar::ActivateStar);
  f.Method("DeactivateStar", &UIStar::DeactivateStar);
});

}  // namespace zorbly
