/*
 * Runs a scene of objects frame by frame, with the clock, input, tweens, physics, routines and
 * repeating calls they use. frame() drives the phases in a fixed order, and the phases call out to
 * behaviours that may create, destroy or deactivate objects. Removal is therefore split: during
 * the phases things are marked or queued, and flushDestroyed() erases them afterwards, then loads
 * a requested scene. Loops that call out go by index and test again before a call what an earlier
 * call may have changed. Updates and erasing both follow scene order.
 */
#include "platform/world.h"

#include <algorithm>
#include <cstdio>

#include "platform/ads.h"
#include "platform/diagnostics.h"
#include "platform/headless_services.h"
#include "platform/physics.h"
#include "platform/scene_loader.h"
#include "platform/settings_store.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace qf {

// One running routine and the wait it last asked for. Slots are held by pointer, so a reference to
// one stays good when its step starts other routines and routines_ grows.
struct World::RoutineSlot {
  ObjectRef host;
  std::unique_ptr<Routine> routine;
  Wait::Kind kind = Wait::Kind::Finished;
  int64_t due = 0;
  // Number of the latest wait. runRoutines() compares it with the count at the start of its pass
  // to leave newer waits alone.
  uint64_t askSerial = 0;
  bool done = false;
  // Held where it is: `left` ticks of its wait remain until it is resumed.
  bool suspended = false;
  int64_t left = 0;
};

// A call made at tick `due` and then every `period` ticks; a period of 0 makes it a single call. A
// cancelled slot stays in the list until flushDestroyed(), so cancelling from inside a call is
// allowed.
struct World::InvokeSlot {
  Handle<Component> owner;
  std::string name;
  int64_t due = 0;
  int64_t period = 0;
  std::function<void()> call;
  bool cancelled = false;
};

World::World(const TypeRegistry& types, Services services, const Stage& stage,
             int64_t ticksPerSecond, uint64_t seed)
    : types_(types),
      services_(services),
      stage_(stage),
      clock_(ticksPerSecond),
      random_(seed),
      camera_(stage) {
  assetsDir_ = "assets";  // the backend names the real folder
  // Services are used through raw pointers, so a substitute made here needs an owner: fallbacks_
  // keeps it alive. Ads get no substitute, which is why their uses test for null.
  auto keep = [this](auto p) {
    auto* raw = p.get();
    fallbacks_.push_back(std::move(p));
    return raw;
  };
  if (!services_.settings) services_.settings = keep(std::make_shared<MemorySettings>());
  if (!services_.audio) services_.audio = keep(std::make_shared<SilentAudio>());
  if (!services_.network)
    services_.network = keep(std::make_shared<FixedNetwork>(Reachability::LocalArea));
  if (!services_.share) services_.share = keep(std::make_shared<RecordingShareSheet>());
  if (!services_.urls) services_.urls = keep(std::make_shared<RecordingUrlOpener>());
  if (!services_.app) services_.app = keep(std::make_shared<RecordingAppControl>());
  if (!services_.preferences) services_.preferences = keep(std::make_shared<FixedPreferences>());
  if (!services_.haptics) services_.haptics = keep(std::make_shared<RecordingHaptics>());
  tweens_ = std::make_unique<Tweens>(clock_, heldTime_);
  physics_ = std::make_unique<Physics>();
}

World::~World() {
  // Routines and repeating calls go first, while the objects they work on exist. The objects go
  // before physics and tweens, which their code may reach through the world.
  routines_.clear();
  // Raw memory only: retireRoutines() has already run the destructor of the routine that lived
  // here.
  for (const KeptRoutine& k : keptRoutines_) ::operator delete(k.storage);
  keptRoutines_.clear();
  invokes_.clear();
  roots_.clear();
  clonePool_.clear();
  physics_.reset();
  tweens_.reset();
  contexts_.clear();
}

void World::trace(const std::string& line) const {
  if (trace_) trace_(line);
}

// ---------------------------------------------------------------- frame

void World::frame(int64_t ticks) {
  // The order matters. Input precedes updates, so a behaviour sees this frame's presses in its
  // update(). End-of-frame routines follow physics and its contact calls. The back press is
  // cleared after all of these, so it lasts one frame, and erasing waits until no phase is using
  // an object.
  clock_.advance(ticks);
  runStarts();
  if (services_.ads) services_.ads->deliver();
  runInput();
  runUpdates();
  tweens_->advance();
  runRoutines(false);
  runInvokes();
  runPhysics();
  runRoutines(true);
  input_.setBackPressed(false);
  flushDestroyed();
}

