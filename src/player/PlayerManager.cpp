#include "player/PlayerManager.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/RunView.h"
#include "field/CameraFollow2D.h"
#include "field/PerlinShake.h"
#include "levels/LayerPrefab.h"
#include "levels/LevelLoaderManager.h"
#include "platform/io/EventLog.h"
#include "platform/io/Json.h"
#include "platform/io/Log.h"
#include "platform/io/Resources.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/services/Automation.h"
#include "player/LimitPlayer.h"
#include "player/TimePlayer.h"
#include "profile/UserData.h"

namespace zorbly {

namespace {
// These strings are the names under which the members are registered, so they are independent of
// the C++ names. Renaming a member must leave its string alone, odd spelling included, or data
// that uses the old name no longer matches.
const bool registered = RegisterComponent<PlayerManager>("PlayerManager", [](FieldList<PlayerManager>& f) {
  f.Add("playerTypes", &PlayerManager::playerTypes);
  f.Add("playerVisuals", &PlayerManager::playerVisuals);
  f.Add("playerSkins", &PlayerManager::playerSkins);
  f.Add("skinsConfig", &PlayerManager::skinsConfig);
  f.Add("startPositon", &PlayerManager::startPositon);
  f.Add("flappyStartPos", &PlayerManager::flappyStartPos);
  f.Add("checkpointOffset", &PlayerManager::checkpointOffset);
  f.Add("reverseStartPosition", &PlayerManager::reverseStartPosition);
  f.Add("reverseCheckpointOffset", &PlayerManager::reverseCheckpointOffset);
  f.Add("cameraStartPosition", &PlayerManager::cameraStartPosition);
  f.Add("poolContainer", &PlayerManager::poolContainer);
  f.Add("cameraShake", &PlayerManager::cameraShake);
  f.Add("cameraFollow", &PlayerManager::cameraFollow);
  f.Add("VipCharacterID", &PlayerManager::VipCharacterID);
  f.Add("coinMultiplier", &PlayerManager::coinMultiplier);
  f.Method("ExitIdleState", &PlayerManager::ExitIdleState);
  f.Method("ResetPlayerFromCheckpoint", &PlayerManager::ResetPlayerFromCheckpoint);
  f.Method("EnterTutorialMode", &PlayerManager::EnterTutorialMode);
  f.Method("ExitTutorialMode", &PlayerManager::ExitTutorialMode);
});

const PlayerSkin& EmptySkin() {
  static const PlayerSkin empty;
  return empty;
}

// Height of a layer's checkpoint: the checkpoint offset below the layer's top.
float CheckpointHeight(const LayerPrefab* layer, float offset) {
  return layer->transform()->position().y + layer->LayerSize * 0.5f - offset;
}
}  // namespace

PlayerType CurrentRunGameplay() {
  if (const LevelInfo* level = Run().CurrentLevel()) return level->currentGameplay;
  if (LevelLoaderManager::currentLevel) return LevelLoaderManager::currentLevel->currentGameplay;
  return PlayerType::Default01;
}

// ---- creation and first frame ----

void PlayerManager::Awake() {
  instance = this;
  EventManager& ev = EventManager::Instance();
  // Handler order: the game manager is first in the main scene, so it wakes and subscribes
  // before this; when our start handler runs, Run() already holds the new run's descriptor
  // (the ball's first tap reads it through CurrentRunGameplay()).
  ev.onStartGame.Add(this, &PlayerManager::OnStartGameEvent);
  // Sets the dead flag (so does the ball's own handler) that the collision trigger checks
  // before it raises a death, so a second obstacle does not kill the ball again.
  ev.onPlayerDeath.Add(this, &PlayerManager::OnPlayerDeath);
  ev.onFinishLevel.Add(this, &PlayerManager::OnFinishLevel);
  // The basket reads coinMultiplier right after raising onPlayerPerfect, so this handler
  // must stay synchronous (it is the list's only subscriber).
  ev.onPlayerPerfect.Add(this, &PlayerManager::OnPlayerPerfect);
  LoadSkinsConfig();
  if (!dump_.id)
    dump_.id = Automation::AddDumpProvider([this](Json& out) {
      out["isPlayerDead"] = isPlayerDead;
      if (BasePlayer* p = currentPlayer.get()) {
        Vector3 at = p->transform()->position();
        out["ball"] = {{"x", at.x}, {"y", at.y}};
        if (auto* d = dynamic_cast<TapPlayer*>(p)) out["ballIdle"] = d->inIdleState;
        // The mode's budget, where the controller has one.
        if (auto* t = dynamic_cast<TimePlayer*>(p)) out["timeLeft"] = t->currentTime;
        if (auto* l = dynamic_cast<LimitPlayer*>(p)) out["tapsLeft"] = l->currentTries;
      }
      // Where a continue puts the ball back: the checkpoint height of the death layer.
      if (LayerPrefab* layer = Run().DeathLayer())
        out["checkpointY"] = CheckpointHeight(layer, currentCheckpointOffset.y);
      if (!Run().HasGame()) out["playerType"] = ToString(currentPlayerType);
    });
}

void PlayerManager::OnDestroy() {
  EventManager& ev = EventManager::Instance();
  // Each Remove mirrors an Add in Awake. A handler added there needs its counterpart here, or the
  // event would still hold a destroyed manager.
  ev.onStartGame.Remove(this, &PlayerManager::OnStartGameEvent);
  ev.onPlayerDeath.Remove(this, &PlayerManager::OnPlayerDeath);
  ev.onFinishLevel.Remove(this, &PlayerManager::OnFinishLevel);
  ev.onPlayerPerfect.Remove(this, &PlayerManager::OnPlayerPerfect);
  // A newer manager may already have taken the pointer in its own Awake; the check keeps the old
  // one's destruction from clearing it.
  if (instance == this) instance = nullptr;
  if (dump_.id) Automation::RemoveDumpProvider(dump_.id);
  dump_.id = 0;
}

// Reads into a local list and moves it into playerSkins only at the end, so a missing or malformed
// file leaves the list empty and not half filled. Skins listed in the scene win: the file is not
// read when there are any.
void PlayerManager::LoadSkinsConfig() {
  if (!playerSkins.empty() || skinsConfig.empty()) return;
  auto text = Resources::LoadText(skinsConfig);
  if (!text) {
    Log::Error("PlayerManager: skins config \"" + skinsConfig + "\" not found; no characters");
    return;
  }
  std::string err;
  auto j = ParseJson(*text, &err);
  const Json* list = nullptr;
  if (j && j->is_array()) {
    list = &*j;
  } else if (j && j->is_object()) {
    // The keys are tried in this order and the first one that holds an array wins; a "characters"
    // member of another type is passed over for "skins".
    for (const char* key : {"characters", "skins", "playerSkins"})
      if (const Json* m = Member(*j, key); m && m->is_array()) {
        list = m;
        break;
      }
  }
  if (!list) {
    Log::Error("PlayerManager: skins config \"" + skinsConfig + "\" is not a list of skins" +
               (err.empty() ? std::string() : ": " + err));
    return;
  }
  LoadContext ctx;
  ctx.file = skinsConfig;
  std::vector<PlayerSkin> skins;
  if (!FieldCodec<std::vector<PlayerSkin>>::Read(*list, skins, ctx)) {
    for (const auto& e : ctx.errors) Log::Error("PlayerManager: " + e);
    return;
  }
  // Config files name environment skins; the scene holds them under /EnvironmentSkins.
  if (Scene* s = gameObject && gameObject->scene() ? gameObject->scene() : Scene::Active()) {
    for (auto& skin : skins) {
      // An environment that is already set is kept. A name the scene does not contain leaves the
      // skin without one, and the skin is still loaded.
      if (skin.environment || skin.environmentSkin.empty()) continue;
      if (GameObject* g = s->Find("/EnvironmentSkins/" + skin.environmentSkin))
        skin.environment = g->GetComponent<EnvironmentSkin>();
    }
  }
  playerSkins = std::move(skins);
}

void PlayerManager::RewriteSkinsFromCohort() {
  const RunView& run = Run();
  if (!run.HasGame() || playerSkins.empty()) return;
  const PlayerSkin& design = run.ModePlayerSkin();
  // Entry 0 becomes the design skin; what the design leaves out (a cohort config names no
  // sprites) keeps the character's own, so the default ball never turns invisible.
  PlayerSkin first = design;
  const PlayerSkin& old = playerSkins[0];
  if (!first.ballSkin) first.ballSkin = old.ballSkin;
  if (!first.dieParticleTexture) first.dieParticleTexture = old.dieParticleTexture;
  if (!first.rimExplosionTexture) first.rimExplosionTexture = old.rimExplosionTexture;
  if (!first.blueExplosionTexture) first.blueExplosionTexture = old.blueExplosionTexture;
  if (!first.environment) first.environment = old.environment;
  playerSkins[0] = first;
  for (size_t i = 1; i < playerSkins.size(); ++i) {
    PlayerSkin& s = playerSkins[i];
    if (design.rimExplosionTexture) s.rimExplosionTexture = design.rimExplosionTexture;
    if (design.blueExplosionTexture) s.blueExplosionTexture = design.blueExplosionTexture;
    if (design.environment) s.environment = design.environment;
    s.currentSkinBgColor = design.currentSkinBgColor;
  }
}

void PlayerManager::Start() {
  // Take the stored character (0 when it is not in the list) and the cohort's skin textures.
  const RunView& run = Run();
  if (run.HasGame()) {
    if (const UserData* profile = run.Profile()) currentSkin = profile->currentCharacter;
    RewriteSkinsFromCohort();
  } else {
    currentSkin = 0;
  }
  if (currentSkin < 0 || currentSkin >= static_cast<int>(playerSkins.size())) {
    if (!playerSkins.empty())
      Log::Error("PlayerManager: character " + std::to_string(currentSkin) + " is not in the skin list; using 0");
    currentSkin = 0;
  }
  // Empty the pools, find the camera, and wait for the first run with the ball dead.
  playersPool.clear();
  visualsPool.clear();
  if (!cameraFollow) {
    if (Camera* cam = Camera::main()) cameraFollow = cam->GetComponent<CameraFollow2D>();
  }
  firstTimeStarted = true;
  isPlayerDead = true;
  // The camera's background in the skin's colour.
  ApplyCameraBackground();
  // Announce the player manager and its skin.
  EventManager::Instance().SendPlayerCreatedEvent(this);
  EventManager::Instance().SendChangeSkin(CurrentSkin());
  // The gameplay of the stored profile.
  if (const UserData* profile = run.Profile()) currentPlayerType = profile->CurrentPlayerType();
}

void PlayerManager::ApplyCameraBackground() {
  Camera* cam = nullptr;
  if (CameraFollow2D* f = cameraFollow.get()) cam = f->GetComponent<Camera>();
  if (!cam) cam = Camera::main();
  if (!cam) return;
  const Color c = CurrentSkin().currentSkinBgColor;
  // Alpha 0 counts as no colour set and gives white.
  cam->backgroundColor = c.a != 0 ? c : Color::white();
}

// ---- lookups ----

const PlayerSkin& PlayerManager::GetPlayerSkin(int index) const {
  if (index < 0 || index >= static_cast<int>(playerSkins.size())) {
    // An empty list is an accepted state and stays silent; only an index outside a filled list is
    // logged.
    if (!playerSkins.empty()) Log::Error("PlayerManager: no character " + std::to_string(index));
    return EmptySkin();
  }
  // The reference points into playerSkins and is valid only until that list is replaced.
  return playerSkins[static_cast<size_t>(index)];
}

std::vector<int> PlayerManager::GetLockedCharacters() const {
  std::vector<int> owned;
  if (const UserData* profile = Run().Profile()) owned = profile->characters;
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(playerSkins.size()); ++i) {
    if (playerSkins[static_cast<size_t>(i)].skinId == VipCharacterID) continue;
    if (std::find(owned.begin(), owned.end(), i) == owned.end()) out.push_back(i);
  }
  return out;
}

