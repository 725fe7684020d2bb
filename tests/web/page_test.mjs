// The web build in a real browser: Chromium (found on PATH, or BRICKWAY_CHROMIUM)
// drawing WebGL 2 through SwiftShader, at a phone's viewport with touch. It
// serves the built page (build/web/site, or the folder given as the first
// argument) from 127.0.0.1, loads it, and checks the first frame, the
// pixels of the canvas, touch, a timed autoplay run, a headless run against
// the native binary's (BRICKWAY_NATIVE, or build/release/brickway), a bad
// parameter and offline play. Ends with one line: "N passed, N failed".
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || path.join(here, '../../build/web/site'));
const kPhone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6, hasTouch: true, isMobile: true };
const kMaxPixelRatio = 2;  // the page's cap (web/main.js)
const kStartTimeoutMs = 30000;

// WebGL 2 on the CPU; no background traffic to a network the test does not need.
const kBrowserArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
                      '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];

// --- PNG screenshots to pixels (8-bit RGB or RGBA, not interlaced) -----------
function decodePng(png) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos);
    const type = png.toString('latin1', pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG format');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error('unexpected PNG colour type ' + data[9]);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) line.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    prev = line;
  }
  return { width, height, at: (fx, fy) => {
    const i = (Math.min(height - 1, Math.floor(fy * height)) * width + Math.min(width - 1, Math.floor(fx * width))) * 3;
    return [out[i], out[i + 1], out[i + 2]];
  } };
}

// --- the browser --------------------------------------------------------------
function findChromium() {
  if (process.env.BRICKWAY_CHROMIUM) return process.env.BRICKWAY_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no chromium on PATH (Debian: apt-get install chromium), or set BRICKWAY_CHROMIUM');
}

async function startPage(browser, base, query, contextOptions = {}) {
  const context = await browser.newContext({ ...kPhone, ...contextOptions });
  const page = await context.newPage();
  const problems = [];
  const said = [];  // the console, as { type, text }
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
  await page.goto(base + query);
  return { context, page, problems, said };
}

const state = (page) => page.evaluate(() => ({ ...window.brickway, message: document.getElementById('message').textContent }));

// Waits until the game has run `n` more frames: steps of the test follow the
// game's pace, however slow the machine.
async function framesPass(page, n) {
  const from = await page.evaluate(() => window.brickway.frames);
  await page.waitForFunction(([f, k]) => window.brickway.frames >= f + k, [from, n], { timeout: kStartTimeoutMs });
}

async function firstFrame(page) {
  await page.waitForFunction(() => window.brickway && (window.brickway.frames > 0 || window.brickway.exited !== null),
                             null, { timeout: kStartTimeoutMs });
  const s = await state(page);
  if (!(s.frames > 0)) throw new Error('no frame; the page says: ' + s.message);
  return s;
}

// --- the tests ----------------------------------------------------------------
const tests = [];
const test = (name, fn) => tests.push({ name, fn });
const check = (ok, what) => {
  if (!ok) throw new Error(what);
};
const figures = {};

test('the first frame arrives, at the capped pixel ratio, and the loading bar goes', async (browser, base) => {
  const { context, page, problems } = await startPage(browser, base, '?no-sw');
  const s = await firstFrame(page);
  figures.firstFrameMs = s.firstFrameMs;
  figures.times = s.times;
  figures.readMs = await page.evaluate(() => progressSync.readMs);
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, css: [c.clientWidth, c.clientHeight] };
  });
  const ratio = Math.min(kPhone.deviceScaleFactor, kMaxPixelRatio);
  check(size.css[0] === kPhone.viewport.width && size.css[1] === kPhone.viewport.height,
        `the canvas fills the viewport (css ${size.css})`);
  check(size.w === Math.floor(kPhone.viewport.width * ratio) && size.h === Math.floor(kPhone.viewport.height * ratio),
        `the drawing buffer is ${size.w}x${size.h}, not the viewport at ratio ${ratio}`);
  await page.waitForFunction(() => document.getElementById('loading').classList.contains('done'));
  check(problems.length === 0, 'page errors: ' + problems.join('; '));
  await context.close();
});

