// Prints the web game's phone figures: the bytes on the wire before the first frame and
// the time to it on a slow and a fast mobile network, and the animation frame intervals on
// level 19 with the CPU throttled 4x and 6x at pixel ratio 3, the last two beside their
// budgets.
// Usage: node tests/web/figures.mjs [BUILD_DIR]   (default build-web; serves BUILD_DIR/site)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { NETWORKS, firstVisit, frameIntervals } from './measure.mjs';
import { startServer } from './server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.resolve(root, process.argv[2] || 'build-web');

const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-quic'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const { child, url } = await startServer(build);
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
try {
  for (const [name, network] of Object.entries(NETWORKS)) {
    const visit = await firstVisit(browser, url, network);
    console.log(`first visit, ${network.label}: first frame ${(visit.firstFrameMs / 1000).toFixed(2)} s, ` +
                `${(visit.bytes / 1024).toFixed(0)} KB on the wire before it`);
    if (name === 'slow')
      for (const f of visit.files)
        console.log(`  ${(f.bytes / 1024).toFixed(1).padStart(7)} KB  ${f.headers['content-encoding'] || '-'}  ${new URL(f.url).pathname}`);
    await visit.context.close();
  }
  for (const throttle of [1, 4, 6]) {
    const f = await frameIntervals(browser, url, { throttle });
    console.log(`level 19, CPU ${throttle}x, pixel ratio 3: frame interval median ${f.median.toFixed(1)} ms, ` +
                `p95 ${f.p95.toFixed(1)} ms over ${f.intervals.length} frames`);
  }
  // The phone's budgets: a frame every 1/60 s at 4x, every other one at 6x (the 95th
  // percentile of the intervals, software raster as the worst case).
  for (const [throttle, budget] of [[4, 17.5], [6, 33.4]]) {
    const f = await frameIntervals(browser, url, { throttle });
    console.log(`level 19, CPU ${throttle}x, pixel ratio 3: p95 frame interval ${f.p95.toFixed(1)} ms ` +
                `(budget ${budget} ms)${f.p95 <= budget ? '' : ' OVER BUDGET'}`);
  }
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