int PlayerManager::GetVipCharacter() const {
  for (int i = 0; i < static_cast<int>(playerSkins.size()); ++i)
    if (playerSkins[static_cast<size_t>(i)].skinId == VipCharacterID) return i;
  // Also the answer when no skin carries the VIP id, so a caller cannot tell that case from a VIP
  // at index 0.
  return 0;
}

int PlayerManager::GetCurrentTries() const {
  if (currentPlayerType != PlayerType::LimitPlayer) return 0;
  auto* p = dynamic_cast<LimitPlayer*>(currentPlayer.get());
  return p ? p->currentTries : 0;
}

// ---- controller and visual swaps ----

void PlayerManager::SetPlayerType(PlayerType type) {
  // Everything is looked up before anything is touched, so a type with neither a pooled controller
  // nor a template leaves the current ball attached and running.
  int index = static_cast<int>(type);
  Ref<BasePlayer> next;
  if (auto it = playersPool.find(type); it != playersPool.end() && it->second) next = it->second;
  BasePlayer* templ = index >= 0 && index < static_cast<int>(playerTypes.size()) ? playerTypes[static_cast<size_t>(index)].get()
                                                                                   : nullptr;
  if (!next && !templ) {
    Log::Error("PlayerManager: no controller template for player type " + ToString(type) + "; the ball stays as it is");
    return;
  }
  // Park the current controller in the pool, free of camera, visual and events.
  if (BasePlayer* old = currentPlayer.get()) {
    // The camera lets go first, so it does not follow the old ball into the pool.
    DetachCameraFromPlayer();
    // A controller enters the pool when it is swapped out, not when it is created. The key is the
    // old type, so currentPlayerType must not change before this step.
    if (!playersPool.count(currentPlayerType) || !playersPool[currentPlayerType]) playersPool[currentPlayerType] = old;
    if (GameObject* pool = poolContainer.get()) old->transform()->SetParent(pool->transform, false);
    // This parts the controller from its visual, but currentPlayerVisual stays set; the caller has
    // to attach it to the new controller.
    old->DetachVisual();
    old->DeactivatePlayer();
    old->UnregisterToEvents();
  }
  // Take the new type's controller from the pool, or copy its template.
  BasePlayer* player = next.get();
  if (!player) {
    GameObject* copy = Instantiate(*templ->gameObject, transform(), false);
    player = copy ? copy->GetComponent<BasePlayer>() : nullptr;
    if (!player) {
      Log::Error("PlayerManager: the controller template for " + ToString(type) + " could not be copied");
      // The old controller is already in the pool here, so the manager is left without a current
      // one and callers must check for null.
      currentPlayer.reset();
      return;
    }
  }
  // Put it at the start position, make it current and hand it the camera.
  player->transform()->SetParent(transform(), false);
  // The position comes from ReverseWorld, which has to run before this method.
  player->transform()->SetPosition(currentStartPosition);
  currentPlayerType = type;
  // Must be set before AttachCameraToPlayer below, which takes the body to follow from
  // currentPlayer.
  currentPlayer = player;
  player->RegisterToEvents();
  EventManager::Instance().SendChangeCharacter(player->transform());
  AttachCameraToPlayer();
}