void World::runStarts() {
  // Starting may create more behaviours (clones); they start in the same pass.
  for (startCursor_ = 0; startCursor_ < pendingStarts_.size(); ++startCursor_) {
    Behaviour* b = pendingStarts_[startCursor_].behaviour.get();
    if (!b || b->started_ || b->parked_) continue;
    if (b->pendingDestroy() || b->object().pendingDestroy()) continue;
    if (!b->object().activeInHierarchy()) {
      b->parked_ = true;  // until its object is activated
      continue;
    }
    // Marked before the call, so callable() already accepts the behaviour while its own start()
    // runs. Being listed here, it gets its first update in this same frame, as runUpdates() comes
    // later.
    b->started_ = true;
    listForUpdates(*b);
    b->start();
  }
  // Tells unpark() that no pass is running and there is no cursor to correct.
  startCursor_ = kNotStarting;
  pendingStarts_.erase(
      std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                     [](const PendingStart& p) {
                       // What still has to start stays, such as an entry that unpark() put in
                       // behind the cursor. A parked one leaves, and clearing waiting_ lets
                       // unpark() queue it again.
                       Behaviour* b = p.behaviour.get();
                       if (b && !b->started_ && !b->pendingDestroy() && !b->parked_) return false;
                       if (b) b->waiting_ = false;
                       return true;
                     }),
      pendingStarts_.end());
}

void World::waitForStart(Behaviour& b) {
  // The number only grows, so adding at the end keeps the queue sorted by it. The binary search in
  // unpark() depends on that.
  b.awakeOrder_ = ++awakeOrders_;
  b.waiting_ = true;
  pendingStarts_.push_back({b.awakeOrder_, &b});
}

void World::unpark(Behaviour& b) {
  b.parked_ = false;
  if (b.waiting_) return;  // still in the queue: parked during this very pass
  b.waiting_ = true;
  // Back in its place among those waiting, as if it had waited all along.
  const auto at =
      std::upper_bound(pendingStarts_.begin(), pendingStarts_.end(), b.awakeOrder_,
                       [](uint64_t order, const PendingStart& p) { return order < p.order; });
  const size_t index = static_cast<size_t>(at - pendingStarts_.begin());
  pendingStarts_.insert(at, {b.awakeOrder_, &b});
  // Keeps the cursor on the behaviour being started: with the cursor at 4, an insertion at 2 moves
  // that entry to 5. The inserted one now lies behind the cursor and starts in the next pass.
  if (startCursor_ != kNotStarting && index <= startCursor_) ++startCursor_;
}

namespace {
// The test before a behaviour is called. It is asked right before each call, because an earlier
// call in the same loop may have destroyed or deactivated this one. Null is accepted, since a
// handle may have lost its target.
bool callable(const Behaviour* b) {
  return b && b->started() && !b->pendingDestroy() && !b->object().pendingDestroy() &&
         b->object().activeInHierarchy();
}

// The behaviours of `o` as they are now; one added during the calls waits for the next.
template <class Fn>
void forEachCallable(SceneObject& o, Fn fn) {
  const size_t n = o.components().size();
  for (size_t i = 0; i < n; ++i) {
    // Fetched by index each time, since a call that adds a component may move the array.
    Component* c = o.components()[i].get();
    if (!c->is<Behaviour>()) continue;
    Behaviour* b = static_cast<Behaviour*>(c);
    if (callable(b)) fn(*b);
  }
}

size_t depthOf(const SceneObject* o) {
  size_t d = 0;
  for (; o->parent(); o = o->parent()) ++d;
  return d;
}

size_t indexOf(const SceneObject& o, const Component* c) {
  size_t i = 0;
  while (i < o.components().size() && o.components()[i].get() != c) ++i;
  return i;
}
}  // namespace

// Of several open modals the last in scene order wins, because each match replaces the one before.
// Null means none is open.
const SceneObject* World::activeModal() const {
  const SceneObject* top = nullptr;
  forEachObject([&](SceneObject& o) {
    if (o.pendingDestroy() || !o.activeInHierarchy()) return;
    if (o.getComponent<Modal>()) top = &o;
  });
  return top;
}

// Counts from shownAt_, which activationChanged() stamps. With a delay of 100 ticks and a modal
// shown at tick 1000, presses are refused up to 1099 and taken from 1100. Without a modal or a
// positive delay nothing settles.
bool World::settling(const SceneObject* modal) const {
  const Modal* m = modal ? modal->getComponent<Modal>() : nullptr;
  return m && m->pressDelay > 0 &&
         clock_.now() - m->shownAt_ < clock_.ticksAtOrAfter(m->pressDelay);
}

// An empty answer means the button can be pressed, and pressKey() relies on that. Otherwise the
// first obstacle found is named.
std::string World::whyNotPressable(const Button& button) const {
  const SceneObject& o = button.object();
  if (button.pendingDestroy() || o.pendingDestroy() || !o.activeInHierarchy()) return "hidden";
  if (!button.interactable) return "not interactable";
  const SceneObject* modal = activeModal();
  if (modal && &o != modal && !o.isDescendantOf(*modal)) return "covered by " + modal->name();
  if (settling(modal)) return "on " + modal->name() + ", which has only just come in";
  return "";
}

// Scene order: depth first, an object's components in order before its children, siblings
// (and roots) in the order they joined.
bool World::updatesBefore(const Behaviour* a, const Behaviour* b) {
  const SceneObject* oa = &a->object();
  const SceneObject* ob = &b->object();
  if (oa == ob) return indexOf(*oa, a) < indexOf(*oa, b);
  return sceneOrderBefore(oa, ob);
}

