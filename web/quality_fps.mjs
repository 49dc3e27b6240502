// Frames per second of the page at each step of the quality ladder, and with the ladder left to pick,
// in headless Chromium drawing with software GL (SwiftShader), as the browser test runs it. The
// README's figures come from here (scripts/quality_fps adds the desktop window's).
//   node web/quality_fps.mjs [--root build/web] [--views 360x640@3,390x844@3] [--seconds 5]
//                            [--steps high,medium,low,lowest,auto] [--cores 0-3] [--chromium PATH]
//                            [--shots DIR]   (a screenshot of each step, to see what it costs the picture)
// A view is CSS pixels at a device pixel ratio: 360 x 640 at 3 is a 1080 x 1920 canvas. --cores runs
// the browser on those cores only (taskset), as a phone-sized machine would have them.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startServer } from './serve.mjs';

const args = process.argv.slice(2);
const option = (flag, fallback) => {
  const i = args.indexOf(flag);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};

// On the cores asked for: the script again under taskset, which the browser's processes inherit.
const cores = option('--cores', '');
if (cores && process.env.PULPLINE_FPS_CORES !== cores) {
  const run = spawnSync('taskset', ['-c', cores, process.execPath, fileURLToPath(import.meta.url), ...args],
                        { stdio: 'inherit', env: { ...process.env, PULPLINE_FPS_CORES: cores } });
  process.exit(run.status ?? 1);
}

const puppeteer = (await import('puppeteer-core').catch(() => {
  console.error('quality fps: puppeteer-core is not installed; run scripts/setup --web');
  process.exit(1);
})).default;

const here = fileURLToPath(new URL('.', import.meta.url));
const root = resolve(option('--root', join(here, '..', 'build', 'web')));
const chromium = option('--chromium', '/usr/bin/chromium');
const seconds = Number(option('--seconds', '5'));
const shots = option('--shots', '');
const steps = option('--steps', 'high,medium,low,lowest,auto').split(',').filter(Boolean);
const views = option('--views', '360x640@3,390x844@3').split(',').map((v) => {
  const m = /^(\d+)x(\d+)@(\d+(?:\.\d+)?)$/.exec(v);
  if (!m) {
    console.error(`quality fps: a view is WIDTHxHEIGHT@RATIO, not "${v}"`);
    process.exit(2);
  }
  return { width: +m[1], height: +m[2], deviceScaleFactor: +m[3], isMobile: true, hasTouch: true };
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function inPage(page, fn, ...params) {
  page.fpsCdp ??= await page.createCDPSession();
  const { result, exceptionDetails } = await page.fpsCdp.send('Runtime.evaluate', {
    expression: `(${fn})(...${JSON.stringify(params)})`, returnByValue: true, awaitPromise: true,
  });
  if (exceptionDetails) throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
  return result.value;
}
const report = (page) => inPage(page, () => window.pulpline.report());

async function waitFor(page, ok, what, timeoutMs = 120000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await report(page).catch(() => null);
    if (last && ok(last)) return last;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(last)}`);
}

// Frames drawn per second of wall clock over `seconds`, with the quality it drew them at.
async function measure(page) {
  const a = await report(page);
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const b = await report(page);
  const fps = (b.browser.frames - a.browser.frames) / ((Date.now() - t0) / 1000);
  const cpu = (b.browser.totalMs - a.browser.totalMs) / Math.max(1, b.browser.frames - a.browser.frames);
  return { fps, cpuMs: cpu, quality: b.browser.quality, changed: b.browser.quality.changes !== a.browser.quality.changes };
}

async function main() {
  const { server, url } = await startServer({ root });
  const profile = mkdtempSync(join(tmpdir(), 'pulpline-fps-'));
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox',
                 '--disable-dev-shm-usage', '--no-first-run', '--no-default-browser-check', '--disable-extensions'];
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args: flags });
  const rows = [];
  try {
    console.log(`quality fps: ${await browser.version()}, ${cores ? `cores ${cores}` : 'every core'}, ${seconds} s a step`);
    for (const view of views) {
      const page = await browser.newPage();
      await page.setViewport(view);
      await page.goto(url, { waitUntil: 'load' });
      await waitFor(page, (r) => r.scene === 1 && r.gameState === 'Started', 'the level to start');
      for (const step of steps) {
        if (!(await inPage(page, (s) => window.pulpline.setQuality(s), step))) throw new Error(`no step "${step}"`);
        if (step === 'auto') {
          // From the top, as a page starts: the ladder finds its own step, then holds it.
          await inPage(page, () => window.pulpline.setQuality('high'));
          await waitFor(page, (r) => r.browser.quality.step === 'high', 'the high step');
          await inPage(page, () => window.pulpline.setQuality('auto'));
          const start = Date.now();
          let r = await measure(page);
          while (r.changed && Date.now() - start < 60000) r = await measure(page);
          rows.push({ view, step, settledS: (Date.now() - start) / 1000 - seconds, ...r });
        } else {
          await waitFor(page, (r) => r.browser.quality.step === step, `the ${step} step`);
          await sleep(1000);
          rows.push({ view, step, ...(await measure(page)) });
        }
        if (shots) {
          mkdirSync(shots, { recursive: true });
          const png = await page.screenshot({ encoding: 'base64' });
          writeFileSync(join(shots, `${view.width}x${view.height}@${view.deviceScaleFactor}-${step}.png`), Buffer.from(png, 'base64'));
        }
        const r = rows[rows.length - 1];
        const q = r.quality;
        console.log(`${view.width}x${view.height}@${view.deviceScaleFactor}  ${step.padEnd(6)}  ${r.fps.toFixed(1).padStart(5)} fps` +
                    `  (${q.step}: scene ${q.scene.join(' x ')}, ${q.shadowTaps} taps, ${q.samples ? `${q.samples}x MSAA` : 'no MSAA'};` +
                    ` CPU ${r.cpuMs.toFixed(1)} ms a frame${r.settledS !== undefined ? `; settled in ${r.settledS.toFixed(0)} s` : ''})`);
      }
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

await main();
