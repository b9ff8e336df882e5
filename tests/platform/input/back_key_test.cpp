// The back key state: seen during the one frame after it was fed, once however often it was
// fed between two frames, and forgotten by Reset.
#include <gtest/gtest.h>

#include "platform/input/Input.h"

namespace zorbly {
namespace {

TEST(BackKeyTest, LastsOneFrameAndCountsOncePerFrame) {
  Input::Reset();
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetBackDown());
  Input::PressBack();
  EXPECT_FALSE(Input::GetBackDown()) << "a press is seen from the next frame on";
  Input::PressBack();
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetBackDown());
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetBackDown()) << "two presses between frames are one";
  Input::PressBack();
  Input::Reset();
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetBackDown()) << "Reset drops a pending press";
}

}  // namespace
}  // namespace zorbly