// Lifts the deeper object to the other's depth, then climbs on both sides until the two are
// siblings, whose joining order decides. Roots share a null parent, which ends the climb. Equal
// objects give false, as sorting requires.
bool World::sceneOrderBefore(const SceneObject* oa, const SceneObject* ob) {
  if (oa == ob) return false;
  size_t da = depthOf(oa), db = depthOf(ob);
  const SceneObject* xa = oa;
  const SceneObject* xb = ob;
  for (; da > db; --da) xa = xa->parent();
  for (; db > da; --db) xb = xb->parent();
  // Meeting here means one object lies beneath the other, and the one that did not climb is the
  // holder. With oa at depth 1 and ob below it at depth 3, xb climbs to oa and the answer is true.
  if (xa == xb) return xa == oa;  // one holds the other: the holder comes first
  while (xa->parent() != xb->parent()) {
    xa = xa->parent();
    xb = xb->parent();
  }
  return xa->attachOrder_ < xb->attachOrder_;
}

// listed_ keeps a behaviour from being updated twice in a frame. It goes to a side list, so
// updateList_ does not move while runUpdates() walks it.
void World::listForUpdates(Behaviour& b) {
  if (b.listed_) return;
  b.listed_ = true;
  toList_.emplace_back(&b);
}

void World::refreshUpdateList() {
  // Dead entries must go before anything is inserted: the search below compares through
  // updatesBefore(), which follows the pointer of each entry it meets.
  if (updateListStale_) {
    updateListStale_ = false;
    updateList_.erase(std::remove_if(updateList_.begin(), updateList_.end(),
                                     [](const Handle<Behaviour>& h) {
                                       Behaviour* b = h.get();
                                       if (callable(b)) return false;
                                       if (b) b->listed_ = false;
                                       return true;
                                     }),
                      updateList_.end());
  }
  for (const Handle<Behaviour>& h : toList_) {
    Behaviour* b = h.get();
    if (!b) continue;
    if (!callable(b)) {
      // Not lost: with the flag cleared, activationChanged() can list it again when its object
      // becomes active.
      b->listed_ = false;
      continue;
    }
    // The list is kept in scene order by inserting each newcomer at its place, so it is never
    // sorted as a whole.
    const auto at = std::upper_bound(
        updateList_.begin(), updateList_.end(), b,
        [](const Behaviour* x, const Handle<Behaviour>& y) { return updatesBefore(x, y.get()); });
    updateList_.insert(at, h);
  }
  toList_.clear();
}

