// Every registered component type, copied as a prefab instance: each reflected field is
// loaded with a value other than its default (found from the field's kind in the reflection
// table), the prefab is instantiated, and the copy is compared with the original field by
// field, references through the copy's own objects. A type is covered the day it is
// registered; a field whose kind this file cannot fill fails here until it can.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneLoader.h"

namespace zorbly {
namespace {

// Abstract bases are registered for their name but have no instance of their own.
bool Instantiable(const ComponentType& t) { return t.create != nullptr; }

bool IsTransformType(const ComponentType& t) {
  std::unique_ptr<Component> c = t.create();
  return dynamic_cast<Transform*>(c.get()) != nullptr;
}

// What a value must look like: a field, a list's element or a record's field.
struct Shape {
  FieldKind kind;
  FieldKind element;
  const Reflected* record;
  const EnumInfo* enumInfo;
};
Shape ShapeOf(const FieldInfo& f) { return {f.kind, f.element, f.record, f.enumInfo}; }
Shape ElementOf(const Shape& s) { return {s.element, FieldKind::Other, s.record, s.enumInfo}; }

// Values for fields whose kind says nothing of their JSON form: curves, ranges and assets
// (sprites, textures, sounds, clips, controllers).
std::vector<Json> OtherCandidates() {
  return {Json::parse(R"([[0, 0], [1, 2]])"),
          Json::parse(R"([2, 3])"),
          Json::parse(R"({"clip": "audio/coin"})"),
          Json::parse(R"({"clip": "anim/FadeIn"})"),
          Json::parse(R"({"controller": "anim/controllers/Ball"})"),
          Json("layer/rim"),
          Json("fx/rim_burst")};
}

// Original → copy for every object and component of two trees of the same shape.
void MapTrees(GameObject* original, GameObject* copy, RemapMap& map) {
  map.Add(original, copy);
  ASSERT_EQ(original->components().size(), copy->components().size()) << original->name;
  for (size_t i = 0; i < original->components().size(); ++i)
    map.Add(original->components()[i].get(), copy->components()[i].get());
  ASSERT_EQ(original->transform->childCount(), copy->transform->childCount());
  for (int i = 0; i < original->transform->childCount(); ++i)
    MapTrees(original->transform->GetChild(i)->gameObject, copy->transform->GetChild(i)->gameObject, map);
}

class ComponentCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().Reset();
    Resources::SetRoot(ZORBLY_SOURCE_DIR "/assets");
    Log::SetQuiet(true);  // the values tried and refused are reported as load errors
    // A method any binding can name: the first no-argument method of a registered type.
    for (const ComponentType* t : RegisteredComponentTypes()) {
      if (!t->reflected || !Instantiable(*t) || IsTransformType(*t)) continue;
      for (auto& m : t->reflected->methods)
        if (m.argKind == 0 && bindType_.empty()) {
          bindType_ = t->name;
          bindMethod_ = m.name;
        }
    }
  }
  void TearDown() override {
    Log::SetQuiet(false);
    ClearPrefabCache();
    Engine::Instance().Reset();
  }

  // Values to try for a plain value of this kind, in order.
  std::vector<Json> Candidates(const Shape& s) const {
    switch (s.kind) {
      case FieldKind::Number: return {7, 3};
      case FieldKind::Bool: return {true, false};
      case FieldKind::Text: return {"copied text", "other text"};
      case FieldKind::Enum: {
        std::vector<Json> out;
        for (auto& [name, value] : s.enumInfo->values) out.push_back(name);
        return out;
      }
      case FieldKind::Vector2: return {Json::parse("[3.5, -2.25]")};
      case FieldKind::Vector3: return {Json::parse("[3.5, -2.25, 1.5]")};
      case FieldKind::Color: return {"#336699CC"};
      case FieldKind::Ref: return {Json{{"ref", "./Target"}}, Json{{"ref", "./RectTarget"}}};
      case FieldKind::Action:
        return {Json::array({Json{{"target", Json{{"ref", "./Target"}, {"component", bindType_}}},
                                  {"method", bindMethod_}}})};
      case FieldKind::Other: return OtherCandidates();
      case FieldKind::List:
      case FieldKind::Record: break;
    }
    return {};
  }