// Selects the visual but does not attach it: the new one is neither skinned nor joined to the
// controller until AttachVisualToPlayer, or the main page's own steps, run.
void PlayerManager::SetVisual(PlayerVisuals kind) {
  int index = static_cast<int>(kind);
  Ref<BaseVisualPlayer> next;
  if (auto it = visualsPool.find(kind); it != visualsPool.end() && it->second) next = it->second;
  BaseVisualPlayer* templ = index >= 0 && index < static_cast<int>(playerVisuals.size())
                                ? playerVisuals[static_cast<size_t>(index)].get()
                                : nullptr;
  if (!next && !templ) {
    Log::Error("PlayerManager: no visual template for " + ToString(kind));
    return;
  }
  // Runs while currentVisual still names the old kind, because that is the key under which the old
  // visual is pooled.
  if (currentPlayerVisual) DetachVisualFromPlayer();
  BaseVisualPlayer* v = next.get();
  if (!v) {
    Transform* parent = poolContainer ? poolContainer->transform : transform();
    GameObject* copy = Instantiate(*templ->gameObject, parent, false);
    v = copy ? copy->GetComponent<BaseVisualPlayer>() : nullptr;
    // On failure both fields keep the old visual, now detached, so the next start with this kind
    // still sees a difference.
    if (!v) {
      Log::Error("PlayerManager: the visual template for " + ToString(kind) + " could not be copied");
      return;
    }
  }
  currentVisual = kind;
  currentPlayerVisual = v;
}