Button* World::buttonAt(Vec2 canvas) const {
  // Widget rectangles are in canvas pixels, top left origin.
  const float cx = canvas.x, cy = canvas.y;
  const SceneObject* modal = activeModal();
  Button* best = nullptr;
  int bestLayer = 0;
  forEachObject([&](SceneObject& o) {
    if (o.pendingDestroy() || !o.activeInHierarchy()) return;
    if (modal && &o != modal && !o.isDescendantOf(*modal)) return;
    for (Button* b : o.getComponents<Button>()) {
      if (!b->interactable) continue;
      // The rectangle shrinks or grows about its centre. One of 100 by 40 at (10, 20) with scale
      // 0.5 becomes 50 by 20 at (35, 30). held() does the same sum, so the two must stay alike.
      const Vec3 s = o.lossyScale();
      Rect r = b->rect;
      const float w = r.w * s.x, h = r.h * s.y;
      r = {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
      if (!r.contains(cx, cy)) continue;
      // On equal layers the later button in scene order wins, hence >= and not >.
      if (!best || b->layer >= bestLayer) {
        best = b;
        bestLayer = b->layer;
      }
    }
  });
  return best;
}

SceneObject* World::grabbableAt(Vec2 w) {
  // Nothing under a panel that takes every press can be taken hold of.
  if (activeModal()) return nullptr;
  // Colliders are asked before grab areas. A hit without behaviours is passed over, since nothing
  // on it would hear the drag.
  for (SceneObject* o : physics_->hitTest({w.x, w.y}))
    if (!o->getComponents<Behaviour>().empty()) return o;
  // Here the first match in scene order is kept. Squared distances are compared, which spares the
  // root: a radius of 5 takes an offset of (3, 4), as 25 <= 25.
  SceneObject* found = nullptr;
  forEachObject([&](SceneObject& o) {
    if (found || o.pendingDestroy() || !o.activeInHierarchy()) return;
    const GrabArea* area = o.getComponent<GrabArea>();
    if (!area || o.getComponents<Behaviour>().empty()) return;
    const Vec3 p = o.position();
    const float dx = w.x - p.x, dy = w.y - p.y;
    if (dx * dx + dy * dy <= area->radius * area->radius) found = &o;
  });
  return found;
}

void World::pressDown(const Pointer& pointer) {
  // The same pointer going down again without its release (the device lost it): that
  // release first, as a release that taps nothing.
  if (presses_.count(pointer.id)) pressUp(pointer.id, false);
  // The press is recorded even if it ends up on nothing, so that its moves and its release find an
  // entry.
  Press& press = presses_[pointer.id];
  press.pointer = pointer;
  press.button.reset();
  if (inputCut_) return;  // it goes nowhere, and so does its release
  // While nothing is held, a press takes hold of the object under it before any button:
  // a character resting under a button can always be taken. The first pointer to take
  // hold of an object drags it; the others only press buttons.
  if (!dragTarget_.get())
    if (SceneObject* o = grabbableAt(pointer.world)) {
      dragTarget_ = o;
      dragPointer_ = pointer.id;
      return;
    }
  Button* b = buttonAt(pointer.canvas);
  // A popup's buttons take no press while it is still coming in.
  if (b && !settling(activeModal())) press.button = b;
}

// Goes by where the pointer is now, not where it went down: sliding off the button ends the hold
// and sliding back on restores it.
bool World::held(const Button& button) const {
  for (const auto& [id, press] : presses_) {
    if (press.button.get() != &button) continue;
    const Vec3 s = button.object().lossyScale();
    const Rect& r = button.rect;
    const float w = r.w * s.x, h = r.h * s.y;
    if (Rect{r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h}.contains(press.pointer.canvas.x,
                                                                      press.pointer.canvas.y))
      return true;
  }
  return false;
}

void World::pressUp(int id, bool taps) {
  auto it = presses_.find(id);
  if (it == presses_.end()) return;
  // Copied and taken out before the click, so the code that the click runs no longer finds this
  // pointer among the presses.
  const Press press = it->second;
  presses_.erase(it);
  if (Component* pressed = press.button.get(); pressed && taps && !inputCut_) {
    Button* b = static_cast<Button*>(pressed);
    // A tap needs the release to be over the button that was pressed, and that button must still
    // be the topmost one there.
    if (buttonAt(press.pointer.canvas) == b) click(*b);
  }
  // The finger that holds an object lets go of it in any case.
  if (id != dragPointer_) return;
  SceneObject* t = dragTarget_.get();
  // Let go before the calls, so heldBy() already answers null inside onPointerRelease().
  dragTarget_.reset();
  if (t) forEachCallable(*t, [&](Behaviour& b) { b.onPointerRelease(press.pointer); });
}

// The drag target alone is not enough: it must be this pointer that holds it, and the pointer must
// still be down.
const SceneObject* World::heldBy(int id) const {
  if (id != dragPointer_ || !presses_.count(id)) return nullptr;
  return dragTarget_.get();
}

void World::setBusVolume(AudioBus bus, float volume) {
  float& kept = busVolumes_[static_cast<size_t>(bus)];
  volume = volume > 0 ? std::min(volume, 1.0f) : 0.0f;  // NaN too
  if (volume == kept) return;
  // Kept for the sources that are silent now; those already playing are told at once. A source at
  // 0.5 on a bus at 0.4 is set to 0.2.
  kept = volume;
  forEachObject([&](SceneObject& o) {
    for (AudioSource* source : o.getComponents<AudioSource>())
      if (source->bus == bus && source->isPlaying())
        audio().setVolume(source->entityId(), source->volume * volume);
  });
}

void World::pressKey(const std::string& name) {
  Button* found = nullptr;
  forEachObject([&](SceneObject& o) {
    if (found) return;
    for (Button* b : o.getComponents<Button>())
      if (!found && std::find(b->keys.begin(), b->keys.end(), name) != b->keys.end() &&
          whyNotPressable(*b).empty())
        found = b;
  });
  // Clicked after the walk, so that the click may change the tree without disturbing it. At most
  // one button answers a key, the first pressable one in scene order.
  if (found) click(*found);
}

void World::runInput() {
  input_.takeEvents(inputEvents_);
  // Once a press opens something that takes the input (a popup, an ad), the rest of the
  // frame's presses, taps and keys go nowhere: one press, one action. A finger that holds
  // an object still lets go of it.
  inputCut_ = false;
  for (const Input::Event& e : inputEvents_) {
    const uint64_t shown = modalsShown_;
    // Taken before the event, so that only a change during it cuts the input. An ad that was
    // already covering does not.
    const bool covered = services_.ads && services_.ads->covering();
    switch (e.kind) {
      case Input::EventKind::PointerDown:
        pressDown(e.pointer);
        break;
      case Input::EventKind::PointerMove:
        if (auto it = presses_.find(e.pointer.id); it != presses_.end())
          it->second.pointer = e.pointer;
        break;
      case Input::EventKind::PointerUp:
        pressUp(e.pointer.id, true);
        break;
      case Input::EventKind::Back:
        if (!inputCut_) input_.setBackPressed(true);
        break;
      case Input::EventKind::Key:
        if (!inputCut_) pressKey(e.key);
        break;
      case Input::EventKind::Action:
        // Runs even when the input is cut, unlike presses, the back key and named keys.
        if (e.action) e.action();
        break;
    }
    if (modalsShown_ != shown || (!covered && services_.ads && services_.ads->covering()))
      inputCut_ = true;
  }
  inputEvents_.clear();
  inputCut_ = false;
  // One drag call for each frame the pointer is down, with its latest position, however many moves
  // came in and even if none did.
  if (auto held = presses_.find(dragPointer_); held != presses_.end())
    if (SceneObject* t = dragTarget_.get()) {
      // A copy, because the calls below may change the table of presses.
      const Pointer pointer = held->second.pointer;
      forEachCallable(*t, [&](Behaviour& b) { b.onPointerDrag(pointer); });
    }
}

void World::runUpdates() {
  refreshUpdateList();
  // Behaviours that join the list during the phase wait for the next frame.
  const size_t n = updateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updateList_[i].get();
    if (callable(b) && !timeHeld(b->object())) b->update();
  }
}