  // A value of shape `s` that loads and leaves the field under test unlike its default, where
  // `place` puts such a value into the field's own value. A record gets a value in every
  // field that can hold one.
  std::optional<Json> Find(const Shape& s, const std::function<Json(const Json&)>& place,
                           const std::function<bool(const Json&)>& takes) const {
    if (s.kind == FieldKind::List) {
      auto e = Find(ElementOf(s), [&](const Json& v) { return place(Json::array({v})); }, takes);
      if (e) return Json::array({*e});
      return std::nullopt;
    }
    if (s.kind == FieldKind::Record) {
      Json r = Json::object();
      for (auto& f : s.record->fields) {
        auto v = Find(ShapeOf(f), [&](const Json& x) { return place(Json{{f.name, x}}); }, takes);
        if (v) r[f.name] = *v;
      }
      if (r.empty() || !takes(place(r))) return std::nullopt;
      return r;
    }
    for (const Json& v : Candidates(s))
      if (takes(place(v))) return v;
    return std::nullopt;
  }

  // The prefab: the component under test on the root, and the objects its references name.
  std::string PrefabText(const ComponentType& t, const Json& fields) const {
    Json comps = Json::array();
    for (const ComponentType* o : RegisteredComponentTypes())
      if (Instantiable(*o) && !IsTransformType(*o)) comps.push_back(Json{{"type", o->name}});
    Json target{{"name", "Target"}, {"components", comps}};
    Json rect{{"name", "RectTarget"}, {"transform", Json{{"type", "RectTransform"}}}};
    Json root{{"name", "Root"}, {"children", Json::array({target, rect})}};
    Json c = fields;
    c["type"] = t.name;
    if (IsTransformType(t)) {
      root["transform"] = c;
    } else {
      root["components"] = Json::array({c});
    }
    return root.dump();
  }

  GameObject* Load(const ComponentType& t, const Json& fields) {
    std::vector<std::string> errors;
    GameObject* g = LoadPrefabText("copy-test-" + std::to_string(++loads_), PrefabText(t, fields), &errors);
    return errors.empty() ? g : nullptr;
  }

  static Component* Under(GameObject* root, const ComponentType& t) {
    return root->transform->type() == &t ? root->transform : root->GetComponentByTypeName(t.name);
  }

  std::string bindType_, bindMethod_;
  int loads_ = 0;
};

// An enumeration of one value holds nothing but its default: there is nothing to see.
bool CanOnlyBeDefault(const FieldInfo& f) {
  return f.kind == FieldKind::Enum && f.enumInfo && f.enumInfo->values.size() < 2;
}

TEST_F(ComponentCopyTest, EveryReflectedFieldOfEveryTypeReachesTheCopy) {
  auto types = RegisteredComponentTypes();
  ASSERT_GT(types.size(), 50u);
  ASSERT_FALSE(bindMethod_.empty());
  const RemapMap none;
  for (const ComponentType* t : types) {
    if (!Instantiable(*t)) continue;
    SCOPED_TRACE(t->name);
    ASSERT_NE(t->reflected, nullptr);
    ASSERT_NE(t->clone, nullptr);
    std::unique_ptr<Component> fresh = t->create();
    // Each field on its own first, then all of them together.
    Json fields = Json::object();
    for (auto& f : t->reflected->fields) {
      if (CanOnlyBeDefault(f)) continue;
      auto takes = [&](const Json& v) {
        GameObject* g = Load(*t, Json{{f.name, v}});
        return g && !f.same(Under(g, *t), fresh.get(), none);
      };
      auto v = Find(ShapeOf(f), [](const Json& x) { return x; }, takes);
      if (v) {
        fields[f.name] = *v;
      } else {
        ADD_FAILURE() << "no value to give " << t->name << "." << f.name << " (field kind "
                      << static_cast<int>(f.kind) << ", element kind " << static_cast<int>(f.element) << ")";
      }
    }
    fields["enabled"] = false;
    GameObject* original = Load(*t, fields);
    ASSERT_NE(original, nullptr) << fields.dump();
    GameObject* copy = TemplateScene().Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    RemapMap map;
    MapTrees(original, copy, map);
    Component* o = Under(original, *t);
    Component* c = Under(copy, *t);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type(), t);
    EXPECT_FALSE(c->enabled());
    for (auto& f : t->reflected->fields) {
      if (!fields.contains(f.name)) continue;
      EXPECT_FALSE(f.same(o, fresh.get(), none)) << f.name << " kept its default in the original";
      EXPECT_TRUE(f.same(c, o, map)) << t->name << "." << f.name << " differs in the copy";
    }
    TemplateScene().DestroyImmediate(copy);
  }
}

}  // namespace
}  // namespace zorbly
