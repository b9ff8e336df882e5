#pragma once
// The mixer: voices (a clip playing with a volume, pitch and loop flag) timed by the frame
// loop's real frame time. With an audio device the voices also play on SDL_mixer channels;
// without one (headless, SDL_AUDIODRIVER=dummy, no device, or OpenHeadless) the same voices
// keep exactly the same state and timing, only silently.
#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace zorbly {

class Object;

class AudioSystem {
 public:
  static constexpr int kChannels = 32;

  // Opens the device when one is there; otherwise the headless mixer. True with a device.
  static bool Open();
  static void OpenHeadless();
  // Stops every voice and lets the device go.
  static void Close();
  static bool hasDevice();

  static float masterVolume();
  static void SetMasterVolume(float v);  // 0..1
  // Voices playing or paused.
  static int activeVoices();

  // ---- voices (AudioSource is built on these) ----
  struct VoiceParams {
    float volume = 1;   // 0..1, master volume applied on top
    float pitch = 1;    // playback rate, 0.05..3; a live change retimes the headless clock
    bool loop = false;
    double startTime = 0;  // seconds into the clip
  };
  // Starts a voice and returns its id (0 when there is no clip). With an owner the voice ends
  // when the owner is destroyed.
  static int StartVoice(const AudioClipPtr& clip, const VoiceParams& p, const Object* owner = nullptr);
  static void StopVoice(int id);
  static void SetVoicePaused(int id, bool paused);
  static void SetVoiceParams(int id, float volume, float pitch, bool loop);
  static bool IsVoiceActive(int id);  // playing or paused
  static bool IsVoicePaused(int id);
  static double VoiceTime(int id);    // seconds into the clip; 0 when it has ended

  // What has been started since the mixer last opened, by clip name: voices started, and
  // how many of them at a volume above 0 (a muted source still plays, silently). Lets a test
  // tell what the player would have heard, with or without a device.
  struct PlayCount {
    int started = 0;
    int audible = 0;
  };
  static std::map<std::string, PlayCount> PlayCounts();

  // Advances every voice by `seconds` of real time; the frame loop calls it each frame with
  // Time::unscaledDeltaTime (at the start of the frame, so a sound started in a frame's
  // Update has run one frame's time at the next frame).
  static void Advance(double seconds);
};

}  // namespace zorbly
