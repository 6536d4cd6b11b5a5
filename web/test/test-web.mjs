// The web build played in headless Chromium: node web/test/test-web.mjs [SITE_DIR].
// Each case drives the page as a player would (touches, reloads, a second tab) and
// reads what the game did from its trace, which the page writes to the console.
// Waits are for conditions, with generous time-outs: software WebGL is slow.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] || join(here, '../../build-web'));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const LONG = 60_000;

// --- the server and the browser -------------------------------------------------------

function startServer() {
  return new Promise((ok, fail) => {
    const server = spawn(process.execPath, [join(here, '../serve.mjs'), site, '0', '--with-parent'], { stdio: ['pipe', 'pipe', 'inherit'] });
    server.stdout.once('data', (d) => ok({ server, url: String(d).trim() }));
    server.once('exit', (code) => fail(new Error('the server stopped: ' + code)));
  });
}

async function startBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'stompede-chromium-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
    '--autoplay-policy=user-gesture-required'];
  // Chromium refuses to start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args,
    protocolTimeout: 180_000 });
  return { browser, profile };
}

// A page of the game with its console collected: trace lines parsed, the rest kept.
async function openGame(browser, url, { query = 'trace', width = 540, height = 960, touch = true } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch });
  const game = { page, frames: [], logs: [], errors: [] };
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('{')) {
      try { game.frames.push(JSON.parse(text)); } catch { game.logs.push(text); }
      return;
    }
    game.logs.push(text);
    if (m.type() === 'error') game.errors.push(text);
  });
  page.on('pageerror', (e) => game.errors.push('page error: ' + e.message));
  game.navigatedAt = Date.now();
  await page.goto(url + (query ? '?' + query : ''), { waitUntil: 'load', timeout: LONG });
  return game;
}

async function waitFor(what, test, timeout = LONG, every = 100) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, every));
  }
}

const last = (game) => game.frames[game.frames.length - 1];
const waitForState = (game, state, timeout) =>
  waitFor('the game state ' + state, () => game.frames.find((f, i) => i >= (game.mark || 0) && f.state === state), timeout);
const startScreen = (game) => waitFor('the start screen', () =>
  game.frames.find((f) => f.state === 'Prepare' && f.ui.includes('playBtn')));

// The centre of a named element of the game's interface, in CSS pixels.
async function uiCenter(page, name) {
  return waitFor(name + ' in view', async () => {
    const s = await page.evaluate((n) => Module.ccall('stompede_ui_center', 'string', ['string'], [n]), name);
    if (!s) return null;
    const [x, y] = s.split(',').map(Number);
    return { x, y };
  }, LONG);
}

async function tapElement(game, name) {
  const { x, y } = await uiCenter(game.page, name);
  await game.page.touchscreen.tap(x, y);
}

// A closed tab lets go of the saves' lock a moment later: the next tab waits for that,
// as a player's reload would find it free.
async function saveLockFree(browser, url) {
  const page = await browser.newPage();
  await page.goto(url + 'manifest.webmanifest', { timeout: LONG });
  await waitFor('the saves lock to be let go', () => page.evaluate(async () =>
    !(await navigator.locks.query()).held.some((l) => l.name === 'stompede-saves')));
  await page.close();
}

async function syncsOf(page) {
  return page.evaluate(() => (Module.stompedeStorage ? Module.stompedeStorage.syncs : 0));
}

// --- the cases ------------------------------------------------------------------------

const cases = [];
const test = (name, fn) => cases.push({ name, fn });

let env;

test('the page loads with no console error and shows the start screen', async () => {
  const game = await openGame(env.browser, env.url);
  await startScreen(game);
  await waitFor('a few frames', () => game.frames.length > 10);
  if (game.errors.length) throw new Error('console errors: ' + game.errors.join(' | '));
  const loading = await game.page.$eval('#loading', (e) => e.hidden);
  if (!loading) throw new Error('the loading screen is still up');
  await game.page.close();
});

