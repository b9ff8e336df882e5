/*
 * Carries out vibration, link opening and sharing, and records these actions through
 * DeviceActions() whether or not the desktop takes part. SystemAvailable stands in front of the
 * haptic device, the browser and the clipboard, so with it false only records, log lines and share
 * files result. The functions share one State: the data folder has to be set before Share can
 * write, and Share leaves the names of its files there for the two LastShare getters. Reset closes
 * the haptic device and returns that state to its defaults.
 */
#include "platform/services/Device.h"

#include <SDL.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/io/EventLog.h"
#include "platform/io/Log.h"

namespace fs = std::filesystem;

namespace zorbly::Device {

namespace {

struct State {
  std::string dataFolder;
  bool systemActions = true;
  bool hapticTried = false;
  SDL_Haptic* haptic = nullptr;
  std::string lastText, lastImage;
};
State& S() {
  static State s;
  return s;
}

// Links and the clipboard need a desktop behind them; headless and dummy-driver runs only record.
bool SystemAvailable() {
  // SDL_WasInit comes first because there is no current driver to ask about before video is up.
  if (!S().systemActions || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* d = SDL_GetCurrentVideoDriver();
  return d && std::strcmp(d, "dummy") != 0 && std::strcmp(d, "offscreen") != 0;
}

SDL_Haptic* Haptic() {
  if (!SystemAvailable()) return nullptr;
  State& s = S();
  if (!s.hapticTried) {
    // Set only after SystemAvailable has passed, so a call made while system actions are off does
    // not use up the single attempt.
    s.hapticTried = true;  // once: a machine without haptics stays without them
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
      SDL_Haptic* h = SDL_HapticOpen(0);
      // Only a device that has passed rumble init is kept, so a non-null s.haptic can be played at
      // once; one that fails is closed again.
      if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
        s.haptic = h;
      else if (h)
        SDL_HapticClose(h);
    }
  }
  return s.haptic;
}

void Rumble(float strength, unsigned ms) {
  if (SDL_Haptic* h = Haptic()) SDL_HapticRumblePlay(h, strength, ms);
}

// For log lines: a refused link may hold anything.
std::string Printable(std::string_view s) {
  // Cut to 200 bytes, with control characters turned into '?', so a link with a line break cannot
  // split a log line. The unsigned cast keeps UTF-8 bytes from counting as negative and being
  // replaced too.
  std::string out;
  for (char c : s.substr(0, 200)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out;
}

bool IsPng(const std::vector<char>& bytes) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The size test has to come first: memcmp would otherwise read past a short or empty buffer.
  return bytes.size() >= 8 && std::memcmp(bytes.data(), sig, 8) == 0;
}

}  // namespace

void SetDataFolder(const std::string& path) { S().dataFolder = path; }
const std::string& DataFolder() { return S().dataFolder; }
void SetSystemActionsEnabled(bool on) { S().systemActions = on; }

void Vibrate() {
  DeviceActions().Send("vibrate");
  Rumble(0.8f, 150);
}

void HapticMedium() {
  DeviceActions().Send("haptic", {{"strength", "medium"}});
  Rumble(0.5f, 40);
}

bool IsAllowedURL(std::string_view url) {
  static const char* const kSchemes[] = {"https", "mailto", "sms",       "whatsapp", "fb-messenger", "tg",   "viber",
                                         "line",  "skype",  "fb",        "instagram", "market",      "itms-apps"};
  // A link of 4096 bytes still passes, one of 4097 does not.
  if (url.empty() || url.size() > 4096) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
    scheme += static_cast<char>(std::tolower(c));
  }
  std::string_view rest = url.substr(colon + 1);
  if (rest.empty()) return false;
  bool known = false;
  for (const char* s : kSchemes) known = known || scheme == s;
  if (!known) return false;
  if (scheme == "https") {
    // A host must follow: "https://" and something that is not another slash.
    if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/' || rest[2] == '\\') return false;
  }
  return true;
}

bool OpenURL(const std::string& url) {
  // Decided before the record is sent, so a refused link is recorded too, with allowed set to
  // false.
  bool allowed = IsAllowedURL(url);
  DeviceActions().Send("open url", {{"url", url}, {"allowed", allowed}});
  if (!allowed) {
    Log::Error("Device: link refused (scheme not allowed): " + Printable(url));
    return false;
  }
  if (SystemAvailable() && SDL_OpenURL(url.c_str()) != 0)
    Log::Error(std::string("Device: could not open link: ") + SDL_GetError());
  // True means the link was accepted: it is also returned when nothing was opened because the
  // system is unavailable, or when SDL reported an error.
  return true;
}

bool Share(const std::string& text, const std::string& pngPath) {
  State& s = S();
  // Cleared up front so that the early returns below leave no names from a previous share.
  s.lastText.clear();
  s.lastImage.clear();
  if (s.dataFolder.empty()) {
    Log::Error("Device: share: no data folder set");
    DeviceActions().Send("share", {{"text", text}, {"textFile", ""}, {"imageFile", ""}});
    return false;
  }
  std::error_code ec;
  fs::path dir = fs::path(s.dataFolder) / "shares";
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    Log::Error("Device: share: cannot create " + dir.string());
    DeviceActions().Send("share", {{"text", text}, {"textFile", ""}, {"imageFile", ""}});
    return false;
  }
  // The next free number, so earlier shares are never overwritten.
  int n = 1;
  // Captures n by reference, so the name follows the counter: with share-1.txt and share-2.png
  // present, the loop stops at 3 and both new files use that number.
  auto name = [&](const char* ext) { return "share-" + std::to_string(n) + ext; };
  while (n < 1000000 && (fs::exists(dir / name(".txt"), ec) || fs::exists(dir / name(".png"), ec))) ++n;

  std::string textFile, imageFile;
  {
    std::ofstream out(dir / name(".txt"), std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because buffered text may reach the disk only now and a full disk
    // would show up here.
    out.close();
    if (out)
      textFile = "shares/" + name(".txt");
    else
      Log::Error("Device: share: cannot write " + (dir / name(".txt")).string());
  }
  if (!pngPath.empty()) {
    std::ifstream in(pngPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has failed without reaching its end; its bytes are emptied
    // and the PNG check below rejects it.
    if (!in.good() && !in.eof()) bytes.clear();
    if (!IsPng(bytes)) {
      Log::Error("Device: share: not a PNG picture: " + Printable(pngPath));
    } else {
      std::ofstream out(dir / name(".png"), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.close();
      if (out)
        imageFile = "shares/" + name(".png");
      else
        Log::Error("Device: share: cannot write " + (dir / name(".png")).string());
    }
  }
  if (SystemAvailable()) SDL_SetClipboardText(text.c_str());
  // Sent after the writes, so the record names only files that were written; an empty name means
  // that part is absent or failed.
  DeviceActions().Send("share", {{"text", text}, {"textFile", textFile}, {"imageFile", imageFile}});
  s.lastText = textFile;
  s.lastImage = imageFile;
  return !textFile.empty() || !imageFile.empty();
}

const std::string& LastShareText() { return S().lastText; }
const std::string& LastShareImage() { return S().lastImage; }

void Reset() {
  State& s = S();
  // The handle must be closed before the assignment below overwrites the only pointer to it.
  if (s.haptic) SDL_HapticClose(s.haptic);
  s = State{};
}

}  // namespace zorbly::Device
