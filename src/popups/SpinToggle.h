#pragma once
// One music track's toggle in the sound popup. The toggles share a toggle group, so turning one
// on turns the one that was on off; each reports the change with its own track number (bound
// in scene data). The toggle that is on shows its label in the selected colour, makes its
// track the profile's "MusicTrack" and starts that track.
#include "platform/scene/Math.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

class Text;
class Toggle;

class SpinToggle : public Component {
 public:
  // ---- configured ----
  Ref<Text> label;
  Ref<Toggle> toggleRef;  // found on this object when not set
  Color selectedColor = Color::white();
  Color deselectedColor{0.5f, 0.5f, 0.5f, 1};

  // Keeps the colours, sets the toggle's state without a notification, then applies the
  // state for the profile's current track.
  void InitToggle(Color select, Color deselect, bool isOn);
  // The toggle's value-changed notification, with the toggle's track number.
  void OnStateChange(int musicIndex);

 private:
  void Apply(int musicIndex);
};

}  // namespace zorbly
