#pragma once
// A tapered, fading strip behind a moving object. Points are recorded in world space as the
// object moves (at least minVertexDistance apart) and dropped `time` seconds later.
#include <vector>

#include "platform/render/WorldRenderer.h"

namespace zorbly {

class TrailRenderer : public WorldRenderer {
 public:
  float time = 0.3f;  // seconds a point lives (scaled time)
  float startWidth = 0.3f;
  float endWidth = 0;
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.05f;
  bool emitting = true;

  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector2 GetPosition(int i) const { return points_[static_cast<size_t>(i)].position; }

  void OnEnable() override;
  void LateUpdate() override;
  void Draw(const WorldView& view) override;

 private:
  struct Point {
    Vector2 position;
    double born;
  };
  std::vector<Point> points_;
};

}  // namespace zorbly
