// The page around the game: sizes the canvas, shows a loading bar while the
// wasm and the packed assets arrive, hands the URL's parameters to the game as
// its command line, and counts frames so a test (or a curious player) can read
// how the start went from `window.brickway`.
'use strict';

// A phone's pixel ratio can be 3 or more; the fill rate of a 3D pass at that
// many pixels is not affordable. SDL reads the ratio from the window, so the
// page caps it where SDL looks.
const kMaxPixelRatio = 2;
const deviceRatio = window.devicePixelRatio || 1;
Object.defineProperty(window, 'devicePixelRatio', {
  configurable: true,
  get: () => Math.min(deviceRatio, kMaxPixelRatio),
});

// Times are milliseconds since navigation began.
const page = (window.brickway = { frames: 0, firstFrameMs: null, fps: 0, lines: [], log: [], errors: [], exited: null, times: {},
                                  saves: 0, saveMs: 0, unsavedNotices: 0, work: [], shown: 0 });
// A few minutes of frames; a test empties the list to measure a stretch.
const kMaxWorkSamples = 20000;
// The frames the browser shows (requestAnimationFrame), whatever the game
// does in them: the rate a player sees.
requestAnimationFrame(function shown() {
  ++page.shown;
  requestAnimationFrame(shown);
});
const loading = document.getElementById('loading');
const fill = document.getElementById('fill');
const message = document.getElementById('message');
const canvas = document.getElementById('canvas');
const notice = document.getElementById('notice');
const here = document.getElementById('here');
const kNoticeMs = 8000;
let noticeTimer = null;
notice.addEventListener('pointerdown', (e) => {
  e.stopPropagation();
  notice.hidden = true;
});

function fail(text) {
  page.errors.push(text);
  message.textContent = text;
  loading.classList.remove('done');
}

// Parameters for the page itself, not the game.
const kPageParameters = new Set(['no-sw']);
// The game's own command line (its --help lists the same; the browser test
// holds the two together). Anything else in a URL (a sharing site's or a
// messenger's tracking tag) is left out, so every shared link opens.
const kGameParameters = new Set(['headless', 'scene', 'autoplay', 'frames', 'seconds', 'seed', 'data-dir',
                                 'screenshot', 'log', 'fps', 'events', 'size', 'help']);
page.gameParameters = [...kGameParameters];

// `?autoplay&seed=3` becomes `--autoplay --seed 3`.
function commandLine() {
  const args = [];
  const ignored = [];
  for (const [key, value] of new URLSearchParams(location.search)) {
    if (kPageParameters.has(key)) continue;
    if (!kGameParameters.has(key)) {
      ignored.push(key);
      continue;
    }
    args.push('--' + key);
    if (value !== '') args.push(value);
  }
  if (ignored.length) console.info('brickway: ignored the link\'s parameters the game does not know: ' + ignored.join(', '));
  page.ignored = ignored;
  return args;
}

// The engine's log reaches the page on stderr, each line led by its level
// ("[info] ", "[warning] "); the game's own complaints ("brickway: ...") carry
// none. Info lines are the console's info, the rest its warnings.
const kInfoPrefix = '[info] ';
function printErr(line) {
  if (line.startsWith(kInfoPrefix)) {
    page.log.push(line);
    toConsole('info', line);
    return;
  }
  page.errors.push(line);
  toConsole('warn', line);
}

// Writing to the console costs a fraction of a millisecond a line (more with
// developer tools listening), and the game prints from inside its frames: the
// lines reach the console in a task of their own after the frame, in order.
const consoleLines = [];
function toConsole(level, line) {
  if (consoleLines.length === 0) setTimeout(flushConsole, 0);
  consoleLines.push([level, line]);
}
function flushConsole() {
  for (const [level, line] of consoleLines.splice(0)) console[level](line);
}

// Fetches `url`, reporting each chunk as it arrives. The body is handed on as
// a stream, so the wasm compiles while it downloads.
async function tracked(url, type, onBytes) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
  // Content-Length is the size on the wire; a compressed transfer arrives larger.
  const encoded = response.headers.get('Content-Encoding');
  const size = encoded ? 0 : Number(response.headers.get('Content-Length')) || 0;
  const reader = response.body.getReader();
  const body = new ReadableStream({
    async pull(controller) {
      const { done, value } = await reader.read();
      if (done) {
        controller.close();
        return;
      }
      onBytes(value.length);
      controller.enqueue(value);
    },
  });
  return { size, response: new Response(body, { headers: { 'Content-Type': type } }) };
}

// The first WebGL context and the first audio context a browser makes in its
// life start its sides of them (the GPU process's drawing, the audio output):
// where the drawing is done on the CPU that was 200 ms of the page's start,
// all of it in the game's first call after the download. Made and dropped
// while the files are still arriving (the WebGL one by a worker, so the page
// goes on meanwhile), the game's own contexts then come at their usual cost.
function warmUp() {
  if (typeof OffscreenCanvas !== 'undefined') {
    const code = "new OffscreenCanvas(1, 1).getContext('webgl2'); postMessage(0); close();";
    const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
    const worker = new Worker(url);
    worker.onmessage = worker.onerror = () => URL.revokeObjectURL(url);
  }
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  if (AudioContextType) new AudioContextType().close().catch(() => {});
}