test('a tap on PLAY starts a game and a touch swipe changes lane during the move', async () => {
  const game = await openGame(env.browser, env.url);
  await startScreen(game);
  await tapElement(game, 'playBtn');
  await waitFor('play to start', () => game.frames.find((f) => f.state === 'Playing'));
  const { page } = game;
  // A quick flick: the finger goes down, then moves in a few steps, each past the
  // swipe threshold (a twelfth of the width) within a frame or two.
  const nextFrame = () => { const n = game.frames.length; return waitFor('a frame', () => game.frames.length > n, 20_000, 5); };
  const swipe = async (dx, dy, { lift = true } = {}) => {
    await page.touchscreen.touchStart(270, 600);
    await nextFrame();
    for (let i = 1; i <= 3; ++i) await page.touchscreen.touchMove(270 + (i * dx) / 3, 600 + (i * dy) / 3);
    if (lift) await page.touchscreen.touchEnd();
  };
  // A first game opens on the tutorial's two hints, each done by its swipe.
  await waitFor('the tutorial', () => last(game).ui.includes('swipeLR'));
  await swipe(160, 0);
  await waitFor('the second hint', () => last(game).ui.includes('swipeUp'));
  await swipe(0, -160);
  await waitFor('the animal to run', () => !last(game).ui.includes('tutorial') && last(game).finishTurn &&
    last(game).timeScale === 1);
  const x0 = last(game).player.x;
  game.mark = game.frames.length;
  await swipe(160, 0, { lift: false });
  // The finger is still down: the lane change has begun all the same.
  if (process.env.TEST_WEB_DEBUG) setTimeout(() => console.log(JSON.stringify(game.frames.slice(game.mark - 2).map((f) => [f.frame, f.player.x, f.finishTurn, f.state, f.timeScale, f.events]))), 3000);
  const moved = await waitFor('the lane change while the finger is down', () =>
    game.frames.slice(game.mark).find((f) => Math.abs(f.player.x - x0) > 0.5 || !f.finishTurn), 20_000);
  await page.touchscreen.touchEnd();
  if (!moved) throw new Error('no lane change');
  await waitFor('the lane change to end', () => last(game).finishTurn && Math.abs(last(game).player.x - x0) > 1.5, 20_000);
  if (game.errors.length) throw new Error('console errors: ' + game.errors.join(' | '));
  await page.close();
});

test('in a desktop window the mouse presses PLAY and the keys steer', async () => {
  const game = await openGame(env.browser, env.url, { width: 1280, height: 720, touch: false });
  await startScreen(game);
  const { x, y } = await uiCenter(game.page, 'playBtn');
  await game.page.mouse.click(x, y);
  await waitFor('play to start', () => game.frames.find((f) => f.state === 'Playing'));
  await waitFor('the tutorial', () => last(game).ui.includes('swipeLR'));
  await game.page.keyboard.press('ArrowRight');
  await waitFor('the second hint', () => last(game).ui.includes('swipeUp'));
  await game.page.keyboard.press('ArrowUp');
  await waitFor('the animal to run', () => !last(game).ui.includes('tutorial') && last(game).finishTurn &&
    last(game).timeScale === 1);
  const x0 = last(game).player.x;
  await game.page.keyboard.press('ArrowLeft');
  await waitFor('a lane change to the left', () => last(game).finishTurn && Math.abs(last(game).player.x - x0) > 1.5, 20_000);
  // Escape pauses, as the back key does.
  await game.page.keyboard.press('Escape');
  await waitFor('the pause menu', () => last(game).state === 'Paused' || last(game).ui.includes('PauseMenu'), 20_000).catch((e) => {
    throw new Error(e.message + ': ' + JSON.stringify([last(game).state, last(game).ui, last(game).timeScale]));
  });
  if (game.errors.length) throw new Error('console errors: ' + game.errors.join(' | '));
  await game.page.close();
});

