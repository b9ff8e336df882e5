// Scene data from untrusted text: must load or refuse, never crash or leak.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

// Refusals are expected by the thousand: they are not printed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zorbly::Log::SetQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  zorbly::Scene scene("fuzz");
  zorbly::LoadSceneText(scene, text, "fuzz.json");
  zorbly::LoadPrefabText("fuzz/prefab", text);
  zorbly::ClearPrefabCache();
  return 0;
}
