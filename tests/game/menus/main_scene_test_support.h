#pragma once
// A fixture on the shipped main scene: launches of the game on one settings store, the page
// manager's current page, and pressing and reading the UI by object path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/spine_test_support.h"
#include "core/GameManager.h"
#include "menus/UIManager.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UI.h"

namespace zorbly::testing {

class MainSceneTest : public SpineTest {
 protected:
  // One launch of the game: the main scene on the store as it is.
  void Launch() {
    NewScene();
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadSceneAsset(*scene, "main", &errors)) << (errors.empty() ? "" : errors[0]);
    gm = GameManager::Instance();
    ui = UIManager::Instance();
    ASSERT_TRUE(gm && ui);
    Frames(1);
  }
  // Waits out the loading screen.
  void ToMainPage() {
    for (int i = 0; i < 700 && Page() != MenuPages::MainPage; ++i) Frames(1);
    ASSERT_EQ(Page(), MenuPages::MainPage);
  }
  MenuPages Page() const { return static_cast<MenuPages>(ui->currentPageIndex); }
  void Press(const std::string& name) {
    std::string error;
    ASSERT_TRUE(UI::PressButton(name, &error)) << error;
    Frames(2);
  }
  GameObject* Obj(const std::string& path) const { return scene->Find("/Canvas/UIManager/" + path); }
  bool Shown(const std::string& path) const {
    GameObject* g = Obj(path);
    return g && g->activeInHierarchy();
  }
  std::string TextAt(const std::string& path) const {
    GameObject* g = Obj(path);
    Text* t = g ? g->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text>";
  }

  GameManager* gm = nullptr;
  UIManager* ui = nullptr;
};

}  // namespace zorbly::testing
