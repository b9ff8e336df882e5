#pragma once
// `zorbly level difficulty ...`: how hard each course is, counted from what its layers hold.
#include <string>
#include <vector>

namespace zorbly {

class GameObject;

// Hazard points of one layer template: 1 for every standing obstacle (a solid collider tagged
// "obstacle"), 2 for every moving one (under a clip, or on a kinematic or dynamic body).
int LayerHazardPoints(const GameObject& layerTemplate);

// `args` are the words after `level difficulty`; returns the process exit code.
int RunLevelDifficulty(const std::vector<std::string>& args);

}  // namespace zorbly
