// The browser game in Debian's Chromium, driven through playwright-core like a player on a
// phone: real touches on the canvas, the back button, a hidden page, a reload, a browser
// that refuses storage, a screenshot checked pixel by pixel; what crosses an emulated slow
// mobile network before the first frame, the served encodings and caching, the manifest
// and its icons, the service worker and an offline reload, the phone turned sideways, the
// screen wake lock and the game-over buzz, the keyboard and a gamepad, the settings panel,
// less motion, a console quiet without ?log, the loading screen in the game's font, and
// Lighthouse's accessibility, best-practice and SEO audits (mobile preset).
//
// No check here depends on how fast the machine is: a check waits for the state it needs
// (through the page's test hook), each wait bounded only to end a test that fails, and a
// check that something did not happen waits until the game has run frames past the event.
// Speed (load times, frame intervals, Lighthouse's performance category) is measured and
// printed by figures.mjs.
//
// Environment: QUILLFEN_WEB_BUILD (default build-web), CHROMIUM (the browser; default
// the first of chromium, chromium-browser on PATH).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, writeFileSync, readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng } from './png.mjs';
import { FLAGS, NETWORKS, PHONE, auditsBelow, findChromium, firstVisit, lighthouse } from './measure.mjs';
import { startServer } from './server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.resolve(root, process.env.QUILLFEN_WEB_BUILD || 'build-web');

let server, address, browser;

async function openGame(context, query = '') {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('PAGE ERROR ' + e.message));
  await page.goto(address + query);
  await page.evaluate(() => window.quillfen.ready);
  return { page, lines };
}

const state = (page) => page.evaluate(() => window.quillfen.state());
const send = (page, line) => page.evaluate((l) => window.quillfen.send(l), line);

// Level 1 afresh, from wherever the game is.
async function startOver(page) {
  await page.reload();
  await page.evaluate(() => window.quillfen.ready);
  return startLevelOne(page);
}

// How long a wait may take before the test counts as failed: long enough for a small,
// busy machine, since it only ends a test that would otherwise hang.
const PATIENCE = 60000;

async function waitForState(page, what, check, timeout = PATIENCE) {
  const until = Date.now() + timeout;
  let last;
  while (Date.now() < until) {
    last = await state(page);
    if (check(last)) return last;
    await page.waitForTimeout(50);
  }
  assert.fail(`timed out waiting for ${what}; last state: ${JSON.stringify(last)}`);
}

// Waits until `check()` (which may be async) holds.
async function waitFor(page, what, check, timeout = PATIENCE) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    if (await check()) return;
    await page.waitForTimeout(50);
  }
  assert.fail(`timed out waiting for ${what}`);
}

