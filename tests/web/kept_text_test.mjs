// The HUD's texts kept as pictures look as if drawn afresh: level 19's last frame is drawn
// again with its texts copied from their kept pictures and with them set, stroked and
// filled on the canvas, and the two agree pixel for pixel over the HUD (within the last
// bit of rounding a picture's blend may add). Run by tests/web/run.sh beside page_test.mjs.
//
// Environment: QUILLFEN_WEB_BUILD (default build-web), CHROMIUM (default /usr/bin/chromium).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PHONE } from './measure.mjs';
import { startServer } from './server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.resolve(root, process.env.QUILLFEN_WEB_BUILD || 'build-web');
const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');

let server, browser;
before(async () => {
  server = await startServer(build);
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: flags });
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.child.kill('SIGTERM');
});

test('kept texts give the pixels of texts drawn afresh', async () => {
  for (const ratio of [2, 3]) {
    const context = await browser.newContext({ ...PHONE, deviceScaleFactor: ratio });
    try {
      const page = await context.newPage();
      await page.goto(server.url + '?level=19&invulnerable');
      await page.evaluate(() => window.quillfen.ready);
      await page.evaluate(() => {
        const [x, y] = window.quillfen.state().character.position;
        window.quillfen.send(`press ${x} ${y}`);
        window.quillfen.send(`drag ${x} ${y}`);
        window.quillfen.advance(3);
      });
      await page.waitForTimeout(200);  // a few frames drawn, the texts kept
      const { kept, fresh, width } = await page.evaluate(async () => {
        window.quillfen.hold(true);  // no newer frame comes between the two redraws
        const size = window.quillfen.canvasSize().px;
        const rect = [0, 0, size[0], Math.round(size[1] * 0.2)];  // the HUD
        const kept = await window.quillfen.redrawLastFrame(true, rect);
        const fresh = await window.quillfen.redrawLastFrame(false, rect);
        return { kept, fresh, width: rect[2] };
      });
      assert.ok(kept && fresh && kept.length === fresh.length && kept.length > 0);
      let different = 0, worst = 0, textured = 0;
      for (let k = 0; k < kept.length; k += 4) {
        const d = Math.max(Math.abs(kept[k] - fresh[k]), Math.abs(kept[k + 1] - fresh[k + 1]),
                           Math.abs(kept[k + 2] - fresh[k + 2]));
        worst = Math.max(worst, d);
        if (d > 2) different += 1;
        if (fresh[k] > 200 && fresh[k + 1] > 200) textured += 1;  // light letters
      }
      assert.ok(textured > 100, `the HUD's letters were drawn (${textured} light pixels, ${width} wide)`);
      assert.equal(different, 0, `pixel ratio ${ratio}: ${different} pixels differ by more than 2 (at most ${worst})`);
    } finally {
      await context.close();
    }
  }
});
