#pragma once
// Keeps what a session takes, as it takes it: one recording of the whole run from its
// start, and one of each attempt from its play scene's start. Each frame costs the events
// it had and nothing else (the lists grow by doubling).
#include <cstdint>
#include <optional>
#include <string>

#include "apps/host/recording.h"

namespace host {

class Recorder {
 public:
  // The run's recording begins, with its header filled in.
  void beginRun(Recording header);
  // An attempt's recording begins (any open one is dropped).
  void beginAttempt(Recording header);
  void dropAttempt() { attempt_.reset(); }
  bool attemptOpen() const { return attempt_.has_value(); }

  // An event for the coming frame; `text` for the kinds that name something.
  void input(RecordedInput e, const std::string& text = {});
  // A frame of `ticks` ran.
  void frame(int64_t ticks);

  // The attempt's recording as it stands, ended with `outcome`, and closed.
  Recording finishAttempt(std::optional<RecordedOutcome> outcome);
  void setRunOutcome(const RecordedOutcome& outcome) { run_.outcome = outcome; }
  const Recording& run() const { return run_; }
  const std::optional<Recording>& attempt() const { return attempt_; }

 private:
  static void add(Recording& r, RecordedInput e, const std::string& text);
  static void count(Recording& r, int64_t ticks);

  Recording run_;
  bool running_ = false;
  std::optional<Recording> attempt_;
};

}  // namespace host
