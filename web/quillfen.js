// The page around the game: it loads the game (the wasm compiled while it streams in, a
// progress bar meanwhile), sizes the canvas to the screen at the device's pixel ratio,
// has the game's drawing painted (by the painter below, in a worker where it can be),
// turns pointer events, the keyboard, gamepads and the phone's back button into
// the game's input, plays the clips that its audio worker renders, keeps settings in
// localStorage, pauses when hidden or turned sideways, keeps the screen awake during an
// attempt, installs the service worker that makes it playable offline, and offers
// window.quillfen for tests and debugging.
'use strict';

// ---- the painter: it replays the game's drawing commands (platform/web/canvas_painter.h)
// on the screen's canvas. Where the browser can hand a canvas to a worker, it runs in a
// worker of its own (the page starts it from this function's own source, so the function
// uses nothing from outside it): the page's thread then only runs the game, and the
// browser rasterises the frames beside it. Elsewhere it runs on the page. `post` sends its
// messages to the page; those it takes are the switch's at the end.
function painter(post, inWorker) {
  let canvas = null, screenCtx = null;
  let ctx = null;  // where drawing goes: the screen, or a kept picture being painted
  const FONT_FAMILY = 'QuillfenSans';
  let fontMetrics = { ascent: 0.928, descent: 0.236, lineSkip: 1.164 };  // DejaVu Sans Bold, till told
  let clipRect = null;
  // CSS colours by their 0xRRGGBBAA word, made once: a frame builds no strings for them.
  const colours = new Map();
  function colour(word) {
    let css = colours.get(word);
    if (css === undefined) {
      const r = word >>> 24, g = (word >>> 16) & 255, b = (word >>> 8) & 255, a = word & 255;
      css = 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255) + ')';
      if (colours.size >= 4096) colours.clear();
      colours.set(word, css);
    }
    return css;
  }
  function applyClip() {
    screenCtx.restore();
    screenCtx.save();
    if (clipRect) {
      screenCtx.beginPath();
      screenCtx.rect(clipRect[0], clipRect[1], clipRect[2], clipRect[3]);
      screenCtx.clip();
    }
  }

  // Kept pictures: painted once into a canvas of their own, then copied pixel for pixel.
  const kept = new Map();  // key -> canvas
  let painting = null;     // the kept picture being painted: { key, canvas }
  let surround = null;     // the screen's background around the picture: { id, key, canvas }
  function makeCanvas(width, height) {
    if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(width, height);
    const c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    return c;
  }
  const measuring = makeCanvas(1, 1).getContext('2d');
  // The whole screen: the picture's background in the middle, mirrored at its edges out to
  // the screen's, a little darker there, so the bars show the same scene and the field's
  // edges stay plain to see. Made again only when the background, the size or the place
  // changes.
  function surroundOf(key, picture, x, y) {
    const id = key + ' ' + canvas.width + 'x' + canvas.height + ' ' + x + ',' + y;
    if (surround && surround.id === id) return surround.canvas;
    const w = picture.width, h = picture.height;
    const out = makeCanvas(canvas.width, canvas.height);
    const g = out.getContext('2d', { alpha: false });
    const fromX = -Math.ceil(x / w), toX = Math.ceil((canvas.width - x - w) / w);
    const fromY = -Math.ceil(y / h), toY = Math.ceil((canvas.height - y - h) / h);
    for (let ty = fromY; ty <= toY; ++ty) {
      for (let tx = fromX; tx <= toX; ++tx) {
        const flipX = tx % 2 !== 0, flipY = ty % 2 !== 0;
        g.setTransform(flipX ? -1 : 1, 0, 0, flipY ? -1 : 1, x + tx * w + (flipX ? w : 0), y + ty * h + (flipY ? h : 0));
        g.drawImage(picture, 0, 0);
      }
    }
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.fillStyle = 'rgba(0, 0, 0, 0.22)';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.drawImage(picture, x, y);
    surround = { id: id, key: key, canvas: out };
    return out;
  }
  // Texts kept as pictures: a label whose text, look and place stay the same (the HUD
  // between two scores) is set, stroked and filled once into a canvas of its own and
  // copied from there each frame. The copy lands on the same pixels (the picture keeps
  // the fraction of a pixel the text stood at), so it looks as if drawn afresh.
  const keptTexts = new Map();  // key -> { canvas, left, top }, least recently used first
  let keepTexts = true;         // off only to compare with texts drawn afresh (tests)
  const MAX_KEPT_TEXTS = 48;
  function setLines(g, lines, size, word, rim, rimColour, align) {
    const skip = size * fontMetrics.lineSkip;
    const block = (lines.length - 1) * skip + size * (fontMetrics.ascent + fontMetrics.descent);
    g.font = 'bold ' + size + 'px ' + FONT_FAMILY + ', "DejaVu Sans", sans-serif';
    g.textAlign = align < 0 ? 'left' : align > 0 ? 'right' : 'center';
    g.textBaseline = 'alphabetic';
    if (rim > 0) {
      g.strokeStyle = colour(rimColour);
      g.lineWidth = 2 * rim;
      g.lineJoin = 'round';
      for (let k = 0; k < lines.length; ++k)
        g.strokeText(lines[k], 0, -block / 2 + size * fontMetrics.ascent + k * skip);
    }
    g.fillStyle = colour(word);
    for (let k = 0; k < lines.length; ++k)
      g.fillText(lines[k], 0, -block / 2 + size * fontMetrics.ascent + k * skip);
  }
  function keptText(key, lines, size, word, rim, rimColour, align, fx, fy) {
    let kept = keptTexts.get(key);
    if (kept) {
      keptTexts.delete(key);
      keptTexts.set(key, kept);
      return kept;
    }
    measuring.font = 'bold ' + size + 'px ' + FONT_FAMILY + ', "DejaVu Sans", sans-serif';
    let widest = 0;
    for (const line of lines) widest = Math.max(widest, measuring.measureText(line).width);
    const skip = size * fontMetrics.lineSkip;
    const block = (lines.length - 1) * skip + size * (fontMetrics.ascent + fontMetrics.descent);
    const pad = rim + 2 + Math.ceil(size * 0.15);  // the rim, and letters that reach out
    const left = Math.ceil((align < 0 ? 0 : align > 0 ? widest : widest / 2) + pad);
    const right = Math.ceil((align < 0 ? widest : align > 0 ? 0 : widest / 2) + pad);
    const top = Math.ceil(block / 2 + pad);
    const picture = makeCanvas(left + right + 1, 2 * top + 1);
    const g = picture.getContext('2d');
    g.translate(left + fx, top + fy);
    setLines(g, lines, size, word, rim, rimColour, align);
    kept = { canvas: picture, left: left, top: top };
    if (keptTexts.size >= MAX_KEPT_TEXTS) keptTexts.delete(keptTexts.keys().next().value);
    keptTexts.set(key, kept);
    return kept;
  }

  const images = new Map();  // file -> bitmap
  // Op codes' lengths in words after the op (-1: it depends on the count that follows).
  const SIZES = [, 1, 4, 0, -1, -1, 6, 10, 6, 3, 0, 4, 1, 12];
  function draw(frame, stale) {
    for (const b of frame) replay(b.words, new Float32Array(b.words.buffer), 0, b.words.length, b.strings, stale);
  }
  function useCanvas(c) {
    canvas = c;
    screenCtx = canvas.getContext('2d', { alpha: false });
    ctx = screenCtx;
    screenCtx.save();  // the clip's save level (see applyClip)
  }
  let lastFrame = null;  // the frame on the screen, for the tests' redraw
  let painted = [], skipped = 0;  // when frames were painted, and how many never were
  let fontReady = Promise.resolve();  // in the worker, frames wait for the font
  // Of the frames that came together only the newest is painted; those before it keep
  // their pictures. In the worker, every message of frames is answered.
  function paintFrames(frames) {
    try {
      for (let k = 0; k < frames.length; ++k) draw(frames[k], k < frames.length - 1);
      skipped += frames.length - 1;
      lastFrame = frames[frames.length - 1];
      if (painted.length < 4096) painted.push(performance.now());
    } finally {
      if (inWorker) post({ type: 'painted' });
    }
  }
  function replay(U32, F32, at, count, strings, stale) {
    const end = at + count;
    // Opaque polygons of one fill share a path, so the pieces of a shape meet without seams.
    let path = null;  // {key, style} of the path being traced
    const fillPath = function () {
      if (path === null) return;
      ctx.fillStyle = path.style;
      ctx.fill();
      path = null;
    };
    // Every polygon goes round the same way, so overlapping ones of a shared path add up
    // (the nonzero rule) instead of cutting holes in each other.
    const trace = function (n, from) {
      let area = 0;
      for (let k = 0; k < n; ++k) {
        const j = (k + 1) % n;
        area += F32[from + 2 * k] * F32[from + 2 * j + 1] - F32[from + 2 * j] * F32[from + 2 * k + 1];
      }
      if (area >= 0) {
        ctx.moveTo(F32[from], F32[from + 1]);
        for (let k = 1; k < n; ++k) ctx.lineTo(F32[from + 2 * k], F32[from + 2 * k + 1]);
      } else {
        ctx.moveTo(F32[from + 2 * (n - 1)], F32[from + 2 * (n - 1) + 1]);
        for (let k = n - 2; k >= 0; --k) ctx.lineTo(F32[from + 2 * k], F32[from + 2 * k + 1]);
      }
      ctx.closePath();
    };
    // Adds a polygon to the shared path when `key` names an opaque fill, else fills it alone.
    const polygon = function (key, makeStyle, n, from) {
      if (key !== null && path !== null && path.key === key) {
        trace(n, from);
        return;
      }
      fillPath();
      ctx.beginPath();
      trace(n, from);
      if (key !== null) {
        path = { key: key, style: makeStyle() };
      } else {
        ctx.fillStyle = makeStyle();
        ctx.fill();
      }
    };
    let i = at;
    while (i < end) {
      const op = U32[i++];
      // A frame already followed by a newer one only keeps its pictures (and its clips).
      if (stale && painting === null && op !== 2 && op !== 3 && op !== 9 && op !== 12) {
        const n = SIZES[op];
        i = n === undefined ? end : n >= 0 ? i + n : i + (op === 4 ? 2 : 5) + 2 * U32[i];
        continue;
      }
      if (op !== 4 && op !== 5) fillPath();
      switch (op) {
        case 1: {  // clear
          const keptClip = clipRect;
          clipRect = null;
          applyClip();
          screenCtx.fillStyle = colour(U32[i++]);
          screenCtx.fillRect(0, 0, canvas.width, canvas.height);
          clipRect = keptClip;
          applyClip();
          break;
        }
        case 2:  // clip
          clipRect = [F32[i], F32[i + 1], F32[i + 2], F32[i + 3]];
          i += 4;
          applyClip();
          break;
        case 3:  // unclip
          clipRect = null;
          applyClip();
          break;
        case 4: {  // polygon
          const n = U32[i], word = U32[i + 1];
          polygon((word & 255) === 255 ? word : null, function () { return colour(word); }, n, i + 2);
          i += 2 + 2 * n;
          break;
        }
        case 5: {  // vertical gradient
          const n = U32[i], top = U32[i + 1], bottom = U32[i + 2], y0 = F32[i + 3], y1 = F32[i + 4];
          const opaque = (top & 255) === 255 && (bottom & 255) === 255;
          polygon(opaque ? 'g' + top + ',' + bottom + ',' + y0 + ',' + y1 : null, function () {
            const g = ctx.createLinearGradient(0, y0, 0, y1);
            g.addColorStop(0, colour(top));
            g.addColorStop(1, colour(bottom));
            return g;
          }, n, i + 5);
          i += 5 + 2 * n;
          break;
        }
        case 6: {  // ellipse
          const cx = F32[i], cy = F32[i + 1], rx = F32[i + 2], ry = F32[i + 3];
          const top = U32[i + 4], bottom = U32[i + 5];
          i += 6;
          ctx.beginPath();
          ctx.ellipse(cx, cy, rx, ry, 0, 0, 2 * Math.PI);
          if (top === bottom) {
            ctx.fillStyle = colour(top);
          } else {
            const g = ctx.createLinearGradient(0, cy - ry, 0, cy + ry);
            g.addColorStop(0, colour(top));
            g.addColorStop(1, colour(bottom));
            ctx.fillStyle = g;
          }
          ctx.fill();
          break;
        }
        case 7:  // text
        case 13: {  // text with a rim round the letters
          const text = strings[U32[i]];
          const x = F32[i + 1], y = F32[i + 2], w = F32[i + 3], h = F32[i + 4], size = F32[i + 5];
          const word = U32[i + 6], align = U32[i + 7] - 1, sx = F32[i + 8], sy = F32[i + 9];
          i += 10;
          let rim = 0, rimColour = 0;
          if (op === 13) {
            rimColour = U32[i];
            rim = F32[i + 1];
            i += 2;
          }
          const lines = text.split('\n');
          const ax = align < 0 ? x : align > 0 ? x + w : x + w / 2, ay = y + h / 2;
          if (keepTexts && ctx === screenCtx && sx === 1 && sy === 1) {
            const bx = Math.floor(ax), by = Math.floor(ay);
            const key = text + '\u001f' + size + ' ' + word + ' ' + rim + ' ' + rimColour + ' ' + align + ' ' +
                        (ax - bx) + ' ' + (ay - by);
            const kept = keptText(key, lines, size, word, rim, rimColour, align, ax - bx, ay - by);
            ctx.drawImage(kept.canvas, bx - kept.left, by - kept.top);
            break;
          }
          ctx.save();
          ctx.translate(ax, ay);
          ctx.scale(sx, sy);
          setLines(ctx, lines, size, word, rim, rimColour, align);
          ctx.restore();
          break;
        }
        case 8: {  // image
          const bitmap = images.get(strings[U32[i]]);
          const x = F32[i + 1], y = F32[i + 2], w = F32[i + 3], h = F32[i + 4], tint = U32[i + 5];
          i += 6;
          if (bitmap) {
            ctx.globalAlpha = (tint & 255) / 255;
            ctx.drawImage(bitmap, x, y, w, h);
            ctx.globalAlpha = 1;
          }
          break;
        }
        case 9: {  // kept picture: begin painting it
          const key = strings[U32[i]], w = U32[i + 1], h = U32[i + 2];
          i += 3;
          painting = { key: key, canvas: makeCanvas(w, h) };
          ctx = painting.canvas.getContext('2d', { alpha: false });
          break;
        }
        case 10:  // kept picture: painted
          if (painting) kept.set(painting.key, painting.canvas);
          painting = null;
          ctx = screenCtx;
          break;
        case 11: {  // kept picture: copy it
          const picture = kept.get(strings[U32[i]]);
          const x = Math.round(F32[i + 1]), y = Math.round(F32[i + 2]), fills = U32[i + 3] === 1;
          i += 4;
          if (!picture) break;
          if (fills && ctx === screenCtx && (canvas.width > picture.width || canvas.height > picture.height)) {
            screenCtx.restore();
            screenCtx.save();
            screenCtx.drawImage(surroundOf(strings[U32[i - 4]], picture, x, y), 0, 0);
            applyClip();
          } else {
            ctx.drawImage(picture, x, y);
          }
          break;
        }
        case 12: {  // kept picture: no longer needed
          const key = strings[U32[i++]];
          kept.delete(key);
          if (surround && surround.key === key) surround = null;
          break;
        }
        default:
          post({ type: 'log', line: 'page: unknown drawing command ' + op + '; the rest of this frame is skipped' });
          i = end;
      }
    }
    fillPath();
  }
  function answer(m) {
    if (m.type === 'painted') {  // the frames so far (as above), and from now on afresh
      const value = { times: painted, skipped: skipped };
      painted = [];
      skipped = 0;
      return value;
    }
    // The last frame again, its texts kept or set afresh; then its pixels.
    if (!lastFrame) return null;
    keepTexts = m.keep;
    try {
      draw(lastFrame, false);
    } finally {
      keepTexts = true;
    }
    return Array.from(screenCtx.getImageData(m.rect[0], m.rect[1], m.rect[2], m.rect[3]).data);
  }
  return function (m) {
    switch (m.type) {
      case 'canvas':
        useCanvas(m.canvas);
        break;
      case 'size':
        if (canvas.width !== m.width || canvas.height !== m.height) {
          canvas.width = m.width;
          canvas.height = m.height;
          screenCtx.save();
        }
        break;
      case 'font':  // the page has the font: its measures, and where the worker finds it
        if (m.metrics) fontMetrics = m.metrics;
        if (inWorker && m.url) {
          const face = new FontFace(FONT_FAMILY, 'url(' + m.url + ') format("woff2")', { weight: '700' });
          fontReady = face.load().then(function (made) { self.fonts.add(made); }).catch(function (e) {
            post({ type: 'log', line: 'page: the painter could not load the font (' + e + ')' });
          });
        }
        break;
      case 'image':
        images.set(m.file, m.bitmap);
        break;
      case 'frames':
        if (inWorker) fontReady.then(function () { paintFrames(m.frames); });
        else paintFrames(m.frames);
        break;
      case 'redraw':
      case 'painted':
        fontReady.then(function () { post({ type: 'answer', id: m.id, value: answer(m) }); });
        break;
    }
  };
}