test('the canvas follows the window through a rotation and a resize', async () => {
  const game = await openGame(env.browser, env.url, { width: 390, height: 844 });
  await startScreen(game);
  for (const [w, h] of [[844, 390], [1024, 600], [390, 844]]) {
    await game.page.setViewport({ width: w, height: h, hasTouch: true, isMobile: true });
    await waitFor(`the canvas at ${w}x${h}`, () => game.page.evaluate((w, h) =>
      Module.canvas.width === Math.round(w * Math.min(devicePixelRatio, 2)) &&
      Module.canvas.height === Math.round(h * Math.min(devicePixelRatio, 2)), w, h), 20_000);
    const n = game.frames.length;
    await waitFor('frames at the new size', () => game.frames.length > n + 5);
  }
  // The page itself never scrolls or zooms under a finger.
  const still = await game.page.evaluate(() => [scrollX, scrollY, visualViewport.scale]);
  if (still[0] || still[1] || still[2] !== 1) throw new Error('the page moved: ' + still);
  if (game.errors.length) throw new Error('console errors: ' + game.errors.join(' | '));
  await game.page.close();
});

test('links open in a new tab, and the share panel downloads the picture and the clip', async () => {
  const game = await openGame(env.browser, env.url);
  await startScreen(game);
  await game.page.evaluate(() => {
    window.opened = [];
    window.open = (...args) => { window.opened.push(args); return null; };
  });
  await tapElement(game, 'OpenSocialPage');
  const opened = await waitFor('the link', () => game.page.evaluate(() => window.opened[0]));
  if (!/^https:\/\//.test(opened[0]) || opened[1] !== '_blank' || !/noopener/.test(opened[2]))
    throw new Error('opened ' + JSON.stringify(opened));
  // A game played until it ends (no input: the traffic ends it), then SHARE.
  const dir = mkdtempSync(join(tmpdir(), 'stompede-downloads-'));
  const cdp = await game.page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  await tapElement(game, 'playBtn');
  await waitFor('the tutorial', () => last(game).ui.includes('swipeLR'));
  await tapElement(game, 'swipeLR');
  await waitFor('the second hint', () => last(game).ui.includes('swipeUp'));
  await tapElement(game, 'swipeUp');
  await waitFor('the game over', () => last(game).state === 'GameOver', 300_000, 500);
  await tapElement(game, 'ShareButton');
  const share = await waitFor('the share', () => game.page.evaluate(() => Module.lastShare)).catch((e) => {
    throw new Error(e.message + ': ' + game.logs.filter((l) => /share/i.test(l)).join(' | '));
  });
  if (share.how === 'download') {
    const file = await waitFor('the downloaded file', () => readdirSync(dir).find((f) => f.endsWith('.png')), 20_000);
    if (!/^[A-Za-z0-9_.-]+-\d{4}-\d\d-\d\d-\d{6}(-\d+)?\.png$/.test(file)) throw new Error('downloaded as ' + file);
  }
  // CLIP, then SHARE: the seconds before the death, recorded through WebGL's read-back
  // and encoded on the page's one thread, as an animated GIF.
  await tapElement(game, 'GifButton');
  await tapElement(game, 'ShareButton');
  const clip = await waitFor('the clip', () => game.page.evaluate(() =>
    Module.lastShare && /\.gif$/.test(Module.lastShare.name) ? Module.lastShare : null), 120_000, 250).catch((e) => {
    throw new Error(e.message + ': ' + game.logs.filter((l) => /clip|share/i.test(l)).join(' | '));
  });
  if (!/^[A-Za-z0-9_.-]+-\d{4}-\d\d-\d\d-\d{6}(-\d+)?\.gif$/.test(clip.name)) throw new Error('the clip is ' + clip.name);
  const made = await waitFor('the clip\'s log line', () => game.logs.find((l) => /clip: \d+ frames/.test(l)), 20_000);
  if (Number(/clip: (\d+) frames/.exec(made)?.[1] || 0) < 2) throw new Error('not an animation: ' + made);
  if (clip.how === 'download') {
    const file = await waitFor('the downloaded clip', () => readdirSync(dir).find((f) => f.endsWith('.gif')), 20_000);
    const bytes = readFileSync(join(dir, file));
    if (bytes.subarray(0, 6).toString('latin1') !== 'GIF89a' || bytes[bytes.length - 1] !== 0x3b)
      throw new Error('the clip is no GIF file: ' + bytes.length + ' bytes');
  }
  rmSync(dir, { recursive: true, force: true });
  if (game.errors.length) throw new Error('console errors: ' + game.errors.join(' | '));
  await game.page.close();
});

test('a minute of autoplay runs, and the best score survives a reload', async () => {
  const game = await openGame(env.browser, env.url, { query: 'autoplay&trace&trace-every=15' });
  await startScreen(game);
  const t0 = Date.now();
  await waitFor('a game over', () => game.frames.find((f) => f.state === 'GameOver'), 900_000, 500);  // a game can last minutes
  await waitFor('a minute of play', () => Date.now() - t0 >= 60_000, 300_000, 500);
  const frames = last(game).frame - game.frames[0].frame;
  if (Math.max(...game.frames.map((f) => f.best)) <= 0) throw new Error('no best score after a minute');
  await waitFor('the saves copied to the browser storage', async () => (await syncsOf(game.page)) > 0, 20_000);
  // Play goes on: what counts is the best in the file once the last copy to IndexedDB
  // is done (the tab being put away writes at once, as a player's would).
  await game.page.evaluate(() => Module._stompede_flush());
  await waitFor('the last copy to end', () => game.page.evaluate(() => !Module.stompedeStorage.busy), 20_000);
  const best = await game.page.evaluate(() =>
    Number((/^i HIGHSCORE (\d+)$/m.exec(FS.readFile('/save/settings.txt', { encoding: 'utf8' })) || [])[1] || 0));
  if (best <= 0) throw new Error('no best score in the settings file');
  if (game.errors.length) throw new Error('console errors: ' + game.errors.join(' | '));
  console.log(`    ${frames} frames in ${((Date.now() - t0) / 1000).toFixed(0)} s, best ${best}`);
  await game.page.close();
  await saveLockFree(env.browser, env.url);
  const again = await openGame(env.browser, env.url);
  const first = await startScreen(again);
  if (first.best < best) throw new Error(`best ${first.best} after the reload, ${best} before`);
  await again.page.close();
});

test('a second tab plays on without saving and says so', async () => {
  const one = await openGame(env.browser, env.url);
  await startScreen(one);
  const two = await openGame(env.browser, env.url, { query: 'autoplay&trace&trace-every=15' });
  await startScreen(two);
  await waitFor('the warning of the second copy', () => two.logs.find((l) => /another copy of the game .* without saving/.test(l)));
  const notice = await two.page.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));
  if (!/another tab.*without saving/.test(notice)) throw new Error('no notice on the page: ' + notice);
  // A coin picked up is stored at once by a copy that saves (a game over too): either
  // gives the second tab something it would have written. A whole game can last minutes.
  await waitFor('the second tab to change what a saving copy writes', () => {
    const first = two.frames.find((f) => typeof f.coins === 'number');
    return two.frames.find((f) => f.state === 'GameOver' || (first && f.coins > first.coins));
  }, 300_000, 500);
  await new Promise((r) => setTimeout(r, 3000));  // past the store's write delay
  if ((await syncsOf(two.page)) !== 0) throw new Error('the second tab wrote the saves');
  if (one.logs.find((l) => /another copy/.test(l))) throw new Error('the first tab thinks it is the second');
  await two.page.close();
  await one.page.close();
});