void World::runPhysics() {
  physics_->step(deltaTime(), heldTime_);
  // Contacts are gathered during the step and delivered after it, so the behaviours called may
  // change bodies and colliders without disturbing the step.
  physics_->takeEvents(contactEvents_);
  for (const ContactEvent& e : contactEvents_) {
    if (!collisionEvents_ && e.kind == ContactEvent::Kind::CollisionStart) continue;
    SceneObject* receiver = e.receiver.get();
    SceneObject* other = e.other.get();
    // Both handles are looked up for each event, since either side may be gone by then.
    if (!receiver || !other) continue;
    forEachCallable(*receiver, [&](Behaviour& b) {
      if (e.kind == ContactEvent::Kind::CollisionStart)
        b.onCollisionStart(*other);
      else
        b.onTriggerEnter(*other);
    });
  }
  contactEvents_.clear();
}

// ---------------------------------------------------------------- routines

void World::schedule(RoutineSlot& slot, const Wait& wait) {
  if (slot.done) return;  // stopped during its own step
  slot.kind = wait.kind;
  // Each wait gets a fresh number, even one of zero seconds. Such a wait is due at once, but its
  // number keeps the running pass from resuming it over and over.
  slot.askSerial = ++routineSerial_;
  switch (wait.kind) {
    case Wait::Kind::Finished:
      slot.done = true;
      break;
    case Wait::Kind::Seconds:
      slot.due = clock_.now() + std::max<int64_t>(0, clock_.ticksAtOrAfter(wait.seconds));
      break;
    case Wait::Kind::EndOfFrame:
      break;
  }
}

void World::startRoutine(SceneObject& host, std::unique_ptr<Routine> routine) {
  // A routine refused here is destroyed with the argument and never takes a step.
  if (!routine || host.pendingDestroy() || !host.activeInHierarchy()) return;
  if (spareSlots_.empty()) {
    routines_.push_back(std::make_unique<RoutineSlot>());
  } else {
    routines_.push_back(std::move(spareSlots_.back()));
    spareSlots_.pop_back();
    *routines_.back() = RoutineSlot{};
  }
  RoutineSlot& slot = *routines_.back();
  slot.host = &host;
  slot.routine = std::move(routine);
  slot.kind = Wait::Kind::Seconds;
  // The first step runs inside this call, so whatever the routine does before its first wait has
  // happened when startRoutine() returns.
  const Wait w = slot.routine->step(*this);
  schedule(slot, w);
}

// Gives out memory left by an ended routine of exactly this type, so size and alignment fit. The
// caller owns it from then on; null means none is kept. Searching from the back finds the one put
// away last.
void* World::takeRoutineStorage(const std::type_info& kind) {
  for (size_t i = keptRoutines_.size(); i-- > 0;) {
    if (*keptRoutines_[i].kind != kind) continue;
    void* storage = keptRoutines_[i].storage;
    keptRoutines_.erase(keptRoutines_.begin() + static_cast<std::ptrdiff_t>(i));
    return storage;
  }
  return nullptr;
}

// Finished routines end here, as they did when their slots were dropped; their slots and
// their storage are kept for the routines started later.
void World::retireRoutines() {
  constexpr size_t kKeptAtMost = 32;
  size_t kept = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    std::unique_ptr<RoutineSlot>& slot = routines_[i];
    if (!slot->done && slot->host.get()) {
      // Closes the gaps while keeping the order. With slot 0 finished and slot 1 running, kept is
      // 0 at i = 1, so slot 1 moves to place 0 and the list is cut to one.
      if (kept++ != i) routines_[kept - 1] = std::move(slot);
      continue;
    }
    if (Routine* r = slot->routine.release()) {
      // Type and address are read while the object is still whole. The cast to void* gives the
      // start of the complete object, which need not be the address of its Routine part.
      const std::type_info& kind = typeid(*r);
      void* storage = dynamic_cast<void*>(r);
      r->~Routine();
      if (keptRoutines_.size() < kKeptAtMost)
        keptRoutines_.push_back({&kind, storage});
      else
        ::operator delete(storage);
    }
    slot->host.reset();
    if (spareSlots_.size() < kKeptAtMost)
      spareSlots_.push_back(std::move(slot));
    else
      slot.reset();
  }
  routines_.resize(kept);
}

void World::runRoutines(bool endOfFrame) {
  // Only what was waiting before this pass began; a routine scheduled during the pass
  // (a fresh run, a new wait) is resumed in a later frame.
  const uint64_t boundary = routineSerial_;
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineSlot& slot = *routines_[i];
    if (slot.done) continue;
    SceneObject* host = slot.host.get();
    // An inactive host ends its routine for good; activating the object later does not bring it
    // back.
    if (!host || host->pendingDestroy() || !host->activeInHierarchy()) {
      slot.done = true;
      continue;
    }
    if (slot.askSerial > boundary || slot.suspended) continue;
    const bool due = endOfFrame ? slot.kind == Wait::Kind::EndOfFrame
                                : slot.kind == Wait::Kind::Seconds && slot.due <= clock_.now();
    if (!due) continue;
    const Wait w = slot.routine->step(*this);
    schedule(slot, w);
  }
}

