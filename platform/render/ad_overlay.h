#pragma once
// The simulated advertising service on screen: a banner strip at the bottom while the
// banner shows, and full-screen test cards for the interstitial and the rewarded video,
// with a countdown and a close button. A showing card takes all the input; a press on the
// banner goes to the banner.
#include <optional>

#include "platform/render/letterbox.h"
#include "platform/render/painter.h"
#include "platform/render/pointer_event.h"
#include "platform/simulated_ads.h"
#include "platform/stage.h"
#include "platform/ui.h"

namespace qf {

class SceneRenderer;

class AdOverlay {
 public:
  // An interstitial can be closed this long after it appears.
  static constexpr double kInterstitialCloseDelay = 3.0;

  AdOverlay(SimulatedAdService* ads, const Stage& stage) : ads_(ads), stage_(stage) {}

  // Once a frame, after the game's frame: notes when a card appeared.
  void update(double now);
  bool covering() const { return ads_ && ads_->covering(); }
  // The pointer, before the game sees it. True when the overlay took the event.
  bool pointer(const PointerEvent& e, double now);
  // The back key while a card shows does what its close button does: it closes the card
  // once the button works, and nothing before. True when a card took the key.
  bool back(double now);
  void draw(SceneRenderer& renderer, Painter& painter, const Letterbox& box, double now);

  // In canvas pixels (top left origin): the card with its close button, and the banner
  // strip, as tall as a standard 320 x 50 banner, along the bottom.
  Rect cardRect() const { return {30, 100, stage_.canvasWidth - 60, stage_.canvasHeight - 200}; }
  Rect closeButtonRect() const { return {stage_.canvasWidth - 100, 112, 58, 58}; }
  Rect bannerRect() const { return {0, stage_.canvasHeight - 50, stage_.canvasWidth, 50}; }
  // Whether the close button works at `now`.
  bool closeEnabled(double now) const;
  // Whole seconds left on the card's countdown (0 when it has none).
  int countdown(double now) const;

 private:
  void drawBanner(SceneRenderer& renderer, Painter& painter, const Letterbox& box);
  void drawCard(SceneRenderer& renderer, Painter& painter, const Letterbox& box, double now);

  SimulatedAdService* ads_;
  Stage stage_;
  std::optional<AdKind> shown_;
  double shownAt_ = 0;
  enum class Grab { None, Card, Close, Banner } grab_ = Grab::None;
  int grabPointer_ = 0;
};

}  // namespace qf