test('a corrupt settings file in IndexedDB is kept aside and reported', async () => {
  const game = await openGame(env.browser, env.url);
  await startScreen(game);
  await waitFor('the saves copied to the browser storage', async () => (await syncsOf(game.page)) > 0 &&
    !(await game.page.evaluate(() => Module.stompedeStorage.busy)), 20_000);
  await game.page.close();
  await saveLockFree(env.browser, env.url);
  // With no game running, the file in IndexedDB is replaced by a torn one (IDBFS keeps
  // each file of the folder as a record under its path).
  const page = await env.browser.newPage();
  await page.goto(env.url + 'manifest.webmanifest', { timeout: LONG });
  await page.evaluate(() => new Promise((ok, fail) => {
    const open = indexedDB.open('/save');
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
      const files = tx.objectStore('FILE_DATA');
      const get = files.get('/save/settings.txt');
      get.onsuccess = () => {
        const record = get.result;
        if (!record) return fail(new Error('no settings.txt in IndexedDB'));
        record.contents = new TextEncoder().encode('stompede-settings 1\ni coins 99\nend 7 0000\n');
        record.timestamp = new Date();
        files.put(record, '/save/settings.txt');
      };
      tx.oncomplete = () => { open.result.close(); ok(); };
      tx.onerror = () => fail(tx.error);
    };
  }));
  await page.close();
  const next = await openGame(env.browser, env.url);
  await startScreen(next);
  const said = next.errors.find((l) => /settings file \/save\/settings.txt is unreadable .*kept as \/save\/settings.txt.corrupt/.test(l));
  if (!said) throw new Error('not reported: ' + next.errors.join(' | ') + ' / ' + next.logs.filter((l) => /settings|stor/.test(l)).join(' | '));
  const files = await next.page.evaluate(() => FS.readdir('/save'));
  if (!files.includes('settings.txt.corrupt')) throw new Error('not kept aside: ' + files.join(' '));
  await waitFor('the kept file copied to the browser storage', async () => (await syncsOf(next.page)) > 0, 20_000);
  await next.page.close();
  await saveLockFree(env.browser, env.url);
  const third = await openGame(env.browser, env.url);
  await startScreen(third);
  const kept = await third.page.evaluate(() => FS.readdir('/save'));
  if (!kept.includes('settings.txt.corrupt')) throw new Error('the kept file is gone after a reload');
  if (third.errors.length) throw new Error('console errors on the next start: ' + third.errors.join(' | '));
  await third.page.close();
});

