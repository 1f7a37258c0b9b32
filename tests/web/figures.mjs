// Prints the web game's phone figures, each beside its budget: the bytes on the wire before
// the first frame and the time to it on a slow and a fast mobile network, the animation
// frame intervals on level 19 with the CPU throttled at pixel ratio 3 (and the painter's
// beside them), how soon the first tap brings the menu music, and Lighthouse's performance
// category with its timing audits.
// Figures, not tests: they depend on the machine and how busy it is, so nothing here
// passes or fails (the browser test checks what does not).
// Usage: node tests/web/figures.mjs [BUILD_DIR]   (default build-web; serves BUILD_DIR/site)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { NETWORKS, auditsBelow, firstVisit, frameIntervals, lighthouse, musicAfterFirstTap } from './measure.mjs';
import { startServer } from './server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.resolve(root, process.argv[2] || 'build-web');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// The game's goals on a phone.
const BUDGET = {
  bytesBeforeFirstFrame: 350 * 1024,
  firstFrameSlowMs: 3000,       // on the slow network
  frameP95Ms: 17.5,             // at 4x throttle: every frame of a 60 Hz screen
  frameP95Ms6x: 33.4,           // at 6x throttle: every other frame
  musicAfterTapMs: 300,
  lighthousePerformance: 0.9,   // the category's score, and each of its audits
};
const within = (ok) => (ok ? 'within' : 'OVER');

const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-quic'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const { child, url } = await startServer(build);
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
try {
  for (const [name, network] of Object.entries(NETWORKS)) {
    const visit = await firstVisit(browser, url, network);
    const timeNote = name === 'slow' ? ` (budget ${BUDGET.firstFrameSlowMs / 1000} s: ${within(visit.firstFrameMs <= BUDGET.firstFrameSlowMs)})` : '';
    console.log(`first visit, ${network.label}: first frame ${(visit.firstFrameMs / 1000).toFixed(2)} s${timeNote}, ` +
                `${(visit.bytes / 1024).toFixed(0)} KB on the wire before it ` +
                `(budget ${BUDGET.bytesBeforeFirstFrame / 1024} KB: ${within(visit.bytes <= BUDGET.bytesBeforeFirstFrame)})`);
    if (name === 'slow')
      for (const f of visit.files)
        console.log(`  ${(f.bytes / 1024).toFixed(1).padStart(7)} KB  ${f.headers['content-encoding'] || '-'}  ${new URL(f.url).pathname}`);
    await visit.context.close();
  }
  for (const throttle of [1, 4, 6]) {
    const f = await frameIntervals(browser, url, { throttle });
    // The phone's budgets: a frame every 1/60 s at 4x, every other one at 6x (software
    // raster as the worst case).
    const budget = { 4: BUDGET.frameP95Ms, 6: BUDGET.frameP95Ms6x }[throttle];
    const note = budget ? ` (budget p95 ${budget} ms: ${within(f.p95 <= budget)})` : '';
    console.log(`level 19, CPU ${throttle}x, pixel ratio 3: frame interval median ${f.median.toFixed(1)} ms, ` +
                `p95 ${f.p95.toFixed(1)} ms over ${f.intervals.length} frames${note}`);
    const p = f.painted;
    console.log(`  painted (the painter's thread, not throttled): median ${p.median.toFixed(1)} ms, ` +
                `p95 ${p.p95.toFixed(1)} ms over ${p.intervals.length} frames, ${p.skipped} left out`);
  }
  const music = await musicAfterFirstTap(browser, url);
  console.log(`menu music after the first tap: ${music.toFixed(0)} ms ` +
              `(budget ${BUDGET.musicAfterTapMs} ms: ${within(music <= BUDGET.musicAfterTapMs)})`);
} finally {
  await browser.close();
}
try {
  const report = lighthouse(url, path.join(build, 'lighthouse-figures.json'), chromiumPath);
  const score = report.categories.performance.score;
  const slow = auditsBelow(report, 'performance');
  console.log(`Lighthouse performance (mobile preset): ${score} ` +
              `(budget ${BUDGET.lighthousePerformance}: ${within(score >= BUDGET.lighthousePerformance)})`);
  for (const id of report.categories.performance.auditRefs.map((r) => r.id)) {
    const a = report.audits[id];
    if (a && a.numericValue !== undefined && a.displayValue)
      console.log(`  ${id}: ${a.displayValue} (score ${a.score}${slow.includes(id) ? ', below 0.9' : ''})`);
  }
} finally {
  child.kill('SIGTERM');
}
