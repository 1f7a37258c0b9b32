// Measurements of the web game as a phone would see it, shared by the browser test and
// figures.mjs: what crosses the wire before the first frame on an emulated network, how
// long that takes, how evenly the animation frames come on a throttled CPU, how soon the
// first tap brings the music, and Lighthouse. The test checks only what does not depend
// on the machine's speed (bytes, encodings, audits that time nothing); the timings are
// figures.mjs's to print.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// The Chromium the browser tests drive (CHROMIUM, else the one on PATH), and its flags.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no Chromium on PATH (set CHROMIUM to its program)');
}
export const FLAGS = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--disable-quic'];
if (process.getuid && process.getuid() === 0) FLAGS.push('--no-sandbox');

// Emulated networks (DevTools protocol units: bytes per second, milliseconds).
export const NETWORKS = {
  slow: { label: '1.6 Mbit/s, 150 ms', latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 },
  fast: { label: '9 Mbit/s, 60 ms', latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 },
};

// A phone in portrait, taller than the game's 9:16.
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

// Resolves with the page time of the first frame the game drew: the page marks it
// ("quillfen-first-frame"); a page that does not is taken at the moment it is ready.
export function firstFrameTime(page) {
  return page.evaluate(async () => {
    while (!window.quillfen) await new Promise((r) => setTimeout(r, 5));
    await window.quillfen.ready;
    const mark = performance.getEntriesByName('quillfen-first-frame')[0];
    return mark ? mark.startTime : performance.now();
  });
}

// A first visit (empty cache, no service worker) on `network`. Counts the bytes on the
// wire of every request the page made before its first frame, each counted whole.
export async function firstVisit(browser, address, network, query = '') {
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: network.latency,
      downloadThroughput: network.downloadThroughput, uploadThroughput: network.uploadThroughput,
    });
    const requests = new Map();  // requestId -> { url, bytes, done, encoding }
    cdp.on('Network.requestWillBeSent', (e) => {
      if (!requests.has(e.requestId)) requests.set(e.requestId, { url: e.request.url, bytes: 0, done: false, headers: {} });
    });
    cdp.on('Network.responseReceived', (e) => {
      const r = requests.get(e.requestId);
      if (r) r.headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    });
    const finish = (e) => {
      const r = requests.get(e.requestId);
      if (r) { r.bytes = e.encodedDataLength || 0; r.done = true; }
    };
    cdp.on('Network.loadingFinished', finish);
    cdp.on('Network.loadingFailed', finish);

    await page.goto(address + query, { waitUntil: 'commit' });
    const firstFrameMs = await firstFrameTime(page);
    // What the page had asked for by then (its own clock, so no race with the events).
    const asked = await page.evaluate((t) => {
      const names = [location.href];
      for (const e of performance.getEntriesByType('resource')) if (e.startTime <= t) names.push(e.name);
      return names;
    }, firstFrameMs);
    const wanted = [...requests.values()].filter((r) => asked.includes(r.url));
    const until = Date.now() + 30000;
    while (wanted.some((r) => !r.done) && Date.now() < until) await page.waitForTimeout(50);
    assert.ok(wanted.every((r) => r.done), 'every request made before the first frame finished');
    const files = wanted.map((r) => ({ url: r.url, bytes: r.bytes, headers: r.headers }));
    const bytes = files.reduce((sum, f) => sum + f.bytes, 0);
    return { firstFrameMs, bytes, files, page, context };
  } catch (e) {
    await context.close();
    throw e;
  }
}

