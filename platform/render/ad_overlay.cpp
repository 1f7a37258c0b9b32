/*
 * Times, drives and draws the test ads over the game, all from one moment: update() notes when the
 * kind of ad on show changes, and the close rule, the countdown and the progress bar count from
 * there. back(), a press in pointer() and draw() call update() before they use that time, so a
 * change since the last frame is picked up first. A press only records which target the finger
 * grabbed; the service hears of a close or a tap when that finger lifts over the same target.
 */
#include "platform/render/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/letterbox.h"
#include "platform/render/scene_renderer.h"

namespace qf {
namespace {

// Takes the rectangle and corner in canvas pixels. Only the position goes through the letterbox
// mapping; sizes have no offset, so they are just scaled.
void box(Painter& p, const Letterbox& b, const Rect& r, float corner, Rgba top, Rgba bottom) {
  const Vec2 at = b.canvasToOutput({r.x, r.y});
  p.roundedRect(at.x, at.y, r.w * b.scale, r.h * b.scale, corner * b.scale, top, bottom);
}

}  // namespace

void AdOverlay::update(double now) {
  const std::optional<AdKind> showing = ads_ ? ads_->showing() : std::nullopt;
  // The clock restarts only on a change, so several calls in one frame leave the countdown alone.
  if (showing != shown_) {
    shown_ = showing;
    shownAt_ = now;
  }
}

bool AdOverlay::closeEnabled(double now) const {
  // With no card noted there is nothing to close, and the dereference below needs a value.
  if (!shown_) return false;
  // Only an interstitial without a set length makes the player wait: shown at 10.0, it can be
  // closed from 13.0. Other cards can be closed at once.
  if (*shown_ == AdKind::Interstitial && ads_->settings().interstitialSeconds <= 0)
    return now - shownAt_ >= kInterstitialCloseDelay;
  return true;
}

int AdOverlay::countdown(double now) const {
  if (!shown_) return 0;
  double length = 0;
  if (*shown_ == AdKind::Rewarded) {
    length = ads_->settings().videoSeconds;
  } else {
    length = ads_->settings().interstitialSeconds;
    if (length <= 0) length = kInterstitialCloseDelay;
  }
  // Rounds up, so a 3 second card reads 3 at 0.5 s and 2 at 1 s. The tiny subtraction keeps a
  // rounding error in the times from turning an exact 2 into 3; past the end the result stays 0.
  return std::max(0, static_cast<int>(std::ceil(length - (now - shownAt_) - 1e-9)));
}

bool AdOverlay::back(double now) {
  if (!covering()) return false;
  update(now);
  if (closeEnabled(now)) ads_->closeNow();
  // The key is used up even while the button does not work yet, so it never reaches the game
  // behind the card.
  return true;
}

bool AdOverlay::pointer(const PointerEvent& e, double now) {
  if (!ads_) return false;
  using K = PointerEvent::Kind;
  const Vec2 c = e.canvas;
  if (e.kind == K::Down) {
    update(now);
    if (covering()) {
      grab_ = closeButtonRect().contains(c.x, c.y) ? Grab::Close : Grab::Card;
      grabPointer_ = e.id;
      return true;
    }
    if (ads_->bannerVisible() && bannerRect().contains(c.x, c.y)) {
      grab_ = Grab::Banner;
      grabPointer_ = e.id;
      return true;
    }
    // A new press by the grabbing finger outside the overlay means its old grab is over; dropping
    // it lets the game have the whole gesture.
    if (e.id == grabPointer_) grab_ = Grab::None;
    return false;
  }
  // A drag begun in the game stays out of the card; other fingers are not the grab's.
  if (grab_ == Grab::None || e.id != grabPointer_) return covering();
  if (e.kind == K::Up) {
    const Grab g = grab_;
    grab_ = Grab::None;
    // The button is tested at the release: pressed at 2.9 s and let go at 3.1 s, it closes an
    // interstitial with the 3 second delay.
    if (g == Grab::Close && covering() && closeButtonRect().contains(c.x, c.y) && closeEnabled(now))
      ads_->closeNow();
    else if (g == Grab::Banner && bannerRect().contains(c.x, c.y))
      ads_->tapAd();
  }
  // The grabbing finger's moves and release are taken even when it has slid off its target.
  return true;
}

void AdOverlay::draw(SceneRenderer& renderer, Painter& painter, const Letterbox& b, double now) {
  if (!ads_) return;
  // Must come before drawCard(), which dereferences shown_.
  update(now);
  if (ads_->bannerVisible()) drawBanner(renderer, painter, b);
  if (covering()) drawCard(renderer, painter, b, now);
  painter.flush();
}

void AdOverlay::drawBanner(SceneRenderer& renderer, Painter& painter, const Letterbox& b) {
  const Rect r = bannerRect();
  box(painter, b, r, 0, rgba(0x2b3447ff), rgba(0x1a2030ff));
  box(painter, b, {r.x, r.y, r.w, 2}, 0, rgba(0xffd166ff), rgba(0xffd166ff));
  box(painter, b, {r.x + 10, r.y + 12, 74, 26}, 13, rgba(0xffd166ff), rgba(0xf4a259ff));
  renderer.drawText(painter, b, "TEST AD", {r.x + 10, r.y + 12, 74, 26}, 14, rgba(0x1a2030ff),
                    TextAlign::Centre);
  renderer.drawText(painter, b, "Banner 320 x 50", {r.x + 96, r.y, r.w - 106, r.h}, 18,
                    rgba(0xe8ecf5ff), TextAlign::Left);
}

void AdOverlay::drawCard(SceneRenderer& renderer, Painter& painter, const Letterbox& b,
                         double now) {
  const bool rewarded = *shown_ == AdKind::Rewarded;
  // Painted back to front: backdrop, shadow 6 pixels lower, then the card.
  box(painter, b, {0, 0, stage_.canvasWidth, stage_.canvasHeight}, 0, rgba(0x05070ce6),
      rgba(0x05070ce6));
  const Rect card = cardRect();
  box(painter, b, {card.x, card.y + 6, card.w, card.h}, 26, rgba(0x00000066), rgba(0x00000066));
  box(painter, b, card, 26, rgba(0x3a2f6bff), rgba(0x162a4aff));

  // "TEST AD" badge.
  const Rect badge{card.x + 20, card.y + 20, 96, 30};
  box(painter, b, badge, 15, rgba(0xffd166ff), rgba(0xf4a259ff));
  renderer.drawText(painter, b, "TEST AD", badge, 16, rgba(0x1a2030ff), TextAlign::Centre);

  // The picture: a play symbol for the video, a big star for the interstitial.
  const Vec2 centre = b.canvasToOutput({card.x + card.w / 2, card.y + 250});
  // The painter works in output pixels, so lengths are scaled by hand here, unlike in box().
  painter.ellipse(centre, 92 * b.scale, 92 * b.scale, rgba(0xffffff1f));
  painter.ellipse(centre, 70 * b.scale, 70 * b.scale, rgba(0xffffff2e));
  if (rewarded) {
    const float s = 34 * b.scale;
    painter.polygon({{centre.x - s * 0.7f, centre.y - s},
                     {centre.x + s, centre.y},
                     {centre.x - s * 0.7f, centre.y + s}},
                    rgba(0xffffffff));
  } else {
    painter.star(centre, 52 * b.scale, 22 * b.scale, 5, 0, rgba(0xffe066ff));
  }

  renderer.drawText(painter, b, rewarded ? "Rewarded video" : "Interstitial",
                    {card.x, card.y + 380, card.w, 50}, 34, rgba(0xffffffff), TextAlign::Centre);
  renderer.drawText(painter, b, "This is a test advertisement", {card.x, card.y + 428, card.w, 30},
                    18, rgba(0xcfd8ffff), TextAlign::Centre);

  const int left = countdown(now);
  std::string line;
  if (rewarded)
    line = left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned";
  else if (!closeEnabled(now))
    line = "You can close this ad in " + std::to_string(left) + " s";
  else
    line = ads_->settings().interstitialSeconds > 0 ? "Closes in " + std::to_string(left) + " s"
                                                    : "Close the ad to go on";
  renderer.drawText(painter, b, line, {card.x, card.y + 490, card.w, 40}, 24, rgba(0xffd166ff),
                    TextAlign::Centre);
  if (rewarded) {
    // Progress of the video.
    const double length = std::max(ads_->settings().videoSeconds, 0.001);
    // The lower bound on the length avoids dividing by zero; 2 s into a 5 s video gives 0.4.
    const float done = static_cast<float>(std::clamp((now - shownAt_) / length, 0.0, 1.0));
    const Rect bar{card.x + 40, card.y + 545, card.w - 80, 10};
    box(painter, b, bar, 5, rgba(0xffffff33), rgba(0xffffff33));
    // The fill is never narrower than its height, leaving room for both rounded ends.
    if (done > 0)
      box(painter, b, {bar.x, bar.y, std::max(bar.h, bar.w * done), bar.h}, 5, rgba(0x8ce99aff),
          rgba(0x52b788ff));
  }

  // Close button.
  const Rect x = closeButtonRect();
  const bool enabled = closeEnabled(now);
  const Vec2 xc = b.canvasToOutput({x.x + x.w / 2, x.y + x.h / 2});
  // Only the look is round: pointer() tests the whole square around it.
  painter.ellipse(xc, x.w / 2 * b.scale, x.h / 2 * b.scale,
                  enabled ? rgba(0xffffffe6) : rgba(0xffffff40));
  const float arm = 11 * b.scale;
  const Rgba ink = enabled ? rgba(0x1a2030ff) : rgba(0x1a203080);
  painter.line({xc.x - arm, xc.y - arm}, {xc.x + arm, xc.y + arm}, 5 * b.scale, ink);
  painter.line({xc.x - arm, xc.y + arm}, {xc.x + arm, xc.y - arm}, 5 * b.scale, ink);
}

}  // namespace qf
