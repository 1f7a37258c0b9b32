/*
 * Recognises an attempt's routines by their dynamic type, so classes derived from either count
 * too.
 */
#include "game/play/attempt_routines.h"

#include "game/choreography/spawning_run.h"
#include "game/play/score_timer.h"

bool isAttemptRoutine(const qf::Routine& routine) {
  return dynamic_cast<const ScoreTimer*>(&routine) || dynamic_cast<const SpawningRun*>(&routine);
}
