#pragma once
// The engine: the scene tree, the frame loop, scene loading, timed routines, repeating
// calls, tweens, physics, input and the services of the backend.
//
// One frame, in order:
//   1. starts of behaviours created since the last frame, then the advertising
//      service's queued events
//   2. input: queued pointer, key and back-key events (a press takes hold of the object
//      at its field point while nothing is held, else it reaches a button at its canvas
//      point; a release of the grabbing pointer calls the release handlers; an object
//      deactivated meanwhile is let go of silently; a pointer pressed again without its
//      release is released first; once an event opens a popup or an ad, the rest of the
//      frame's presses and keys go nowhere); then one drag call, with the pointer, for
//      the object held
//   3. per-frame update of every active behaviour (not those whose time is held)
//   4. tweens advance (not those on objects whose time is held)
//   5. timed routines whose wait is over, and repeating calls that are due
//   6. physics: bodies follow their objects, the step, contact and trigger calls
//   7. routines waiting for the end of the frame
//   8. destruction of what was destroyed this frame, then a requested scene load
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/clone_pool.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/stage.h"
#include "platform/time_group.h"
#include "platform/type_registry.h"

namespace qf {

class Tweens;
class Physics;
class Button;
struct ContactEvent;

// Worlds are independent of each other: any number may run side by side in a process.
class World {
 public:
  World(const TypeRegistry& types, Services services, const Stage& stage,
        int64_t ticksPerSecond = 60, uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Stage& stage() const { return stage_; }

  // ---- time
  GameClock& clock() { return clock_; }
  const GameClock& clock() const { return clock_; }
  double time() const { return clock_.seconds(); }
  float deltaTime() const { return clock_.deltaSeconds(); }
  // Runs one frame that lasts `ticks` clock ticks.
  void frame(int64_t ticks = 1);
  // Holds a group's time, or lets it go on (see time_group.h). From the next phase on,
  // the group's tweens, updates and falling bodies wait; routines are held on their own
  // (suspendRoutines).
  void holdTime(TimeGroup group, bool held) { heldTime_.hold(group, held); }
  bool timeHeld(TimeGroup group) const { return heldTime_.held(group); }
  bool timeHeld(const SceneObject& object) const {
    return heldTime_.any() && heldTime_.held(object.timeGroup());
  }
  const HeldTime& heldTime() const { return heldTime_; }

  // ---- objects
  SceneObject& createObject(const std::string& name, SceneObject* parent = nullptr);
  // A copy of `original` with its children and components, at the top level, at the
  // world position with the identity rotation, keeping the original's scale; active.
  // A clone removed earlier lends its parts (see clone_pool.h): the copy is the same as
  // one made afresh, its ids new and in the same order.
  SceneObject& instantiate(const SceneObject& original, Vec3 worldPosition);
  // A new component of kind T, to be added to an object: made in the storage of one the
  // World kept from a removed clone when it has one.
  template <class T>
  std::unique_ptr<Component> newComponent() {
    if (std::unique_ptr<Component> spare = clonePool_.takeSpare(typeIdOf<T>())) {
      T* at = static_cast<T*>(spare.release());
      at->~T();
      try {
        return std::unique_ptr<Component>(new (at) T());
      } catch (...) {
        ::operator delete(at);
        throw;
      }
    }
    return std::make_unique<T>();
  }
  const ClonePool& clonePool() const { return clonePool_; }
  // Removed with its children at the end of the frame.
  void destroy(SceneObject& object);
  void destroyComponent(Component& component);
  std::vector<SceneObject*> findActiveWithTag(const std::string& tag) const;
  SceneObject* findByPath(const std::string& path) const;
  SceneObject* findByName(const std::string& name) const;  // depth first, first match
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // Every object, depth first in scene order.
  void forEachObject(const std::function<void(SceneObject&)>& fn) const;
  template <class T>
  std::vector<T*> findComponents() const {
    std::vector<T*> out;
    forEachObject([&](SceneObject& o) {
      for (T* c : o.getComponents<T>()) out.push_back(c);
    });
    return out;
  }
  Component* findComponentByType(const std::string& typeName) const;

  // ---- scenes (assets/scenes/<name>.json)
  void setAssetsDir(std::string dir) { assetsDir_ = std::move(dir); }
  const std::string& assetsDir() const { return assetsDir_; }
  // Replaces the scene at the end of this frame.
  void loadScene(const std::string& name);
  // Replaces the scene now (between frames). False with a message on bad content; the
  // current scene then stays as it was.
  bool loadSceneNow(const std::string& name, std::string* error = nullptr);
  const std::string& sceneName() const { return sceneName_; }
  // How many scenes were loaded: a change says a new one has begun.
  uint64_t sceneLoads() const { return sceneLoads_; }
  const TypeRegistry& types() const { return types_; }
  // The sprite names the backend can draw, for the loader's check of scene files (none
  // given: every name passes).
  void setSpriteCheck(std::function<bool(const std::string&)> known) {
    spriteKnown_ = std::move(known);
  }
  bool spriteKnown(const std::string& name) const { return !spriteKnown_ || spriteKnown_(name); }

  // ---- timed routines
  // Runs the first step at once. Nothing happens when the host is inactive.
  void startRoutine(SceneObject& host, std::unique_ptr<Routine> routine);
  // A new routine of kind T, made from `args` in the storage of a finished one of the
  // same kind when the World keeps one (a timer that starts its successor every second
  // then costs no allocation).
  template <class T, class... Args>
  std::unique_ptr<Routine> newRoutine(Args&&... args) {
    if (void* at = takeRoutineStorage(typeid(T))) {
      try {
        return std::unique_ptr<Routine>(new (at) T(std::forward<Args>(args)...));
      } catch (...) {
        ::operator delete(at);
        throw;
      }
    }
    return std::make_unique<T>(std::forward<Args>(args)...);
  }
  void stopAllRoutines(const SceneObject& host);
  size_t routineCount(const SceneObject* host = nullptr) const;
  // Live routines (on `host`, or anywhere when null) for which `match` holds.
  size_t countRoutines(const SceneObject* host,
                       const std::function<bool(const Routine&)>& match) const;
  void stopRoutines(const SceneObject* host, const std::function<bool(const Routine&)>& match);
  // Routines (on `host`, or anywhere when null) for which `match` holds stop where they
  // are: what is left of each wait is kept, to the tick, until they are resumed.
  void suspendRoutines(const SceneObject* host, const std::function<bool(const Routine&)>& match);
  // They go on: what was left of each wait runs from now, ending in a later frame.
  void resumeRoutines(const SceneObject* host, const std::function<bool(const Routine&)>& match);
  // Hands routines over to another host, where they keep their place and their wait (the
  // old host can then be deactivated without ending them).
  void moveRoutines(const SceneObject& from, SceneObject& to,
                    const std::function<bool(const Routine&)>& match);

  // ---- repeating calls of a named operation
  void invokeRepeating(Component& owner, const std::string& name, double firstDelay, double period,
                       std::function<void()> call);
  void cancelInvoke(const Component& owner, const std::string& name);
  bool isInvoking(const Component& owner, const std::string& name) const;

  // Collision-start calls on or off (the simulator's invulnerable mode); triggers stay.
  void setCollisionEvents(bool on) { collisionEvents_ = on; }

  // The object the pointer `id` holds and drags now; null when it holds none.
  const SceneObject* heldBy(int id) const;

  // ---- buttons
  // Runs a button's click list (what a press and release on it does).
  void click(Button& button);
  // Whether a player could press the button now: it is shown, interactable, and no panel
  // that takes every press (a Modal) shows unless the button is on it and the panel has
  // been in sight for its press delay. Empty when it can, else why not ("hidden", "not
  // interactable", "covered by <panel>", "on <panel>, which has only just come in").
  std::string whyNotPressable(const Button& button) const;
  // A pointer went down on the button and is still over it: the press has not been let
  // go of yet (what the button looks like while a finger is on it).
  bool held(const Button& button) const;
  // The object of the button clicked last; empty once that object is gone.
  const ObjectRef& lastClicked() const { return lastClicked_; }

  // ---- subsystems and services
  Tweens& tweens() { return *tweens_; }
  Physics& physics() { return *physics_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Camera& camera() { return camera_; }
  Random& random() { return random_; }
  SettingsStore& settings() { return *services_.settings; }
  const SettingsStore& settings() const { return *services_.settings; }
  AudioBackend& audio() { return *services_.audio; }
  NetworkStatus& network() { return *services_.network; }
  ShareSheet& shareSheet() { return *services_.share; }
  UrlOpener& urlOpener() { return *services_.urls; }
  AppControl& app() { return *services_.app; }
  AdService* ads() { return services_.ads; }
  const SystemPreferences& preferences() const { return *services_.preferences; }
  Haptics& haptics() { return *services_.haptics; }

  // ---- loudness: each bus's volume (0 to 1, at first 1) scales its sources' own; a change
  // reaches the sources that play now as well as later ones.
  void setBusVolume(AudioBus bus, float volume);
  float busVolume(AudioBus bus) const { return busVolumes_[static_cast<size_t>(bus)]; }

  // ---- state of the game's own kinds
  // One T per World, made (value-initialised) on first use and kept until the World ends,
  // as an entity registry keeps its singletons: a game keeps its state here, not in
  // class-wide statics, so two worlds never share it.
  template <class T>
  T& context() {
    return contextOf<T>();
  }
  template <class T>
  const T& context() const {
    return contextOf<T>();
  }

  // ---- engine events for designers ("# <t> ..." lines in the simulator)
  void setTrace(std::function<void(const std::string&)> sink) { trace_ = std::move(sink); }
  bool tracing() const { return static_cast<bool>(trace_); }
  void trace(const std::string& line) const;

  // ---- hooks for the engine's own parts
  void objectDeactivated(SceneObject& object);
  // The object became active or inactive in the hierarchy (with everything under it).
  void activationChanged(SceneObject& object);
  void componentAdded(Component& component);
  // A component changed how its object's colliders take part (a body's type).
  void componentChanged(Component& component);
  // A watched object's transform changed (see SceneObject::watched).
  void objectMoved(SceneObject& object);
  // Orders siblings: each object gets one when it becomes a root or a child.
  uint64_t nextAttachOrder() { return ++attachOrders_; }

 private:
  struct RoutineSlot;
  struct InvokeSlot;

  void runStarts();
  void runInput();
  void runUpdates();
  void runRoutines(bool endOfFrame);
  void runInvokes();
  void runPhysics();
  void flushDestroyed();
  void removeDestroyed();
  void schedule(RoutineSlot& slot, const Wait& wait);
  void* takeRoutineStorage(const std::type_info& kind);
  void retireRoutines();
  void awakeTree(SceneObject& root);
  void waitForStart(Behaviour& b);
  void unpark(Behaviour& b);
  void listForUpdates(Behaviour& b);
  void refreshUpdateList();
  static bool updatesBefore(const Behaviour* a, const Behaviour* b);
  static bool sceneOrderBefore(const SceneObject* a, const SceneObject* b);
  void queueErase(SceneObject& object);
  // Clones removed and made again (world_clones.cpp).
  void retire(SceneObject& root);
  bool keptFits(const SceneObject& kept, const SceneObject& original) const;
  void rebuild(SceneObject& kept, const SceneObject& original);
  void removeRoot(std::unique_ptr<SceneObject> root);
  void collidersChanged(SceneObject& object);
  void markDestroyed(SceneObject& object);
  void addRoot(std::unique_ptr<SceneObject> object);
  Button* buttonAt(Vec2 canvas) const;
  // The panel that takes every press now, if one shows (the last one in scene order).
  const SceneObject* activeModal() const;
  // The modal panel has come in too recently for its buttons to take a press.
  bool settling(const SceneObject* modal) const;
  SceneObject* grabbableAt(Vec2 world);
  void pressDown(const Pointer& pointer);
  // `taps`: a release that may tap the button it went down on.
  void pressUp(int id, bool taps);
  void pressKey(const std::string& name);

  struct Context {
    const void* kind;  // &contextKind<T>
    std::shared_ptr<void> value;
  };
  template <class T>
  static inline const char contextKind = 0;
  template <class T>
  T& contextOf() const {
    for (const Context& c : contexts_)
      if (c.kind == &contextKind<T>) return *static_cast<T*>(c.value.get());
    contexts_.push_back({&contextKind<T>, std::make_shared<T>()});
    return *static_cast<T*>(contexts_.back().value.get());
  }

  const TypeRegistry& types_;
  Services services_;
  Stage stage_;
  GameClock clock_;
  HeldTime heldTime_;
  Random random_;
  Camera camera_;
  Input input_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Physics> physics_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  ClonePool clonePool_;
  std::vector<Behaviour*> awakening_;  // awakeTree's, kept
  uint64_t attachOrders_ = 0;
  // Behaviours waiting for their start, in the order they woke. One whose object is
  // inactive when its turn comes is parked (taken off) until the object is activated.
  struct PendingStart {
    uint64_t order;
    Handle<Behaviour> behaviour;
  };
  std::vector<PendingStart> pendingStarts_;
  static constexpr size_t kNotStarting = static_cast<size_t>(-1);
  size_t startCursor_ = kNotStarting;  // where runStarts is in pendingStarts_
  uint64_t awakeOrders_ = 0;
  // The behaviours that get per-frame updates, in scene order (depth first), kept as
  // behaviours start, their objects are activated, deactivated and destroyed. Those
  // that join wait in toList_ for the next update phase; the update phase itself only
  // ever sees the list as it was when the phase began.
  std::vector<Handle<Behaviour>> updateList_;
  std::vector<Handle<Behaviour>> toList_;
  bool updateListStale_ = false;  // something in the list may no longer be callable
  // Reused every frame.
  std::vector<Input::Event> inputEvents_;
  std::vector<ContactEvent> contactEvents_;
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  std::vector<std::unique_ptr<RoutineSlot>> spareSlots_;  // of finished routines
  // The storage of finished routines (their objects ended), by their kind.
  struct KeptRoutine {
    const std::type_info* kind;
    void* storage;
  };
  std::vector<KeptRoutine> keptRoutines_;
  std::vector<std::unique_ptr<InvokeSlot>> invokes_;
  // Orders the waits asked for: a routine that asked during a pass waits for the next.
  uint64_t routineSerial_ = 0;
  bool destroyQueued_ = false;
  // Objects below the roots with components or children marked for destruction: only
  // they are looked at when the marked ones are removed.
  std::vector<ObjectRef> toErase_;
  std::vector<SceneObject*> erasing_;
  bool loading_ = false;  // components added now are woken by the loader or instantiate
  bool collisionEvents_ = true;
  std::optional<std::string> pendingScene_;
  std::string sceneName_;
  uint64_t sceneLoads_ = 0;
  std::string assetsDir_;
  // Each pointer that is down, where it is, and the button it went down on.
  struct Press {
    Pointer pointer;
    Handle<Component> button;
  };
  std::map<int, Press> presses_;
  ObjectRef lastClicked_;
  // How many times a Modal came into sight, and whether this frame's input has been cut
  // off by one (or by an ad) coming in.
  uint64_t modalsShown_ = 0;
  bool inputCut_ = false;
  // The object the first pointer to take hold of it drags, and that pointer.
  ObjectRef dragTarget_;
  int dragPointer_ = 0;
  std::function<void(const std::string&)> trace_;
  std::function<bool(const std::string&)> spriteKnown_;
  float busVolumes_[2] = {1, 1};
  // Stand-ins for services the backend did not give.
  std::vector<std::shared_ptr<void>> fallbacks_;
  // Made on first use, also through a const World (what it holds is the game's, not the
  // engine's).
  mutable std::vector<Context> contexts_;
};

}  // namespace qf