// Parts the visual from the controller and parks it, but leaves currentPlayerVisual and
// currentVisual set. That lets OnStartGame detach it, change only the controller and attach the
// same visual again through ResetPlayer.
void PlayerManager::DetachVisualFromPlayer() {
  BaseVisualPlayer* v = currentPlayerVisual.get();
  if (BasePlayer* p = currentPlayer.get()) p->DetachVisual();
  if (!v) return;
  v->DeactivateVisualPlayer();
  if (!visualsPool.count(currentVisual) || !visualsPool[currentVisual]) visualsPool[currentVisual] = v;
  if (GameObject* pool = poolContainer.get()) v->transform()->SetParent(pool->transform, false);
  // Drops the turn the visual gained during play, so it begins the next run unrotated.
  v->transform()->SetLocalRotation(0);
}

void PlayerManager::ChangeVisualSkin() {
  if (BaseVisualPlayer* v = currentPlayerVisual.get()) {
    const PlayerSkin& s = CurrentSkin();
    v->ChangeSkin(s.ballSkin, s.dieParticleTexture, s.trailColor);
  }
}

// The skin goes on before the visual is attached and the controller activated, so the ball does
// not start in an earlier character's look. The skin event is sent even when there is no
// controller.
void PlayerManager::AttachVisualToPlayer() {
  ChangeVisualSkin();
  if (BasePlayer* p = currentPlayer.get()) {
    p->AttachVisual(currentPlayerVisual.get());
    p->ActivatePlayer();
  }
  EventManager::Instance().SendChangeSkin(CurrentSkin());
}