// A null host means every host, here and in the other methods that take a host pointer and a
// match.
void World::suspendRoutines(const SceneObject* host,
                            const std::function<bool(const Routine&)>& match) {
  for (auto& s : routines_) {
    SceneObject* h = s->host.get();
    if (s->done || s->suspended || !h || (host && h != host) || !match(*s->routine)) continue;
    s->suspended = true;
    // Stored as a remainder, so the time spent suspended does not count. Due at 500 and suspended
    // at 380, it keeps 120; resumed at 1000, it is due at 1120.
    s->left = s->kind == Wait::Kind::Seconds ? std::max<int64_t>(0, s->due - clock_.now()) : 0;
  }
}

void World::resumeRoutines(const SceneObject* host,
                           const std::function<bool(const Routine&)>& match) {
  for (auto& s : routines_) {
    SceneObject* h = s->host.get();
    if (s->done || !s->suspended || !h || (host && h != host) || !match(*s->routine)) continue;
    s->suspended = false;
    s->due = clock_.now() + s->left;
    // It waits for a frame still to come, as if it had just asked.
    s->askSerial = ++routineSerial_;
  }
}

void World::moveRoutines(const SceneObject& from, SceneObject& to,
                         const std::function<bool(const Routine&)>& match) {
  // Only the host changes. The wait goes on as it was, and from now on the routine lives and ends
  // with `to`.
  for (auto& s : routines_)
    if (!s->done && s->host.get() == &from && match(*s->routine)) s->host = &to;
}

void World::stopAllRoutines(const SceneObject& host) {
  // Marked, not erased: the caller may be the very routine being stepped. retireRoutines() takes
  // the slot out after the phases.
  for (auto& s : routines_)
    if (s->host.get() == &host) s->done = true;
}

// Counts suspended routines too, and does not ask whether the host is active. countRoutines()
// leaves out inactive hosts and those marked for removal.
size_t World::routineCount(const SceneObject* host) const {
  size_t n = 0;
  for (auto& s : routines_) {
    if (s->done) continue;
    SceneObject* h = s->host.get();
    if (!h) continue;
    if (!host || h == host) ++n;
  }
  return n;
}

size_t World::countRoutines(const SceneObject* host,
                            const std::function<bool(const Routine&)>& match) const {
  size_t n = 0;
  for (auto& s : routines_) {
    SceneObject* h = s->host.get();
    if (s->done || !h || h->pendingDestroy() || !h->activeInHierarchy()) continue;
    if ((!host || h == host) && match(*s->routine)) ++n;
  }
  return n;
}

void World::stopRoutines(const SceneObject* host,
                         const std::function<bool(const Routine&)>& match) {
  for (auto& s : routines_) {
    SceneObject* h = s->host.get();
    if (!s->done && h && (!host || h == host) && match(*s->routine)) s->done = true;
  }
}

void World::objectDeactivated(SceneObject& object) {
  // What is put away is let go of: a later release of its pointer means nothing to it.
  if (SceneObject* held = dragTarget_.get(); held && held->isDescendantOf(object))
    dragTarget_.reset();
  // Ended right here and not left to runRoutines(), which would find the host active again if it
  // were switched off and on between two passes.
  for (auto& s : routines_) {
    SceneObject* h = s->host.get();
    if (h && h->isDescendantOf(object)) s->done = true;
  }
}

// ---------------------------------------------------------------- repeating calls

void World::invokeRepeating(Component& owner, const std::string& name, double firstDelay,
                            double period, std::function<void()> call) {
  // A second slot with the same owner and name does not replace the first. Both run, and
  // cancelInvoke() stops both.
  auto slot = std::make_unique<InvokeSlot>();
  slot->owner = &owner;
  slot->name = name;
  slot->due = clock_.now() + std::max<int64_t>(0, clock_.ticksAtOrAfter(firstDelay));
  slot->period = std::max<int64_t>(0, clock_.ticksAtOrAfter(period));
  slot->call = std::move(call);
  invokes_.push_back(std::move(slot));
}

void World::cancelInvoke(const Component& owner, const std::string& name) {
  for (auto& s : invokes_)
    if (s->owner.get() == &owner && s->name == name) s->cancelled = true;
}

bool World::isInvoking(const Component& owner, const std::string& name) const {
  for (auto& s : invokes_)
    if (!s->cancelled && s->owner.get() == &owner && s->name == name) return true;
  return false;
}

void World::runInvokes() {
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    InvokeSlot& s = *invokes_[i];
    // Catches up on missed periods. With due at 100, a period of 100 and the clock at 350, the
    // call is made for 100, 200 and 300, and due ends at 400. The flag is read each turn, so a
    // call can cancel itself.
    while (!s.cancelled && s.due <= clock_.now()) {
      Component* owner = s.owner.get();
      // Only removal stops the calls; an owner whose object is merely inactive still gets them.
      if (!owner || owner->pendingDestroy() || owner->object().pendingDestroy()) {
        s.cancelled = true;
        break;
      }
      s.call();
      if (s.period <= 0) {
        s.cancelled = true;
        break;
      }
      s.due += s.period;
    }
  }
}

// ---------------------------------------------------------------- objects