test('the canvas shows the level: sky above, ground below, the HUD text at the top', async (browser, base) => {
  const { context, page } = await startPage(browser, base, '?no-sw&scene=2');  // the first level
  await firstFrame(page);
  await page.waitForFunction(() => window.brickway.frames > 30, null, { timeout: kStartTimeoutMs });
  const png = await page.locator('#canvas').screenshot();
  if (process.env.BRICKWAY_WEB_SHOTS) fs.writeFileSync(path.join(process.env.BRICKWAY_WEB_SHOTS, 'level.png'), png);
  const shot = decodePng(png);
  const sky = shot.at(0.5, 0.2), ground = shot.at(0.5, 0.75);
  check(sky[2] > sky[0] + 20 && sky[2] > 150, `sky at (0.5, 0.2) is blue, got ${sky}`);
  check(ground[1] > ground[0] + 20 && ground[1] > ground[2] + 20, `ground at (0.5, 0.75) is green, got ${ground}`);
  let white = 0;
  for (let x = 0.05; x < 0.95; x += 0.005)
    for (let y = 0.02; y < 0.1; y += 0.005) if (shot.at(x, y).every((v) => v > 235)) ++white;
  check(white > 10, `white HUD text in the top band (${white} samples)`);
  const colours = new Set();
  for (let x = 0.02; x < 1; x += 0.04) for (let y = 0.02; y < 1; y += 0.04) colours.add(shot.at(x, y).map((v) => v >> 4).join());
  check(colours.size > 15, `a drawn scene, not a flat fill (${colours.size} colours)`);
  await context.close();
});

// What a phone downloads on a first visit, as the browser received it.
const kMaxDownload = 1024 * 1024;
test('the page arrives compressed, with cache rules, in at most 1 MB, and a second visit revalidates', async (browser, base) => {
  const context = await browser.newContext(kPhone);
  const page = await context.newPage();
  const got = [];
  page.on('response', (r) => got.push(r));
  await page.goto(base + '?no-sw');
  await firstFrame(page);
  const files = {};
  for (const r of got) {
    if (r.url().startsWith('blob:')) continue;  // made in the page (its warm-up worker), not downloaded
    const name = new URL(r.url()).pathname.split('/').pop() || 'index.html';
    const sizes = await r.request().sizes();
    files[name] = { status: r.status(), bytes: sizes.responseBodySize, headers: await r.allHeaders() };
  }
  const total = Object.values(files).reduce((n, f) => n + f.bytes, 0);
  figures.download = `${(total / 1024).toFixed(0)} KB (` +
    Object.entries(files).map(([n, f]) => `${n} ${(f.bytes / 1024).toFixed(0)}`).join(', ') + ')';
  for (const name of ['index.html', 'main.js', 'brickway.js', 'brickway.wasm', 'brickway.data']) {
    const f = files[name];
    check(f, `${name} was not downloaded`);
    check(f.headers['content-encoding'] === 'br', `${name} came as ${f.headers['content-encoding'] || 'itself'}`);
    check(f.headers['cache-control'] === 'no-cache' && f.headers.etag, `${name}: cache rule ${f.headers['cache-control']}, ETag ${f.headers.etag}`);
  }
  check(total <= kMaxDownload, `the page downloads ${total} bytes`);
  // A browser asking again for an unchanged file gets a 304, not the file.
  const tag = files['brickway.wasm'].headers.etag;
  const again = await fetch(base + 'brickway.wasm', { headers: { 'If-None-Match': tag, 'Accept-Encoding': 'br' } });
  const wasm = { tag, status: again.status };
  check(wasm.tag && wasm.status === 304, `an unchanged wasm asked again: ${JSON.stringify(wasm)}`);
  await context.close();
});

// The share of sample points whose colour differs clearly between two shots.
function changed(a, b) {
  let n = 0, all = 0;
  for (let x = 0.02; x < 1; x += 0.03)
    for (let y = 0.02; y < 1; y += 0.03, ++all) {
      const p = a.at(x, y), q = b.at(x, y);
      if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) > 40) ++n;
    }
  return n / all;
}

