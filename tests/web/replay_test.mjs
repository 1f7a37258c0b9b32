// The same everywhere: an attempt recorded in the browser replays in the simulator to the
// same outcome, and one recorded in the simulator replays in the browser to the same
// outcome (score, end tick, cause, the character's place), for every level played by the
// bot with seeds 1 to 3. The page's frames are the test's own (quillfen.hold), so each run
// is the same every time. A dropped recording, and a bad one, on the page; one in its address.
//
// Environment: QUILLFEN_WEB_BUILD (default build-web), QUILLFEN_SIM (default
// build/quillfen-sim), CHROMIUM.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { FLAGS, findChromium } from './measure.mjs';
import { startServer } from './server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.resolve(root, process.env.QUILLFEN_WEB_BUILD || 'build-web');
const sim = path.resolve(root, process.env.QUILLFEN_SIM || 'build/quillfen-sim');
const LEVELS = Array.from({ length: 20 }, (_, i) => i + 1);
const SEEDS = [1, 2, 3];

// "outcome hit tick 3987 score 66 at 0.125 -1.83" as its parts.
function outcome(recording) {
  const line = recording.split('\n').find((l) => l.startsWith('outcome '));
  assert.ok(line, 'the recording has an outcome line');
  const w = line.split(' ');
  if (w[1] === 'none') return { cause: 'none' };
  return { cause: w[1], tick: Number(w[3]), score: Number(w[5]), x: Number(w[7]), y: Number(w[8]) };
}

function sameOutcome(got, want, what) {
  assert.equal(got.cause, want.cause, `${what}: the cause`);
  assert.equal(got.score, want.score, `${what}: the score`);
  assert.equal(got.tick, want.tick, `${what}: the end tick`);
  assert.ok(Math.abs(got.x - want.x) <= 1e-4 && Math.abs(got.y - want.y) <= 1e-4,
            `${what}: the character's place ${got.x} ${got.y}, not ${want.x} ${want.y}`);
}

let server, address, browser, context, page, work;
const lines = [];

before(async () => {
  assert.ok(existsSync(path.join(build, 'site/index.html')), `no web build in ${build}/site`);
  assert.ok(existsSync(sim), `no simulator at ${sim}`);
  work = mkdtempSync(path.join(os.tmpdir(), 'quillfen-replays-'));
  ({ child: server, url: address } = await startServer(build));
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: FLAGS });
  context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  page = await context.newPage();
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('PAGE ERROR ' + e.message));
  await page.goto(address);
  await page.evaluate(() => window.quillfen.ready);
  await page.evaluate(() => window.quillfen.hold(true));
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill('SIGTERM');
  if (work) rmSync(work, { recursive: true, force: true });
});

// Runs the page's game until an attempt's recording is there (at most `seconds`).
async function untilRecorded(seconds) {
  return page.evaluate((limit) => {
    for (let t = 0; t < limit; t += 5) {
      const r = window.quillfen.recording();
      if (r) return r;
      window.quillfen.advance(5);
    }
    return window.quillfen.recording();
  }, seconds);
}

// The simulator's recording of the bot at `level` with `seed`, made once.
function simRecording(level, seed) {
  const file = path.join(work, `sim-${level}-${seed}.recording`);
  if (!existsSync(file)) {
    execFileSync(sim, ['--level', String(level), '--seed', String(seed), '--bot', '--record', file],
                 { stdio: ['ignore', 'ignore', 'pipe'] });
  }
  return file;
}

describe('recordings', () => {
  test('the bot\'s attempts in the browser end the same in the simulator', async () => {
    for (const level of LEVELS) {
      for (const seed of SEEDS) {
        const what = `level ${level} seed ${seed}, browser to simulator`;
        await page.evaluate(([l, s]) => window.quillfen.restart({ level: l, seed: s, bot: '' }), [level, seed]);
        const recorded = await untilRecorded(75);
        assert.ok(recorded, `${what}: the attempt ended`);
        const file = path.join(work, `browser-${level}-${seed}.recording`);
        writeFileSync(file, recorded);
        execFileSync(sim, ['--replay', file, '--record', file + '.again'], { stdio: ['ignore', 'ignore', 'pipe'] });
        sameOutcome(outcome(readFileSync(file + '.again', 'utf8')), outcome(recorded), what);
      }
    }
  });

  test('the bot\'s attempts in the simulator end the same in the browser', async () => {
    for (const level of LEVELS) {
      for (const seed of SEEDS) {
        const what = `level ${level} seed ${seed}, simulator to browser`;
        const file = simRecording(level, seed);
        const recorded = readFileSync(file, 'utf8');
        const why = await page.evaluate((text) => window.quillfen.replay(text), recorded);
        assert.equal(why, '', `${what}: the page plays it`);
        const replayed = await untilRecorded(75);
        assert.ok(replayed, `${what}: the replayed attempt ended`);
        sameOutcome(outcome(replayed), outcome(recorded), what);
      }
    }
  });

  test('a recording dropped on the page plays; a damaged one is refused, saying why', async () => {
    const text = readFileSync(simRecording(3, 1), 'utf8');
    const drop = (content) => page.evaluate((t) => {
      const data = new DataTransfer();
      data.items.add(new File([t], 'attempt.recording', { type: 'text/plain' }));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    }, content);
    const before = lines.length;
    await drop(text.replace('speed 100', 'speed 75'));
    await page.waitForFunction((n) => window.quillfen.log.length > 0, before);
    await page.waitForTimeout(200);
    assert.ok(lines.slice(before).some((l) => l.includes('it was played at speed 75 %')),
              lines.slice(before).join('\n'));
    await drop(text);
    await page.waitForFunction(() => window.quillfen.state().scene === 'GamePlay');
    const replayed = await untilRecorded(75);
    sameOutcome(outcome(replayed), outcome(text), 'the dropped recording');
    assert.deepEqual(lines.filter((l) => l.startsWith('PAGE ERROR')), []);
  });

  test('a recording in the page\'s address plays, itself or from where it is', async () => {
    const text = readFileSync(simRecording(3, 1), 'utf8');
    const where = 'data:text/plain;base64,' + Buffer.from(text).toString('base64');
    for (const given of [text, where]) {
      const other = await context.newPage();
      const errors = [];
      other.on('pageerror', (e) => errors.push(e.message));
      try {
        await other.goto(address + '?replay=' + encodeURIComponent(given));
        await other.evaluate(() => window.quillfen.ready);
        await other.waitForFunction(() => window.quillfen.state().scene === 'GamePlay');
        await other.evaluate(() => window.quillfen.hold(true));
        const replayed = await other.evaluate(() => {
          for (let t = 0; t < 75 && !window.quillfen.recording(); t += 5) window.quillfen.advance(5);
          return window.quillfen.recording();
        });
        sameOutcome(outcome(replayed), outcome(text), given === text ? 'in the address' : 'from a data address');
        assert.deepEqual(errors, []);
      } finally {
        await other.close();
      }
    }
  });
});
