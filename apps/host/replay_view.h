#pragma once
// An attempt shown again: its recording played in a session of its own (a World of its
// own: what it shows is what happened, not a film of it), drawn in place of the game until
// it ends or a tap ends it. The ending's view goes headless to a few seconds before the
// end, plays them at half speed and holds at the contact with the part that hit and the
// character marked; the whole attempt's view plays at normal speed and holds at the win.
#include <memory>
#include <string>
#include <vector>

#include "apps/host/options.h"
#include "apps/host/recording.h"
#include "platform/render/letterbox.h"
#include "platform/render/painter.h"
#include "platform/scene_object.h"

namespace host {

class Session;
class Replayer;

class ReplayView {
 public:
  enum class Kind { Ending, Whole };
  // How much of the end is shown again, and how slowly.
  static constexpr double kEndingSeconds = 5.0;
  static constexpr double kEndingSpeed = 0.5;
  // How long the picture holds at the end.
  static constexpr double kHoldSeconds = 1.5;
  // Frames run ahead headless in one call, so that no frame of the game waits long.
  static constexpr int kFramesAheadPerCall = 600;

  ReplayView(const Recording& recording, Kind kind);
  ~ReplayView();
  ReplayView(const ReplayView&) = delete;
  ReplayView& operator=(const ReplayView&) = delete;

  // Makes the session of the replay (`base`: the game's options, for its content).
  // False with a message (the recording cannot be played here).
  bool start(const Options& base, const std::string& content, std::string& error);
  // `seconds` of real time passed.
  void advance(double seconds);
  // A tap or the back key: it ends now.
  void skip() { phase_ = Phase::Done; }
  bool finished() const { return phase_ == Phase::Done; }

  void draw(qf::Painter& painter, const qf::Letterbox& box);
  // For the state line: what it shows and where it is.
  std::string phaseName() const;
  Kind kind() const { return kind_; }
  double replayTime() const;
  // The objects marked at the contact (the character and the part that hit).
  const std::vector<qf::ObjectRef>& marked() const { return marked_; }

 private:
  enum class Phase { Ahead, Playing, Holding, Done };
  void stepFrame();
  void markEnd();
  void drawMarks(qf::Painter& painter, const qf::Letterbox& box);
  void drawCaption(qf::Painter& painter, const qf::Letterbox& box);

  Recording recording_;
  Kind kind_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<Replayer> replayer_;
  Phase phase_ = Phase::Ahead;
  int64_t showFrom_ = 0;  // the tick the showing starts at
  double owed_ = 0;       // replay seconds due but not yet played
  double held_ = 0;
  std::vector<qf::ObjectRef> marked_;
};

}  // namespace host