test('a tap on play and a touch dragged on the canvas run the level: the view moves', async (browser, base) => {
  const { context, page } = await startPage(browser, base, '?no-sw&scene=2');
  await firstFrame(page);
  await page.waitForFunction(() => window.brickway.frames > 30, null, { timeout: kStartTimeoutMs });
  const canvas = page.locator('#canvas');
  const waiting = decodePng(await canvas.screenshot());
  await framesPass(page, 20);
  const stillWaiting = decodePng(await canvas.screenshot());
  const idle = changed(waiting, stillWaiting);
  // Touch events as a phone's browser sends them, through the DevTools protocol.
  const cdp = await context.newCDPSession(page);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  // A tap on the play area (the lower half), then a hold that drags right.
  await touch('touchStart', 206, 700);
  await framesPass(page, 3);
  await touch('touchEnd');
  await framesPass(page, 3);
  await touch('touchStart', 206, 700);
  for (let i = 1; i <= 15; ++i) {
    await framesPass(page, 3);
    await touch('touchMove', 206 + 2 * i, 700);
  }
  const running = decodePng(await canvas.screenshot());
  await touch('touchEnd');
  const moved = changed(stillWaiting, running);
  figures.touch = `idle ${idle.toFixed(2)}, touched ${moved.toFixed(2)}`;
  check(idle < 0.1, `the level waits for a touch, but ${(100 * idle).toFixed(0)}% of the view changed`);
  check(moved > 0.25 && moved > 3 * idle, `after the touches only ${(100 * moved).toFixed(0)}% of the view changed`);
  await context.close();
});

test('a timed autoplay run ends with its report line', async (browser, base) => {
  const { context, page } = await startPage(browser, base, '?no-sw&autoplay&seconds=3&seed=7');
  await firstFrame(page);
  await page.waitForFunction(() => window.brickway.exited !== null, null, { timeout: 60000 });
  const s = await state(page);
  check(s.exited === 0, 'exit status ' + s.exited);
  const report = JSON.parse(s.lines.at(-1));
  check(typeof report.outcome === 'string' && report.frames > 0, 'report line ' + s.lines.at(-1));
  await context.close();
});

// The game's work per frame (its ticks and draw submission, timed in the page)
// over the first level, from its start to its won screen counting the coins,
// as a player comes to it (the launch screens first), at the machine's speed
// and with the CPU slowed 4× as a mid phone's is; and the frame rate the
// browser shows meanwhile. Reported, not checked: a speed is a figure of the
// machine.
const kLevelRun = '?no-sw&autoplay&seed=11&events=-&frames=900';
test('the game\'s work per frame over a level to its finish, at full speed and the CPU slowed 4×', async (browser, base) => {
  figures.work = [];
  for (const rate of [1, 4]) {
    const context = await browser.newContext(kPhone);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await page.goto(base + kLevelRun);
    await firstFrame(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.waitForFunction(() => window.brickway.lines.some((l) => l.includes('"level_start"')), null,
                               { polling: 'raf', timeout: 180000 });
    const from = await page.evaluate(() => {
      window.brickway.work.length = 0;
      return { shown: window.brickway.shown, at: performance.now() };
    });
    await page.waitForFunction(() => window.brickway.exited !== null, null, { timeout: 180000 });
    const s = await page.evaluate((f) => ({ work: window.brickway.work, shown: window.brickway.shown - f.shown,
                                            ms: performance.now() - f.at, lines: window.brickway.lines }), from);
    const end = s.lines.map((l) => (l.startsWith('{"tick"') ? JSON.parse(l) : {})).find((e) => e.event === 'level_end');
    check(end && end.outcome === 'won', `at ${rate}× the level did not end won: ${JSON.stringify(end)}`);
    // The last pass ends the run (the store's close, the report line): no player's frame.
    const work = s.work.slice(0, -1).sort((a, b) => a - b);
    check(work.length > 100, `only ${work.length} frames measured`);
    const at = (q) => work[Math.min(work.length - 1, Math.floor(q * work.length))];
    figures.work.push(`game work per frame, CPU ${rate}×: median ${at(0.5).toFixed(2)} ms, 99% ${at(0.99).toFixed(2)} ms, ` +
                      `worst ${work.at(-1).toFixed(2)} ms over ${work.length} frames; shown ${(1000 * s.shown / s.ms).toFixed(1)} fps`);
    await context.close();
  }
});

// The report line without its wall time, which is the one field allowed to differ.
const outcomeOf = (line) => {
  const r = JSON.parse(line);
  delete r.wall_ms;
  return JSON.stringify(r);
};

// The first two levels, each with a seed its bot plays to a result.
const kSameRuns = [{ scene: 2, seed: 11 }, { scene: 3, seed: 5 }];
test('headless autoplay runs in the page end as the native ones with the same seeds, the log by level', async (browser, base) => {
  const native = process.env.BRICKWAY_NATIVE || path.join(here, '../../build/release/brickway');
  check(fs.existsSync(native), `no native binary at ${native} (build the release preset, or set BRICKWAY_NATIVE)`);
  for (const { scene, seed } of kSameRuns) {
    const args = ['--headless', '--autoplay', '--seed', String(seed), '--scene', String(scene)];
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'brickway-web-test-'));
    let nativeLine;
    try {
      const out = execFileSync(native, [...args, '--data-dir', dataDir], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
      nativeLine = out.trim().split('\n').at(-1);
    } finally {
      fs.rmSync(dataDir, { recursive: true, force: true });
    }
    // The page's progress store starts empty, like the fresh folder above.
    const { context, page, said } = await startPage(browser, base, `?no-sw&headless&autoplay&seed=${seed}&scene=${scene}`);
    await page.waitForFunction(() => window.brickway && window.brickway.exited !== null, null, { timeout: 120000 });
    const s = await state(page);
    check(s.exited === 0, `scene ${scene}: exit status ${s.exited}`);
    // The engine's log by level: a coin's info line is the console's info, and
    // no info line is a warning.
    const coins = said.filter((m) => m.text === '[info] addPos!');
    check(coins.length > 0 && coins.every((m) => m.type === 'info'), `scene ${scene}: the coin lines: ${JSON.stringify(coins.slice(0, 2))}`);
    const warned = said.filter((m) => m.type === 'warning' && m.text.startsWith('[info]'));
    check(warned.length === 0, `scene ${scene}: info lines as warnings: ${JSON.stringify(warned.slice(0, 2))}`);
    const webLine = s.lines.at(-1);
    check(JSON.parse(nativeLine).outcome !== 'running', `scene ${scene}: the native run was not decided: ${nativeLine}`);
    check(outcomeOf(webLine) === outcomeOf(nativeLine), `scene ${scene}: page ${webLine}, native ${nativeLine}`);
    await context.close();
  }
});

