#pragma once
// Levels 1-5, 6-10, 11-15 and 16-20 are bands 1 to 4 (a level below 1 is in band 1);
// 0 above 20 (no band).
inline int levelBand(int level) {
  for (int band = 1; band <= 4; ++band)
    if (level <= band * 5) return band;
  return 0;
}