// Waits until the page has drawn `n` more animation frames, each a frame of the game: what
// was sent before has been taken, so a check that something did not happen means it.
const frames = (page, n = 3) => page.evaluate((count) => new Promise((resolve) => {
  let seen = 0;
  const step = () => (++seen >= count ? resolve() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);

// Waits until `seconds` of game time have passed since `since` (a state).
const gameTimePast = (page, since, seconds, what) =>
  waitForState(page, what, (s) => s.time >= since.time + seconds);

async function tapWidget(page, name) {
  const r = await page.evaluate((n) => window.quillfen.widget(n), name);
  assert.ok(r, `no widget named ${name}`);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

async function toMenu(page) {
  return waitForState(page, 'the menu', (s) => s.scene === 'MainScene');
}

// The menu's play button opens the level choice.
async function openLevelChoice(page) {
  await tapWidget(page, 'PlayButton');
  return waitForState(page, 'the level choice', (s) => (s.panels || []).includes('Lockscreen'));
}

async function startLevelOne(page) {
  await toMenu(page);
  await openLevelChoice(page);
  await tapWidget(page, 'Level1');
  return waitForState(page, 'the play scene', (s) => s.scene === 'GamePlay' && s.character);
}

// A finger on the page through the browser's own touch input.
async function finger(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    down: (x, y) => send('touchStart', [{ x, y, id: 1 }]),
    move: (x, y) => send('touchMove', [{ x, y, id: 1 }]),
    up: () => send('touchEnd', []),
  };
}

before(async () => {
  assert.ok(existsSync(path.join(build, 'site/index.html')), `no web build in ${build}/site (run scripts/web-build.sh)`);
  ({ child: server, url: address } = await startServer(build));
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: FLAGS });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill('SIGTERM');
});

describe('the web game on a phone', () => {
  let context, page, lines;

  before(async () => {
    context = await browser.newContext(PHONE);
    // An attempt lasts while the finger holds, whatever comes down the screen; the game's
    // log lines come to the console (?log), for the tests to see.
    ({ page, lines } = await openGame(context, '?invulnerable&log'));
  });
  after(async () => { await context.close(); });

  test('the page loads and the menu follows the splash', async () => {
    const first = await state(page);
    assert.equal(first.scene, 'Splash');
    await toMenu(page);
    const size = await page.evaluate(() => window.quillfen.canvasSize());
    assert.deepEqual(size.px, [780, 1688], 'the canvas is drawn at the device pixel ratio');
    assert.deepEqual(lines.filter((l) => l.startsWith('PAGE ERROR')), []);
  });

  test('the back button does what the game\'s back key does and stays on the page', async () => {
    // The back key closes the level choice, and the game logs "lock".
    const closes = async (back) => {
      await openLevelChoice(page);
      const before = lines.length;
      await back();
      await waitForState(page, 'the level choice closed', (s) => !(s.panels || []).includes('Lockscreen'));
      await waitFor(page, 'the "lock" line', () => lines.slice(before).includes('lock'));
    };
    await closes(() => page.goBack());
    assert.equal(new URL(page.url()).origin + '/', address);
    // And again: the page keeps catching it.
    await closes(() => page.goBack());
    assert.equal(new URL(page.url()).origin + '/', address);
    // Escape is the back key too.
    await closes(() => page.keyboard.press('Escape'));
  });

  test('a tap on the level 1 button starts level 1', async () => {
    const s = await startLevelOne(page);
    assert.equal(s.score, 0);
    assert.match(s.labels.levelText, /1/);
  });

  test('a touch drag on the character makes the score rise, the play scene is drawn', async () => {
    const s0 = await state(page);
    const [x, y] = s0.character.position;
    const at = await page.evaluate(([wx, wy]) => window.quillfen.worldToPage(wx, wy), [x, y]);
    const touch = await finger(page);
    await touch.down(at.x, at.y);
    for (let k = 1; k <= 10; ++k) {
      await touch.move(at.x + k * 3, at.y - k);
      await page.waitForTimeout(30);
    }
    const s1 = await waitForState(page, 'the attempt', (s) => s.running && s.score >= 1, 10000);
    const moved = s1.character.position[0] - x;
    assert.ok(moved > 0.1, `the character follows the finger (moved ${moved})`);
    const s2 = await waitForState(page, 'a rising score', (s) => s.score > s1.score, 5000);
    assert.ok(s2.running);

    // The screenshot: the picture inside the taller window, its background filling the
    // screen above and below it; the character in its colour where it is.
    const png = await page.screenshot();
    writeFileSync(path.join(build, 'web-test-play.png'), png);
    const shot = decodePng(png);
    assert.equal(shot.width, 780);
    const box = await page.evaluate(() => window.quillfen.worldToPage(-2.8, 5));  // picture's top left
    assert.ok(box.y > 10, 'the picture is letterboxed inside the taller window');
    for (const y of [4, 1688 - 4]) {
      const [r, g, b] = shot.at(390, y);
      assert.ok(r + g + b > 30, `no black bar: the background fills the screen at y ${y}, got ${[r, g, b]}`);
    }
    const c = s2.character.position;
    const body = await page.evaluate(([wx, wy]) => window.quillfen.worldToPage(wx, wy), [c[0] - 0.16, c[1] - 0.05]);
    const [r, g, b] = shot.at(body.x * 2, body.y * 2);
    assert.ok(r > 220 && g > 190 && b < 150, `the character's yellow at its place, got ${[r, g, b]}`);
    // The play field has more than one colour (the background is drawn, not left black).
    const samples = new Set();
    for (let k = 0; k < 10; ++k) samples.add(shot.at(40 + k * 70, box.y * 2 + 200 + k * 100).join(','));
    assert.ok(samples.size >= 3, `the play field shows its picture: ${[...samples]}`);

    await touch.up();
    // The field is held still a moment, then the popup comes in over it.
    const s3 = await waitForState(page, 'the game over', (s) => !s.running && s.popups.includes('GameOverPopUp'));
    const best = s3.settings.Quillfen_Level_highestScore_1;
    assert.ok(best >= s2.score, `the best score is kept (${best})`);
  });

  test('the best score survives a reload', async () => {
    // An attempt of its own: held for five seconds of game time, then let go.
    const s0 = await startOver(page);
    const [x, y] = s0.character.position;
    await send(page, `press ${x} ${y}`);
    await send(page, `drag ${x + 0.2} ${y}`);
    await waitForState(page, 'the attempt', (s) => s.running && s.score >= 1);
    await page.evaluate(() => window.quillfen.advance(5));
    await send(page, 'release');
    const over = await waitForState(page, 'the game over', (s) => !s.running && s.popups.includes('GameOverPopUp'));
    const best = over.settings.Quillfen_Level_highestScore_1;
    assert.ok(best >= over.score && over.score >= 5, `a best of at least 5 is kept (score ${over.score}, best ${best})`);
    await page.reload();
    await page.evaluate(() => window.quillfen.ready);
    const s = await state(page);
    assert.equal(s.settings.Quillfen_Level_highestScore_1, best);
  });

  test('a hidden page pauses the attempt and the game goes on without a jump', async () => {
    await startLevelOne(page);
    const s0 = await state(page);
    const at = await page.evaluate(([wx, wy]) => window.quillfen.worldToPage(wx, wy), s0.character.position);
    const touch = await finger(page);
    await touch.down(at.x, at.y);
    await touch.move(at.x + 20, at.y);
    const x0 = s0.character.position[0];
    await waitForState(page, 'the attempt', (s) => s.running && s.character.position[0] > x0);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const paused = await state(page);
    assert.ok(paused.popups.includes('PausePanel'), `the pause panel opens: ${paused.popups}`);
    await page.waitForTimeout(1500);  // hidden for a while of real time
    await setHidden(false);
    // Frames after the return, so the time the game gives them is in what follows.
    await frames(page);
    const back = await state(page);
    // Hidden for 1.5 s: only the moments around it are game time.
    assert.ok(back.time > paused.time, `the game runs again (${paused.time} -> ${back.time})`);
    assert.ok(back.time - paused.time < 1.0, `the time of the hidden page is not played (${paused.time} -> ${back.time})`);
    assert.equal(back.score, paused.score, 'the paused attempt does not score');
    // However long the panel stays open, the waves stand where they were.
    await page.evaluate(() => window.quillfen.advance(2));
    const later = await state(page);
    assert.ok(later.clones.length > 0, 'the waves are on the field');
    assert.deepEqual(later.clones, back.clones, 'the waves stand still while paused');
    await touch.up();
  });

  test('a cancelled pointer is a release: the attempt ends', async () => {
    const s0 = await startOver(page);
    await page.evaluate(() => {
      window.lastPointer = null;
      document.getElementById('game').addEventListener('pointerdown', (e) => { window.lastPointer = e.pointerId; });
    });
    const at = await page.evaluate(([wx, wy]) => window.quillfen.worldToPage(wx, wy), s0.character.position);
    const touch = await finger(page);
    await touch.down(at.x, at.y);
    await touch.move(at.x + 2, at.y);
    await waitForState(page, 'the attempt', (s) => s.running);
    await page.evaluate(() => {
      document.getElementById('game').dispatchEvent(new PointerEvent('pointercancel', { pointerId: window.lastPointer, bubbles: true }));
    });
    const s1 = await waitForState(page, 'the game over', (s) => !s.running && s.popups.includes('GameOverPopUp'));
    await touch.up();
  });

  test('a second finger taps pause while the first holds the character', async () => {
    const s0 = await startOver(page);
    const at = await page.evaluate(([wx, wy]) => window.quillfen.worldToPage(wx, wy), s0.character.position);
    const pause = await page.evaluate(() => window.quillfen.widget('PauseButton'));
    const px = pause.x + pause.width / 2, py = pause.y + pause.height / 2;
    const cdp = await page.context().newCDPSession(page);
    const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    const holding = { x: at.x + 2, y: at.y, id: 1 };
    await send('touchStart', [{ x: at.x, y: at.y, id: 1 }]);
    await send('touchMove', [holding]);
    const s1 = await waitForState(page, 'the attempt', (s) => s.running && s.score >= 1);
    // touchStart and touchMove list every finger that is down; touchEnd ends the ones listed.
    await send('touchStart', [holding, { x: px, y: py, id: 2 }]);
    await send('touchEnd', [{ x: px, y: py, id: 2 }]);
    const s2 = await waitForState(page, 'the pause panel', (s) => s.popups.includes('PausePanel'));
    assert.ok(!s2.popups.includes('GameOverPopUp'), `the pause ended nothing: ${s2.popups}`);
    assert.ok(s2.score >= s1.score);
    await send('touchEnd', []);
    await frames(page);
    const s3 = await state(page);
    assert.deepEqual(s3.popups, ['PausePanel'], 'the holding finger\'s release under the panel ends nothing');
  });

  test('the page offers the simulator\'s script events', async () => {
    const answer = await page.evaluate(() => window.quillfen.send('state'));
    assert.equal(JSON.parse(answer).scene, 'GamePlay');
    assert.equal(await page.evaluate(() => window.quillfen.send('back')), '');
    const refused = await page.evaluate(() => {
      try { window.quillfen.send('jump 3'); return null; } catch (e) { return e.message; }
    });
    assert.ok(refused && refused.length > 0, 'a bad line is refused with a reason');
    // A whole attempt from script events.
    const s0 = await startOver(page);
    const [x, y] = s0.character.position;
    await send(page, `press ${x} ${y}`);
    await send(page, `drag ${x + 0.5} ${y}`);
    const held = await waitForState(page, 'the scripted attempt', (s) => s.running && s.character.position[0] > x + 0.4);
    assert.ok(held.running);
    await send(page, 'release');
    await waitForState(page, 'the scripted release', (s) => !s.running);
  });
});

describe('readable on a phone', () => {
  let context;
  before(async () => { context = await browser.newContext(PHONE); });
  after(async () => { await context.close(); });

  test('a popup\'s message is at least 16 CSS px on a 390 px phone and stays inside the popup', async () => {
    const { page } = await openGame(context, '?ads=nofill');
    await toMenu(page);
    await openLevelChoice(page);
    await tapWidget(page, 'Level5');  // locked: the prompt asks first, and there is no video to show
    const asked = await waitForState(page, 'the prompt', (s) => s.popups.includes('VideoPrompt'));
    await gameTimePast(page, asked, 0.55, 'the prompt\'s press delay');
    await tapWidget(page, 'PromptWatch');
    const shown = await waitForState(page, 'the message', (s) => s.popups.includes('PopUp'));
    // The popup has come in: its entrance takes 0.2 s of game time; then a frame drawn.
    await gameTimePast(page, shown, 0.25, 'the popup\'s entrance');
    await frames(page, 2);
    const text = await page.evaluate(() => window.quillfen.text('PopUpText'));
    const box = await page.evaluate(() => window.quillfen.widget('PopUpText'));
    const panel = await page.evaluate(() => window.quillfen.widget('PopUp'));
    assert.ok(text, 'the message is drawn');
    assert.ok(text.size >= 16, `the message is ${text.size.toFixed(1)} CSS px`);
    assert.ok(!text.shortened && text.lines.length >= 2, `wrapped whole: ${JSON.stringify(text.lines)}`);
    assert.ok(text.width <= box.width + 0.5, `${text.width} wide in ${box.width}`);
    assert.ok(text.height <= box.height + 0.5, `${text.height} high in ${box.height}`);
    // On the screen: the message's white letters inside the panel, none beside it.
    const shot = decodePng(await page.screenshot());
    const ratio = shot.width / 390;
    let inside = 0, beside = 0;
    for (let y = Math.round(box.y * ratio); y < (box.y + box.height) * ratio; y += 2) {
      for (let x = 0; x < shot.width; ++x) {
        const [r, g, b] = shot.at(x, y);
        if (r < 235 || g < 235 || b < 235) continue;
        if (x >= (panel.x + 6) * ratio && x < (panel.x + panel.width - 6) * ratio) ++inside;
        else ++beside;
      }
    }
    assert.ok(inside > 100, `the message shows (${inside} white pixels)`);
    assert.equal(beside, 0, 'nothing of it beside the panel');
    await page.close();
  });

  test('the longest title fits its popup, and the game over says why', async () => {
    const { page } = await openGame(context, '?level=19&invulnerable');
    const [x, y] = (await state(page)).character.position;
    await send(page, `press ${x} ${y}`);
    await send(page, `drag ${x} ${y}`);
    await page.evaluate(() => window.quillfen.advance(61));
    // A moment after the 60th point the interstitial shows; its close completes the level.
    if ((await state(page)).ad) await send(page, 'ad close');
    await page.evaluate(() => window.quillfen.advance(0.5));
    const done = await state(page);
    assert.ok(done.popups.includes('LevelCompletePopUp'), JSON.stringify(done));
    const title = await page.evaluate(() => window.quillfen.text('LevelCompleteText'));
    const box = await page.evaluate(() => window.quillfen.widget('LevelCompleteText'));
    assert.deepEqual(title.lines, ['LEVEL 19 completed']);
    assert.ok(!title.shortened && title.width <= box.width - 2 * 20 * (box.width / 360) + 0.5,
              `${title.width} wide in ${box.width} less its margins`);
    assert.ok(title.size >= 16, `${title.size} CSS px`);

    await page.evaluate(() => window.quillfen.send('call Controllers.play'));
    await waitForState(page, 'the restart', (s) => s.running && s.popups.length === 0);
    const [x2, y2] = (await state(page)).character.position;
    await send(page, `press ${x2} ${y2}`);
    await send(page, 'release');
    await waitForState(page, 'the game over', (s) => s.popups.includes('GameOverPopUp'));
    await page.waitForFunction(() => window.quillfen.text('GameOverReason'), null, { timeout: PATIENCE });
    const why = await page.evaluate(() => window.quillfen.text('GameOverReason'));
    assert.deepEqual(why && why.lines, ['LET GO']);
    await page.close();
  });
});

describe('sound', () => {
  test('starts with the first touch, and the sound switch still rules', async () => {
    const context = await browser.newContext(PHONE);
    const { page } = await openGame(context);
    await toMenu(page);
    const sounds = () => page.evaluate(() => window.quillfen.sounds());
    const music = (list) => list.filter((s) => s.clip.startsWith('music_'));
    assert.equal(await page.evaluate(() => window.quillfen.audioRunning()), false, 'silent before a gesture');
    const waiting = music(await sounds());
    assert.equal(waiting.length, 1, 'the menu music waits for the first touch');
    assert.equal(waiting[0].sounding, false);

    // The worker renders the menu music first; once it has, the first tap brings it (how
    // soon is a figure: figures.mjs).
    await page.waitForFunction(() => window.quillfen.clipsReady().includes('music_menu'), null, { timeout: PATIENCE });
    const bg = await page.evaluate(() => window.quillfen.widget('Background'));
    await page.touchscreen.tap(bg.x + 20, bg.y + bg.height - 20);
    await page.waitForFunction(() => window.quillfen.sounds().some((s) => s.clip === 'music_menu' && s.sounding),
                               null, { timeout: PATIENCE });
    assert.equal(await page.evaluate(() => window.quillfen.audioRunning()), true);

    await tapWidget(page, 'SoundButton');  // sound off
    await waitForState(page, 'the sound switch off', (s) => s.settings.sound === 1);
    await waitFor(page, 'the music to stop', async () => music(await sounds()).length === 0);

    // After a reload the switch is still off: the first touch starts the sound, and no music.
    await page.reload();
    await page.evaluate(() => window.quillfen.ready);
    await toMenu(page);
    await page.touchscreen.tap(bg.x + 20, bg.y + bg.height - 20);
    await page.waitForFunction(() => window.quillfen.audioRunning(), null, { timeout: PATIENCE });
    await frames(page);
    assert.deepEqual(music(await sounds()), []);
    await context.close();
  });
});

describe('ads on the page', () => {
  test('a showing video takes the pointer until the back key closes it', async () => {
    const context = await browser.newContext(PHONE);
    const { page } = await openGame(context, '?ad-latency=0.1');
    await toMenu(page);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('game')).touchAction), 'none');
    await openLevelChoice(page);
    await tapWidget(page, 'Level2');  // locked: it offers the rewarded video
    const asked = await waitForState(page, 'the prompt', (s) => s.popups.includes('VideoPrompt'));
    await gameTimePast(page, asked, 0.55, 'the prompt\'s press delay');
    await tapWidget(page, 'PromptWatch');
    await waitForState(page, 'the video', (s) => s.ad === 'rewarded');
    // A tap where level 1 is lands on the card, not on the button under it.
    await tapWidget(page, 'Level1');
    await frames(page);
    const covered = await state(page);
    assert.equal(covered.scene, 'MainScene');
    assert.equal(covered.ad, 'rewarded');
    await page.goBack();
    const closed = await waitForState(page, 'the video closed', (s) => s.ad === null);
    assert.equal(closed.settings.Quillfen_Level_is_Unlocked_1 ?? 0, 0, 'closed early, it pays nothing');
    await tapWidget(page, 'Level1');
    await waitForState(page, 'level 1 after the ad', (s) => s.scene === 'GamePlay');
    await context.close();
  });
});