// What a restart would find, as the report line says it.
const keptOf = (line) => {
  const r = JSON.parse(line);
  return { coins: r.coins, level: r.levelshow };
};
// With seed 11 the bot wins the first level and the won screen shows from about
// tick 520 until the bot presses on at about 650 (as the native headless run
// with --frames shows): a run this long ends on it.
const kPlayFrames = 600;
const kProbe = '?no-sw&headless&frames=1';  // one tick, then the report of what the store holds

// Loads `query` in `page`, waits for the run's end and for the progress store's
// last write-back to IndexedDB, and gives the report line.
async function runToEnd(page, base, query, timeout) {
  if (query !== null) await page.goto(base + query);
  await page.waitForFunction(() => window.brickway && window.brickway.exited !== null, null, { timeout });
  const s = await state(page);
  check(s.exited === 0, `${query}: exit status ${s.exited}: ${s.errors.join('; ')}`);
  // The write-backs the store asked for, queued ones included, have finished.
  await page.waitForFunction(() => typeof progressSync !== 'undefined' && progressSync.saves > 0 &&
                                   !progressSync.running && !progressSync.again, null, { timeout: kStartTimeoutMs });
  return s.lines.at(-1);
}

test('progress is kept in IndexedDB: a reload, another page and a closed tab find the coins and level', async (browser, base) => {
  const context = await browser.newContext(kPhone);
  const page = await context.newPage();
  const fresh = keptOf(await runToEnd(page, base, kProbe, kStartTimeoutMs));
  check(fresh.coins === 0 && fresh.level === 1, 'a new page starts with no progress: ' + JSON.stringify(fresh));
  const played = await runToEnd(page, base, '?no-sw&headless&autoplay&seed=11&scene=2', 120000);
  const kept = keptOf(played);
  check(['won', 'lost'].includes(JSON.parse(played).outcome), 'the level was not decided: ' + played);
  check(kept.coins > 0 || kept.level > 1, 'the level left no progress to keep: ' + played);
  const saveMs = await page.evaluate(() => progressSync.lastMs);
  await page.goto(base + kProbe);
  await page.reload();
  const reloaded = keptOf(await runToEnd(page, base, null, kStartTimeoutMs));
  check(JSON.stringify(reloaded) === JSON.stringify(kept), `after a reload ${JSON.stringify(reloaded)}, played ${JSON.stringify(kept)}`);
  await page.close();
  const again = await context.newPage();
  const reopened = keptOf(await runToEnd(again, base, kProbe, kStartTimeoutMs));
  check(JSON.stringify(reopened) === JSON.stringify(kept), `in a new tab ${JSON.stringify(reopened)}, played ${JSON.stringify(kept)}`);
  figures.progress = `kept ${JSON.stringify(kept)}, write-back ${saveMs.toFixed(1)} ms`;
  await context.close();
});