SceneObject& World::createObject(const std::string& name, SceneObject* parent) {
  auto o = std::make_unique<SceneObject>(*this, name);
  if (parent) return parent->addChild(std::move(o));
  addRoot(std::move(o));
  return *roots_.back();
}

void World::addRoot(std::unique_ptr<SceneObject> object) {
  // Numbered on joining, which places the new root after the earlier ones in sceneOrderBefore().
  object->attachOrder_ = nextAttachOrder();
  roots_.push_back(std::move(object));
}

void World::collidersChanged(SceneObject& object) {
  for (auto& c : object.components())
    if (c->is<Collider>()) physics_->changed(static_cast<Collider&>(*c));
}

void World::activationChanged(SceneObject& object) {
  const bool active = object.activeInHierarchy();
  // The list is only flagged here, because this may run in the middle of runUpdates();
  // refreshUpdateList() prunes it later.
  if (!active) updateListStale_ = true;
  // Only what was or is now active below it changes with it.
  auto walk = [&](auto& self, SceneObject& o) -> void {
    for (auto& c : o.components()) {
      if (c->is<Collider>()) {
        physics_->changed(static_cast<Collider&>(*c));
      } else if (active && c->is<Modal>()) {
        static_cast<Modal&>(*c).shownAt_ = clock_.now();
        // runInput() compares this count before and after an event to notice that a modal came up.
        ++modalsShown_;
      } else if (active && c->is<Behaviour>()) {
        Behaviour& b = static_cast<Behaviour&>(*c);
        // A behaviour that never started goes back to the start queue; one that has started only
        // needs to be listed for updates again.
        if (b.parked_) unpark(b);
        if (b.started_ && !b.pendingDestroy()) listForUpdates(b);
      }
    }
    for (auto& child : o.children())
      if (child->activeSelf()) self(self, *child);
  };
  walk(walk, object);
}

void World::componentChanged(Component& c) { collidersChanged(c.object()); }

void World::objectMoved(SceneObject& object) { physics_->moved(object); }

void World::componentAdded(Component& c) {
  collidersChanged(c.object());  // a body or a behaviour changes how its colliders take part
  if (loading_) return;          // the loader wakes the scene once its fields are set
  if (c.is<Behaviour>()) {
    Behaviour& b = static_cast<Behaviour&>(c);
    // Added while the game runs, it awakes at once, even on an inactive object, whereas start()
    // waits for runStarts(). The flag is set first, so an awakeTree() reached from awake() does
    // not wake it twice.
    if (!b.awoken_) {
      b.awoken_ = true;
      b.awake();
    }
    waitForStart(b);
  }
}

void World::awakeTree(SceneObject& root) {
  // An awake() may clone more (and so wake more) before this list is done: each call
  // works at the end of the list and leaves it as it found it.
  const size_t first = awakening_.size();
  // The whole tree is listed before anything awakes, so components added by an awake() do not join
  // this list; componentAdded() wakes those.
  auto walk = [&](auto& self, SceneObject& o) -> void {
    for (auto& c : o.components())
      if (!c->pendingDestroy() && c->is<Behaviour>())
        awakening_.push_back(static_cast<Behaviour*>(c.get()));
    for (auto& c : o.children()) self(self, *c);
  };
  walk(walk, root);
  const size_t end = awakening_.size();
  for (size_t i = first; i < end; ++i) {
    // Read by index, because a nested call may make the array grow and move. The flag is tested
    // again, since an earlier awake() may have woken or removed this one.
    Behaviour* b = awakening_[i];
    if (b->pendingDestroy() || b->awoken_) continue;
    b->awoken_ = true;
    b->awake();
    waitForStart(*b);
  }
  awakening_.resize(first);
}

void World::destroy(SceneObject& object) {
  if (object.pendingDestroy()) return;
  // The path is built only when someone listens.
  if (tracing()) trace("remove " + object.path());
  markDestroyed(object);
  // The parent is queued because it is what holds the child. A root has no parent;
  // removeDestroyed() looks through the roots itself.
  if (SceneObject* parent = object.parent()) queueErase(*parent);
  updateListStale_ = true;
  destroyQueued_ = true;
}

void World::queueErase(SceneObject& object) {
  if (object.eraseQueued_) return;
  object.eraseQueued_ = true;
  toErase_.emplace_back(&object);
}

// Marks the whole subtree, so any object below answers pendingDestroy() at once, though it exists
// until the flush.
void World::markDestroyed(SceneObject& o) {
  o.markPendingDestroy();
  collidersChanged(o);
  for (auto& c : o.children()) markDestroyed(*c);
}

void World::destroyComponent(Component& component) {
  component.markPendingDestroy();
  queueErase(component.object());
  collidersChanged(component.object());
  updateListStale_ = true;
  destroyQueued_ = true;
}

void World::forEachObject(const std::function<void(SceneObject&)>& fn) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    fn(o);
    // The count is read again each turn, so children that `fn` adds to an object not yet passed
    // are visited too.
    for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
  };
  for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

std::vector<SceneObject*> World::findActiveWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  forEachObject([&](SceneObject& o) {
    if (o.tag() == tag && !o.pendingDestroy() && o.activeInHierarchy()) out.push_back(&o);
  });
  return out;
}

