// The painter in its worker puts on the screen what the painter on the page does: the same
// held frames of level 19, reached from the menu in one burst of frames (so the worker
// leaves out all but the newest, and must still keep the level's background that the
// first of them paints), give the same canvas and the same screenshot in both, pixel for
// pixel within the last bit of rounding. Run by tests/web/run.sh beside page_test.mjs.
//
// Environment: QUILLFEN_WEB_BUILD (default build-web), CHROMIUM (default /usr/bin/chromium).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { FLAGS, PHONE } from './measure.mjs';
import { decodePng } from './png.mjs';
import { startServer } from './server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.resolve(root, process.env.QUILLFEN_WEB_BUILD || 'build-web');

let server, browser;
before(async () => {
  server = await startServer(build);
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: FLAGS });
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.child.kill('SIGTERM');
});

// The screenshot of level 19 after the burst, and what the painter said of its frames.
async function heldLevel19(inWorker) {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 3 });
  try {
    // A browser that cannot hand a canvas to a worker: the painter stays on the page.
    if (!inWorker) await context.addInitScript(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
    const page = await context.newPage();
    await page.goto(server.url + '?invulnerable');
    await page.evaluate(() => window.quillfen.ready);
    await page.waitForFunction(() => window.quillfen.state().scene === 'MainScene', null, { timeout: 60000 });
    const painted = await page.evaluate(async () => {
      const q = window.quillfen;
      q.hold(true);
      await q.painted();
      // Each drawing goes to the painter once the script's own work is done (a microtask).
      const frame = (draw) => { draw(); return Promise.resolve(); };
      await frame(() => q.advance(1 / 60));  // under way while the rest comes
      await frame(() => q.restart({ level: 19, invulnerable: '' }));  // paints the level's background
      const [x, y] = q.state().character.position;
      q.send(`press ${x} ${y}`);
      q.send(`drag ${x + 0.1} ${y}`);
      for (let k = 0; k < 3; ++k) await frame(() => q.advance(1 / 60));
      await frame(() => q.advance(5));
      return q.painted();
    });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const shot = decodePng(await page.screenshot());
    // The painter's own canvas, drawn again as it was (the screen scales it).
    const pixels = await page.evaluate(() => window.quillfen.redrawLastFrame(true, [0, 0, ...window.quillfen.canvasSize().px]));
    return { shot, pixels, painted };
  } finally {
    await context.close();
  }
}

// How many of the pixels at `at` (RGBA offsets) differ by more than 2 in a colour, and
// the largest difference.
function compare(a, b, at) {
  let different = 0, worst = 0;
  for (const k of at) {
    const d = Math.max(Math.abs(a[k] - b[k]), Math.abs(a[k + 1] - b[k + 1]), Math.abs(a[k + 2] - b[k + 2]));
    worst = Math.max(worst, d);
    if (d > 2) different += 1;
  }
  return { different, worst };
}

test('the worker paints what the page would, and a frame it leaves out keeps its pictures', async () => {
  const worker = await heldLevel19(true);
  const page = await heldLevel19(false);
  assert.ok(worker.painted.skipped >= 3, `the worker left out the frames behind the newest (${worker.painted.skipped})`);
  assert.equal(page.painted.skipped, 0, 'on the page every frame is painted as it comes');

  assert.ok(page.pixels && worker.pixels.length === page.pixels.length);
  const every = function* (length) { for (let k = 0; k < length; k += 4) yield k; };
  const canvas = compare(worker.pixels, page.pixels, every(page.pixels.length));
  assert.equal(canvas.different, 0, `${canvas.different} of the painters' pixels differ (at most ${canvas.worst})`);

  const { width, height, data } = page.shot;
  assert.equal(worker.shot.width, width);
  assert.equal(worker.shot.height, height);
  const samples = [];  // every other pixel of every other row
  for (let y = 0; y < height; y += 2) for (let x = 0; x < width; x += 2) samples.push(4 * (y * width + x));
  const dark = samples.filter((k) => data[k] + data[k + 1] + data[k + 2] < 12).length;
  assert.ok(dark < samples.length / 20, `the level's background is on the screen (${dark} of ${samples.length} near black)`);
  const screen = compare(worker.shot.data, data, samples);
  assert.equal(screen.different, 0, `${screen.different} of ${samples.length} samples on the screen differ (at most ${screen.worst})`);
});
