#pragma once
#include "platform/component.h"

// Marks a wave clone on the field with the level and template child it came from.
class WaveMark : public qf::Cloneable<WaveMark> {
 public:
  int level = 0;
  int templateChild = 0;
};
