// The page around the game: it sizes the canvas to the window at the device's pixel
// ratio, replays the game's drawing on a Canvas 2D context, turns pointer events, the
// Escape key and the phone's back button into the game's input, plays sound through
// WebAudio, keeps settings in localStorage, pauses when hidden, and offers
// window.quillfen for tests and debugging.
'use strict';

(function () {
  const canvas = document.getElementById('game');
  const ctx = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  let core = null;  // the WebAssembly module, once it runs
  let api = null;   // wrapped entry points of the game

  // ---- the log: every line of the game goes to the console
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
  globalThis.quillfenHost = host;
  host.log = log;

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

  host.online = function () { return navigator.onLine !== false; };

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

  // ---- sound
  const audio = { ctx: null, running: false, data: new Map(), buffers: new Map(), sources: new Map(),
                  missing: new Set(), failed: false };
  // A short clip asked for longer ago than this when sound becomes possible is dropped.
  const STALE_MS = 400;

  function clipData(clip) {
    if (!audio.data.has(clip)) {
      audio.data.set(clip, fetch('audio/' + encodeURIComponent(clip) + '.wav').then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      }).catch(function (e) {
        if (!audio.missing.has(clip)) {
          audio.missing.add(clip);
          log('sound: no file audio/' + clip + '.wav for the clip \'' + clip + '\' (' + describe(e) + '); it stays silent');
        }
        return null;
      }));
    }
    return audio.data.get(clip);
  }
  function clipBuffer(clip) {
    if (!audio.buffers.has(clip)) {
      audio.buffers.set(clip, clipData(clip).then(function (bytes) {
        if (!bytes) return null;
        return audio.ctx.decodeAudioData(bytes.slice(0)).catch(function (e) {
          log('sound: cannot decode audio/' + clip + '.wav (' + describe(e) + '); it stays silent');
          return null;
        });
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
    clipData(clip);  // fetched now, decoded once sound is allowed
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

  // ---- drawing: the commands of platform/web/canvas_painter.h
  const FONT_FAMILY = 'QuillfenSans';
  let fontMetrics = { ascent: 0.928, descent: 0.236, lineSkip: 1.164 };  // DejaVu Sans Bold
  let clipRect = null;
  function colour(word) {
    const r = word >>> 24, g = (word >>> 16) & 255, b = (word >>> 8) & 255, a = word & 255;
    return 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255) + ')';
  }
  function applyClip() {
    ctx.restore();
    ctx.save();
    if (clipRect) {
      ctx.beginPath();
      ctx.rect(clipRect[0], clipRect[1], clipRect[2], clipRect[3]);
      ctx.clip();
    }
  }
  const images = new Map();
  host.imageAvailable = function (file) {
    let picture = images.get(file);
    if (!picture) {
      picture = { state: 'loading', bitmap: null };
      images.set(file, picture);
      try {
        const bytes = core.FS.readFile(file);
        createImageBitmap(new Blob([bytes])).then(function (bitmap) {
          picture.bitmap = bitmap;
          picture.state = 'ready';
        }).catch(function () { picture.state = 'failed'; });
      } catch (e) {
        picture.state = 'failed';
      }
    }
    return picture.state !== 'failed';
  };

  host.drawCommands = function (U32, F32, at, count, strings) {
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
      if (op !== 4 && op !== 5) fillPath();
      switch (op) {
        case 1: {  // clear
          const kept = clipRect;
          clipRect = null;
          applyClip();
          ctx.fillStyle = colour(U32[i++]);
          ctx.fillRect(0, 0, canvas.width, canvas.height);
          clipRect = kept;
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
          polygon((word & 255) === 255 ? 'p' + word : null, function () { return colour(word); }, n, i + 2);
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
        case 7: {  // text
          const text = strings[U32[i]];
          const x = F32[i + 1], y = F32[i + 2], w = F32[i + 3], h = F32[i + 4], size = F32[i + 5];
          const word = U32[i + 6], align = U32[i + 7] - 1, sx = F32[i + 8], sy = F32[i + 9];
          i += 10;
          const lines = text.split('\n');
          const skip = size * fontMetrics.lineSkip;
          const block = (lines.length - 1) * skip + size * (fontMetrics.ascent + fontMetrics.descent);
          ctx.save();
          ctx.translate(align < 0 ? x : align > 0 ? x + w : x + w / 2, y + h / 2);
          ctx.scale(sx, sy);
          ctx.font = 'bold ' + size + 'px ' + FONT_FAMILY + ', "DejaVu Sans", sans-serif';
          ctx.textAlign = align < 0 ? 'left' : align > 0 ? 'right' : 'center';
          ctx.textBaseline = 'alphabetic';
          ctx.fillStyle = colour(word);
          for (let k = 0; k < lines.length; ++k)
            ctx.fillText(lines[k], 0, -block / 2 + size * fontMetrics.ascent + k * skip);
          ctx.restore();
          break;
        }
        case 8: {  // image
          const picture = images.get(strings[U32[i]]);
          const x = F32[i + 1], y = F32[i + 2], w = F32[i + 3], h = F32[i + 4], tint = U32[i + 5];
          i += 6;
          if (picture && picture.bitmap) {
            ctx.globalAlpha = (tint & 255) / 255;
            ctx.drawImage(picture.bitmap, x, y, w, h);
            ctx.globalAlpha = 1;
          }
          break;
        }
        default:
          log('page: unknown drawing command ' + op + '; the rest of this frame is skipped');
          i = end;
      }
    }
    fillPath();
  };

  // ---- the canvas: the whole window, sharp at the device's pixel ratio
  let size = { css: [0, 0], px: [0, 0] };
  function fit() {
    const r = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(r.width * ratio)), h = Math.max(1, Math.round(r.height * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      ctx.save();  // the clip's save level (see applyClip)
    }
    size = { css: [r.width, r.height], px: [w, h] };
    if (api) api.resize(Math.max(1, r.width), Math.max(1, r.height), w, h);
  }
  ctx.save();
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
  canvas.addEventListener('pointerdown', function (e) {
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    e.preventDefault();
    canvas.focus({ preventScroll: true });
    gesture();
    try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* synthetic events have none */ }
    pointer(PHASE.down, e);
  });
  canvas.addEventListener('pointermove', function (e) { pointer(PHASE.move, e); });
  canvas.addEventListener('pointerup', function (e) { gesture(); pointer(PHASE.up, e); });
  canvas.addEventListener('pointercancel', function (e) { pointer(PHASE.cancel, e); });
  canvas.addEventListener('lostpointercapture', function (e) { pointer(PHASE.cancel, e); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  window.addEventListener('keydown', function (e) {
    gesture();
    if (e.repeat) return;
    if (e.key === 'Escape' || e.key === 'GoBack' || e.key === 'BrowserBack') {
      e.preventDefault();
      if (api) api.back();
    }
  });

  // ---- a hidden page pauses the attempt; on return the frame time starts afresh
  document.addEventListener('visibilitychange', function () {
    const visible = document.visibilityState !== 'hidden';
    audioVisibility(visible);
    if (api) api.visibility(visible ? 1 : 0);
  });

  // ---- frames
  function frame(now) {
    requestAnimationFrame(frame);
    // Browsers stop animation frames in hidden pages; some only slow them down.
    if (document.visibilityState === 'hidden') return;
    api.frame(now);
  }

  // ---- start: the font, the module, then the game
  function loadFont() {
    if (typeof FontFace !== 'function' || !document.fonts) return Promise.resolve();
    const face = new FontFace(FONT_FAMILY, 'url(fonts/DejaVuSans-Bold.ttf)', { weight: '700' });
    return face.load().then(function (loaded) {
      document.fonts.add(loaded);
      ctx.font = 'bold 100px ' + FONT_FAMILY;
      const m = ctx.measureText('Hg');
      if (m.fontBoundingBoxAscent > 0 && m.fontBoundingBoxDescent > 0) {
        fontMetrics.ascent = m.fontBoundingBoxAscent / 100;
        fontMetrics.descent = m.fontBoundingBoxDescent / 100;
      }
    }).catch(function (e) {
      log('page: the font fonts/DejaVuSans-Bold.ttf did not load (' + describe(e) + '); using the browser\'s sans-serif');
    });
  }
  // Options from the page's address, as the simulator takes them: ?level=3&ads=nofill.
  const OPTIONS = ['level', 'seed', 'ads', 'ad-latency', 'network', 'invulnerable', 'trace'];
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
  const font = loadFont();
  createQuillfenCore({ print: log, printErr: log }).then(function (module) {
    core = module;
    return font.then(function () {
      const wrapped = {
        start: core.cwrap('qf_start', 'number', ['string']),
        resize: core._qf_resize,
        frame: core._qf_frame,
        advance: core._qf_advance,
        pointer: core._qf_pointer,
        back: core._qf_back,
        visibility: core._qf_visibility,
        send: core.cwrap('qf_send', 'string', ['string']),
        widget: core.cwrap('qf_widget', 'string', ['string']),
        worldToPage: core.cwrap('qf_world_to_page', 'string', ['number', 'number']),
      };
      if (wrapped.start(optionsFromAddress()) !== 0) throw new Error('the game did not start (see the log above)');
      api = wrapped;
      status.remove();
      fit();
      requestAnimationFrame(frame);
      markReady();
    });
  }).catch(function (e) {
    log('page: ' + describe(e));
    status.textContent = 'Quillfen could not start: ' + describe(e);
    markFailed(e);
  });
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
    // call Class.method [n], click NAME, state, ad watch, ad close). Returns what `state`
    // prints, "" for the rest; throws on a line the game does not take.
    send: function (line) {
      if (!api) throw new Error('the game is not running yet');
      const answer = api.send(String(line));
      if (answer[0] !== '0') throw new Error(answer.slice(1));
      return answer.slice(1);
    },
    state: function () { return JSON.parse(window.quillfen.send('state')); },
    // Runs `seconds` of game time at once in frames of 1/60 s.
    advance: function (seconds) { if (api) api.advance(seconds); },
    // Where the widget of the named object is, in page CSS pixels, or null.
    widget: function (name) { return api ? onPage(JSON.parse(api.widget(String(name)))) : null; },
    // Where a world point (x -2.8..2.8, y -5..5) is, in page CSS pixels.
    worldToPage: function (x, y) { return api ? onPage(JSON.parse(api.worldToPage(x, y))) : null; },
    log: logLines,
    shared: shared,
    opened: opened,
    canvasSize: function () { return size; },
    audioRunning: function () { return audio.running; },
    // The sources the game has playing: their clip, and whether they sound yet.
    sounds: function () {
      const out = [];
      audio.sources.forEach(function (entry) {
        if (!entry.ended) out.push({ clip: entry.clip, loop: entry.loop, sounding: !!entry.node });
      });
      return out;
    },
  };
})();
