#pragma once
// Builds scenes and prefab originals from JSON scene data.
#include <string>
#include <vector>

#include "platform/scene/Reflection.h"

namespace zorbly {

// Loads "scenes/NAME" (assets/scenes/NAME.json) into `scene`, wakes it, and returns true.
// On any error nothing of the file is kept, every error is logged (file and JSON path) and
// returned in `errors`.
bool LoadSceneAsset(Scene& scene, const std::string& name, std::vector<std::string>* errors = nullptr);
bool LoadSceneText(Scene& scene, const std::string& text, const std::string& label,
                   std::vector<std::string>* errors = nullptr);

// Builds one object tree (the JSON form of a scene object) under `parent` without waking it.
// Deferred references are left in ctx.pending for ResolvePending.
GameObject* BuildObject(Scene& scene, const Json& j, Transform* parent, LoadContext& ctx);
// Resolves ctx.pending against `roots` (absolute paths start at one of them) or relative
// to the referring object.
bool ResolvePending(LoadContext& ctx, const std::vector<GameObject*>& roots);

// The scene that holds prefab originals.
Scene& TemplateScene();
// Parses a prefab from text (tests and tools); cached under `name`.
GameObject* LoadPrefabText(const std::string& name, const std::string& text, std::vector<std::string>* errors = nullptr);
void ClearPrefabCache();

}  // namespace zorbly
