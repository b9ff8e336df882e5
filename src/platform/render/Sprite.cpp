// Textures, sprites and the sprite library. The procedural recipes are SpriteRecipes.cpp's.
#include "platform/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/render/RenderBackend.h"

namespace zorbly {

// ---- textures ----------------------------------------------------------------------------

namespace {
// Looks at the alpha bytes alone, at offsets 3, 7, 11 and so on; one value below 255 settles the
// answer.
bool AllOpaque(const std::vector<uint8_t>& rgba) {
  for (size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] != 255) return false;
  return true;
}
}  // namespace

// Defaulted here and not in the header, because deleting gpu_ needs the full Gpu type and the
// header only declares it.
Texture::~Texture() = default;

Texture::Gpu& Texture::gpu() const {
  if (!gpu_) gpu_ = std::make_unique<Gpu>();
  return *gpu_;
}

std::shared_ptr<Texture> Texture::FromPixels(std::string name, int w, int h, std::vector<uint8_t> rgba) {
  // The sign checks come first, since a negative size would wrap when cast to size_t. A 2 x 3
  // texture needs exactly 24 bytes.
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) {
    Log::Error("texture \"" + name + "\": pixel data does not match " + std::to_string(w) + "x" + std::to_string(h));
    return nullptr;
  }
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = std::move(name);
  t->width_ = w;
  t->height_ = h;
  // Must run before the move below, which takes the bytes away from rgba.
  t->opaque_ = AllOpaque(rgba);
  t->rgba_ = std::move(rgba);
  return t;
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
  // A refused call leaves the old pixels, opaque_ and version_ as they were.
  if (rgba.size() != rgba_.size()) {
    Log::Error("texture \"" + name_ + "\": new pixels have the wrong size");
    return;
  }
  // Worked out again because new pixels may bring in or remove transparency, and opaque_ decides
  // whether blending can be skipped.
  opaque_ = AllOpaque(rgba);
  rgba_ = std::move(rgba);
  ++version_;
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  // Four bytes per pixel, rows top first: in a texture 10 wide, (3, 2) starts at byte (2 * 10 + 3)
  // * 4 = 92.
  const uint8_t* p = rgba_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

std::shared_ptr<Texture> Texture::Load(std::string_view assetName) {
  auto path = Resources::ResolvePath(assetName, {".png"});
  if (!path) {
    Log::Error("texture \"" + std::string(assetName) + "\": no such image under the assets folder");
    return nullptr;
  }
  auto t = LoadFile(*path);
  if (t) {
    std::string name(assetName);
    // With the extension cut, "sprites/ball" and "sprites/ball.png" give the same texture name,
    // which is also the library key. It replaces the file path that LoadFile used as the name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    t->name_ = std::move(name);
  }
  return t;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
  const std::string assetName = path;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) {
    Log::Error("texture: cannot read " + path + ": " + IMG_GetError());
    return nullptr;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);  // R,G,B,A bytes
  // Freed before the result is checked, so a failed conversion does not leak the loaded surface.
  SDL_FreeSurface(raw);
  if (!s) {
    Log::Error("texture \"" + std::string(assetName) + "\": cannot convert: " + SDL_GetError());
    return nullptr;
  }
  std::vector<uint8_t> px(static_cast<size_t>(s->w) * s->h * 4);
  SDL_LockSurface(s);
  // Copied row by row because a surface's pitch may be larger than width * 4, while the target
  // rows are tightly packed.
  for (int y = 0; y < s->h; ++y)
    std::copy_n(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                static_cast<size_t>(s->w) * 4, px.data() + static_cast<size_t>(y) * s->w * 4);
  SDL_UnlockSurface(s);
  // Read before the surface is freed, as FromPixels still needs the size.
  int w = s->w, h = s->h;
  SDL_FreeSurface(s);
  return FromPixels(assetName, w, h, std::move(px));
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float ppu) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  // An empty rect on a 64 x 32 texture becomes {0, 0, 64, 32}. Without a texture there is no size
  // to take, and the rect stays as given.
  if (texture && (rect.width <= 0 || rect.height <= 0))
    rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  // worldSize() divides by this, so zero or a negative scale falls back to 100.
  s->pixelsPerUnit = ppu > 0 ? ppu : 100;
  return s;
}

