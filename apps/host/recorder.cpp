/*
 * Collects input events and frame lengths into up to two recordings at once, the run's and the
 * open attempt's. Events given to input() belong to the frame that the next frame() call counts,
 * so they must come before it.
 */
#include "apps/host/recorder.h"

#include <utility>

namespace host {

void Recorder::beginRun(Recording header) {
  run_ = std::move(header);
  run_.inputs.reserve(1024);
  running_ = true;
}

void Recorder::beginAttempt(Recording header) {
  attempt_ = std::move(header);
  attempt_->inputs.reserve(4096);
}

void Recorder::add(Recording& r, RecordedInput e, const std::string& text) {
  using K = RecordedInput::Kind;
  // The index is into this recording's own texts, so one event may get different ones in the run
  // and the attempt.
  if (e.kind == K::Key || e.kind == K::Click || e.kind == K::Call || e.kind == K::KeyDown ||
      e.kind == K::KeyUp || e.kind == K::PadDown || e.kind == K::PadUp)
    e.text = r.text(text);
  e.frame = r.frames + 1;
  r.inputs.push_back(e);
}

void Recorder::count(Recording& r, int64_t ticks) {
  ++r.frames;
  // A length is stored only when it changes: 10, 10, 12 gives {1, 10}, {3, 12}.
  if (r.lengths.empty() || r.lengths.back().ticks != ticks) r.lengths.push_back({r.frames, ticks});
}

void Recorder::input(RecordedInput e, const std::string& text) {
  if (running_) add(run_, e, text);
  if (attempt_) add(*attempt_, e, text);
}

void Recorder::frame(int64_t ticks) {
  if (running_) count(run_, ticks);
  if (attempt_) count(*attempt_, ticks);
}

Recording Recorder::finishAttempt(std::optional<RecordedOutcome> outcome) {
  // An attempt must be open here; attemptOpen() tells.
  Recording done = std::move(*attempt_);
  attempt_.reset();
  done.outcome = outcome;
  if (outcome) run_.outcome = outcome;
  return done;
}

}  // namespace host