describe('leaving and linking out', () => {
  test('the store page opens in a new tab', async () => {
    const context = await browser.newContext(PHONE);
    await context.route(/^https:/, (route) => route.fulfill({ status: 200, body: 'store' }));
    const { page } = await openGame(context);
    await toMenu(page);
    const popup = page.waitForEvent('popup', { timeout: PATIENCE });
    await tapWidget(page, 'RateButton');
    const tab = await popup;
    // The new tab may not have committed its address when the popup event comes.
    await tab.waitForURL(/^https:/, { timeout: PATIENCE }).catch(() => {});
    assert.match(tab.url(), /^https:\/\/[^/]+\/store\/apps\/details\?id=/);
    assert.equal(new URL(page.url()).origin + '/', address, 'the game stays where it was');
    await context.close();
  });

  test('back on the menu quits the game, which leaves the page', async () => {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.goto('about:blank');
    await page.goto(address);
    await page.evaluate(() => window.quillfen.ready);
    await toMenu(page);
    const bg = await page.evaluate(() => window.quillfen.widget('Background'));
    await page.touchscreen.tap(bg.x + 20, bg.y + bg.height - 20);  // the first touch arms the back button
    await page.goBack();
    await page.waitForURL('about:blank', { timeout: PATIENCE });
    // The same after a reload, which keeps the page's history entries.
    await page.goForward();
    await page.evaluate(() => window.quillfen.ready);
    await toMenu(page);
    await page.touchscreen.tap(bg.x + 20, bg.y + bg.height - 20);
    await page.reload();
    await page.evaluate(() => window.quillfen.ready);
    await toMenu(page);
    await page.touchscreen.tap(bg.x + 20, bg.y + bg.height - 20);
    await page.goBack();
    await page.waitForURL('about:blank', { timeout: PATIENCE });
    await context.close();
  });
});