(function () {
  const canvas = document.getElementById('game');
  const status = document.getElementById('status');
  const loading = document.getElementById('loading');
  // The site's files by their names in the source, and their sizes (web/make_site.py).
  const files = JSON.parse(document.getElementById('files').textContent);
  let core = null;  // the WebAssembly module, once it runs
  let api = null;   // wrapped entry points of the game

  // ---- the log: the page's own lines, and the game's with ?log, go to the console
  const logLines = [];
  function log(line) {
    logLines.push(line);
    if (logLines.length > 1000) logLines.shift();
    console.log(line);
  }
  function describe(e) {
    if (e && e.name) return e.message ? e.name + ': ' + e.message : e.name;
    return String(e);
  }

  // ---- what the game calls (platform/web/browser.cpp)
  const host = {};
  globalThis.pageHost = host;
  host.log = log;
  // A file for the player (the popups' SAVE): the browser's download.
  host.saveFile = function (name, text) {
    try {
      const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    } catch (e) {
      log('page: the recording could not be saved (' + describe(e) + ')');
    }
  };

  // Settings: "v<value>", "n" for nothing stored, "e<why>" when the browser refuses.
  host.storageRead = function (key) {
    try {
      const storage = window.localStorage;
      if (!storage) return 'elocalStorage is not available';
      const value = storage.getItem(key);
      return value === null ? 'n' : 'v' + value;
    } catch (e) {
      return 'e' + describe(e);
    }
  };
  host.storageWrite = function (key, value) {
    try {
      const storage = window.localStorage;
      if (!storage) return 'elocalStorage is not available';
      storage.setItem(key, value);
      return 'v';
    } catch (e) {
      return 'e' + describe(e);
    }
  };

  // Another tab of the game saved: the game takes its settings (it merges them with its own).
  window.addEventListener('storage', function () { if (api) api.settingsChanged(); });

  host.online = function () { return navigator.onLine !== false; };
  // The system's accessibility setting for less movement on screen (asked every frame: the
  // query is made once, and the browser keeps its answer up to date).
  const lessMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  host.reducedMotion = function () { return !!lessMotion && lessMotion.matches; };

  // ---- sharing: the share sheet where there is one, else the clipboard
  const shared = { copied: [], sheets: [] };
  function copyText(text) {
    const byCommand = function () {
      try {
        const area = document.createElement('textarea');
        area.value = text;
        area.setAttribute('readonly', '');
        area.style.position = 'fixed';
        area.style.opacity = '0';
        document.body.appendChild(area);
        area.select();
        const ok = document.execCommand('copy');
        area.remove();
        if (!ok) log('share: the clipboard did not take the text');
      } catch (e) {
        log('share: the clipboard did not take the text (' + describe(e) + ')');
      }
    };
    shared.copied.push(text);
    if (navigator.clipboard && navigator.clipboard.writeText)
      return navigator.clipboard.writeText(text).catch(byCommand);
    byCommand();
    return Promise.resolve();
  }
  // True when a share sheet opens (it confirms by itself); false when the text went to
  // the clipboard and the game should say so.
  host.share = function (subject, text) {
    const body = text || subject;
    if (typeof navigator.share === 'function') {
      shared.sheets.push(body);
      navigator.share({ title: subject, text: text }).catch(function (e) {
        if (e && e.name === 'AbortError') return;  // the player closed the sheet
        copyText(body).then(function () { if (core) core._qf_share_copied(); });
      });
      return true;
    }
    copyText(body);
    return false;
  };

  // What SHARE recommends: this page, without the options it was opened with.
  host.ownAddress = function () { return location.origin + location.pathname; };

  // The game's buzzes (a pattern of on and off milliseconds), where the phone has a motor.
  const buzzes = [];
  host.vibrate = function (pattern) {
    buzzes.push(pattern);
    if (typeof navigator.vibrate !== 'function') return;
    try { navigator.vibrate(pattern); } catch (e) { /* not here */ }
  };

  const opened = [];
  host.openUrl = function (url) {
    opened.push(url);
    window.open(url, '_blank', 'noopener');
  };

  // ---- the back button: a history entry of our own that the back button takes away
  // After a reload the page stands on the guard it pushed before.
  let guarded = !!(history.state && history.state.quillfen === 'guard');
  let leaving = false;
  function armBackGuard() {
    if (guarded || leaving) return;
    guarded = true;
    history.pushState({ quillfen: 'guard' }, '');
  }
  window.addEventListener('popstate', function () {
    if (leaving || !guarded) return;
    guarded = false;
    if (api) api.back();
    armBackGuard();
  });
  // The game asked to quit: leave the page the way the back button would have.
  host.quit = function () {
    leaving = true;
    log('leaving the page');
    history.go(guarded ? -2 : -1);
  };

  // ---- sound: the clips are rendered by the audio worker (web/audio-worker.js) from their
  // descriptions, the menu music first, and made into buffers once sound is allowed.
  const audio = { ctx: null, running: false, samples: new Map(), buffers: new Map(), sources: new Map(),
                  waiting: new Map(), missing: new Set(), failed: false, worker: null, asked: [] };
  // A short clip asked for longer ago than this when sound becomes possible is dropped.
  const STALE_MS = 400;

  function startAudioWorker() {
    if (audio.worker || typeof Worker !== 'function') return;
    try {
      audio.worker = new Worker(files.names['audio-worker.js']);
    } catch (e) {
      log('sound: the audio worker did not start (' + describe(e) + '); the game runs silent');
      return;
    }
    audio.worker.onmessage = function (event) {
      const m = event.data;
      if (m.type === 'failed') {
        log('sound: the clips could not be made (' + m.error + '); the game runs silent');
        audio.waiting.forEach(function (resolve) { resolve(null); });
        audio.waiting.clear();
        audio.failed = true;
        return;
      }
      const clip = { rate: m.rate, samples: m.samples || null };
      if (m.error) log('sound: the clip \'' + m.name + '\' cannot be made (' + m.error + '); it stays silent');
      audio.samples.set(m.name, clip);
      const resolve = audio.waiting.get(m.name);
      if (resolve) { audio.waiting.delete(m.name); resolve(clip); }
    };
    audio.worker.postMessage({ type: 'start', synthScript: files.names['quillfen-synth.js'],
                               synthWasm: files.names['quillfen-synth.wasm'],
                               clips: files.names['audio/clips.json'], first: audio.asked });
  }
  // The samples of a clip, once the worker has rendered them (null: it cannot).
  function clipSamples(clip) {
    if (audio.samples.has(clip)) return Promise.resolve(audio.samples.get(clip));
    if (audio.failed) return Promise.resolve(null);
    if (audio.worker) audio.worker.postMessage({ type: 'want', name: clip });
    else if (audio.asked.indexOf(clip) < 0) audio.asked.push(clip);
    return new Promise(function (resolve) {
      const before = audio.waiting.get(clip);
      audio.waiting.set(clip, function (c) { if (before) before(c); resolve(c); });
    });
  }
  function clipBuffer(clip) {
    if (!audio.buffers.has(clip)) {
      audio.buffers.set(clip, clipSamples(clip).then(function (made) {
        if (!made || !made.samples) return null;
        const buffer = audio.ctx.createBuffer(1, made.samples.length, made.rate);
        buffer.copyToChannel(made.samples, 0);
        return buffer;
      }).catch(function (e) {
        log('sound: the clip \'' + clip + '\' cannot be played (' + describe(e) + '); it stays silent');
        return null;
      }));
    }
    return audio.buffers.get(clip);
  }
  function startSource(id, entry) {
    if (!audio.running || entry.node || entry.ended) return;
    clipBuffer(entry.clip).then(function (buffer) {
      if (audio.sources.get(id) !== entry || entry.node || entry.ended) return;
      if (!buffer) { entry.ended = true; return; }
      if (!entry.loop && performance.now() - entry.asked > STALE_MS) { entry.ended = true; return; }
      const node = audio.ctx.createBufferSource();
      node.buffer = buffer;
      node.loop = entry.loop;
      const gain = audio.ctx.createGain();
      gain.gain.value = entry.volume;
      node.connect(gain);
      gain.connect(audio.ctx.destination);
      node.onended = function () { if (audio.sources.get(id) === entry) entry.ended = true; };
      entry.node = node;
      entry.gain = gain;
      node.start();
    });
  }
  host.audioPlay = function (id, clip, loop, volume) {
    host.audioStop(id);
    const entry = { clip: clip, loop: loop, volume: Math.max(0, Math.min(1, volume)),
                    asked: performance.now(), node: null, gain: null, ended: false };
    audio.sources.set(id, entry);
    clipSamples(clip);  // rendered now, made into a buffer once sound is allowed
    startSource(id, entry);
  };
  host.audioStop = function (id) {
    const entry = audio.sources.get(id);
    if (!entry) return;
    audio.sources.delete(id);
    entry.ended = true;
    if (entry.node) {
      try { entry.node.stop(); } catch (e) { /* already stopped */ }
      entry.node.disconnect();
      entry.gain.disconnect();
    }
  };
  host.audioVolume = function (id, volume) {
    const entry = audio.sources.get(id);
    if (!entry) return;
    entry.volume = Math.max(0, Math.min(1, volume));
    if (entry.gain) entry.gain.gain.value = entry.volume;
  };
  // A source waiting for the first gesture counts as playing.
  host.audioIsPlaying = function (id) {
    const entry = audio.sources.get(id);
    return !!entry && !entry.ended;
  };
  // Browsers give sound only after a gesture: the first touch or key starts it.
  function unlockAudio() {
    if (audio.running || audio.failed) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) { audio.failed = true; log('sound: this browser has no WebAudio; the game runs silent'); return; }
    if (!audio.ctx) {
      try { audio.ctx = new Context(); } catch (e) {
        audio.failed = true;
        log('sound: no audio output (' + describe(e) + '); the game runs silent');
        return;
      }
    }
    // A silent sound inside the gesture, which some phones need before they play at all.
    const silence = audio.ctx.createBufferSource();
    silence.buffer = audio.ctx.createBuffer(1, 1, 22050);
    silence.connect(audio.ctx.destination);
    silence.start();
    audio.ctx.resume().then(function () {
      if (audio.running || document.visibilityState === 'hidden') return;
      audio.running = true;
      audio.sources.forEach(function (entry, id) { startSource(id, entry); });
    }).catch(function (e) { log('sound: the browser kept sound off (' + describe(e) + ')'); });
  }
  function audioVisibility(visible) {
    if (!audio.ctx) return;
    if (visible) {
      audio.ctx.resume().then(function () {
        if (!audio.running) {
          audio.running = true;
          audio.sources.forEach(function (entry, id) { startSource(id, entry); });
        }
      }).catch(function () {});
    } else {
      audio.ctx.suspend().catch(function () {});
    }
  }

  // ---- drawing: the painter in a worker of its own, or on the page
  const FONT_FAMILY = 'QuillfenSans';
  let fontMetrics = { ascent: 0.928, descent: 0.236, lineSkip: 1.164 };  // DejaVu Sans Bold
  let toPainter = null;   // (message, transfer), once the painter is chosen
  let inWorker = false;
  // With the painter in its worker, one message of frames is under way at a time; what
  // comes meanwhile waits (the frames among it then go as one), so a painter slower than
  // the game leaves frames out instead of falling behind.
  let underWay = false;
  const forPainter = [];  // [message, transfer] waiting
  function paint(m, transfer) {
    forPainter.push([m, transfer || []]);
    sendToPainter();
  }
  function sendToPainter() {
    while (toPainter && !underWay && forPainter.length > 0) {
      const [m, t] = forPainter.shift();
      while (m.type === 'frames' && forPainter.length > 0 && forPainter[0][0].type === 'frames')
        m.frames = m.frames.concat(forPainter.shift()[0].frames);
      underWay = m.type === 'frames' && inWorker;
      toPainter(m, t);
    }
  }
  const asked = new Map();  // id -> resolve, for the painter's answers
  let asks = 0;
  function ask(m) {
    return new Promise(function (resolve) {
      m.id = ++asks;
      asked.set(m.id, resolve);
      paint(m);
    });
  }
  function fromPainter(m) {
    if (m.type === 'painted') {
      underWay = false;
      sendToPainter();
    } else if (m.type === 'log') {
      log(m.line);
    } else if (m.type === 'answer') {
      const resolve = asked.get(m.id);
      asked.delete(m.id);
      if (resolve) resolve(m.value);
    }
  }
  // Resolves once the painter has the canvas: in a worker where the browser can hand the
  // canvas over and has fonts for workers, else on the page.
  const painterReady = new Promise(function (resolve) {
    let chosen = false;
    const use = function (send, target) {
      chosen = true;
      send({ type: 'canvas', canvas: target }, [target]);
      toPainter = send;
      sendToPainter();
      resolve();
    };
    const onPage = function () {
      const handle = painter(fromPainter, false);
      use(function (m) { handle(m); }, canvas);
    };
    if (typeof Worker !== 'function' || !canvas.transferControlToOffscreen) {
      onPage();
      return;
    }
    let worker;
    try {
      const source = '"use strict";const handle=(' + painter + ')(function(m,t){postMessage(m,t||[])},true);' +
                     'onmessage=function(e){handle(e.data)};' +
                     'postMessage({type:"hello",ok:typeof OffscreenCanvas=="function"&&!!self.fonts&&typeof FontFace=="function"})';
      worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    } catch (e) {
      onPage();
      return;
    }
    const giveUp = function () {
      if (chosen) return;
      worker.terminate();
      onPage();
    };
    worker.onerror = function (e) {
      log('page: the painter\'s worker failed (' + (e.message || 'no reason given') + ')');
      giveUp();
    };
    // A worker that never answers (a browser that refuses such workers in silence) leaves
    // the painting to the page.
    setTimeout(giveUp, 5000);
    worker.onmessage = function (e) {
      if (e.data.type !== 'hello') {
        fromPainter(e.data);
        return;
      }
      if (chosen) return;
      if (!e.data.ok) {
        giveUp();
        return;
      }
      inWorker = true;
      use(function (m, t) { worker.postMessage(m, t); }, canvas.transferControlToOffscreen());
    };
  });

  // The width of a line as the text command sets it, for the game's layout of labels.
  const measuring = document.createElement('canvas').getContext('2d');
  host.measureText = function (text, size) {
    measuring.font = 'bold ' + size + 'px ' + FONT_FAMILY + ', "DejaVu Sans", sans-serif';
    return measuring.measureText(text).width;
  };
  const images = new Map();  // file -> 'loading', 'ready' or 'failed'
  host.imageAvailable = function (file) {
    if (!images.has(file)) {
      images.set(file, 'loading');
      try {
        const bytes = core.FS.readFile(file);
        createImageBitmap(new Blob([bytes])).then(function (bitmap) {
          images.set(file, 'ready');
          paint({ type: 'image', file: file, bitmap: bitmap }, [bitmap]);
          redraw = true;
        }).catch(function () { images.set(file, 'failed'); });
      } catch (e) {
        images.set(file, 'failed');
      }
    }
    return images.get(file) !== 'failed';
  };

  // A frame whose commands are those of the frame before changes nothing on the screen,
  // so it is not drawn again (a still splash or menu then costs the phone almost nothing).
  let batching = null;   // the commands of the frame under way, while it runs
  let lastFrame = null;  // those of the last frame drawn
  let redraw = true;     // something the commands do not show changed (a picture loaded)
  let loose = null;      // the commands drawn between frames (a resize, a test's advance)
  host.drawCommands = function (U32, F32, at, count, strings) {
    const batch = { words: U32.slice(at, at + count), strings: strings };
    if (batching) {
      batching.push(batch);
      return;
    }
    lastFrame = null;  // drawn between frames: the next frame is drawn whole
    // A drawing comes in several parts: they go to the painter as one frame.
    if (!loose) {
      loose = [];
      queueMicrotask(function () {
        paint({ type: 'frames', frames: [loose] });
        loose = null;
      });
    }
    loose.push(batch);
  };
  function sameCommands(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let k = 0; k < a.length; ++k) {
      const x = a[k], y = b[k];
      if (x.words.length !== y.words.length || x.strings.length !== y.strings.length) return false;
      for (let j = 0; j < x.words.length; ++j) if (x.words[j] !== y.words[j]) return false;
      for (let j = 0; j < x.strings.length; ++j) if (x.strings[j] !== y.strings[j]) return false;
    }
    return true;
  }
  // One animation frame of the game, drawn when it changed anything.
  function runAndDraw(now) {
    batching = [];
    try {
      api.frame(now);
    } finally {
      const batches = batching;
      batching = null;
      // (A frame that drew nothing leaves the picture as it is.)
      if (batches.length > 0 && (redraw || !sameCommands(batches, lastFrame))) {
        redraw = false;
        lastFrame = batches;
        paint({ type: 'frames', frames: [batches] });
      }
    }
  }

  // ---- the canvas: the whole window, sharp at the device's pixel ratio up to 2
  // A phone's third pixel per CSS pixel is finer than an eye sees at arm's length (a
  // 6-inch screen at 3x is 460 dots an inch, at 2x 300), but it is 2.25 times the pixels
  // to paint and send to the screen each frame: the backing store stops at 2, and the
  // browser scales it up the last step.
  const BACKING_RATIO = 2;
  let size = { css: [0, 0], px: [0, 0] };
  const safeProbe = document.getElementById('safe');
  // The safe area's insets in CSS pixels (a notch, rounded corners, a home bar).
  function safeInsets() {
    const style = getComputedStyle(safeProbe);
    const px = function (v) { const n = parseFloat(v); return isFinite(n) ? n : 0; };
    return [px(style.paddingLeft), px(style.paddingTop), px(style.paddingRight), px(style.paddingBottom)];
  }
  function fit() {
    const r = canvas.getBoundingClientRect();
    const ratio = Math.min(window.devicePixelRatio || 1, BACKING_RATIO);
    const w = Math.max(1, Math.round(r.width * ratio)), h = Math.max(1, Math.round(r.height * ratio));
    if (size.px[0] !== w || size.px[1] !== h) paint({ type: 'size', width: w, height: h });
    size = { css: [r.width, r.height], px: [w, h] };
    checkTurned();
    if (api) {
      const inset = safeInsets();
      api.resizeSafe(Math.max(1, r.width), Math.max(1, r.height), w, h, inset[0], inset[1], inset[2], inset[3]);
    }
  }
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  if (typeof ResizeObserver === 'function') new ResizeObserver(fit).observe(canvas);
  // A change of pixel ratio (a window moved to another screen, a zoom) fires no resize.
  function watchRatio() {
    if (!window.matchMedia) return;
    const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    const changed = function () { fit(); watchRatio(); };
    if (query.addEventListener) query.addEventListener('change', changed, { once: true });
  }
  watchRatio();

  // ---- input
  const PHASE = { down: 0, move: 1, up: 2, cancel: 3 };
  function pointer(phase, e) {
    if (!api) return;
    const r = canvas.getBoundingClientRect();
    api.pointer(phase, e.pointerId, e.clientX - r.left, e.clientY - r.top);
  }
  function gesture() {
    unlockAudio();
    armBackGuard();
  }
  // A phone's first tap takes the whole screen, where the browser allows it (not when the
  // game already runs as an installed app).
  let fullscreenTried = false;
  function fullscreenOnFirstTap(e) {
    if (fullscreenTried || e.pointerType !== 'touch') return;
    fullscreenTried = true;
    const root = document.documentElement;
    const standalone = window.matchMedia && window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    if (standalone || !document.fullscreenEnabled || document.fullscreenElement || !root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: 'hide' }).catch(function () { /* the browser said no */ });
  }
  canvas.addEventListener('pointerdown', function (e) {
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    e.preventDefault();
    canvas.focus({ preventScroll: true });
    gesture();
    fullscreenOnFirstTap(e);
    try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* synthetic events have none */ }
    pointer(PHASE.down, e);
  });
  canvas.addEventListener('pointermove', function (e) { pointer(PHASE.move, e); });
  canvas.addEventListener('pointerup', function (e) { gesture(); pointer(PHASE.up, e); });
  canvas.addEventListener('pointercancel', function (e) { pointer(PHASE.cancel, e); });
  canvas.addEventListener('lostpointercapture', function (e) { pointer(PHASE.cancel, e); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // The keyboard's keys for the game, by their place (a layout's letters move): the game's
  // names for them (apps/host/control_names.h).
  const KEYS = {
    ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down',
    KeyW: 'w', KeyA: 'a', KeyS: 's', KeyD: 'd', KeyZ: 'z', ShiftLeft: 'shift', ShiftRight: 'shift',
    Enter: 'enter', NumpadEnter: 'enter', Tab: 'tab', KeyP: 'p', Space: 'space',
  };
  const keysDown = new Set();
  function control(line) { if (api) api.control(line); }
  window.addEventListener('keydown', function (e) {
    gesture();
    if (e.key === 'Escape' || e.key === 'GoBack' || e.key === 'BrowserBack') {
      e.preventDefault();
      if (!e.repeat && api) api.back();
      return;
    }
    const name = KEYS[e.code];
    if (!name || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();  // no scrolling, no focus moving off the game
    if (keysDown.has(e.code)) return;  // the system's repeats add nothing
    keysDown.add(e.code);
    control('key down ' + name);
  });
  window.addEventListener('keyup', function (e) {
    if (!keysDown.delete(e.code)) return;
    control('key up ' + KEYS[e.code]);
  });
  // Keys held when the page loses the keyboard never come up: they are let go of now.
  function releaseKeys() {
    keysDown.forEach(function (code) { control('key up ' + KEYS[code]); });
    keysDown.clear();
  }
  window.addEventListener('blur', releaseKeys);

  // ---- gamepads (the Gamepad API's standard layout), read every frame
  const PAD_BUTTONS = ['a', 'b', 'x', 'y', 'leftshoulder', 'rightshoulder', 'lefttrigger', 'righttrigger',
                       'back', 'start', null, null, 'dpup', 'dpdown', 'dpleft', 'dpright'];
  const pad = { down: new Set(), stick: [0, 0], connected: new Set() };
  function pollPads() {
    if (!api || typeof navigator.getGamepads !== 'function') return;
    let pads = [];
    try { pads = Array.from(navigator.getGamepads() || []); } catch (e) { return; }
    const down = new Set();
    const connected = new Set();
    let stick = [0, 0];
    pads.forEach(function (p, slot) {
      if (!p || !p.connected) return;
      connected.add(slot);
      PAD_BUTTONS.forEach(function (name, i) {
        const b = p.buttons[i];
        // A trigger counts once pulled half way, and lets go nearly back.
        const limit = pad.down.has(name) ? 0.25 : 0.5;
        if (name && b && (b.pressed || b.value > limit)) down.add(name);
      });
      const x = p.axes.length > 1 ? p.axes[0] : 0, y = p.axes.length > 1 ? -p.axes[1] : 0;
      if (Math.hypot(x, y) > Math.hypot(stick[0], stick[1])) stick = [x, y];
    });
    // A pad pulled out pauses an attempt first, so letting go of what it held ends nothing.
    let unplugged = false;
    pad.connected.forEach(function (slot) { if (!connected.has(slot)) unplugged = true; });
    pad.connected = connected;
    if (unplugged) api.padUnplugged();
    pad.down.forEach(function (name) { if (!down.has(name)) control('pad up ' + name); });
    down.forEach(function (name) { if (!pad.down.has(name)) control('pad down ' + name); });
    pad.down = down;
    stick = stick.map(function (v) { return Math.round(Math.max(-1, Math.min(1, v)) * 100) / 100; });
    if (stick[0] !== pad.stick[0] || stick[1] !== pad.stick[1]) {
      pad.stick = stick;
      control('pad stick ' + stick[0] + ' ' + stick[1]);
    }
  }

  // ---- a hidden page, or a phone turned sideways, pauses the attempt; on return the frame
  // time starts afresh
  const turnScreen = document.getElementById('turn');
  let turned = false;
  let paused = false;
  function updatePause() {
    const now = document.visibilityState === 'hidden' || turned;
    if (now === paused) return;
    paused = now;
    if (api) api.visibility(paused ? 0 : 1);
    updateWakeLock();
  }
  // Sideways on a phone (a touch screen too low for the picture): the turn screen.
  function checkTurned() {
    const sideways = window.innerWidth > window.innerHeight && window.innerHeight < 600 &&
                     (navigator.maxTouchPoints || 0) > 0;
    if (sideways !== turned) {
      turned = sideways;
      turnScreen.classList.toggle('shown', turned);
      updatePause();
    }
  }
  window.addEventListener('orientationchange', fit);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') releaseKeys();
    audioVisibility(document.visibilityState !== 'hidden');
    updatePause();
  });

  // ---- less motion: the game reads the browser's wish (host.reducedMotion); the page's own
  // animations (the turn screen's phone) follow what the game then shows (the player's
  // setting decides)
  let still = null;
  function showMotion() {
    const now = api.reducedMotion() === 1;
    if (now === still) return;
    still = now;
    document.documentElement.classList.toggle('still', still);
    document.documentElement.classList.toggle('moving', !still);
  }

  // ---- the screen stays awake while an attempt is under way
  const wake = { wanted: false, sentinel: null, asking: false, taken: 0 };
  function updateWakeLock() {
    wake.wanted = !!api && !paused && api.attemptUnderWay() === 1;
    if (!navigator.wakeLock || typeof navigator.wakeLock.request !== 'function') return;
    if (wake.wanted && !wake.sentinel && !wake.asking) {
      wake.asking = true;
      navigator.wakeLock.request('screen').then(function (sentinel) {
        wake.asking = false;
        wake.taken += 1;
        wake.sentinel = sentinel;
        sentinel.addEventListener('release', function () { if (wake.sentinel === sentinel) wake.sentinel = null; });
        if (!wake.wanted) updateWakeLock();
      }).catch(function () { wake.asking = false; /* refused: not visible, or not allowed here */ });
    } else if (!wake.wanted && wake.sentinel) {
      const sentinel = wake.sentinel;
      wake.sentinel = null;
      sentinel.release().catch(function () {});
    }
  }

  // ---- frames
  let firstFrame = true;
  let held = false;  // a test runs the frames itself (window.quillfen.hold)
  function frame(now) {
    requestAnimationFrame(frame);
    // Browsers stop animation frames in hidden pages; some only slow them down.
    if (paused || held) return;
    pollPads();
    runAndDraw(now);
    if (api.attemptUnderWay() === 1 ? !wake.wanted : wake.wanted) updateWakeLock();
    showMotion();
    if (firstFrame) {
      firstFrame = false;
      performance.mark('quillfen-first-frame');
      loading.classList.add('done');
      setTimeout(function () { loading.remove(); }, 400);
      afterFirstFrame();
    }
  }
  // What the first frame does not wait for: the clips, and the offline copy of the site.
  function afterFirstFrame() {
    startAudioWorker();
    // The tab's icon: not worth a byte before the first frame.
    const tabIcon = document.getElementById('tab-icon');
    tabIcon.type = 'image/png';
    tabIcon.setAttribute('sizes', '32x32');
    tabIcon.href = files.names['icons/icon-32.png'];
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        log('page: no offline copy (' + describe(e) + ')');
      });
    }
  }

  // ---- start: the font and the module at once, the wasm compiled while it streams in,
  // then the game
  const bar = document.getElementById('bar');
  const progressBox = document.getElementById('progress');
  const loaded = { wasm: 0, data: 0 };
  function showProgress() {
    const total = files.sizes['quillfen-core.wasm'] + files.sizes['quillfen-core.data'];
    const part = Math.min(1, (loaded.wasm + loaded.data) / total);
    bar.style.width = (part * 100).toFixed(1) + '%';
    progressBox.setAttribute('aria-valuenow', String(Math.round(part * 100)));
  }
  // A response whose body is counted as it arrives.
  function counted(response, what) {
    if (!response.ok) throw new Error(response.url + ': HTTP ' + response.status);
    if (!response.body || typeof TransformStream !== 'function') return response;
    const counter = new TransformStream({
      transform: function (chunk, controller) {
        loaded[what] += chunk.byteLength;
        showProgress();
        controller.enqueue(chunk);
      },
    });
    return new Response(response.body.pipeThrough(counter), { headers: { 'Content-Type': 'application/wasm' } });
  }
  // The loading screen is painted before the game's code is asked for, so nothing of the
  // code's download stands between the page and its first paint.
  const painted = new Promise(function (resolve) {
    // A page loaded out of sight paints nothing: it waits a second at most.
    setTimeout(resolve, 1000);
    const paints = typeof PerformanceObserver === 'function' && PerformanceObserver.supportedEntryTypes &&
                   PerformanceObserver.supportedEntryTypes.indexOf('paint') >= 0;
    if (!paints) {
      requestAnimationFrame(function () { setTimeout(resolve, 0); });
      return;
    }
    new PerformanceObserver(function (list, observer) {
      if (list.getEntries().some(function (e) { return e.name === 'first-contentful-paint'; })) {
        observer.disconnect();
        resolve();
      }
    }).observe({ type: 'paint', buffered: true });
  });
  function instantiateWasm(imports, receive) {
    const url = files.names['quillfen-core.wasm'];
    const response = painted.then(function () { return fetch(url, { credentials: 'same-origin' }); })
      .then(function (r) { return counted(r, 'wasm'); });
    const streaming = typeof WebAssembly.instantiateStreaming === 'function'
      ? WebAssembly.instantiateStreaming(response, imports)
      : response.then(function (r) { return r.arrayBuffer(); }).then(function (b) { return WebAssembly.instantiate(b, imports); });
    streaming.then(function (made) { receive(made.instance, made.module); }).catch(function (e) {
      failed(new Error('the game\'s code did not load (' + describe(e) + ')'));
    });
    return {};  // the exports come later, through receive
  }
  function loadFont() {
    if (typeof FontFace !== 'function' || !document.fonts) return Promise.resolve(false);
    const url = files.names['fonts/quillfen-sans.woff2'];
    const face = new FontFace(FONT_FAMILY, 'url(' + url + ') format("woff2")', { weight: '700' });
    return face.load().then(function (made) {
      document.fonts.add(made);
      measuring.font = 'bold 100px ' + FONT_FAMILY;
      const m = measuring.measureText('Hg');
      if (m.fontBoundingBoxAscent > 0 && m.fontBoundingBoxDescent > 0) {
        fontMetrics.ascent = m.fontBoundingBoxAscent / 100;
        fontMetrics.descent = m.fontBoundingBoxDescent / 100;
      }
      return true;
    }).catch(function (e) {
      log('page: the font ' + url + ' did not load (' + describe(e) + '); using the browser\'s sans-serif');
      return false;
    });
  }
  // Options from the page's address, as the simulator takes them: ?level=3&ads=nofill.
  const OPTIONS = ['level', 'seed', 'ads', 'ad-latency', 'game-speed', 'invulnerable', 'trace', 'bot', 'log'];
  // The address's options as [key, value] pairs; the game checks each against its option.
  function optionsFromAddress() {
    const pairs = [];
    new URLSearchParams(location.search).forEach(function (value, key) {
      if (OPTIONS.indexOf(key) >= 0) pairs.push([key, value]);
    });
    return JSON.stringify(pairs);
  }

  let markReady, markFailed;
  const ready = new Promise(function (resolve, reject) { markReady = resolve; markFailed = reject; });
  function failed(e) {
    log('page: ' + describe(e));
    status.textContent = 'Quillfen could not start: ' + describe(e);
    markFailed(e);
  }
  const font = loadFont();
  const byName = {
    'quillfen-core.wasm': files.names['quillfen-core.wasm'],
    'quillfen-core.data': files.names['quillfen-core.data'],
  };
  createQuillfenCore({
    print: log,
    printErr: log,
    locateFile: function (path, prefix) { return byName[path] || prefix + path; },
    instantiateWasm: instantiateWasm,
    // The content package reports its download as "Downloading data... (loaded/total)".
    setStatus: function (text) {
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m) { loaded.data = Number(m[1]); showProgress(); }
    },
  }).then(function (module) {
    core = module;
    return Promise.all([font, painterReady]).then(function (done) {
      const url = done[0] ? new URL(files.names['fonts/quillfen-sans.woff2'], location.href).href : null;
      paint({ type: 'font', metrics: fontMetrics, url: url });
      const wrapped = {
        prepare: core.cwrap('qf_prepare', 'number', ['string']),
        start: core.cwrap('qf_start', 'number', ['string']),
        resize: core._qf_resize,
        resizeSafe: core._qf_resize_safe,
        frame: core._qf_frame,
        advance: core._qf_advance,
        pointer: core._qf_pointer,
        back: core._qf_back,
        control: core.cwrap('qf_control', 'number', ['string']),
        padUnplugged: core._qf_pad_unplugged,
        settingsChanged: core._qf_settings_changed,
        visibility: core._qf_visibility,
        attemptUnderWay: core._qf_attempt_under_way,
        reducedMotion: core._qf_reduced_motion,
        send: core.cwrap('qf_send', 'string', ['string']),
        widget: core.cwrap('qf_widget', 'string', ['string']),
        worldToPage: core.cwrap('qf_world_to_page', 'string', ['number', 'number']),
        text: core.cwrap('qf_text', 'string', ['string']),
        recording: core.cwrap('qf_recording', 'string', []),
        replay: core.cwrap('qf_replay', 'string', ['string']),
        restart: core.cwrap('qf_restart', 'number', ['string']),
      };
      loaded.wasm = files.sizes['quillfen-core.wasm'];
      showProgress();
      // In steps, each its own task, so the page answers a touch in between.
      const options = optionsFromAddress();
      return step(function () {
        if (wrapped.prepare(options) !== 0) throw new Error('the game did not start (see the log above)');
      }).then(function () {
        return step(function () {
          if (wrapped.start(options) !== 0) throw new Error('the game did not start (see the log above)');
        });
      }).then(function () {
        return step(function () {
          api = wrapped;
          fit();
          if (paused) api.visibility(0);
          requestAnimationFrame(frame);
          markReady();
          playFromAddress();
        });
      });
    });
  }).catch(failed);

  // ---- recordings: dropped on the page, or in its address (?replay=<the recording> or
  // ?replay=<where it is>)
  function playRecording(text) {
    if (!api) return 'the game is not running yet';
    const why = api.replay(String(text));
    fit();
    if (why) log('page: ' + why);
    return why;
  }
  function playFromAddress() {
    const given = new URLSearchParams(location.search).get('replay');
    if (!given) return;
    if (given.startsWith('quillfen-recording')) {
      playRecording(given);
      return;
    }
    fetch(given).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.text();
    }).then(playRecording).catch(function (e) {
      log('page: the recording ' + given + ' could not be fetched (' + describe(e) + ')');
    });
  }
  document.addEventListener('dragover', function (e) { e.preventDefault(); });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    const file = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!file) return;
    file.text().then(playRecording).catch(function (err) {
      log('page: the dropped file could not be read (' + describe(err) + ')');
    });
  });
  function step(work) {
    return new Promise(function (resolve, reject) {
      setTimeout(function () {
        try { work(); resolve(); } catch (e) { reject(e); }
      }, 0);
    });
  }
  ready.catch(function () {});

  // ---- for tests and debugging
  function onPage(rect) {
    if (!rect) return null;
    const r = canvas.getBoundingClientRect();
    rect.x += r.left;
    rect.y += r.top;
    return rect;
  }
  window.quillfen = {
    ready: ready,
    // One simulator script event without its time (press X Y, drag X Y, release, back,
    // call Class.method [n], click NAME, state, ad watch, ad close, key down|up NAME,
    // pad down|up BUTTON, pad stick X Y). Returns what `state`
    // prints, "" for the rest; throws on a line the game does not take.
    send: function (line) {
      if (!api) throw new Error('the game is not running yet');
      const answer = api.send(String(line));
      if (answer[0] !== '0') throw new Error(answer.slice(1));
      return answer.slice(1);
    },
    state: function () { return JSON.parse(window.quillfen.send('state')); },
    // Runs `seconds` of the player's time (the game's at full speed) at once in frames of
    // 1/60 s.
    advance: function (seconds) { if (api) api.advance(seconds); },
    // While held, only advance() runs the game's frames: a test's run is the same every time.
    hold: function (on) { held = !!on; },
    // The last attempt's recording as text ("" before one has ended).
    recording: function () { return api ? api.recording() : ''; },
    // Plays a recording's text; "" when it plays, otherwise why not.
    replay: playRecording,
    // The game afresh with the page options given as {key: value} ("" for a flag).
    restart: function (options) {
      if (!api) throw new Error('the game is not running yet');
      const pairs = Object.keys(options || {}).map(function (k) { return [k, String(options[k])]; });
      const failed = api.restart(JSON.stringify(pairs)) !== 0;
      fit();
      if (failed) throw new Error('the game did not start again (see the log)');
    },
    // Where the widget of the named object is, in page CSS pixels, or null.
    widget: function (name) { return api ? onPage(JSON.parse(api.widget(String(name)))) : null; },
    // How the last frame set the named label's text, in CSS pixels (size, width, height,
    // lines, shortened), or null.
    text: function (name) { return api ? JSON.parse(api.text(String(name))) : null; },
    // Where a world point (x -2.8..2.8, y -5..5) is, in page CSS pixels.
    worldToPage: function (x, y) { return api ? onPage(JSON.parse(api.worldToPage(x, y))) : null; },
    log: logLines,
    buzzes: buzzes,
    reducedMotion: function () { return api ? api.reducedMotion() === 1 : null; },
    shared: shared,
    opened: opened,
    canvasSize: function () { return size; },
    // The last frame drawn again, its texts kept as pictures or (false) set afresh, and
    // the canvas's pixels in the rectangle [x, y, w, h] (canvas pixels) afterwards (null
    // before a frame), in a promise.
    redrawLastFrame: function (keep, rect) { return ask({ type: 'redraw', keep: !!keep, rect: rect }); },
    // When the frames since the last call were painted (the painter's clock, in ms), and
    // how many the painter left out as a newer one had come: { times, skipped }.
    painted: function () { return ask({ type: 'painted' }); },
    // The phone's screen: sideways (the turn screen shows), paused, and the screen wake
    // lock (wanted during an attempt, held, how often it was taken).
    screen: function () {
      return { turned: turned, paused: paused, wakeLockWanted: wake.wanted, wakeLockHeld: !!wake.sentinel,
               wakeLocksTaken: wake.taken };
    },
    // The clips the audio worker has rendered so far.
    clipsReady: function () { return Array.from(audio.samples.keys()); },
    audioRunning: function () { return audio.running; },
    // The sources the game has playing: their clip, and whether they sound yet.
    sounds: function () {
      const out = [];
      audio.sources.forEach(function (entry) {
        if (!entry.ended) out.push({ clip: entry.clip, loop: entry.loop, sounding: !!entry.node, volume: entry.volume });
      });
      return out;
    },
  };
})();
