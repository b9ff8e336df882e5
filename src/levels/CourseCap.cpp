/*
 * Places the cap on the side of y = 0 opposite to the course's growth, once on Awake and again
 * when the loader's direction changes sign. A missing loader counts as positive growth.
 */
#include "levels/CourseCap.h"

#include "levels/LevelLoader.h"

namespace zorbly {

void CourseCap::Awake() {
  if (!loader) loader = GetComponentInParent<LevelLoader>();
  Place();
}

void CourseCap::LateUpdate() {
  LevelLoader* l = loader.get();
  float dir = l && l->directionSetter < 0 ? -1.0f : 1.0f;
  if (dir != placedFor_) Place();
}

void CourseCap::Place() {
  LevelLoader* l = loader.get();
  float dir = l && l->directionSetter < 0 ? -1.0f : 1.0f;
  placedFor_ = dir;
  // Centred half its height behind y = 0, on the side opposite to the growth.
  Vector3 p = transform()->position();
  // With height 24 and dir 1 the centre lands at y = -12, covering -24 to 0; with dir -1 it lands
  // at 12.
  transform()->SetPosition({p.x, -dir * height * 0.5f, p.z});
  Vector3 s = transform()->localScale();
  transform()->SetLocalScale({s.x, 1.0f, s.z});
  transform()->SetLocalRotation(dir < 0 ? 0.0f : 180.0f);
}

static const bool kCourseCapRegistered = RegisterComponent<CourseCap>("CourseCap", [](FieldList<CourseCap>& f) {
  f.Add("loader", &CourseCap::loader);
  f.Add("height", &CourseCap::height);
});

}  // namespace zorbly
