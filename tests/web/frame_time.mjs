// How long level 19's frames take in Chromium: the page's test hook plays a whole 60 s
// attempt (held, without harm) at once and the time is read around it. Not a test; run
// it by hand after scripts/web-build.sh:
//   node tests/web/frame_time.mjs [build-web]
// Prints "web level 19: X us per frame (median of N attempts)".
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from './server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.resolve(root, process.argv[2] || 'build-web');
const attempts = 5;

const server = await startServer(build);
const flags = ['--headless', '--disable-gpu', '--no-first-run'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: flags });
try {
  const page = await browser.newPage();
  const perFrame = [];
  for (let i = 0; i < attempts; ++i) {
    await page.goto(server.url + '?level=19&invulnerable');
    await page.evaluate(() => window.quillfen.ready);
    perFrame.push(await page.evaluate(() => {
      window.quillfen.send('press 0 -1.83');
      window.quillfen.send('drag 0 -1.83');
      const t0 = performance.now();
      window.quillfen.advance(60);
      return (performance.now() - t0) * 1000 / 3600;
    }));
  }
  perFrame.sort((a, b) => a - b);
  console.log(`web level 19: ${perFrame[attempts >> 1].toFixed(1)} us per frame (median of ${attempts} attempts; all: ${perFrame.map((v) => v.toFixed(1)).join(', ')})`);
} finally {
  await browser.close();
  server.child.kill();
}
