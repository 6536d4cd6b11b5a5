// Figures of the web build in headless Chromium (software WebGL), for docs/web.md:
//   node web/test/bench-web.mjs [SITE_DIR] [--soak]
// gzip size of what the first start downloads, navigation to the first frame of the
// start screen, autoplay frames per second at 540 x 960 (at the game's own 30 and at a
// frame every refresh); with --soak, the heap over ten minutes of autoplay.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv.slice(2).find((a) => !a.startsWith('--')) || join(here, '../../build-web'));
const soak = process.argv.includes('--soak');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = spawn(process.execPath, [join(here, '../serve.mjs'), site, '0', '--with-parent'], { stdio: ['pipe', 'pipe', 'inherit'] });
const url = await new Promise((ok) => server.stdout.once('data', (d) => ok(String(d).trim())));

async function withBrowser(fn) {
  const profile = mkdtempSync(join(tmpdir(), 'stompede-bench-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    userDataDir: profile, args, protocolTimeout: 900_000 });
  try { return await fn(browser); } finally { await browser.close(); rmSync(profile, { recursive: true, force: true }); }
}

async function open(browser, query = '', { width = 540, height = 960 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const fetched = [];
  page.on('response', (r) => fetched.push(new URL(r.url()).pathname));
  await page.goto(url + (query ? '?' + query : ''), { waitUntil: 'load' });
  for (let i = 0; i < 600 && !(await page.evaluate(() => Module.firstFrameAt)); ++i) await sleep(100);
  return { page, fetched };
}

const costs = (page) => page.evaluate(() => Module.ccall('stompede_frame_costs', 'string', [], []).split(',').map(Number));

async function autoplayRate(browser, everyRefresh, seconds = 60) {
  const { page } = await open(browser, 'autoplay');
  await page.evaluate((on) => { Module.stepEveryRefresh = on; }, everyRefresh);
  await sleep(5000);  // past the start
  await costs(page);
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const [steps, meanMs, maxMs] = await costs(page);
  const wall = (Date.now() - t0) / 1000;
  await page.close();
  return { fps: steps / wall, meanMs, maxMs };
}

const out = [];
await withBrowser(async (browser) => {
  // A first visit: what it downloads, and how soon the start screen is up.
  const first = await open(browser);
  const files = [...new Set(first.fetched)].map((p) => (p.endsWith('/') ? 'index.html' : p.slice(1)));
  let raw = 0, gz = 0;
  for (const f of files) {
    const body = readFileSync(join(site, f));
    raw += body.length;
    gz += gzipSync(body, { level: 9 }).length;
  }
  out.push(`first start downloads ${files.length} files: ${(raw / 1e6).toFixed(2)} MB, ${(gz / 1e6).toFixed(2)} MB gzipped (${files.join(' ')})`);
  out.push(`navigation to the first frame of the start screen: ${Math.round(await first.page.evaluate(() => Module.firstFrameAt))} ms`);
  await first.page.close();
  const again = [];
  for (let i = 0; i < 5; ++i) {
    const p = await open(browser);
    again.push(Math.round(await p.page.evaluate(() => Module.firstFrameAt)));
    await p.page.close();
  }
  out.push(`the same, files cached (5 loads): ${again.join(' ')} ms`);
});
await withBrowser(async (browser) => {
  const at30 = await autoplayRate(browser, false);
  out.push(`autoplay at 540x960, the game's rate: ${at30.fps.toFixed(1)} fps, frame work ${at30.meanMs.toFixed(2)} ms mean, ${at30.maxMs.toFixed(1)} ms max`);
  const at60 = await autoplayRate(browser, true);
  out.push(`autoplay at 540x960, a frame every refresh: ${at60.fps.toFixed(1)} fps, frame work ${at60.meanMs.toFixed(2)} ms mean, ${at60.maxMs.toFixed(1)} ms max`);
});
if (soak) {
  await withBrowser(async (browser) => {
    const { page } = await open(browser, 'autoplay');
    const samples = [];
    for (let minute = 0; minute <= 10; ++minute) {
      const [, , , heap, reserved] = await costs(page);
      const js = await page.evaluate(() => (performance.memory ? performance.memory.usedJSHeapSize : 0));
      samples.push(`${minute} min: heap ${(heap / 1e6).toFixed(1)} MB in use of ${(reserved / 1e6).toFixed(0)} MB, JS ${(js / 1e6).toFixed(1)} MB`);
      if (minute < 10) await sleep(60_000);
    }
    out.push('ten minutes of autoplay:', ...samples.map((s) => '  ' + s));
  });
}
server.kill();
console.log(out.join('\n'));
