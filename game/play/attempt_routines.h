#pragma once
// The timed routines of an attempt: the score timer and the obstacle wave runner.
#include "platform/routine.h"

bool isAttemptRoutine(const qf::Routine& routine);
