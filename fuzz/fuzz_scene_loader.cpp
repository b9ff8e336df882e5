// Scene data from untrusted text: must load or refuse, never crash or leak.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace {
int Silence() {
  zorbly::Log::SetQuiet(true);
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int silenced = Silence();
  (void)silenced;
  std::string text(reinterpret_cast<const char*>(data), size);
  zorbly::Scene scene("fuzz");
  zorbly::LoadSceneText(scene, text, "fuzz.json");
  zorbly::LoadPrefabText("fuzz/prefab", text);
  zorbly::ClearPrefabCache();
  return 0;
}