// Level 19 held through its fullest waves at `pixelRatio`, with the CPU `throttle` times
// slower: the intervals between animation frames over `seconds` of real time, and those
// between the frames the painter put on the screen, with how many it left out (DevTools
// throttles only the page's thread, not the painter's worker).
export async function frameIntervals(browser, address, { throttle, pixelRatio = 3, seconds = 5 }) {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: pixelRatio });
  try {
    const page = await context.newPage();
    await page.goto(address + '?level=19&invulnerable');
    await page.evaluate(() => window.quillfen.ready);
    await page.evaluate(() => {
      const [x, y] = window.quillfen.state().character.position;
      window.quillfen.send(`press ${x} ${y}`);
      window.quillfen.send(`drag ${x + 0.1} ${y}`);
      // The first of the fullest waves comes five seconds into a pass.
      window.quillfen.advance(4);
    });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    const { times, painted } = await page.evaluate(async (ms) => {
      // Settle for a moment after the throttle changes.
      await new Promise((resolve) => setTimeout(resolve, 300));
      await window.quillfen.painted();
      const seen = await new Promise((resolve) => {
        const frames = [];
        const step = (t) => {
          frames.push(t);
          if (t - frames[0] < ms) requestAnimationFrame(step); else resolve(frames);
        };
        requestAnimationFrame(step);
      });
      return { times: seen, painted: await window.quillfen.painted() };
    }, seconds * 1000);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const state = await page.evaluate(() => window.quillfen.state());
    assert.ok(state.running, 'the attempt lasted through the measurement');
    const gaps = (t) => t.slice(1).map((v, k) => v - t[k]);
    const intervals = gaps(times), paints = gaps(painted.times);
    return { intervals, median: percentile(intervals, 0.5), p95: percentile(intervals, 0.95),
             painted: { intervals: paints, median: percentile(paints, 0.5), p95: percentile(paints, 0.95),
                        skipped: painted.skipped } };
  } finally {
    await context.close();
  }
}

export function percentile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}

// How long after the first tap on the menu the menu music sounds, once the audio worker
// has rendered it (the tap's own moment to the first check that finds it sounding).
export async function musicAfterFirstTap(browser, address) {
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    await page.goto(address);
    await page.evaluate(() => window.quillfen.ready);
    await page.waitForFunction(() => window.quillfen.state().scene === 'MainScene', null, { timeout: 60000 });
    await page.waitForFunction(() => window.quillfen.clipsReady().includes('music_menu'), null, { timeout: 60000 });
    const heard = page.evaluate(() => new Promise((resolve) => {
      window.addEventListener('pointerdown', () => {
        const tapped = performance.now();
        const look = () => {
          if (window.quillfen.sounds().some((s) => s.clip === 'music_menu' && s.sounding)) resolve(performance.now() - tapped);
          else setTimeout(look, 5);
        };
        look();
      }, { once: true, capture: true });
    }));
    const bg = await page.evaluate(() => window.quillfen.widget('Background'));
    await page.touchscreen.tap(bg.x + 20, bg.y + bg.height - 20);
    return await heard;
  } finally {
    await context.close();
  }
}

// A Lighthouse run (its mobile preset: a mid-range phone on a slow 4G network, simulated)
// of `address`, written to `out`; resolves with the report.
export function lighthouse(address, out, chromiumPath) {
  const cli = path.join(path.dirname(fileURLToPath(import.meta.url)), 'node_modules/lighthouse/cli/index.js');
  const flags = ['--headless=new', '--disable-gpu', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  execFileSync(process.execPath, [cli, address, '--quiet', '--output=json', `--output-path=${out}`,
                                  `--chrome-flags=${flags.join(' ')}`],
               { env: { ...process.env, CHROME_PATH: chromiumPath }, stdio: ['ignore', 'ignore', 'pipe'], timeout: 600000 });
  return JSON.parse(readFileSync(out, 'utf8'));
}

// The ids of the audits that the report's `category` counts, scored below 0.9 (those
// without a score, which only inform, aside).
export function auditsBelow(report, category, except = []) {
  const ids = report.categories[category].auditRefs.map((ref) => ref.id);
  return ids.filter((id) => {
    const a = report.audits[id];
    return a && a.score !== null && a.score < 0.9 && !except.includes(id);
  });
}
