/*
 * Two debugging components: one asks for a scene reload when r is pressed, the other passes its
 * image's colour to the environment as the background tint.
 */
#include "levels/environment/DebugAids.h"

#include "core/RunView.h"
#include "levels/environment/EnvironmentManager.h"
#include "platform/effects/DebugTools.h"
#include "platform/io/Log.h"
#include "platform/ui/Graphic.h"

namespace zorbly {

void Reset::Update() {
  if (DebugTools::GetKeyDown('r')) DebugTools::RequestSceneReload();
}

void DebugPresetBGColor::OnClick() {
  Image* image = img.get();
  EnvironmentManager* env = Run().Environment();
  // Both are looked up on each click; if either is missing, the click is logged and the tint stays
  // as it was.
  if (!image || !env) {
    Log::Error("DebugPresetBGColor: no image or no environment to tint");
    return;
  }
  env->SetMoovingBgColor(image->color);
}

static const bool kResetRegistered = RegisterComponent<Reset>("Reset");

static const bool kDebugPresetBGColorRegistered =
    RegisterComponent<DebugPresetBGColor>("DebugPresetBGColor", [](FieldList<DebugPresetBGColor>& f) {
      f.Add("img", &DebugPresetBGColor::img);
      f.Method("OnClick", &DebugPresetBGColor::OnClick);
    });

}  // namespace zorbly
