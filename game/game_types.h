#pragma once
#include "platform/type_registry.h"

// The engine's own parts and every behaviour of the game, with their scene fields and
// the operations buttons may call.
void registerGameTypes(qf::TypeRegistry& types);
