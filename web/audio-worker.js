// The game's clips, rendered off the page's main thread from their descriptions by the
// game's synthesizer (compiled to WebAssembly): the page sends the file names, then asks
// for clips; each rendered clip goes back as mono samples with its rate. The menu music
// comes first, then what the page asked for, then the rest.
'use strict';
let synth = null;
let clips = null;
let busy = false;
const order = [];

function renderNext() {
  if (!synth || !clips || busy) return;
  const name = order.shift();
  if (name === undefined) return;
  busy = true;
  let message;
  if (!Object.prototype.hasOwnProperty.call(clips, name)) {
    message = { type: 'clip', name, error: 'no description of it in the clips file' };
  } else {
    const text = JSON.stringify(clips[name]);
    const size = synth.lengthBytesUTF8(text) + 1;
    const at = synth._malloc(size);
    synth.stringToUTF8(text, at, size);
    const count = synth._qf_synth_render(at);
    synth._free(at);
    if (count < 0) {
      message = { type: 'clip', name, error: synth.UTF8ToString(synth._qf_synth_error()) };
    } else {
      const from = synth._qf_synth_samples() >> 2;
      const samples = synth.HEAPF32.slice(from, from + count);
      message = { type: 'clip', name, rate: synth._qf_synth_rate(), samples };
    }
  }
  postMessage(message, message.samples ? [message.samples.buffer] : []);
  busy = false;
  // One clip at a time, so a request from the page is heard between two clips.
  setTimeout(renderNext, 0);
}

function want(name, first) {
  const at = order.indexOf(name);
  if (at >= 0) order.splice(at, 1);
  if (first) order.unshift(name); else order.push(name);
}

self.onmessage = (event) => {
  const m = event.data;
  if (m.type === 'start') {
    try {
      importScripts(m.synthScript);
    } catch (e) {
      postMessage({ type: 'failed', error: 'cannot load ' + m.synthScript + ' (' + e + ')' });
      return;
    }
    const ready = createQuillfenSynth({ locateFile: (path) => (path.endsWith('.wasm') ? m.synthWasm : path) });
    Promise.all([ready, fetch(m.clips).then((r) => {
      if (!r.ok) throw new Error(m.clips + ': HTTP ' + r.status);
      return r.json();
    })]).then(([module, described]) => {
      synth = module;
      clips = described;
      for (const name of Object.keys(clips)) if (order.indexOf(name) < 0) want(name, false);
      want('music_menu', true);
      for (const name of m.first || []) want(name, true);
      renderNext();
    }).catch((e) => postMessage({ type: 'failed', error: String(e && e.message || e) }));
  } else if (m.type === 'want') {
    want(m.name, true);
    renderNext();
  }
};
