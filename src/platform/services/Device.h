#pragma once
// The device's own services: vibration and haptics, opening links, the native share.
// Every action is also recorded in DeviceActions() (device.jsonl in the data folder):
//   "vibrate" {}, "haptic" {"strength": "medium"}, "open url" {"url", "opened"},
//   "share" {"text", "textFile", "imageFile"}.
// Desktop stand-ins: SDL haptics where a device is present (else only the record); links go to
// SDL_OpenURL; a share writes the text and the image into shares/ in the data folder and puts
// the text on the clipboard. Headless runs (no real video driver) only record.
#include <string>
#include <string_view>

namespace zorbly::Device {

// Where shares/ goes; the program sets it at start.
void SetDataFolder(const std::string& path);
const std::string& DataFolder();

// System side effects (haptic device, browser, clipboard). Off: only the record is made.
// On by default; they also need a real video driver, so headless and test runs stay quiet.
void SetSystemActionsEnabled(bool on);

// A single short vibration.
void Vibrate();
// A haptic impact of medium strength.
void HapticMedium();

// Schemes a link may use. https, mailto and sms, the messaging apps' own (whatsapp,
// fb-messenger, tg, viber, line, skype), the social apps' (fb, instagram) and the app
// markets' (market, itms-apps). http, file, javascript, intent and the rest are refused.
bool IsAllowedURL(std::string_view url);
// Opens an allowed link in the system; others are refused with a logged error. True when the
// link was accepted.
bool OpenURL(const std::string& url);

// Writes shares/share-N.txt (the text) and shares/share-N.png (a copy of the picture, when a
// path is given) in the data folder, N the next free number. False (logged) when nothing could
// be written; a missing picture still shares the text.
bool Share(const std::string& text, const std::string& pngPath);
// The files the last successful Share wrote ("" for none), for callers that want to show them.
const std::string& LastShareText();
const std::string& LastShareImage();

// Defaults, nothing recorded kept (tests).
void Reset();

}  // namespace zorbly::Device