void PlayerManager::ResetPlayer() {
  BasePlayer* p = currentPlayer.get();
  if (!p) return;
  // Ball and camera are placed before AttachVisualToPlayer activates the controller, so play
  // begins from the start position.
  p->transform()->SetPosition(currentStartPosition);
  MoveCamera(cameraStartPosition);
  AttachVisualToPlayer();
}

void PlayerManager::MoveCamera(Vector3 position) {
  if (CameraFollow2D* f = cameraFollow.get()) f->transform()->SetPosition(position);
}

void PlayerManager::AttachCameraToPlayer() {
  CameraFollow2D* f = cameraFollow.get();
  BasePlayer* p = currentPlayer.get();
  if (f && p) f->AttachTarget(p->rb.get(), cameraStartPosition);
}

void PlayerManager::DetachCameraFromPlayer() {
  if (CameraFollow2D* f = cameraFollow.get()) f->DetachTarget(cameraStartPosition);
  MoveCamera(cameraStartPosition);
}

void PlayerManager::ReverseWorld(World world, PlayerType type) {
  Vector3 start = type == PlayerType::FlappyPlayer ? flappyStartPos : startPositon;
  auto swapBorders = [this] {
    CameraFollow2D* f = cameraFollow.get();
    if (!f || !f->upperBorder || !f->lowwerBorder) return;
    // Both positions are read before either is written, since each border takes the other's old
    // value. With the upper at y 5 and the lower at -3, the lower moves to -5 and the upper to 3:
    // mirrored about 0 and still in order. A second swap restores the first layout.
    Vector3 up = f->upperBorder->localPosition();
    Vector3 low = f->lowwerBorder->localPosition();
    f->lowwerBorder->SetLocalPosition(Vector3{up.x, -up.y, up.z});
    f->upperBorder->SetLocalPosition(Vector3{low.x, -low.y, low.z});
  };
  // Both branches need a change of world, so repeated runs in one world do not flip the borders
  // back and forth.
  if (world == World::Normal && previousWorld != World::Normal) {
    currentCheckpointOffset = checkpointOffset;
    if (previousWorld == World::Reverse) swapBorders();
  } else if (world == World::Reverse && previousWorld != World::Reverse) {
    currentCheckpointOffset = reverseCheckpointOffset;
    if (previousWorld == World::Normal) swapBorders();
  }
  // Depends on the controller type as well as the call, so it is refreshed even when the world
  // stays the same.
  currentStartPosition = start;
  previousWorld = world;
}

// ---- runs ----

void PlayerManager::OnStartGame(const LevelInfoPtr& level, bool main) {
  if (!level) return;
  // The tutorial's own start only leaves tutorial mode.
  if (tutorialMode) {
    // One start event is swallowed: the ball that EnterTutorialMode put into idle is kept, and
    // ExitTutorialMode does the rest by clearing isPlayerDead and tapping.
    tutorialMode = false;
    return;
  }
  // The ball lives; the world turns the way the level wants.
  isPlayerDead = false;
  // Must come before the swaps, since SetPlayerType and ResetPlayer place the ball at the position
  // chosen here.
  ReverseWorld(level->world, level->currentGameplay);
  // The first run builds the controller and the visual and starts at once.
  if (firstTimeStarted) {
    SetPlayerType(level->currentGameplay);
    SetVisual(level->visual);
    AttachVisualToPlayer();
    firstTimeStarted = false;
    // The tap works only because isPlayerDead was cleared above; controllers ignore taps while it
    // is set.
    if (BasePlayer* p = currentPlayer.get()) p->OnTap();
    return;
  }
  // Later runs swap only the controller or the visual that changed; an unchanged
  // ball in a level other than the main one is reset and starts at once.
  bool typeChanged = level->currentGameplay != currentPlayerType || !currentPlayer;
  // A missing controller or visual counts as changed, so an earlier failed copy is not mistaken
  // for a match.
  bool visualChanged = level->visual != currentVisual || !currentPlayerVisual;
  if (!typeChanged && !visualChanged) {
    // A restart with the same ball ends here; with main set it goes on to the common steps below.
    if (!main) {
      ResetPlayer();
      if (BasePlayer* p = currentPlayer.get()) p->OnTap();
      return;
    }
  } else if (typeChanged && !visualChanged) {
    // The visual is parked before its controller is pooled, and ResetPlayer at the end joins it to
    // the new controller.
    DetachVisualFromPlayer();
    SetPlayerType(level->currentGameplay);
  } else if (!typeChanged && visualChanged) {
    // No detach is needed here, because SetVisual parks the old visual itself.
    SetVisual(level->visual);
  } else if (!main) {
    SetPlayerType(level->currentGameplay);
    SetVisual(level->visual);
  }
  // Start the ball, dress it in the current skin and put it back at the start.
  if (BasePlayer* p = currentPlayer.get()) p->OnTap();
  ChangeVisualSkin();
  EventManager::Instance().SendChangeSkin(CurrentSkin());
  ResetPlayer();
}

