#pragma once
// The points (one a second survived) that complete a level.
constexpr int kLevelGoalPoints = 60;
