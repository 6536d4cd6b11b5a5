// Pictures of the page as a player sees it: node web/test/screenshots.mjs [SITE_DIR] [OUT_DIR]
// The start screen, play and the game over, in a phone-shaped (390 x 844, touch) and a
// desktop-shaped (1280 x 720) window: OUT_DIR/<phone|desktop>-<start|play|gameover>.png.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] || join(here, '../../build-web'));
const outDir = resolve(process.argv[3] || 'web-screenshots');
mkdirSync(outDir, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const server = spawn(process.execPath, [join(here, '../serve.mjs'), site, '0', '--with-parent'], { stdio: ['pipe', 'pipe', 'inherit'] });
const url = await new Promise((ok) => server.stdout.once('data', (d) => ok(String(d).trim())));

async function until(test, ms = 240_000) {
  const end = Date.now() + ms;
  while (!(await test())) { if (Date.now() > end) throw new Error('timed out'); await sleep(100); }
}

const only = process.env.SHOTS_ONLY;
for (const [name, width, height, touch] of [['phone', 390, 844, true], ['desktop', 1280, 720, false]]) {
  if (only && only !== name) continue;
  const profile = mkdtempSync(join(tmpdir(), 'stompede-shots-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    userDataDir: profile, args, protocolTimeout: 300_000 });
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch, deviceScaleFactor: touch ? 2 : 1 });
  let frame = null;
  page.on('console', (m) => { const t = m.text(); if (t.startsWith('{')) frame = JSON.parse(t); });
  await page.goto(url + '?trace');
  const center = async (n) => {
    let s = '';
    await until(async () => (s = await page.evaluate((n) => Module.ccall('stompede_ui_center', 'string', ['string'], [n]), n)));
    const [x, y] = s.split(',').map(Number);
    return { x, y };
  };
  const press = async (n) => {
    const { x, y } = await center(n);
    if (touch) await page.touchscreen.tap(x, y); else await page.mouse.click(x, y);
  };
  await until(() => frame && frame.state === 'Prepare' && frame.ui.includes('playBtn'));
  await sleep(1500);
  await page.screenshot({ path: join(outDir, `${name}-start.png`) });
  await press('playBtn');
  // The tutorial's two hints: tapped on the phone, by their keys on the desktop.
  await until(() => frame.ui.includes('swipeLR'));
  if (touch) await press('swipeLR'); else await page.keyboard.press('ArrowRight');
  await until(() => frame.ui.includes('swipeUp'));
  if (touch) await press('swipeUp'); else await page.keyboard.press('ArrowUp');
  await until(() => frame.state === 'Playing' && frame.timeScale === 1 && !frame.ui.includes('tutorial'));
  await sleep(4000);
  await page.screenshot({ path: join(outDir, `${name}-play.png`) });
  await until(() => frame.state === 'GameOver');
  await sleep(2500);
  await page.screenshot({ path: join(outDir, `${name}-gameover.png`) });
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
  console.log(`${name}: ${outDir}/${name}-{start,play,gameover}.png`);
}
server.kill();