test('an autoplay run in the page plays to its won or lost screen, and the page loaded again finds its progress', async (browser, base) => {
  const { context, page } = await startPage(browser, base, `?no-sw&autoplay&seed=11&scene=2&frames=${kPlayFrames}`);
  await firstFrame(page);
  const line = await runToEnd(page, base, null, 120000);
  const report = JSON.parse(line);
  check(['won', 'lost'].includes(report.outcome), 'the run did not end on a result screen: ' + line);
  const kept = keptOf(line);
  check(kept.coins > 0, 'the level left no coins to keep: ' + line);
  const found = keptOf(await runToEnd(page, base, kProbe, kStartTimeoutMs));
  check(JSON.stringify(found) === JSON.stringify(kept), `loaded again ${JSON.stringify(found)}, played ${JSON.stringify(kept)}`);
  figures.played = `${report.outcome} in ${report.frames} frames, kept ${JSON.stringify(kept)}`;
  await context.close();
});

// --- progress a browser will not keep ----------------------------------------
const kLevel = '?no-sw&headless&autoplay&seed=11&scene=2';  // plays the first level to its end, writing as it goes

// The page's state of its store and notice, once the write-backs asked for have ended.
async function unsavedState(page) {
  await page.waitForFunction(() => typeof progressSync !== 'undefined' && !progressSync.running && !progressSync.again &&
                                   (progressSync.unsaved || progressSync.saves > 0), null, { timeout: kStartTimeoutMs });
  return page.evaluate(() => ({ ...progressSync, retry: undefined, notices: window.brickway.unsavedNotices,
                                shown: !document.getElementById('notice').hidden,
                                text: document.getElementById('notice').textContent.trim() }));
}

// The player is told once, on the game's screen, and the game plays on.
function checkTold(s, said, what) {
  check(s.unsaved && s.failures > 0, `${what}: the store says nothing failed: ${JSON.stringify(s)}`);
  check(s.shown && s.text.startsWith("Progress can't be saved on this device"), `${what}: the notice: ${s.shown} '${s.text}'`);
  check(s.notices === 1, `${what}: the notice came ${s.notices} times`);
  const warned = said.filter((m) => m.text.includes('progress store:') && m.type === 'warning');
  check(warned.length === 1, `${what}: ${warned.length} console warnings about the store`);
}

test('a full quota: the game plays on, says once that progress is not saved, and saves when room is back', async (browser, base) => {
  const context = await browser.newContext(kPhone);
  const page = await context.newPage();
  const said = [];
  page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
  const cdp = await context.newCDPSession(page);
  const origin = base.replace(/\/$/, '');
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 2048 });
  await page.goto(base + kLevel);
  await page.waitForFunction(() => window.brickway && window.brickway.exited !== null, null, { timeout: 120000 });
  const played = (await state(page)).lines.at(-1);
  check(['won', 'lost'].includes(JSON.parse(played).outcome), 'the level was not decided: ' + played);
  const s = await unsavedState(page);
  checkTold(s, said, '2 KB quota');
  check(/quota/i.test(s.error), 'the failure is not the quota: ' + s.error);
  // Room again: the page's own retry saves what was played, and the notice goes.
  await cdp.send('Storage.overrideQuotaForOrigin', { origin });
  await page.waitForFunction(() => progressSync.saves > 0 && !progressSync.unsaved, null, { timeout: kStartTimeoutMs });
  check(await page.evaluate(() => document.getElementById('notice').hidden), 'the notice stays after a save');
  const found = keptOf(await runToEnd(page, base, kProbe, kStartTimeoutMs));
  check(JSON.stringify(found) === JSON.stringify(keptOf(played)), `loaded again ${JSON.stringify(found)}, played ${played}`);
  figures.quota = `${s.failures} failed write-backs, then saved by the retry`;
  await context.close();
});