SceneObject* World::findByPath(const std::string& path) const {
  size_t start = 0;
  SceneObject* at = nullptr;
  // The comparison is <= so that an empty last part still counts: "HUD/" asks HUD for a child with
  // an empty name. "HUD/Bar" takes the root HUD, then its child Bar, and stops as no slash is
  // left.
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (!at) {
      // The first root with the name is settled on. If the rest of the path fails below it, a
      // second root of the same name is not tried.
      for (auto& r : roots_)
        if (r->name() == part && !r->pendingDestroy()) {
          at = r.get();
          break;
        }
    } else {
      at = at->findChild(part);
    }
    if (!at) return nullptr;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return at;
}

// Unlike findActiveWithTag(), this finds inactive objects too. Of several with the name, the first
// in scene order is returned.
SceneObject* World::findByName(const std::string& name) const {
  SceneObject* found = nullptr;
  forEachObject([&](SceneObject& o) {
    if (!found && o.name() == name && !o.pendingDestroy()) found = &o;
  });
  return found;
}

Component* World::findComponentByType(const std::string& typeName) const {
  Component* found = nullptr;
  forEachObject([&](SceneObject& o) {
    if (!found && !o.pendingDestroy()) found = o.getComponentByType(typeName);
  });
  return found;
}

void World::click(Button& button) {
  lastClicked_ = &button.object();
  for (const ClickCall& call : button.onClick) {
    Component* target = call.target.get();
    // A target that is gone is passed over silently, while a call that fails is logged; in both
    // cases the button's remaining calls still run.
    if (!target || target->pendingDestroy()) continue;
    std::string why;
    if (!types_.invoke(*target, call.method, call.arg, &why))
      warn("button " + button.object().path() + ": " + why);
  }
}

// ---------------------------------------------------------------- destruction and scenes

void World::flushDestroyed() {
  // Objects go first, so that the handles of routines and repeating calls that belonged to them
  // are empty when the next two steps look for what to drop.
  removeDestroyed();
  retireRoutines();
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [](auto& s) { return s->cancelled || !s->owner.get(); }),
                 invokes_.end());
  if (pendingScene_) {
    // Copied and cleared before the load, so a scene requested while the new one wakes up is kept
    // for the next flush and not wiped.
    const std::string name = *pendingScene_;
    pendingScene_.reset();
    std::string error;
    if (!loadSceneNow(name, &error)) reportError(error);
  }
}

// Only a request, carried out at the end of the frame. A later one in the same frame replaces it.
void World::loadScene(const std::string& name) { pendingScene_ = name; }

bool World::loadSceneNow(const std::string& name, std::string* error) {
  std::vector<std::unique_ptr<SceneObject>> staged;
  loading_ = true;
  try {
    // Built aside while the old scene still stands, so a SceneError leaves the current scene in
    // place and returns false.
    staged = SceneLoader(*this).load(name);
  } catch (const SceneError& e) {
    loading_ = false;
    if (error) *error = e.what();
    return false;
  }
  loading_ = false;

  // The old scene ends, except what survives loads.
  roots_.erase(std::remove_if(roots_.begin(), roots_.end(),
                              [](auto& r) { return !r->surviveLoads() || r->pendingDestroy(); }),
               roots_.end());
  for (auto& r : roots_) r->eraseDestroyed();
  clonePool_.clear();  // what it kept was cloned from the old scene
  toErase_.clear();    // everything was looked at
  updateListStale_ = true;
  dragTarget_.reset();
  // Pointers still down are forgotten, so their later release does nothing in the new scene.
  presses_.clear();

  sceneName_ = name;
  ++sceneLoads_;
  trace("scene " + name);
  std::vector<SceneObject*> added;
  // All new roots join before any of them awakes, so an awake() can find objects in the others.
  for (auto& s : staged) {
    addRoot(std::move(s));
    added.push_back(roots_.back().get());
  }
  // Only the new roots are woken, not the survivors. They come from `added` because an awake() may
  // append further roots to roots_.
  for (SceneObject* r : added) awakeTree(*r);
  runStarts();
  removeDestroyed();  // what the new scene's wake-up removed (a duplicate singleton)
  return true;
}

void World::removeDestroyed() {
  if (!destroyQueued_) return;
  destroyQueued_ = false;
  // As a walk over everything would, in scene order: the marked roots first, then each
  // object with something marked, above what is below it. Nothing unmarked goes, so the
  // objects looked at stay.
  size_t kept = 0;
  for (size_t i = 0; i < roots_.size(); ++i) {
    if (roots_[i]->pendingDestroy())
      removeRoot(std::move(roots_[i]));
    else if (kept++ != i)
      roots_[kept - 1] = std::move(roots_[i]);
  }
  roots_.resize(kept);
  erasing_.clear();
  // A handle is empty if its object went with a root above, and a marked object is left to the
  // parent that erases it.
  for (const ObjectRef& ref : toErase_)
    if (SceneObject* o = ref.get(); o && !o->pendingDestroy()) erasing_.push_back(o);
  toErase_.clear();
  // Sorted because the queue holds objects in the order they were touched, while holders have to
  // come before what lies below them.
  std::sort(erasing_.begin(), erasing_.end(), sceneOrderBefore);
  for (SceneObject* o : erasing_) o->eraseDestroyedHere();
  erasing_.clear();
}

}  // namespace qf