describe('quiet by default', () => {
  test('the game\'s log lines reach the console only with ?log; warnings always do', async () => {
    for (const query of ['?level=x', '?level=x&log']) {
      const context = await browser.newContext(PHONE);
      const { page, lines } = await openGame(context, query);
      await toMenu(page);
      await frames(page);
      const refused = lines.filter((l) => l.startsWith("the page's option 'level'"));
      assert.equal(refused.length, 1, `the refusal is a warning, shown: ${lines.join(' | ')}`);
      // The menu logs " if..." as it starts (the sound switch).
      assert.equal(lines.includes(' if...'), query.endsWith('log'), `${query}: ${lines.join(' | ')}`);
      await context.close();
    }
  });
});

describe('the loading screen', () => {
  test('is set in the game\'s font, with its title as the splash has it', async () => {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    // The game's code held back: the loading screen stays.
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route(/quillfen-core\.[0-9a-f]+\.wasm$/, async (route) => { await held; await route.continue(); });
    await page.goto(address);
    await page.waitForFunction(() => document.fonts && document.fonts.check('700 20px QuillfenSans'), null, { timeout: PATIENCE });
    const look = await page.evaluate(() => {
      const title = document.querySelector('#loading h1');
      const style = getComputedStyle(title);
      return { text: title.textContent, family: style.fontFamily, colour: style.color,
               status: document.getElementById('status').textContent,
               statusFamily: getComputedStyle(document.getElementById('status')).fontFamily };
    });
    assert.equal(look.text, 'QUILLFEN');
    assert.match(look.family, /^QuillfenSans/);
    assert.match(look.statusFamily, /^QuillfenSans/);
    assert.equal(look.colour, 'rgb(255, 224, 102)');
    assert.equal(look.status, look.status.toUpperCase());
    release();
    await page.evaluate(() => window.quillfen.ready);
    await context.close();
  });
});

