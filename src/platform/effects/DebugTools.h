#pragma once
// Debugging aids for development builds: single key presses on a real keyboard, and reloading
// the active scene from its asset at the end of the frame.
namespace zorbly::DebugTools {

// True in the first frame a key is down ('a'..'z', '0'..'9'). Always false without a window.
bool GetKeyDown(char key);
// Makes the next GetKeyDown(key) answer true, once (tests, automation).
void SimulateKeyDown(char key);

// Replaces the active scene by a fresh load of the asset of the same name, after the current
// frame has finished (never from inside the frame that asks). Several requests make one reload.
void RequestSceneReload();
bool reloadPending();

}  // namespace zorbly::DebugTools