// Prepares the level's ball for display without starting a run: the visual is attached and the
// controller idles, but ActivatePlayer is not called here. isPlayerDead is set at the end, so taps
// are ignored until a start clears it.
void PlayerManager::AttachVisualFromMainPage(const LevelInfoPtr& level) {
  if (!level) return;
  ReverseWorld(level->world, level->currentGameplay);
  SetVisual(level->visual);
  SetPlayerType(level->currentGameplay);
  AttachCameraToPlayer();
  ChangeVisualSkin();
  BasePlayer* p = currentPlayer.get();
  if (p) p->AttachVisual(currentPlayerVisual.get());
  EventManager::Instance().SendChangeSkin(CurrentSkin());
  if (p) p->EnterIdleState();
  isPlayerDead = true;
}

void PlayerManager::ResetPlayerFromCheckpoint() {
  // Nothing to continue without a ball.
  BasePlayer* p = currentPlayer.get();
  if (!p) return;
  // The ball lives again.
  isPlayerDead = false;
  // Height of the checkpoint: in the layer the ball died in, the checkpoint offset below its top.
  float y = 0;
  if (LayerPrefab* layer = Run().DeathLayer()) y = CheckpointHeight(layer, currentCheckpointOffset.y);
  // Move the ball and the camera up or down to it.
  Vector3 ball = p->transform()->position();
  p->transform()->SetPosition(Vector3{ball.x, y, ball.z});
  if (CameraFollow2D* f = cameraFollow.get()) {
    Vector3 cam = f->transform()->position();
    f->transform()->SetPosition(Vector3{cam.x, y, cam.z});
  }
  // Dress the ball again and let it wait for a tap.
  AttachVisualToPlayer();
  p->EnterIdleState();
  // Report the continue with the score it continues from.
  Analytics().Send("qelvo.ContinueFromCheckPoint", {{"CurrentScore", Run().ActualScore()}});
}

void PlayerManager::ExitIdleState() {
  if (BasePlayer* p = currentPlayer.get()) p->ExitIdleState();
}

void PlayerManager::EnterTutorialMode() {
  BasePlayer* p = currentPlayer.get();
  if (!p) return;
  tutorialMode = true;
  p->EnterIdleState();
}

// Leaves idle and clears isPlayerDead before the tap, which would otherwise be ignored.
// tutorialMode is left as it is; OnStartGame clears it.
void PlayerManager::ExitTutorialMode() {
  BasePlayer* p = currentPlayer.get();
  if (!p) return;
  p->ExitIdleState();
  isPlayerDead = false;
  p->OnTap();
}

// ---- events ----

void PlayerManager::OnPlayerPerfect(bool perfect) {
  if (!perfect) {
    coinMultiplier = 1;
    return;
  }
  coinMultiplier = 2;
  FlashOnSwish();
}

void PlayerManager::OnPlayerDeath() {
  isPlayerDead = true;
  if (PerlinShake* s = cameraShake.get()) s->PlayShake();
}

// Only the visual is switched off. It remains the current one and is not pooled, so the next start
// can attach it again.
void PlayerManager::OnFinishLevel() {
  if (BaseVisualPlayer* v = currentPlayerVisual.get()) v->DeactivateVisualPlayer();
}

}  // namespace zorbly