describe('the page\'s address', () => {
  test('a crafted value is refused with a console line and the game starts without it', async () => {
    const context = await browser.newContext(PHONE);
    const { page, lines } = await openGame(context, '?level=3%0A--assets%0A/nowhere&ads=nofill');
    const s = await waitForState(page, 'the menu', (st) => st.scene === 'MainScene');
    assert.equal(s.scene, 'MainScene', 'the level option was refused, so the game opens on the menu');
    const refusals = lines.filter((l) => l.startsWith("the page's option 'level'"));
    assert.equal(refusals.length, 1, `one console line: ${lines.join(' | ')}`);
    assert.ok(!refusals[0].includes('\n'));
    assert.deepEqual(lines.filter((l) => l.startsWith('PAGE ERROR')), []);
    await context.close();
  });
});

describe('a browser that refuses storage', () => {
  test('the game plays on with one log line and keeps its settings in memory', async () => {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The user denied storage', 'SecurityError'); },
      });
    });
    const { page, lines } = await openGame(context);
    const s = await startLevelOne(page);
    assert.equal(s.scene, 'GamePlay');
    const refusals = lines.filter((l) => l.startsWith('settings:'));
    assert.equal(refusals.length, 1, `one line: ${refusals}`);
    assert.match(refusals[0], /SecurityError/);
    assert.deepEqual(lines.filter((l) => l.startsWith('PAGE ERROR')), []);
    await context.close();
  });
});

// Two tabs of the game share the site's storage: what one saves, the other takes at once
// (the storage event) and keeps when it saves its own change.
describe('two tabs of the game', () => {
  test('each keeps the other\'s progress: the won level, its best and the sound switch', async () => {
    const context = await browser.newContext(PHONE);
    const menu = await openGame(context);
    await toMenu(menu.page);
    const play = await openGame(context, '?level=1&invulnerable');
    const [x, y] = (await state(play.page)).character.position;
    await send(play.page, `press ${x} ${y}`);
    await send(play.page, `drag ${x} ${y}`);
    await play.page.evaluate(() => window.quillfen.advance(61));
    if ((await state(play.page)).ad) await send(play.page, 'ad close');
    await play.page.evaluate(() => window.quillfen.advance(0.5));
    const won = (await state(play.page)).settings;
    const best = won.Quillfen_Level_highestScore_1;
    assert.ok(best >= 60, JSON.stringify(won));
    assert.equal(won.Quillfen_Level_is_Unlocked_1, 1);

    // The menu tab, open all along, sees the win and keeps it when it switches the sound off.
    await waitForState(menu.page, 'the other tab\'s win', (s) => s.settings.Quillfen_Level_highestScore_1 === best);
    await send(menu.page, 'call UIManager.soundManager');
    await waitForState(menu.page, 'the sound off', (s) => s.settings.sound === 1);
    const stored = JSON.parse(await menu.page.evaluate(() => localStorage.getItem('quillfen.settings')));
    assert.equal(stored.Quillfen_Level_highestScore_1, best, JSON.stringify(stored));
    assert.equal(stored.Quillfen_Level_is_Unlocked_1, 1);
    assert.equal(stored.sound, 1);
    await waitForState(play.page, 'the other tab\'s sound switch', (s) => s.settings.sound === 1);
    for (const tab of [menu, play])
      assert.deepEqual(tab.lines.filter((l) => l.startsWith('PAGE ERROR') || l.startsWith('settings:')), []);
    await context.close();
  });
});

describe('sharing with a share sheet', () => {
  test('the sheet takes the text; a refused sheet falls back to the clipboard and says so', async () => {
    const context = await browser.newContext(PHONE);
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: address });
    await context.addInitScript(() => {
      window.sheets = [];
      navigator.share = (data) => {
        window.sheets.push(data);
        return window.refuseSheet ? Promise.reject(new DOMException('no', 'NotAllowedError')) : Promise.resolve();
      };
    });
    const { page } = await openGame(context);
    await toMenu(page);
    await tapWidget(page, 'ShareButton');
    await page.waitForFunction(() => window.sheets.length === 1, null, { timeout: PATIENCE });
    const sheet = await page.evaluate(() => window.sheets[0]);
    assert.ok(sheet.text.length > 0 && sheet.title.length > 0, JSON.stringify(sheet));
    // The page recommends itself: its own address, without the options it was opened with.
    assert.ok(sheet.text.endsWith('\n' + address), `the page's address ends the text: ${JSON.stringify(sheet.text)}`);
    assert.equal(await page.evaluate(() => window.quillfen.shared.copied.length), 0);

    await page.evaluate(() => { window.refuseSheet = true; });
    await tapWidget(page, 'ShareButton');
    await page.waitForFunction(() => window.quillfen.shared.copied.length === 1, null, { timeout: PATIENCE });
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), sheet.text);
    await context.close();
  });
});