test('blocked site data and an IndexedDB that throws: the game plays on and says once that progress is not saved', async (browser, base) => {
  // Site data blocked as a player blocks it, in the browser's own settings.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brickway-web-profile-'));
  fs.mkdirSync(path.join(profile, 'Default'));
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
                   JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  const blocked = await chromium.launchPersistentContext(profile, { executablePath: findChromium(), args: kBrowserArgs, ...kPhone });
  // Every write refused with an exception, as a broken or locked-down IndexedDB does.
  const throwing = await browser.newContext(kPhone);
  await throwing.addInitScript(() => {
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
      if (mode === 'readwrite') throw new DOMException('refused by the test', 'UnknownError');
      return transaction.call(this, names, mode, ...rest);
    };
  });
  try {
    for (const [what, context, query] of [['blocked site data', blocked, kLevel], ['a throwing IndexedDB', throwing, kLevel]]) {
      const page = await context.newPage();
      const said = [];
      page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
      await page.goto(base + query);
      await page.waitForFunction(() => window.brickway && window.brickway.exited !== null, null, { timeout: 120000 });
      const played = (await state(page)).lines.at(-1);
      check(['won', 'lost'].includes(JSON.parse(played).outcome), `${what}: the level was not decided: ${played}`);
      checkTold(await unsavedState(page), said, what);
      await page.close();
    }
  } finally {
    await blocked.close();
    await throwing.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('two tabs: the second says the game is open elsewhere and takes it over with the first one\'s coins', async (browser, base) => {
  const context = await browser.newContext(kPhone);
  const first = await context.newPage();
  // The first tab plays the level to its won screen and stays open.
  const played = keptOf(await runToEnd(first, base, `?no-sw&autoplay&seed=11&scene=2&frames=${kPlayFrames}`, 120000));
  check(played.coins > 0, 'the first tab won no coins: ' + JSON.stringify(played));
  const second = await context.newPage();
  await second.goto(base + kProbe);
  await second.waitForFunction(() => window.brickway && window.brickway.elsewhere === 'open', null, { timeout: kStartTimeoutMs });
  const waiting = await state(second);
  check(waiting.frames === 0 && waiting.exited === null, 'the second tab ran while the first owns the store');
  check(waiting.message === 'The game is open in another tab.', 'the second tab says: ' + waiting.message);
  await second.click('#here');
  const found = keptOf(await runToEnd(second, base, null, kStartTimeoutMs));
  check(JSON.stringify(found) === JSON.stringify(played), `the second tab found ${JSON.stringify(found)}, the first won ${JSON.stringify(played)}`);
  const left = await state(first);
  check(left.elsewhere === 'left' && left.message === 'The game is playing in another tab.', 'the first tab says: ' + left.message);
  // The first tab takes the game back: its run starts again from what the
  // store holds and wins the level once more, so the coins are twice the first win.
  await second.close();
  await first.click('#here');
  const back = keptOf(await runToEnd(first, base, null, 120000));
  check(back.coins === 2 * played.coins, `back in the first tab ${JSON.stringify(back)}, after winning ${JSON.stringify(played)}`);
  await context.close();
});

test('the page device reads reachability from the browser: offline, then online again', async (browser, base) => {
  const { context, page } = await startPage(browser, base, '?no-sw');
  await firstFrame(page);
  // The device's browser side, as the game's reachability() calls it: 0 offline, 2 a network.
  const reach = () => page.evaluate(() => _bw_web_reachability());
  const online = await reach();
  await context.setOffline(true);
  const offline = await reach();
  await context.setOffline(false);
  const back = await reach();
  check(online === 2 && offline === 0 && back === 2, `reachability online ${online}, offline ${offline}, back ${back}`);
  await context.close();
});

// The device's browser side is called here as the game's C++ calls it, with
// its strings and bytes in the wasm heap.
test('the page device opens an address in a new tab with no way back, and shares a PNG (a download without Web Share)', async (browser, base) => {
  const { context, page } = await startPage(browser, base, '?no-sw');
  await firstFrame(page);
  const address = base + 'icon.svg';
  const [tab] = await Promise.all([context.waitForEvent('page'), page.evaluate((a) => _bw_web_open(allocateUTF8(a)), address)]);
  await tab.waitForLoadState();
  check(tab.url() === address, 'the new tab shows ' + tab.url());
  check((await tab.evaluate(() => window.opener)) === null, 'the new tab can reach the game page');
  await tab.close();

  const png = fs.readFileSync(path.join(here, '../../web/icon.svg'));  // any bytes: the sheet does not read them
  const share = () => page.evaluate((bytes) => {
    const at = _malloc(bytes.length);
    HEAPU8.set(bytes, at);
    _bw_web_share_add_file(7, allocateUTF8('brickway.png'), allocateUTF8('image/png'), at, bytes.length);
    _bw_web_share_open(7, allocateUTF8('Brickway'), allocateUTF8('My run'), allocateUTF8(''));
  }, [...png]);
  // A browser with Web Share would show its sheet, which nobody here answers.
  const canShare = await page.evaluate(() => !!(navigator.share && navigator.canShare));
  if (canShare) {
    figures.share = 'Web Share present: not answered here';
    await context.close();
    return;
  }
  const [download] = await Promise.all([page.waitForEvent('download'), share()]);
  check(download.suggestedFilename() === 'brickway.png', 'downloaded as ' + download.suggestedFilename());
  const got = fs.readFileSync(await download.path());
  check(got.equals(png), `the download holds ${got.length} bytes, not the ${png.length} shared`);
  const results = await page.evaluate(() => [_bw_web_share_take(7), _bw_web_share_take(7)]);
  check(results[0] === 2 && results[1] === -1, `the result (Unknown, once) is ${results}`);
  figures.share = 'downloaded';
  await context.close();
});

test('a tap resumes the audio the browser held back', async (browser, base) => {
  const { context, page } = await startPage(browser, base, '?no-sw');
  await firstFrame(page);
  // Headless Chromium starts audio running; a phone's browser holds it suspended,
  // as this context is made to be.
  const before = await page.evaluate(async () => {
    window.testAudio = new AudioContext();
    await window.testAudio.suspend();
    return window.testAudio.state;
  });
  check(before === 'suspended', 'the context could not be suspended: ' + before);
  await page.touchscreen.tap(206, 700);
  await page.waitForFunction(() => window.testAudio.state === 'running', null, { timeout: kStartTimeoutMs });
  await context.close();
});

test('Escape does not end the game in a page', async (browser, base) => {
  const { context, page } = await startPage(browser, base, '?no-sw');
  await firstFrame(page);
  await page.keyboard.press('Escape');
  const before = (await state(page)).frames;
  await page.waitForFunction((n) => window.brickway.frames > n + 10 || window.brickway.exited !== null, before,
                             { timeout: kStartTimeoutMs });
  const s = await state(page);
  check(s.exited === null, 'the game ended with status ' + s.exited);
  await context.close();
});

// A parameter the game knows with a value it refuses is the player's mistake
// (or a broken link) and is said; a parameter it does not know is someone
// else's and is passed over.
test('a bad value of a game parameter is said on the page', async (browser, base) => {
  for (const [query, said] of [['?no-sw&seed=abc', "--seed takes a whole number, got 'abc'"],
                               ['?no-sw&scene=-1', '--scene takes a build index'],
                               ['?no-sw&utm_source=x&frames', '--frames needs a value']]) {
    const { context, page } = await startPage(browser, base, query);
    await page.waitForFunction(() => window.brickway && window.brickway.exited !== null, null, { timeout: kStartTimeoutMs });
    const s = await state(page);
    check(s.exited === 2, `${query}: exit status ${s.exited}`);
    check(s.message.includes(said), `${query}: message: ${s.message}`);
    await context.close();
  }
});

test('a shared link opens: parameters the game does not know are passed over with one info line', async (browser, base) => {
  const { context, page, said } = await startPage(browser, base, '?utm_source=share&fbclid=abc123&no-sw&scene=2&bogus');
  const s = await firstFrame(page);
  check(s.exited === null, 'the game ended: ' + s.message);
  check(JSON.stringify(s.ignored) === JSON.stringify(['utm_source', 'fbclid', 'bogus']), 'ignored ' + s.ignored);
  const lines = said.filter((m) => m.text.includes('utm_source'));
  check(lines.length === 1 && lines[0].type === 'info', 'the console said ' + JSON.stringify(lines));
  await context.close();
});

test('the page knows each parameter of the game\'s command line', async (browser, base) => {
  const native = process.env.BRICKWAY_NATIVE || path.join(here, '../../build/release/brickway');
  const usage = execFileSync(native, ['--help'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  const options = new Set([...usage.matchAll(/--([a-z][a-z-]*)/g)].map((m) => m[1]));
  options.add('help');  // not in its own list
  const { context, page } = await startPage(browser, base, '?no-sw');
  const known = new Set(await page.evaluate(() => window.brickway.gameParameters));
  const missing = [...options].filter((o) => !known.has(o));
  const extra = [...known].filter((o) => !options.has(o));
  check(options.size > 5 && missing.length === 0 && extra.length === 0,
        `the page misses ${missing}, knows ${extra} the game does not`);
  await context.close();
});

test('once loaded, the page plays offline', async (browser, base) => {
  const { context, page } = await startPage(browser, base, '');
  await firstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    const cache = names.length ? await caches.open(names[0]) : null;
    return cache && (await cache.keys()).length >= 8;
  }, null, { timeout: kStartTimeoutMs });
  await context.setOffline(true);
  await page.reload();
  const s = await firstFrame(page);
  check(s.frames > 0, 'no frame offline');
  await context.close();
});

test('installable: a manifest with 192 and 512 PNG icons, maskable ones full-bleed with the bricks in the safe circle', async (browser, base) => {
  const { context, page } = await startPage(browser, base, '');
  await firstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    return { json: await (await fetch(link.href)).json(), theme: document.querySelector('meta[name=theme-color]').content };
  });
  const m = manifest.json;
  check(m.orientation === 'portrait' && ['fullscreen', 'standalone'].includes(m.display), `orientation ${m.orientation}, display ${m.display}`);
  check(m.theme_color === manifest.theme && m.background_color && m.name && m.short_name, 'colours and names: ' + JSON.stringify(m));
  for (const [size, purpose] of [[192, 'any'], [512, 'any'], [192, 'maskable'], [512, 'maskable']]) {
    const icon = m.icons.find((i) => i.sizes === `${size}x${size}` && i.type === 'image/png' && i.purpose.split(' ').includes(purpose));
    check(icon, `no ${purpose} ${size} PNG icon`);
    const bytes = Buffer.from(await page.evaluate(async (src) => [...new Uint8Array(await (await fetch(src)).arrayBuffer())], icon.src));
    const shot = decodePng(bytes);
    check(shot.width === size && shot.height === size, `${icon.src} is ${shot.width}x${shot.height}`);
    if (purpose !== 'maskable') continue;
    // A launcher may cut a maskable icon to any shape holding the middle circle
    // of 40% of its size: outside it there is sky alone, to the corners.
    const sky = shot.at(0.01, 0.01).join();
    let strays = 0;
    for (let x = 0.01; x < 1; x += 0.02)
      for (let y = 0.01; y < 1; y += 0.02)
        if (Math.hypot(x - 0.5, y - 0.5) > 0.4 && shot.at(x, y).join() !== sky) ++strays;
    check(strays === 0 && shot.at(0.5, 0.5).join() !== sky, `${icon.src}: ${strays} samples outside the safe circle are not sky`);
  }
  // The browser's own verdict on "Add to home screen".
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  // The test's browser contexts are incognito ones, which the browser never installs from.
  const errors = installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
  check(errors.length === 0, 'the browser says: ' + JSON.stringify(errors));
  await context.close();
});