test('a screenshot of the canvas is not blank, in a phone and a desktop window', async () => {
  for (const [w, h, touch] of [[390, 844, true], [1280, 720, false]]) {
    const game = await openGame(env.browser, env.url, { width: w, height: h, touch });
    await startScreen(game);
    await waitFor('some frames', () => game.frames.length > 20);
    const size = await game.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    const dpr = await game.page.evaluate(() => devicePixelRatio);
    if (Math.abs(size[0] - w * dpr) > 2 || Math.abs(size[1] - h * dpr) > 2)
      throw new Error(`canvas ${size} in a ${w}x${h} window`);
    const png = await game.page.screenshot({ encoding: 'base64' });
    const colours = await game.page.evaluate(async (data) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + data;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < px.length; i += 4 * 97) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      return seen.size;
    }, png);
    if (colours < 50) throw new Error(`only ${colours} colours in the ${w}x${h} screenshot`);
    await game.page.close();
  }
});

test('the page plays offline after its first load', async () => {
  const game = await openGame(env.browser, env.url);
  await startScreen(game);
  await game.page.evaluate(() => navigator.serviceWorker.ready);
  await waitFor('the worker to control the page', () => game.page.evaluate(() => !!navigator.serviceWorker.controller), LONG);
  await game.page.setOfflineMode(true);
  game.frames.length = 0;
  await game.page.reload({ waitUntil: 'load', timeout: LONG });
  await startScreen(game);
  await game.page.setOfflineMode(false);
  await game.page.close();
});

// --- run --------------------------------------------------------------------------------

let passed = 0, failed = 0;
const { server, url } = await startServer();
try {
  // TEST_WEB_ONLY=<regular expression> runs the cases whose names match.
  const only = process.env.TEST_WEB_ONLY ? new RegExp(process.env.TEST_WEB_ONLY) : null;
  for (const c of cases.filter((c) => !only || only.test(c.name))) {
    const started = Date.now();
    env = { ...(await startBrowser()), url };  // a new profile per case: empty storage
    try {
      await c.fn();
      ++passed;
      console.log(`ok   ${c.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${c.name}: ${e.message}`);
    } finally {
      await env.browser.close();
      rmSync(env.profile, { recursive: true, force: true });
    }
  }
} finally {
  server.kill();
}
console.log(`test-web: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