describe('sharing without a share sheet', () => {
  test('the text goes to the clipboard', async () => {
    const context = await browser.newContext(PHONE);
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: address });
    const { page } = await openGame(context);
    await page.evaluate(() => { delete Navigator.prototype.share; });
    await toMenu(page);
    const pill = await page.evaluate(() => window.quillfen.worldToPage(-1.74, -3.65));
    const before = decodePng(await page.screenshot()).at(pill.x * 2, pill.y * 2);
    await tapWidget(page, 'ShareButton');
    await page.waitForFunction(() => window.quillfen.shared.copied.length > 0, null, { timeout: PATIENCE });
    const copied = await page.evaluate(() => window.quillfen.shared.copied[0]);
    assert.ok(copied.endsWith('\n' + address), `the page's address ends the text: ${JSON.stringify(copied)}`);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), copied);
    // The confirmation: the dark pill near the bottom of the picture, over the menu, in the
    // frames drawn after the copy (it shows for two seconds of game time).
    await frames(page, 2);
    const [r, g, b] = decodePng(await page.screenshot()).at(pill.x * 2, pill.y * 2);
    assert.ok(r < 60 && g < 60 && b < 80 && b > r, `the confirmation shows, got ${[r, g, b]}`);
    assert.notDeepEqual([r, g, b], before, 'the menu there looks otherwise');
    await context.close();
  });
});

// The bytes of a response as they cross the wire (no decoding), and its headers.
function rawGet(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      let bytes = 0;
      res.on('data', (chunk) => { bytes += chunk.length; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, bytes }));
    }).on('error', reject);
  });
}
const siteFiles = () => JSON.parse(readFileSync(path.join(build, 'site/index.html'), 'utf8')
  .match(/<script id="files" type="application\/json">(.*?)<\/script>/)[1]);

describe('on a slow mobile network', () => {
  // How soon the first frame comes is a figure (figures.mjs); what crosses the wire is not.
  test('at most 350 KB cross the wire before the first frame, compressed', async () => {
    const visit = await firstVisit(browser, address, NETWORKS.slow);
    try {
      console.log(`# first visit, ${NETWORKS.slow.label}: ${(visit.bytes / 1024).toFixed(0)} KB before the first frame`);
      assert.ok(visit.bytes <= 350 * 1024, `${(visit.bytes / 1024).toFixed(0)} KB before the first frame: ` +
                visit.files.map((f) => `${new URL(f.url).pathname} ${f.bytes}`).join(', '));
      const wasm = visit.files.find((f) => f.url.endsWith('.wasm'));
      assert.ok(wasm, 'the wasm came before the first frame');
      assert.equal(wasm.headers['content-encoding'], 'br');
      assert.equal(wasm.headers['content-type'], 'application/wasm');
      assert.match(wasm.headers['cache-control'], /max-age=31536000/);
      assert.match(wasm.headers.vary, /Accept-Encoding/);
      assert.ok(!visit.files.some((f) => /\.(wav|ttf)$/.test(f.url)), 'no recording and no whole font');
      // The loading screen is gone once the game draws.
      await visit.page.waitForSelector('#loading', { state: 'detached', timeout: PATIENCE });
    } finally {
      await visit.context.close();
    }
  });

  test('the server: encodings by what the browser takes, caching by name', async () => {
    const { names } = siteFiles();
    const wasm = address + names['quillfen-core.wasm'];
    const br = await rawGet(wasm, { 'accept-encoding': 'gzip, br' });
    const gz = await rawGet(wasm, { 'accept-encoding': 'gzip' });
    const plain = await rawGet(wasm);
    assert.equal(br.headers['content-encoding'], 'br');
    assert.equal(gz.headers['content-encoding'], 'gzip');
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.ok(br.bytes < gz.bytes && gz.bytes < plain.bytes, `${br.bytes} < ${gz.bytes} < ${plain.bytes}`);
    for (const page of ['', 'sw.js']) {
      const r = await rawGet(address + page, { 'accept-encoding': 'br' });
      assert.equal(r.status, 200);
      assert.equal(r.headers['cache-control'], 'no-cache', `${page || 'the page'} is asked again every time`);
      assert.equal(r.headers['content-encoding'], 'br');
    }
    assert.equal((await rawGet(address + names['quillfen-core.wasm'] + '.br')).status, 404, 'no compressed copy by its own name');
    // All the sound the game makes crosses the wire in at most 150 KB.
    let sound = 0;
    for (const f of ['audio-worker.js', 'quillfen-synth.js', 'quillfen-synth.wasm', 'audio/clips.json'])
      sound += (await rawGet(address + names[f], { 'accept-encoding': 'br' })).bytes;
    console.log(`# all the sound: ${(sound / 1024).toFixed(0)} KB on the wire`);
    assert.ok(sound <= 150 * 1024, `${sound} bytes of sound`);
  });
});