async function start() {
  const sizes = {};
  const got = { wasm: 0, data: 0 };
  const progress = () => {
    const total = (sizes.wasm || 0) + (sizes.data || 0);
    const done = got.wasm + got.data;
    // Without sizes the bar still moves, slowing as it nears the end.
    const f = total > 0 ? Math.min(done / total, 1) : 1 - 1 / (1 + done / 2e6);
    fill.style.width = (100 * f).toFixed(1) + '%';
  };
  const wasmFetch = tracked('brickway.wasm', 'application/wasm', (n) => { got.wasm += n; progress(); });
  const dataFetch = tracked('brickway.data', 'application/octet-stream', (n) => { got.data += n; progress(); });
  warmUp();
  const wasm = await wasmFetch;
  const data = await dataFetch;
  sizes.wasm = wasm.size;
  sizes.data = data.size;
  const compiled = WebAssembly.compileStreaming(wasm.response);
  const packed = await data.response.arrayBuffer();
  page.times.data = performance.now();
  const module = await compiled;
  page.times.wasm = performance.now();
  message.textContent = 'Starting…';

  let passStart = 0;
  let lastCount = 0;
  let lastAt = performance.now();
  window.Module = {
    canvas,
    arguments: commandLine(),
    print: (line) => { page.lines.push(line); toConsole('log', line); },
    printErr,
    // The packed assets were fetched above; the loader takes them from here.
    getPreloadedPackage: () => packed,
    onRuntimeInitialized: () => { page.times.main = performance.now(); },
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
                                                    (e) => fail('The game could not start: ' + e));
      return {};
    },
    // The game's own work in a frame: its ticks and its draw submission, the
    // main loop's pass between these two calls (the GPU's work is not in it).
    preMainLoop() {
      passStart = performance.now();
    },
    postMainLoop() {
      const now = performance.now();
      if (page.work.length < kMaxWorkSamples) page.work.push(now - passStart);
      if (page.frames++ === 0) {
        page.firstFrameMs = now;
        loading.classList.add('done');
      }
      if (now - lastAt >= 1000) {
        page.fps = (1000 * (page.frames - lastCount)) / (now - lastAt);
        lastCount = page.frames;
        lastAt = now;
      }
    },
    // Each write-back of the progress store to IndexedDB (platform/web/progress.js).
    onProgressSaved: (ok, sync) => {
      page.saves = sync.saves;
      page.saveMs = sync.lastMs;
    },
    // The progress store cannot save (a full quota, refused site data, ...):
    // said on the game's screen once, a while or until tapped, and taken back
    // when saving works again.
    onProgressUnsaved: (unsaved) => {
      page.unsavedNotices += unsaved ? 1 : 0;
      notice.hidden = !unsaved;
      clearTimeout(noticeTimer);
      if (unsaved) noticeTimer = setTimeout(() => { notice.hidden = true; }, kNoticeMs);
    },
    // Another tab plays: this one waits, and the player may take the game here
    // (that tab writes its progress back and stops first).
    onOpenElsewhere: (take) => {
      page.elsewhere = 'open';
      message.textContent = 'The game is open in another tab.';
      here.hidden = false;
      here.onclick = () => {
        here.hidden = true;
        page.elsewhere = 'taking';
        message.textContent = 'Starting…';
        take();
      };
    },
    // Another tab took the game: this one has stopped and wrote its progress
    // back; playing here again starts afresh from the latest progress.
    onPlayingElsewhere: () => {
      page.elsewhere = 'left';
      loading.classList.remove('done');
      fill.parentElement.hidden = true;
      message.textContent = 'The game is playing in another tab.';
      here.hidden = false;
      here.onclick = () => location.reload();
    },
    onAbort: (what) => fail('The game stopped: ' + what),
    // The game ended (a bad parameter, or a run with a length): say so when
    // nothing was ever drawn. Emscripten's own quit throws to stop the caller.
    quit: (status, toThrow) => {
      page.exited = status;
      if (status !== 0 && page.frames === 0) {
        const said = page.errors.find((line) => line.startsWith('brickway: '));
        fail('The game ended: ' + (said ? said.slice(10) : 'status ' + status));
      }
      throw toThrow;
    },
  };
  const script = document.createElement('script');
  script.src = 'brickway.js';
  script.onerror = () => fail('brickway.js did not load');
  document.body.appendChild(script);
}

// A browser starts audio suspended until the player touches the page. Every
// audio context the game makes (its OpenAL runs on one) is noted, and each tap
// or key resumes those still suspended.
const audioContexts = [];
for (const name of ['AudioContext', 'webkitAudioContext']) {
  const Base = window[name];
  if (!Base) continue;
  window[name] = class extends Base {
    constructor(...args) {
      super(...args);
      audioContexts.push(this);
    }
  };
}
function resumeAudio() {
  for (const context of audioContexts) if (context.state === 'suspended') context.resume().catch(() => {});
}
for (const type of ['pointerdown', 'pointerup', 'touchend', 'keydown']) window.addEventListener(type, resumeAudio, { capture: true });

start().catch((e) => fail('The game could not load: ' + e.message));

// Offline play once loaded: the service worker keeps the page's files.
if ('serviceWorker' in navigator && !new URLSearchParams(location.search).has('no-sw')) {
  window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
}
