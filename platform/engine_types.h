#pragma once
#include "platform/type_registry.h"

namespace qf {

// Shape, Collider, Body, Drift, Label, Image, Button, AudioSource.
void registerEngineTypes(TypeRegistry& types);

}  // namespace qf