describe('installable and offline', () => {
  test('the manifest names the game, its colours and its icons', async () => {
    const context = await browser.newContext(PHONE);
    const { page } = await openGame(context);
    const href = await page.evaluate(() => document.querySelector('link[rel=manifest]').href);
    const manifest = await (await fetch(href)).json();
    assert.equal(manifest.name, 'Quillfen');
    assert.equal(manifest.short_name, 'Quillfen');
    assert.ok(['standalone', 'fullscreen'].includes(manifest.display));
    assert.equal(manifest.orientation, 'portrait');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
    const wanted = [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']];
    for (const [sizes, purpose] of wanted) {
      const icon = manifest.icons.find((i) => i.sizes === sizes && i.purpose === purpose);
      assert.ok(icon, `an icon ${sizes} ${purpose}`);
      const png = decodePng(Buffer.from(await (await fetch(new URL(icon.src, href))).arrayBuffer()));
      assert.equal(`${png.width}x${png.height}`, sizes);
      // The character's yellow in the middle; in the corner the night sky behind a maskable
      // icon, nothing behind the others.
      const [r, g, b] = png.at(png.width / 2, png.height * 0.6);
      assert.ok(r > 200 && g > 180 && b < 140, `the character at the icon's centre, got ${[r, g, b]}`);
      const [cr, cg, cb, ca] = png.at(2, 2);
      if (purpose === 'maskable')
        assert.ok(cb > cr && cr < 40 && ca === 255, `the background in the corner, got ${[cr, cg, cb, ca]}`);
      else
        assert.equal(ca, 0, `a clear corner, got ${[cr, cg, cb, ca]}`);
    }
    await context.close();
  });

  test('after one visit the service worker serves the game with the network off', async () => {
    const context = await browser.newContext(PHONE);
    // A cache of an older version, which the new one removes.
    await context.addInitScript(() => { if (window.caches) caches.open('quillfen-old-version'); });
    const { page } = await openGame(context);
    await toMenu(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: PATIENCE });
    const caches = await page.evaluate(() => caches.keys());
    assert.equal(caches.length, 1, `one cache, this version's: ${caches}`);
    assert.match(caches[0], /^quillfen-[0-9a-f]{12}$/);
    await context.setOffline(true);
    await page.reload();
    await page.evaluate(() => window.quillfen.ready);
    await toMenu(page);
    await page.waitForFunction(() => window.quillfen.clipsReady().includes('music_menu'), null, { timeout: PATIENCE });
    const s = await startLevelOne(page);
    assert.equal(s.scene, 'GamePlay');
    await context.close();
  });
});

describe('a phone\'s screen', () => {
  test('turned sideways: the turn screen, and a live attempt pauses', async () => {
    const context = await browser.newContext(PHONE);
    const { page } = await openGame(context, '?level=1&invulnerable');
    const [x, y] = (await state(page)).character.position;
    await send(page, `press ${x} ${y}`);
    await send(page, `drag ${x + 0.3} ${y}`);
    // Under way once a frame has moved the character (only then is there an attempt to pause).
    await waitForState(page, 'the attempt', (s) => s.running && s.character.position[0] > x + 0.1);
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction(() => window.quillfen.screen().turned, null, { timeout: PATIENCE });
    assert.equal(await page.isVisible('#turn'), true, 'the turn screen shows');
    assert.match(await page.textContent('#turn'), /turn your phone/i);
    const paused = await state(page);
    assert.ok(paused.popups.includes('PausePanel'), `the attempt pauses: ${paused.popups}`);
    await page.setViewportSize(PHONE.viewport);
    await page.waitForFunction(() => !window.quillfen.screen().turned, null, { timeout: PATIENCE });
    assert.equal(await page.isVisible('#turn'), false);
    await context.close();
  });

  test('the screen stays awake during an attempt; a game over buzzes', async () => {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(() => {
      window.wakeLocks = { taken: 0, released: 0 };
      window.buzzes = [];
      navigator.vibrate = (pattern) => { window.buzzes.push(pattern); return true; };
      Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
        request: () => {
          window.wakeLocks.taken += 1;
          const sentinel = new EventTarget();
          sentinel.released = false;
          sentinel.release = () => {
            if (!sentinel.released) { sentinel.released = true; window.wakeLocks.released += 1; sentinel.dispatchEvent(new Event('release')); }
            return Promise.resolve();
          };
          return Promise.resolve(sentinel);
        },
      } });
    });
    const { page } = await openGame(context, '?level=1');
    const locks = () => page.evaluate(() => ({ ...window.wakeLocks, held: window.quillfen.screen().wakeLockHeld }));
    await frames(page);
    assert.deepEqual(await locks(), { taken: 0, released: 0, held: false }, 'no lock before the first drag');
    const [x, y] = (await state(page)).character.position;
    await send(page, `press ${x} ${y}`);
    await send(page, `drag ${x + 0.3} ${y}`);
    await waitForState(page, 'the attempt', (s) => s.running);
    await page.waitForFunction(() => window.quillfen.screen().wakeLockHeld, null, { timeout: PATIENCE });
    assert.equal((await locks()).taken, 1);
    await send(page, 'release');
    await waitForState(page, 'the game over', (s) => !s.running && s.popups.includes('GameOverPopUp'));
    await page.waitForFunction(() => !window.quillfen.screen().wakeLockHeld, null, { timeout: PATIENCE });
    assert.deepEqual(await locks(), { taken: 1, released: 1, held: false }, 'released at the game over');
    assert.deepEqual(await page.evaluate(() => window.buzzes), [[45]], 'one buzz at the game over, a let-go\'s');
    await context.close();
  });

  test('less motion: the browser\'s wish reaches the game and stills the turn screen, unless the player said otherwise', async () => {
    const phoneStill = (context) => context.newPage().then(async (page) => {
      await page.goto(address);
      await page.evaluate(() => window.quillfen.ready);
      await frames(page);
      return page;
    });
    const animation = (page) => page.evaluate(() => getComputedStyle(document.querySelector('#turn .phone')).animationName);
    for (const [wish, stored, still] of [['reduce', null, true], ['no-preference', null, false],
                                         ['reduce', 0, false], ['no-preference', 1, true]]) {
      const context = await browser.newContext({ ...PHONE, reducedMotion: wish });
      if (stored !== null)
        await context.addInitScript((v) => localStorage.setItem('quillfen.settings', JSON.stringify({ reducedMotion: v })), stored);
      const page = await phoneStill(context);
      const label = `${wish}, the setting ${stored}`;
      await page.waitForFunction((want) => window.quillfen.reducedMotion() === want, still, { timeout: PATIENCE });
      assert.equal(await animation(page) === 'none', still, label);
      await context.close();
    }
  });
});