// --- run ------------------------------------------------------------------------
if (!fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`no page in ${site}: build it with scripts/web.sh`);
  process.exit(2);
}
const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: findChromium(), args: kBrowserArgs });
let passed = 0, failed = 0;
// BRICKWAY_WEB_TESTS=word runs only the tests whose names hold it.
const only = process.env.BRICKWAY_WEB_TESTS || '';
for (const t of tests.filter((t) => t.name.includes(only))) {
  try {
    await t.fn(browser, base);
    ++passed;
    console.log('ok    ' + t.name);
  } catch (e) {
    ++failed;
    console.log('FAIL  ' + t.name + ': ' + e.message.split('\n')[0]);
  }
}
await browser.close();
server.close();
if (figures.firstFrameMs !== undefined) {
  const t = figures.times;
  console.log(`first frame ${figures.firstFrameMs.toFixed(0)} ms after navigation ` +
              `(data ${t.data.toFixed(0)}, wasm compiled ${t.wasm.toFixed(0)}, main ${t.main.toFixed(0)}, ` +
              `of it the progress read ${figures.readMs.toFixed(0)})`);
}
for (const line of figures.work || []) console.log(line);
if (figures.progress !== undefined) console.log(`progress: ${figures.progress}`);
if (figures.played !== undefined) console.log(`played in the page: ${figures.played}`);
if (figures.download !== undefined) console.log(`download: ${figures.download}`);
if (figures.quota !== undefined) console.log(`2 KB quota: ${figures.quota}`);
if (figures.share !== undefined) console.log(`share: ${figures.share}`);
if (figures.touch !== undefined) console.log(`view change: ${figures.touch}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