// ---- the library -------------------------------------------------------------------------

namespace {

// mu guards all four containers. The std::less<> comparators let find() take a string_view without
// building a string.
struct Library {
  std::mutex mu;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
  std::set<std::string> recipeRootsLoaded;
  // Keys are "root|name", so a miss under one assets root does not hide a file under another.
  std::set<std::string, std::less<>> missingPngs;
};
Library& Lib() {
  static Library l;
  return l;
}

// The caller must hold mu. The texture is filed under its own name, which may differ from the
// sprite's. Holders of a replaced sprite keep the old one alive.
void RegisterLocked(Library& l, std::shared_ptr<Sprite> s) {
  if (s->texture && !s->texture->name().empty()) l.textures[s->texture->name()] = s->texture;
  l.sprites[s->name] = std::move(s);
}

// Recipes of the current assets root, loaded once per root.
void EnsureRecipes() {
  const std::string& root = Resources::Root();
  // Returns without marking anything, so recipes still load once a root is set.
  if (root.empty()) return;
  {
    std::lock_guard<std::mutex> g(Lib().mu);
    // The root is marked before loading starts, so a look-up made during the load does not start
    // it again.
    if (!Lib().recipeRootsLoaded.insert(root).second) return;
  }
  // Called with mu released, because registering each recipe locks it again and std::mutex is not
  // recursive.
  Sprites::LoadRecipes("sprites");
}

// Tries registered sprites, then recipes, then a PNG. The lock is taken in short stretches, so
// loading recipes and reading files happen without it.
std::shared_ptr<Sprite> Lookup(std::string_view name) {
  Library& l = Lib();
  {
    std::lock_guard<std::mutex> g(l.mu);
    auto it = l.sprites.find(name);
    if (it != l.sprites.end()) return it->second;
  }
  EnsureRecipes();
  {
    std::lock_guard<std::mutex> g(l.mu);
    // Searched a second time because EnsureRecipes may just have registered the name.
    auto it = l.sprites.find(name);
    if (it != l.sprites.end()) return it->second;
    // A miss already recorded for this root skips the search on disk.
    if (l.missingPngs.count(Resources::Root() + "|" + std::string(name))) return nullptr;
  }
  // A PNG of that name becomes a whole-texture sprite.
  if (Resources::Root().empty() || !Resources::ResolvePath(name, {".png"})) {
    std::lock_guard<std::mutex> g(l.mu);
    l.missingPngs.insert(Resources::Root() + "|" + std::string(name));
    return nullptr;
  }
  auto tex = Texture::Load(name);
  if (!tex) return nullptr;
  auto sp = Sprite::Create(std::string(name), tex);
  std::lock_guard<std::mutex> g(l.mu);
  RegisterLocked(l, sp);
  return sp;
}

}  // namespace

std::shared_ptr<Sprite> Sprites::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  return Lookup(name);
}

std::shared_ptr<Sprite> Sprites::Get(std::string_view name) {
  auto s = Find(name);
  if (!s) Log::Error("sprite \"" + std::string(name) + "\" not found");
  return s;
}

void Sprites::Register(std::shared_ptr<Sprite> sprite) {
  if (!sprite || sprite->name.empty()) {
    Log::Error("Sprites::Register: a sprite needs a name");
    return;
  }
  std::lock_guard<std::mutex> g(Lib().mu);
  // Forgets earlier misses, so those names are looked for on disk again.
  Lib().missingPngs.clear();
  RegisterLocked(Lib(), std::move(sprite));
}

std::shared_ptr<Sprite> Sprites::Register(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float ppu) {
  if (!texture) {
    Log::Error("Sprites::Register \"" + name + "\": no texture");
    return nullptr;
  }
  auto s = Sprite::Create(std::move(name), std::move(texture), rect, pivot, ppu);
  Register(s);
  return s;
}