describe('keys, gamepads and settings in the browser', () => {
  test('the keyboard and a gamepad hold the character, steer it and walk the menus', async () => {
    const context = await browser.newContext(PHONE);
    // A gamepad of the standard layout that the test presses.
    await context.addInitScript(() => {
      window.pad = { connected: true, axes: [0, 0, 0, 0],
                     buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      navigator.getGamepads = () => [window.pad];
    });
    const { page, lines } = await openGame(context);
    await toMenu(page);
    // Enter presses the play button; the arrows walk the level select; Enter starts a level.
    await page.keyboard.press('Enter');
    await waitForState(page, 'the level choice', (s) => (s.panels || []).includes('Lockscreen'));
    await waitForState(page, 'the focus on the first level', (s) => s.focus === 'Level1');
    await page.keyboard.press('ArrowRight');
    await waitForState(page, 'the focus one to the right', (s) => s.focus === 'Level2');
    await page.keyboard.press('ArrowLeft');
    await waitForState(page, 'the focus back', (s) => s.focus === 'Level1');
    await page.keyboard.press('Enter');
    const s0 = await waitForState(page, 'level 1', (s) => s.scene === 'GamePlay' && s.character);
    // Z holds the character, the right arrow steers it, letting go of Z is a release.
    await page.keyboard.down('z');
    await page.keyboard.down('ArrowRight');
    await waitForState(page, 'the character steered right', (s) => s.running && s.character.position[0] > s0.character.position[0] + 1);
    await page.keyboard.up('ArrowRight');
    await page.keyboard.up('z');
    await waitForState(page, 'the game over', (s) => s.popups.includes('GameOverPopUp'));
    // The pad's A on the popup restarts the level.
    const press = (i, down) => page.evaluate(([k, d]) => { window.pad.buttons[k] = { pressed: d, value: d ? 1 : 0 }; }, [i, down]);
    await waitForState(page, 'the focus on the popup', (s) => s.focus === 'GameOverRestart');
    await press(0, true);
    await frames(page);
    await press(0, false);
    const s1 = await waitForState(page, 'the level again', (s) => s.scene === 'GamePlay' && s.popups.length === 0 && s.character && s.character.active);
    // The right shoulder holds, the stick steers.
    await press(5, true);
    await page.evaluate(() => { window.pad.axes[0] = 1; });
    await waitForState(page, 'the character on the stick', (s) => s.running && s.character.position[0] > s1.character.position[0] + 1);
    // The pad pulled out while it holds: the attempt pauses, it does not end.
    await page.evaluate(() => { window.pad.connected = false; });
    const paused = await waitForState(page, 'the pause', (s) => s.popups.includes('PausePanel'));
    await frames(page, 10);
    assert.deepEqual((await state(page)).popups, paused.popups, 'no game over after the pause');
    assert.deepEqual(lines.filter((l) => l.startsWith('PAGE ERROR')), []);
    await context.close();
  });

  test('the settings panel\'s choices are kept, and haptics off keeps the phone still', async () => {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(() => {
      window.buzzes = [];
      navigator.vibrate = (pattern) => { window.buzzes.push(pattern); return true; };
    });
    const { page } = await openGame(context);
    await toMenu(page);
    await tapWidget(page, 'SettingsButton');
    await waitForState(page, 'the settings panel', (s) => s.popups.includes('SettingsPanel'));
    for (const name of ['SettingsHaptics', 'MusicDown', 'SpeedDown']) await tapWidget(page, name);
    const chosen = await waitForState(page, 'the choices saved', (s) => s.settings.gameSpeed === 90);
    assert.equal(chosen.settings.haptics, 1);
    assert.equal(chosen.settings.musicVolume, 90);
    await page.reload();
    await page.evaluate(() => window.quillfen.ready);
    const again = await state(page);
    assert.deepEqual([again.settings.haptics, again.settings.musicVolume, again.settings.gameSpeed], [1, 90, 90]);
    // A game over with haptics off: no buzz.
    await toMenu(page);
    await openLevelChoice(page);
    await tapWidget(page, 'Level1');
    const s0 = await waitForState(page, 'the play scene', (s) => s.scene === 'GamePlay' && s.character);
    const [x, y] = s0.character.position;
    await send(page, `press ${x} ${y}`);
    await send(page, `drag ${x + 0.3} ${y}`);
    await waitForState(page, 'the attempt', (s) => s.running);
    await send(page, 'release');
    await waitForState(page, 'the game over', (s) => s.popups.includes('GameOverPopUp'));
    await frames(page, 10);
    assert.equal((await page.evaluate(() => window.buzzes)).length, 0, 'no buzz with haptics off');
    await context.close();
  });
});

describe('Lighthouse', () => {
  // Mobile preset (the default): a mid-range phone on a slow 4G network, simulated. The
  // categories whose audits time nothing; the performance category is a figure
  // (figures.mjs).
  const CATEGORIES = ['accessibility', 'best-practices', 'seo'];

  test('every accessibility, best-practice and SEO audit passes but the deliberate zoom lock', { timeout: 900000 }, async () => {
    const report = lighthouse(address, path.join(build, 'lighthouse.json'), findChromium());
    assert.equal(report.runtimeError, undefined, `Lighthouse could not run: ${JSON.stringify(report.runtimeError)}`);
    for (const category of CATEGORIES) {
      assert.ok(report.categories[category]?.auditRefs.length > 0, `Lighthouse ran the ${category} audits`);
      const failed = auditsBelow(report, category, ['meta-viewport']);
      assert.deepEqual(failed, [], `${category}: failing audits: ` +
                       failed.map((id) => `${id} (${report.audits[id].displayValue || report.audits[id].score})`));
    }
    assert.equal(report.audits['meta-viewport'].score, 0, 'the zoom lock is the one audit that fails');
    console.log(`# Lighthouse: ${JSON.stringify(Object.fromEntries(CATEGORIES.map((c) => [c, report.categories[c].score])))}`);
  });
});
