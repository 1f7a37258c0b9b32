#!/usr/bin/env bash
# Takes the README's screenshots with the desktop game, headless and on the fixed-step
# clock: docs/screenshots/take.sh [build/quillfen] [OUT_DIR] [SUFFIX]
# Each shot is a scripted --fast run with "screenshot FILE" events.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=${1:-$here/../../build/quillfen}
out=${2:-$here}
suffix=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy

# run NAME SETTINGS_JSON OPTIONS... <<< SCRIPT
run() {
  local name=$1 settings=$2
  shift 2
  printf '%s\n' "$settings" > "$work/$name.json"
  sed "s|@|$out/|g; s|\\.png|$suffix.png|g" > "$work/$name.txt"
  "$game" --fast --settings "$work/$name.json" --script "$work/$name.txt" "$@" > /dev/null
}

progress='{"Quillfen_Level_is_Unlocked_0": 1, "Quillfen_Level_is_Unlocked_1": 1,
 "Quillfen_Level_is_Unlocked_2": 1, "Quillfen_Level_is_Unlocked_3": 1,
 "Quillfen_Level_highestScore_1": 60, "Quillfen_Level_highestScore_2": 60,
 "Quillfen_Level_highestScore_3": 17}'

run menu '{}' <<'S'
3.5 screenshot @menu.png
S
run levels "$progress" <<'S'
4 click PlayButton
4.5 screenshot @levels.png
S
run prompt "$progress" <<'S'
4 click PlayButton
5 click Level8
5.5 screenshot @video-prompt.png
S
run message "$progress" --ads nofill <<'S'
4 click PlayButton
5 click Level8
5.5 click PromptWatch
6 screenshot @message.png
S
run level1 '{}' --level 1 <<'S'
1 screenshot @level1.png
S
run playing '{}' --level 19 --invulnerable <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
14.9 drag 0 -1.83
15 screenshot @playing.png
S
run hit '{}' --level 1 <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
6.95 screenshot @game-over-still.png
7.8 screenshot @game-over-hit.png
S
run letgo '{}' --level 2 <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
4 release
4.9 screenshot @game-over-let-go.png
S
run complete '{}' --level 19 --invulnerable --network none <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
59.6 screenshot @win-moment.png
62 screenshot @level-complete.png
S
run allcomplete '{}' --level 20 --invulnerable --network none <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
62 screenshot @all-levels-complete.png
S
run replay '{}' --level 1 <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
7.8 screenshot @game-over-replay-button.png
8 click ReplayButton
18.4 screenshot @replay-contact.png
S
# The settings panel, walked with the keys (the focus frame shows).
run settings '{}' <<'S'
4 click SettingsButton
4.2 click MusicDown
4.3 click MusicDown
4.4 click SpeedDown
4.5 click SpeedDown
4.6 click SpeedDown
4.7 key down down
4.75 key up down
4.8 key down down
4.85 key up down
5.2 screenshot @settings.png
S
# Levels won at a slower game speed: the best shown with the mark while it beats the
# full-speed one (level 2, and level 3 not yet won); the focus frame on level 2.
run slower '{"Quillfen_Level_is_Unlocked_0": 1, "Quillfen_Level_is_Unlocked_1": 1,
 "Quillfen_Level_is_Unlocked_2": 1, "Quillfen_Level_is_Unlocked_3": 1,
 "Quillfen_Level_highestScore_1": 60, "Quillfen_Level_highestScore_2": 12,
 "Quillfen_Level_slowerHighestScore_2": 60, "Quillfen_Level_slowerHighestScore_3": 31,
 "Quillfen_Level_highestScore_3": 9, "gameSpeed": 70}' <<'S'
4 click PlayButton
4.5 key down right
4.55 key up right
4.6 key down right
4.65 key up right
5 screenshot @levels-slower.png
S
run held '{}' --level 4 --invulnerable <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
2.9 drag 0.4 -2.2
3 screenshot @held.png
S
run danger '{}' --level 8 --invulnerable <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
11.9 drag 0.6 -2.6
12 screenshot @danger.png
S
run pressed '{}' <<'S'
3.5 press 0 0.25 1
3.6 screenshot @pressed.png
S
run dimmed '{}' --level 2 <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
4 release
5.2 screenshot @dimmed.png
S
run tall '{}' --level 19 --invulnerable --window 390x844 <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
11.9 drag 0 -1.83
12 screenshot @tall.png
S
run celebration '{}' --level 7 --invulnerable --network none <<'S'
0.5 press 0 -1.83
0.5 drag 0 -1.83
61.9 screenshot @celebration.png
S
