#pragma once
// Levels 1-5, 6-10, 11-15 and 16-20 are bands 1 to 4; the band of the smaller of the
// selected and the current level; 0 above 20 (no band).
inline int levelBand(int selected, int current) {
  for (int band = 1; band <= 4; ++band)
    if (selected <= band * 5 || current <= band * 5) return band;
  return 0;
}