std::shared_ptr<Texture> Sprites::GetTexture(std::string_view name) {
  {
    // The scope ends before Find is called, since Find locks mu itself.
    std::lock_guard<std::mutex> g(Lib().mu);
    auto it = Lib().textures.find(name);
    if (it != Lib().textures.end()) return it->second;
  }
  if (auto s = Find(name)) return s->texture;
  Log::Error("texture \"" + std::string(name) + "\" not found");
  return nullptr;
}

std::vector<std::string> Sprites::Names() {
  std::lock_guard<std::mutex> g(Lib().mu);
  std::vector<std::string> out;
  // The map iterates in key order, which is what makes the list sorted.
  for (auto& [k, v] : Lib().sprites) out.push_back(k);
  return out;
}

void Sprites::Clear() {
  std::lock_guard<std::mutex> g(Lib().mu);
  Lib().sprites.clear();
  Lib().textures.clear();
  // With the roots forgotten, the next look-up that misses reads the recipes again.
  Lib().recipeRootsLoaded.clear();
  Lib().missingPngs.clear();
}

std::vector<std::shared_ptr<Texture>> LoadAllTextures(std::string_view folder) {
  std::vector<std::shared_ptr<Texture>> out;
  for (const auto& file : Resources::ListFiles(folder, {".png"})) {
    // Drops ".png" to match the name Texture::Load gives, so textures loaded earlier are reused
    // and not read twice.
    std::string name = file.substr(0, file.size() - 4);
    {
      std::lock_guard<std::mutex> g(Lib().mu);
      auto it = Lib().textures.find(name);
      if (it != Lib().textures.end()) {
        out.push_back(it->second);
        continue;
      }
    }
    if (auto t = Texture::Load(file)) {
      std::lock_guard<std::mutex> g(Lib().mu);
      // Only the texture is filed; no sprite is made for it here.
      Lib().textures[t->name()] = t;
      out.push_back(std::move(t));
    }
  }
  return out;
}

// ---- scene data --------------------------------------------------------------------------

namespace {
// "name", {"<key>": "name"} or null.
bool ReadAssetName(const Json& j, const char* key, std::string& name, bool& isNull, LoadContext& ctx) {
  // Set on every path, because callers pass it in uninitialised.
  isNull = false;
  if (j.is_null()) {
    isNull = true;
    return true;
  }
  if (j.is_string()) {
    name = j.get<std::string>();
    return true;
  }
  if (j.is_object()) {
    // The key must stand alone: {"sprite": "a", "x": 1} is refused.
    if (const Json* n = Member(j, key); n && n->is_string() && j.size() == 1) {
      name = n->get<std::string>();
      return true;
    }
  }
  ctx.Error(std::string("expected {\"") + key + "\": \"name\"}, a name or null");
  return false;
}
}  // namespace

bool FieldCodec<std::shared_ptr<Sprite>>::Read(const Json& j, std::shared_ptr<Sprite>& v, LoadContext& ctx) {
  std::string name;
  bool isNull;
  if (!ReadAssetName(j, "sprite", name, isNull, ctx)) return false;
  if (isNull) {
    v.reset();
    return true;
  }
  // Find and not Get, so an unknown name is reported through ctx with its place in the data. By
  // then v has already become null.
  v = Sprites::Find(name);
  if (!v) {
    ctx.Error("unknown sprite \"" + name + "\"");
    return false;
  }
  return true;
}

bool FieldCodec<std::shared_ptr<Texture>>::Read(const Json& j, std::shared_ptr<Texture>& v, LoadContext& ctx) {
  std::string name;
  bool isNull;
  if (!ReadAssetName(j, "texture", name, isNull, ctx)) return false;
  if (isNull) {
    v.reset();
    return true;
  }
  {
    // Textures come first, since those from LoadAllTextures may have no sprite that Find could
    // return.
    std::lock_guard<std::mutex> g(Lib().mu);
    auto it = Lib().textures.find(name);
    if (it != Lib().textures.end()) {
      v = it->second;
      return true;
    }
  }
  // Falls back to a sprite of that name, which may load recipes or a PNG on the way, and takes its
  // texture.
  if (auto s = Sprites::Find(name)) {
    v = s->texture;
    return true;
  }
  ctx.Error("unknown texture \"" + name + "\"");
  return false;
}

}  // namespace zorbly
