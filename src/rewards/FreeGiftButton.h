#pragma once
// The main page's way to the free gift: "FREE GIFT" and a pressable button once the gift is
// due on the tamper-resistant clock, the countdown to it (and no press) before.
#include <string>

#include "platform/scene/Reflection.h"

namespace zorbly {

class Animation;
class Button;
class Text;

class FreeGiftButton : public Component {
 public:
  // ---- configured ----
  Ref<Button> button;
  Ref<Text> caption;
  Ref<Animation> readyAnim;  // loops while the gift is due
  std::string readyText = "FREE GIFT";

  // ---- state ----
  bool ready = false;

  void OnEnable() override;
  void Update() override;
  void OnGiftButton();

 private:
  void Refresh();
};

}  // namespace zorbly
