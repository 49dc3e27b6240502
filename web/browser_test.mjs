// The browser test: the web build (build/web) in Debian's Chromium, headless with a software GL, as a
// phone would show it (390 x 844 at device scale 3, touch). It checks that the page loads and draws
// the game, that a finger drags the joystick (and a second finger does not), that the mouse still
// works, that Escape and rotation leave it running, that a saved preference survives a reload, that a
// second visit downloads nothing again, and that a browser without WebGL 2 gets a message. Sound
// waits for the first touch and then streams, a won level is heard and buzzes, and a browser without
// Web Audio still plays, silently. On a slow link the loading bar follows the downloads. A cancelled
// touch presses nothing; a hidden page pauses and suspends its sound; lost graphics pause the game
// and come back drawing; turning the phone with a finger down never turns the steering round; two
// tabs keep each other's progress; the pause and settings panels keep their buttons apart on every
// page shape from 9:21 to 4:3; the quality ladder steps down under slow frames and back up under quick
// ones, and the settings' High Quality holds it at the top. It measures what the page loads, the time to its first drawn
// frame, the frame time of the running scene and how much of the audio context's time the stream
// filled, and writes them to figures.json.
//   node web/browser_test.mjs [--root build/web] [--out DIR] [--chromium /usr/bin/chromium] [--only PARTS]
import { readFileSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { PAGE_FILES, SERVED_FILES, startServer } from './serve.mjs';

const puppeteer = (await import('puppeteer-core').catch(() => {
  console.error('browser test: puppeteer-core is not installed; run scripts/setup --web');
  process.exit(1);
})).default;

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const LANDSCAPE = { ...PHONE, width: 844, height: 390 };

const args = process.argv.slice(2);
const option = (flag, fallback) => {
  const i = args.indexOf(flag);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const here = fileURLToPath(new URL('.', import.meta.url));
const root = resolve(option('--root', join(here, '..', 'build', 'web')));
const out = resolve(option('--out', join(root, 'test-output')));
const chromium = option('--chromium', '/usr/bin/chromium');
// Runs only the named parts (comma-separated: phone, loading, offline, controls, tabs, panels, quality), for work
// on one of them.
const only = option('--only', '').split(',').filter(Boolean);
const part = (name) => only.length === 0 || only.includes(name);

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Console errors, failed requests and uncaught exceptions of a page, all of which fail the test.
function watch(page, name, problems) {
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') problems.push(`${name}: console error: ${text}`);
    if (/^analytics |^\[(warning|error)\]/.test(text) || m.type() === 'warn') console.log(`  ${name} console: ${text}`);
  });
  page.on('pageerror', (e) => problems.push(`${name}: uncaught: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`${name}: request failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`${name}: HTTP ${r.status()} for ${r.url()}`);
  });
}

// Runs `fn(...args)` in the page and returns its result. Not through page.evaluate: puppeteer runs
// that as a user gesture, which would unlock the page's audio before any touch.
async function inPage(page, fn, ...args) {
  page.pulplineCdp ??= await page.createCDPSession();
  const { result, exceptionDetails } = await page.pulplineCdp.send('Runtime.evaluate', {
    expression: `(${fn})(...${JSON.stringify(args)})`, returnByValue: true, awaitPromise: true,
  });
  if (exceptionDetails) throw new Error(`in the page: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
  return result.value;
}

const report = (page) => inPage(page, () => window.pulpline.report());
const audioState = (page) => inPage(page, () => window.pulpline.audioState());

// Waits until `ok(value)` holds for `read(page)`, returning that value.
// Generous: on a two-core machine SwiftShader draws a phone-sized frame in well over a second.
const WAIT_MS = 120000;
async function waitFor(page, read, ok, what, timeoutMs = WAIT_MS) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await read(page);
    if (ok(last)) return last;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(last)}`);
}

// Waits until the read-out satisfies `ok` (a function of the report), returning that report.
const waitForReport = (page, ok, what, timeoutMs = WAIT_MS) => waitFor(page, report, ok, what, timeoutMs);

// Lets the game run `n` more frames.
async function frames(page, n) {
  const start = (await report(page)).frames;
  return waitForReport(page, (r) => r.frames >= start + n, `${n} frames`);
}

async function load(page) {
  await page.goto(page.pulplineUrl, { waitUntil: 'load' });
  const state = await waitFor(page, (p) => inPage(p, () => window.pulpline ? window.pulpline.state : 'loading'),
                              (x) => x !== 'loading', 'the page to start', 60000);
  if (!check(state === 'ready', `the page reports ready (state "${state}")`)) throw new Error('page not ready');
  const [firstFrameMs, contextMs] = await inPage(page, () => [window.pulpline.firstFrameMs, window.pulpline.contextMs]);
  // The main scene follows the start-up scene 1.1 s in.
  const r = await waitForReport(page, (x) => x.scene === 1 && x.panel === 'GamePlay', 'the main scene');
  return { firstFrameMs, contextMs, report: r };
}

// A blank page for working out pixels with the browser's own decoder, made before any game page: a
// page opened later would come to the front and hide the game's, which pauses the game.
let helper = null;
async function helperPage(browser) {
  if (!helper) helper = await browser.newPage();
  return helper;
}

// Pixel statistics of a PNG screenshot, worked out by the browser's own decoder in a blank page.
async function analyse(browser, png, boxes) {
  const page = await helperPage(browser);
  return await page.evaluate(
    async (b64, boxes) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const at = (x, y) => 4 * (y * c.width + x);
      // A floor pixel: the light pink of its two tiles (main_scene.cpp) as lit, red over green over blue.
      const isFloor = (i) => {
        const [r, g0, b] = [px[i], px[i + 1], px[i + 2]];
        return r >= 200 && r >= g0 && g0 >= b - 4 && r - b >= 12 && r - b <= 90;
      };
      let floorCount = 0;
      for (let y = 0; y < c.height; y += 3)
        for (let x = 0; x < c.width; x += 3) if (isFloor(at(x, y))) floorCount++;
      const stats = boxes.map(([x0, y0, x1, y1]) => {
        let white = 0, dark = 0;
        for (let y = Math.max(0, y0); y < Math.min(c.height, y1); y++)
          for (let x = Math.max(0, x0); x < Math.min(c.width, x1); x++) {
            const i = at(x, y);
            if (px[i] > 245 && px[i + 1] > 245 && px[i + 2] > 245) white++;
            if (px[i] < 90 && px[i + 1] < 90 && px[i + 2] < 90) dark++;
          }
        return { white, dark };
      });
      return { width: c.width, height: c.height, floorShare: floorCount / (Math.ceil(c.width / 3) * Math.ceil(c.height / 3)), boxes: stats };
    },
    png, boxes);
}

// The screenshot scaled to `width` pixels across (the README's picture), as base64 PNG.
async function scaled(browser, png, width) {
  const page = await helperPage(browser);
  return await page.evaluate(async (b64, width) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = width;
    c.height = Math.round(img.height * width / img.width);
    const g = c.getContext('2d');
    g.imageSmoothingQuality = 'high';
    g.drawImage(img, 0, 0, c.width, c.height);
    return c.toDataURL('image/png').split(',')[1];
  }, png, width);
}

// Pixels that differ by more than 40 in any channel inside a box, between two screenshots.
async function changedPixels(browser, pngA, pngB, [x0, y0, x1, y1]) {
  const page = await helperPage(browser);
  return await page.evaluate(async (a, b, box) => {
    const read = async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      c.getContext('2d').drawImage(img, 0, 0);
      return c.getContext('2d').getImageData(0, 0, c.width, c.height);
    };
    const A = await read(a), B = await read(b);
    let n = 0;
    for (let y = Math.max(0, box[1]); y < Math.min(A.height, box[3]); y++)
      for (let x = Math.max(0, box[0]); x < Math.min(A.width, box[2]); x++) {
        const i = 4 * (y * A.width + x);
        if (Math.abs(A.data[i] - B.data[i]) > 40 || Math.abs(A.data[i + 1] - B.data[i + 1]) > 40 ||
            Math.abs(A.data[i + 2] - B.data[i + 2]) > 40) n++;
      }
    return n;
  }, pngA, pngB, [x0, y0, x1, y1]);
}

// What the page's files took to load: bytes as used, and as they came over the wire (body, and with
// headers), by file.
const payload = (page) => inPage(page, (files) => {
  const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
  const rows = {};
  for (const e of entries) {
    const name = new URL(e.name).pathname.slice(1) || 'index.html';
    if (files.includes(name)) rows[name] = { bytes: e.decodedBodySize, transferred: e.encodedBodySize, wire: e.transferSize, status: e.responseStatus };
  }
  return rows;
}, PAGE_FILES);

const near = (a, b, tolerance) => Math.abs(a - b) <= tolerance;
const length = ([x, y]) => Math.hypot(x, y);

async function run(browser, url, sent) {
  const problems = [];
  const figures = {};
  await helperPage(browser);
  if (part('phone')) await phone(browser, url, sent, problems, figures);
  if (part('loading')) await loading(browser, problems, figures);
  if (part('offline')) await offline(browser, problems);
  if (part('controls')) await controls(browser, url, problems, figures);
  if (part('tabs')) await twoTabs(browser, url, problems);
  if (part('panels')) await panels(browser, url, problems);
  if (part('quality')) await quality(browser, url, problems);
  if (part('editor')) await editor(browser, url, problems);
  check(problems.length === 0, 'no console errors, failed requests or uncaught exceptions');
  for (const p of problems) console.log(`  ${p}`);
  return figures;
}

// The level editor behind ?edit: the Edit button opens it on the level being played; a fruit placed
// with a tap, saved, is offered as a download and is still there after a reload (the page's copy in
// its storage).
async function editor(browser, url, problems) {
  // A context of its own: the parts before save progress in the shared profile, and the editor opens
  // on the level being played; this part places its fruit on level 1's free floor.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  watch(page, 'editor', problems);
  await page.setViewport({ ...PHONE, deviceScaleFactor: 1 });
  page.pulplineUrl = `${url}?edit`;
  await load(page);
  const shown = await inPage(page, () => getComputedStyle(document.getElementById('edit')).display);
  check(shown === 'block', `?edit shows the Edit button (display ${shown})`);
  // The level played, as the page reports it (level 1 in a fresh context).
  const playing = await inPage(page, () => {
    const levels = window.pulpline.report().levels || [];
    return levels.length ? levels[levels.length - 1].id : 0;
  });
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#edit')]);
  check(page.url().endsWith(`?edit=${playing}`), `the Edit button opens the editor on the level played, id ${playing} (${page.url()})`);
  const ready = () => waitFor(page, (p) => inPage(p, () => window.pulpline ? window.pulpline.state : 'loading'),
                              (x) => x === 'ready', 'the editor page to start', 60000);
  await ready();
  const opened = await waitForReport(page, (r) => r && r.scene === 2 && r.editor, 'the editor scene');
  // Free floor low on the left of level 1's box: a tap places the palette's first kind there.
  await page.mouse.click(PHONE.width * 0.27, PHONE.height * 0.62);
  const placed = await waitForReport(page, (r) => r.editor && r.editor.fruits === opened.editor.fruits + 1,
                                     'a placed fruit', 20000).catch((e) => ({ editor: String(e) }));
  check(placed.editor.fruits === opened.editor.fruits + 1 && placed.editor.problems.length === 0,
        `a tap on free floor places a fruit the loader takes (${JSON.stringify(placed.editor)})`);
  await page.keyboard.press('Enter');
  const downloads = await waitFor(page, (p) => inPage(p, () => window.pulpline.downloads()), (n) => n >= 1,
                                  'the download', 20000).catch(() => 0);
  const saved = await report(page);
  check(downloads === 1 && saved.editor.status === 'saved', `Return saves and offers the file (${downloads} download, "${saved.editor.status}")`);
  // The store runs after the save; a reload reads the copy back from IndexedDB.
  await sleep(1000);
  await page.reload({ waitUntil: 'load' });
  await ready();
  const again = await waitForReport(page, (r) => r && r.scene === 2 && r.editor, 'the editor after a reload');
  check(again.editor.fruits === placed.editor.fruits, `the saved copy survives a reload (${again.editor.fruits} fruits)`);
  await page.close();
  await context.close();
}

// The phone-sized page: loading, drawing, touch, mouse, rotation, storage, a won level with sound.
async function phone(browser, url, sent, problems, figures) {
  const page = await browser.newPage();
  // Held at the top step: these checks are of the full picture at the phone's own pixels.
  page.pulplineUrl = `${url}?quality=high`;
  watch(page, 'game', problems);
  await page.setViewport(PHONE);

  // Loads, draws the main scene.
  const first = await load(page);
  figures.firstFrameMsColdBrowser = first.firstFrameMs;
  figures.contextMsColdBrowser = first.contextMs;
  figures.payload = await payload(page);
  check(Object.keys(figures.payload).length === PAGE_FILES.length, `the page loaded ${PAGE_FILES.join(', ')}`);
  const styles = await inPage(page, () => {
    const c = document.getElementById('canvas');
    const s = getComputedStyle(c);
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    c.dispatchEvent(menu);
    return {
      touchAction: s.touchAction, userSelect: s.userSelect || s.webkitUserSelect,
      viewport: document.querySelector('meta[name=viewport]').content, menuBlocked: menu.defaultPrevented,
      cssWidth: c.getBoundingClientRect().width, cssHeight: c.getBoundingClientRect().height,
      loadingShown: getComputedStyle(document.getElementById('loading')).display !== 'none',
    };
  });
  check(styles.touchAction === 'none' && styles.userSelect === 'none', 'the canvas takes touches whole and selects no text');
  check(/user-scalable=no/.test(styles.viewport) && /width=device-width/.test(styles.viewport), 'the viewport is the phone\'s width and cannot be zoomed');
  check(styles.menuBlocked, 'a long press opens no menu on the canvas');
  check(styles.cssWidth === PHONE.width && styles.cssHeight === PHONE.height, `the canvas fills the portrait screen (${styles.cssWidth} x ${styles.cssHeight})`);
  check(!styles.loadingShown, 'the loading bar is gone once the game draws');
  check(near(first.report.browser.devicePixelRatio, 3, 1e-9) &&
        first.report.browser.canvas[0] === 1170 && first.report.browser.canvas[1] === 2532,
        `the canvas draws at device pixels (${first.report.browser.canvas.join(' x ')})`);

  await frames(page, 30);
  const shot = await page.screenshot({ encoding: 'base64' });
  writeFileSync(join(out, 'shot-web.png'), Buffer.from(shot, 'base64'));
  writeFileSync(join(out, 'shot-web-540.png'), Buffer.from(await scaled(browser, shot, 540), 'base64'));
  const h = PHONE.height * 3, w = PHONE.width * 3;
  const look = await analyse(browser, shot, [[0, 0, w, Math.round(h * 0.15)], [0, Math.round(h * 0.55), w, Math.round(h * 0.75)]]);
  check(look.width === w && look.height === h, `the screenshot is ${w} x ${h}`);
  check(look.floorShare > 0.6, `the floor fills the picture (${(look.floorShare * 100).toFixed(0)} % floor colours)`);
  check(look.boxes[0].white > 2000 && look.boxes[0].dark > 1000, `the level label is drawn at the top (${JSON.stringify(look.boxes[0])})`);
  check(look.boxes[1].white > 2000 && look.boxes[1].dark > 1000, `the hint is drawn (${JSON.stringify(look.boxes[1])})`);

  // One finger drags the joystick; a second finger changes nothing.
  const before = await report(page);
  check(before.joystick && before.joystick.pressed === false, 'the joystick is idle before a touch');
  // The browser holds the page's sound until it is touched; the game plays on, silently.
  const locked = await audioState(page);
  check(locked && locked.context === 'suspended' && !locked.streaming && Object.keys(locked.heard).length === 0,
        `sound waits for the first touch (context "${locked && locked.context}", heard ${JSON.stringify(locked && locked.heard)})`);
  const [sx, sy] = [195, 620];
  const finger = await page.touchscreen.touchStart(sx, sy);
  for (let i = 1; i <= 6; i++) {
    await finger.move(sx + 12 * i, sy - 12 * i);
    await sleep(20);
  }
  let r = await frames(page, 3);
  const base = [sx * 3, (PHONE.height - sy) * 3];  // device pixels, origin bottom-left
  check(r.joystick.pressed, 'the joystick is held by the finger');
  check(near(r.joystick.base[0], base[0], 4) && near(r.joystick.base[1], base[1], 4),
        `the joystick sits where the finger landed (${r.joystick.base} vs ${base})`);
  check(r.joystick.direction[0] > 0.3 && r.joystick.direction[1] > 0.3,
        `dragging up and right steers up and right (${r.joystick.direction.map((v) => v.toFixed(2))})`);
  const held = await page.screenshot({ encoding: 'base64' });
  const ring = await changedPixels(browser, shot, held, [base[0] - 450, h - base[1] - 450, base[0] + 450, h - base[1] + 450]);
  check(ring > 3000, `the joystick is drawn under the finger (${ring} pixels changed)`);
  if (before.player && before.player.position) {
    check(length([r.player.position[0] - before.player.position[0], r.player.position[2] - before.player.position[2]]) > 0.05,
          `the character moved (${before.player.position} -> ${r.player.position})`);
  }
  const thumb = await page.touchscreen.touchStart(80, 420);
  await thumb.move(40, 380);
  await sleep(30);
  await thumb.move(20, 360);
  const two = await frames(page, 3);
  check(near(two.joystick.base[0], base[0], 4) && near(two.joystick.base[1], base[1], 4) &&
        near(two.joystick.direction[0], r.joystick.direction[0], 0.02) &&
        near(two.joystick.direction[1], r.joystick.direction[1], 0.02),
        'a second finger leaves the joystick alone');
  await thumb.end();
  r = await frames(page, 2);
  check(r.joystick.pressed, 'lifting the second finger keeps the first one steering');
  await finger.end();
  r = await frames(page, 2);
  check(!r.joystick.pressed && length(r.joystick.direction) === 0, 'lifting the finger releases the joystick');
  // A browser counts a touch as a gesture once the finger lifts.
  const unlocked = await waitFor(page, audioState, (a) => a.context === 'running' && a.streaming && a.seconds > 0,
                                 'the sound to start', 5000).catch(() => null);
  check(unlocked, 'the first touch starts the sound: the audio context runs and the mix streams to it' +
        (unlocked ? ` (${unlocked.seconds.toFixed(2)} s streamed)` : ''));

  // The mouse steers too.
  await page.mouse.move(200, 700);
  await page.mouse.down();
  await page.mouse.move(150, 750, { steps: 4 });
  r = await frames(page, 3);
  check(r.joystick.pressed && r.joystick.direction[0] < -0.3 && r.joystick.direction[1] < -0.3,
        `a mouse drag steers down and left (${r.joystick.direction.map((v) => v.toFixed(2))})`);
  await page.mouse.up();
  r = await frames(page, 2);
  check(!r.joystick.pressed, 'releasing the mouse releases the joystick');

  // Escape does not end the game in a browser.
  await page.keyboard.press('Escape');
  const afterEscape = await frames(page, 10);
  check(afterEscape.scene === 1, 'Escape leaves the game running');
  const scrolled = await inPage(page, () => [window.scrollX, window.scrollY, window.visualViewport.scale]);
  check(scrolled[0] === 0 && scrolled[1] === 0 && scrolled[2] === 1, `the page neither scrolled nor zoomed (${scrolled})`);

  // The running scene's frame time from the read-out: the mean over three quiet seconds.
  await sleep(500);
  const steady = await report(page);
  const s0 = Date.now();
  await sleep(3000);
  const later = await report(page);
  const drawn = later.browser.frames - steady.browser.frames;
  figures.frameMs = (later.browser.totalMs - steady.browser.totalMs) / drawn;
  figures.frameMsMax = later.browser.frameMsMax;
  figures.framesPerSecond = drawn / ((Date.now() - s0) / 1000);

  // Rotating the phone resizes the canvas; turning back restores it.
  await page.setViewport(LANDSCAPE);
  const want = await inPage(page, () => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return [Math.round(b.width * devicePixelRatio), Math.round(b.height * devicePixelRatio)];
  });
  r = await waitForReport(page, (x) => x.browser.canvas[0] === want[0] && x.browser.canvas[1] === want[1], 'the landscape canvas');
  check(want[0] === LANDSCAPE.width * 3 && want[1] === LANDSCAPE.height * 3, `turned sideways, the canvas is the whole screen (${want.join(' x ')})`);
  r = await waitForReport(page, (x) => x.browser.screen[1] === want[1], 'the landscape column');
  const column = r.browser.screen;
  check(column[1] === want[1] && column[0] <= Math.floor(want[1] * 0.75) && column[0] < want[0],
    `turned sideways, the game keeps a portrait column at full height (${column.join(' x ')} of ${want.join(' x ')})`);
  await frames(page, 3);
  await page.setViewport(PHONE);
  r = await waitForReport(page, (x) => x.browser.canvas[0] === 1170 && x.browser.canvas[1] === 2532, 'the portrait canvas');
  check(r.scene === 1, 'turned back upright, the canvas is the full screen again');

  // A saved preference survives a reload (the gift meter's progress stands in for a won level).
  check(before.giftProgress === 0, 'a new browser starts with no gift progress');
  check(await inPage(page, () => window.pulpline.setPref('key_gift_progress', 2)), 'a preference is saved');
  await waitFor(page, (p) => inPage(p, () => window.pulpline.storageBusy()), (busy) => !busy, 'the save to be stored', 10000);
  const sentBefore = sent.length;
  const again = await load(page);
  figures.firstFrameMsReload = again.firstFrameMs;
  // The second visit revalidates every file and downloads none of them again: what the server sent.
  const answers = sent.slice(sentBefore).filter((a) => PAGE_FILES.includes(a.name));
  figures.reloadAnswers = answers;
  check(PAGE_FILES.every((f) => answers.some((a) => a.name === f)) && answers.every((a) => a.status === 304),
        `a second visit revalidates each file and downloads none again (${answers.map((a) => `${a.name} ${a.status}`).join(', ')})`);
  check(again.report.giftProgress === 2, `the saved progress survives a reload (gift progress ${again.report.giftProgress})`);
  check(again.report.frames < steady.frames, 'the reload started the game afresh');
  await page.close();

  // The page opened in a new tab of the running browser: the time to its first frame without the
  // browser's own start-up, and the progress is there too.
  const tab = await browser.newPage();
  tab.pulplineUrl = `${url}?quality=high`;
  watch(tab, 'new tab', problems);
  await tab.setViewport(PHONE);
  const fresh = await load(tab);
  figures.firstFrameMsNewTab = fresh.firstFrameMs;
  figures.contextMsNewTab = fresh.contextMs;
  check(fresh.report.giftProgress === 2, 'a new tab finds the saved progress too');
  await tab.close();

  // Without WebGL 2 the page says so instead of staying blank.
  const bare = await browser.newPage();
  const bareProblems = [];
  watch(bare, 'no-webgl2', bareProblems);
  await bare.setViewport(PHONE);
  await bare.evaluateOnNewDocument(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
    };
  });
  await bare.goto(url, { waitUntil: 'load' });
  await bare.waitForFunction(() => window.pulpline.state !== 'loading', { timeout: 30000 });
  const shown = await bare.evaluate(() => {
    const m = document.getElementById('message');
    return { state: window.pulpline.state, text: m.textContent, visible: getComputedStyle(m).display !== 'none' };
  });
  check(shown.state === 'no-webgl2' && shown.visible && /WebGL 2/.test(shown.text),
        `a browser without WebGL 2 is told so ("${shown.text.slice(0, 60)}...")`);
  await bare.close();

  // A finger wins level 1: round the orange one and a half turns, then pull up the screen. The path
  // is steered by the read-out's character position, since a software-drawn page runs the game
  // slower than the wall clock. A small viewport keeps SwiftShader's frames quick.
  const play = await browser.newPage();
  play.pulplineUrl = url;
  watch(play, 'level 1', problems);
  await play.setViewport({ ...PHONE, deviceScaleFactor: 1 });
  // A vibrator that keeps what it is asked to do.
  await play.evaluateOnNewDocument(() => {
    window.pulplineVibrations = [];
    Object.defineProperty(navigator, 'vibrate', {
      configurable: true, value: (ms) => { window.pulplineVibrations.push(ms); return true; },
    });
  });
  await load(play);
  // A tap during the countdown, as a player would: it unlocks the sound before the level is played.
  await play.touchscreen.tap(195, 640);
  // The README's picture of the page in play: the orange wrapped, the pull about to begin.
  const won = await winLevelOne(play, async () => {
    writeFileSync(join(out, 'shot-web-play.png'), Buffer.from(await play.screenshot({ encoding: 'base64' }), 'base64'));
  });
  check(won.result === 'won', `a finger on the joystick wins level 1 (${JSON.stringify(won)})`);
  const persist = await waitFor(play, (p) => inPage(p, () => window.pulpline.persist), (x) => x.granted !== null,
                                'the answer on persistent storage', 10000).catch(() => ({ asked: false }));
  check(persist.asked, `after the first win the page asks the browser to keep its storage (granted: ${persist.granted})`);
  const heard = await audioState(play);
  const buzzes = await inPage(play, () => window.pulplineVibrations);
  // How much of the context's play time the stream filled: short of 1, the frame loop left gaps.
  figures.audio = { ...heard, vibrateCalls: buzzes, streamedShare: heard.seconds / heard.contextSeconds };
  check(heard.heard.BurstPop >= 1 && heard.peak > 0.05,
        `the burst is heard: its pop started while the sound streamed, which carried a peak of ${heard.peak.toFixed(2)} ` +
        `(${JSON.stringify(heard.heard)})`);
  check(heard.pulses.light >= 1 && buzzes.length === heard.pulses.light + heard.pulses.strong &&
        buzzes.every((ms) => Number.isInteger(ms) && ms > 0 && ms < 100),
        `the burst buzzes the phone: navigator.vibrate(${buzzes.join(', ')}) for ${JSON.stringify(heard.pulses)}`);
  await play.close();

  // A browser without Web Audio plays the game silently, without a word on the console.
  const mute = await browser.newPage();
  mute.pulplineUrl = url;
  watch(mute, 'no Web Audio', problems);
  await mute.setViewport({ ...PHONE, deviceScaleFactor: 1 });
  await mute.evaluateOnNewDocument(() => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  });
  const silent = await load(mute);
  const runs = await frames(mute, 10);
  const none = await audioState(mute);
  check(none && none.context === 'none' && !none.streaming && runs.frames > silent.report.frames && runs.scene === 1,
        `without Web Audio the game runs silently (context "${none && none.context}", ${runs.frames - silent.report.frames} more frames)`);
  await mute.close();

  problems.push(...bareProblems);
}

// On a slow link the loading bar follows the bytes of both large files: it reaches 90 % only about as
// they finish (it counts bytes as used, which arrive a little unevenly compressed). A first visit, on
// a server of its own (another origin), so no offline copy answers instead of the slow link.
async function loading(browser, problems, figures) {
  const { server, url } = await startServer({ root });
  const page = await browser.newPage();
  page.pulplineUrl = url;
  watch(page, 'slow link', problems);
  await page.setViewport({ ...PHONE, deviceScaleFactor: 1 });
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const bytesPerSecond = 2e6 / 8;  // 2 Mbit/s
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 50, downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond });
  await page.evaluateOnNewDocument(() => {
    window.pulplineBar = [];
    new MutationObserver(() => {
      const fill = document.getElementById('fill');
      if (fill) window.pulplineBar.push([performance.now(), parseFloat(fill.style.width) || 0]);
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['style'] });
  });
  await load(page);
  const seen = await inPage(page, () => {
    const end = (name) => Math.max(0, ...performance.getEntriesByType('resource').filter((e) => e.name.endsWith(name)).map((e) => e.responseEnd));
    return { bar: window.pulplineBar, wasmEnd: end('pulpline.wasm'), dataEnd: end('pulpline.data'), firstFrame: window.pulpline.firstFrameMs };
  });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const downloads = Math.max(seen.wasmEnd, seen.dataEnd);
  const at90 = (seen.bar.find(([, w]) => w >= 90) || [Infinity])[0];
  const steps = new Set(seen.bar.map(([, w]) => w).filter((w) => w > 10 && w < 90)).size;
  figures.loadingSlowLink = { downloadsMs: downloads, bar90Ms: at90, firstFrameMs: seen.firstFrame, steps };
  check(at90 >= downloads * 0.9 && steps >= 5,
        `on a 2 Mbit/s link the bar reaches 90 % only as both files finish (at ${at90.toFixed(0)} ms, ` +
        `downloads done at ${downloads.toFixed(0)} ms, first frame at ${seen.firstFrame.toFixed(0)} ms, ${steps} steps between)`);
  await page.close();
  server.close();
}

// Installable: the page has a manifest with icons, keeps an offline copy, and opens with the server
// gone. On a server of its own (another origin), which is stopped half-way.
async function offline(browser, problems) {
  const { server, url } = await startServer({ root });
  const page = await browser.newPage();
  page.pulplineUrl = url;
  watch(page, 'offline', problems);
  await page.setViewport({ ...PHONE, deviceScaleFactor: 1 });
  await load(page);
  const kept = await inPage(page, async () => {
    const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const icons = await Promise.all(manifest.icons.map(async (i) => {
      const bitmap = await createImageBitmap(await (await fetch(i.src)).blob());
      return `${bitmap.width}x${bitmap.height}` === i.sizes;
    }));
    // The offline copy is complete once the worker is active.
    const deadline = performance.now() + 30000;
    while (!window.pulpline.offlineReady && performance.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    if (window.pulpline.offlineReady) await window.pulpline.offlineReady;
    while (!navigator.serviceWorker.controller && performance.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    return { display: manifest.display, icons, controlled: !!navigator.serviceWorker.controller,
             cached: (await (await caches.open('pulpline')).keys()).length };
  });
  check(kept.display === 'fullscreen' && kept.icons.length >= 2 && kept.icons.every(Boolean),
        `the page has a manifest with icons of the sizes it names (${JSON.stringify(kept)})`);
  check(kept.controlled && kept.cached >= 8, `the page keeps an offline copy of its files (${kept.cached} kept)`);
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  const again = await load(page).catch((e) => ({ error: String(e) }));
  check(again.report && again.report.scene === 1, `with the server stopped, a reload opens the game (${again.error || 'ready'})`);
  await page.close();
}

// Browser messages outside the console API (interventions such as "Ignored attempt to cancel a
// touchcancel event"), kept by the Log domain.
async function browserLog(page) {
  const cdp = await page.createCDPSession();
  const entries = [];
  cdp.on('Log.entryAdded', ({ entry }) => entries.push(entry));
  await cdp.send('Log.enable');
  return { cdp, entries };
}

// A raw touch through the DevTools protocol, which (unlike puppeteer's touchscreen) can cancel one.
const touch = (cdp, type, points) =>
  cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y]) => ({ x, y, id: 1 })) });

// What a player's phone does to the page around the game: a cancelled touch, pausing, switching
// away, losing the graphics, turning the phone with a finger down. At scale 1, for quick frames.
async function controls(browser, url, problems, figures) {
  const page = await browser.newPage();
  page.pulplineUrl = url;
  watch(page, 'controls', problems);
  const view = { ...PHONE, deviceScaleFactor: 1 };
  await page.setViewport(view);
  const { cdp, entries } = await browserLog(page);
  await load(page);
  await waitForReport(page, (r) => r.gameState === 'Started' && r.player, 'level 1 to start');
  // The pause button's middle: it is 150 canvas units across, its corner 120 in from the right and 150
  // down (menus_builder.cpp), on a canvas 1080 units wide.
  const unit = view.width / 1080;
  const pause = [view.width - 195 * unit, 225 * unit];

  // A cancelled touch lets the joystick go and presses nothing, and the page asks for no cancel.
  await touch(cdp, 'touchStart', [[195, 620]]);
  await touch(cdp, 'touchMove', [[235, 620]]);
  let r = await frames(page, 3);
  check(r.joystick.pressed && r.joystick.direction[0] > 0.3, `a raw touch steers (${r.joystick.direction})`);
  await touch(cdp, 'touchCancel', []);
  r = await frames(page, 3);
  check(!r.joystick.pressed && length(r.joystick.direction) === 0, 'a cancelled touch releases the joystick');
  await touch(cdp, 'touchStart', [pause]);
  await frames(page, 3);
  await touch(cdp, 'touchCancel', []);
  r = await frames(page, 5);
  check(!r.paused, 'a touch on Pause that the browser cancels does not pause');
  await page.touchscreen.tap(...pause);
  r = await waitForReport(page, (x) => x.paused, 'a tap on Pause to pause', 10000).catch(() => r);
  check(r.paused, 'a tap on the same spot pauses (the spot is the Pause button)');
  const cancelNotices = entries.filter((e) => /cancel/i.test(e.text));
  check(cancelNotices.length === 0, `no console notice about cancelling a touch (${cancelNotices.map((e) => e.text).join('; ')})`);
  await page.keyboard.press('Escape');
  r = await waitForReport(page, (x) => !x.paused, 'Escape to resume', 10000).catch(() => r);
  check(!r.paused, 'Escape resumes');

  // Switching to another tab pauses the game and suspends the sound; coming back resumes the sound,
  // and the game waits on its pause panel for the player.
  const running = await waitFor(page, audioState, (a) => a.context === 'running', 'the sound to run', 10000).catch(() => null);
  check(running, 'the taps started the sound');
  const other = await browser.newPage();
  await other.bringToFront();
  const away = await waitFor(page, (p) => inPage(p, () => [document.visibilityState, window.pulpline.audioState().context]),
                             ([v, a]) => v === 'hidden' && a === 'suspended', 'the hidden page to suspend its sound', 10000)
    .catch((e) => [String(e)]);
  check(away[0] === 'hidden' && away[1] === 'suspended', `a hidden page suspends its sound (${away})`);
  await page.bringToFront();
  await other.close();
  r = await frames(page, 5);
  check(r.paused, 'back from another tab, the game is paused');
  const back = await waitFor(page, audioState, (a) => a.context === 'running', 'the sound to resume', 10000).catch(() => null);
  check(back, 'back from another tab, the sound runs again');
  await page.keyboard.press('Escape');
  r = await waitForReport(page, (x) => !x.paused, 'Escape to resume', 10000).catch(() => r);

  // The browser takes the graphics away and gives them back: the game pauses, then draws again.
  const w = view.width, h = view.height;
  const before = await page.screenshot({ encoding: 'base64' });
  await inPage(page, () => {
    window.pulplineLoseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.pulplineLoseContext.loseContext();
  });
  r = await waitFor(page, (p) => inPage(p, () => window.pulpline.graphics), (g) => g === 'lost', 'the context loss', 10000)
    .catch(() => 'not lost');
  const lostReport = await frames(page, 3);
  check(r === 'lost' && lostReport.paused, `a lost context pauses the game (graphics "${r}", paused ${lostReport.paused})`);
  await inPage(page, () => window.pulplineLoseContext.restoreContext());
  await waitFor(page, (p) => inPage(p, () => window.pulpline.graphicsRestores), (n) => n === 1, 'the restore', 10000).catch(() => 0);
  await frames(page, 5);
  const restored = await page.screenshot({ encoding: 'base64' });
  // The pause panel's card with its three labelled buttons, in the middle of the screen.
  const card = [Math.round(w * 0.25), Math.round(h * 0.42), Math.round(w * 0.75), Math.round(h * 0.68)];
  const shown = await analyse(browser, restored, [card]);
  const message = await inPage(page, () => getComputedStyle(document.getElementById('message')).display);
  check(shown.boxes[0].white > 300 && message === 'none',
        `after the restore the game draws again, its pause panel up (${JSON.stringify(shown.boxes[0])}, message ${message})`);
  await page.keyboard.press('Escape');
  await waitForReport(page, (x) => !x.paused, 'Escape to resume', 10000).catch(() => null);
  await frames(page, 5);
  const playing = await page.screenshot({ encoding: 'base64' });
  const changed = await changedPixels(browser, restored, playing, [0, 0, w, h]);
  check(changed > 2000, `and goes on drawing: resumed, the picture changes (${changed} pixels)`);
  const moved = await changedPixels(browser, before, playing, [0, 0, w, h]);
  check(moved < 0.3 * w * h, `the restored picture is the game as before the loss (${(100 * moved / (w * h)).toFixed(0)} % of the pixels changed)`);

  // Turning the phone with a finger down lets the joystick go: its base would be at old pixels and
  // steering would turn round.
  const finger = await page.touchscreen.touchStart(195, 620);
  await finger.move(235, 620);
  r = await frames(page, 3);
  check(r.joystick.pressed && r.joystick.direction[0] > 0.3, `a finger steers right (${r.joystick.direction})`);
  await page.setViewport({ ...view, width: view.height, height: view.width });
  await waitForReport(page, (x) => x.browser.canvas[0] === view.height && x.browser.canvas[1] === view.width, 'the landscape canvas');
  await finger.move(250, 300);  // still right of where it landed, in the turned page
  r = await frames(page, 3);
  check(!r.joystick.pressed || r.joystick.direction[0] >= 0,
        `turned with the finger down, steering never turns round (pressed ${r.joystick.pressed}, direction ${r.joystick.direction})`);
  await finger.end();
  await page.setViewport(view);
  await waitForReport(page, (x) => x.browser.canvas[1] === view.height, 'the portrait canvas');

  // On a touch screen a button takes the page full screen, and hides while it is. Last: the page's
  // emulated phone screen does not survive full screen.
  const button = await inPage(page, () => {
    const b = document.getElementById('fullscreen');
    const r = b.getBoundingClientRect();
    return { shown: getComputedStyle(b).display !== 'none', x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  check(button.shown, 'a phone gets a full-screen button');
  if (button.shown) {
    await page.touchscreen.tap(button.x, button.y);
    const full = await waitFor(page, (p) => inPage(p, () => [!!document.fullscreenElement, getComputedStyle(document.getElementById('fullscreen')).display]),
                               ([f, d]) => f && d === 'none', 'full screen', 5000).catch(() => [false]);
    check(full[0] && full[1] === 'none', `the button takes the page full screen and hides (${full})`);
    await inPage(page, () => document.exitFullscreen());
  }

  await page.close();
}

// Two tabs of the page: each keeps the other's progress, however their saves interleave.
async function twoTabs(browser, url, problems) {
  const open = async (name) => {
    const tab = await browser.newPage();
    tab.pulplineUrl = url;
    watch(tab, name, problems);
    await tab.setViewport({ ...PHONE, deviceScaleFactor: 1 });
    await load(tab);
    return tab;
  };
  const setPref = (tab, key, value) => inPage(tab, (k, v) => window.pulpline.setPref(k, v), key, value);
  const stored = (tab) => inPage(tab, () => window.pulpline.storedPrefs());
  const settle = (tab) => waitFor(tab, (p) => inPage(p, () => window.pulpline.storageBusy()), (busy) => !busy, 'the store', 10000);
  const a = await open('tab A'), b = await open('tab B');
  // A wins a level (the level and the gift meter move on); then B, open all along, switches the sound off.
  await setPref(a, 'key_game_lvl', 5);
  await setPref(a, 'key_gift_progress', 3);
  await settle(a);
  const told = await waitForReport(b, (r) => r.giftProgress === 3, 'the other tab to read the stored progress', 10000).catch(() => null);
  check(told, 'the other tab reads the stored progress back at once');
  await setPref(b, 'key_settings_sound', 0);
  await settle(b);
  let s = await stored(b);
  check(s && s.key_game_lvl === 5 && s.key_gift_progress === 3 && s.key_settings_sound === 0,
        `a setting changed in one tab keeps the other tab's win (${JSON.stringify(s)})`);
  // Both at once: neither save drops the other's.
  await Promise.all([setPref(a, 'key_settings_haptics', 0), setPref(b, 'key_game_levl_index', 4)]);
  await Promise.all([settle(a), settle(b)]);
  s = await stored(a);
  check(s && s.key_settings_haptics === 0 && s.key_game_levl_index === 4 && s.key_settings_sound === 0 && s.key_game_lvl === 5,
        `two tabs saving at once keep both changes (${JSON.stringify(s)})`);
  await a.close();
  await b.close();
  const c = await open('tab C');
  const r = await report(c);
  check(r.giftProgress === 3, `the next visit starts with the progress of both (gift progress ${r.giftProgress})`);
  await c.close();
}

// Level 1's orange (assets/levels/001.json) and the circle the finger walks round it.
const LEVEL1 = JSON.parse(readFileSync(join(here, '..', 'assets', 'levels', '001.json'), 'utf8'));
async function winLevelOne(page, onWrapped = null) {
  await waitForReport(page, (r) => r.gameState === 'Started' && r.player, 'level 1 to start');
  const fruit = LEVEL1.fruits[0].position;
  const radius = 1.95;
  const [bx, by] = [195, 640];  // CSS pixels: where the finger lands, inside the joystick's area
  const reach = (140 * PHONE.width) / 1080;  // CSS pixels of a full deflection (the joystick's radius)
  const finger = await page.touchscreen.touchStart(bx, by);
  const ended = (r) => r.gameState !== 'Started' || (r.levels || []).some((l) => l.result);
  const push = ([dx, dz]) => {
    const d = Math.hypot(dx, dz) || 1;
    // Floor x is screen right, floor z is screen up.
    return finger.move(bx + (dx / d) * reach, by - (dz / d) * reach);
  };
  const angleOf = ([px, , pz]) => Math.atan2(pz - fruit[2], px - fruit[0]);
  const at = (a) => [fruit[0] + Math.cos(a) * radius, fruit[2] + Math.sin(a) * radius];
  const deadline = Date.now() + 4 * WAIT_MS;
  let r = await report(page);
  // Out to the circle, then round it one and a half turns. The finger always aims a little ahead of
  // the character on the circle, from wherever the read-out has it: a software-drawn page runs few
  // frames a second, and aiming at fixed points would overshoot them and wander off, using up rope.
  for (;;) {
    const [px, , pz] = r.player.position;
    const [tx, tz] = at(angleOf(r.player.position));
    if (Math.hypot(tx - px, tz - pz) <= 0.3 || ended(r) || Date.now() > deadline) break;
    await push([tx - px, tz - pz]);
    await sleep(30);
    r = await report(page);
  }
  let last = angleOf(r.player.position);
  for (let turned = 0; turned < 3 * Math.PI && !ended(r) && Date.now() < deadline;) {
    const [px, , pz] = r.player.position;
    const [tx, tz] = at(last + 0.4);
    await push([tx - px, tz - pz]);
    await sleep(30);
    r = await report(page);
    const now = angleOf(r.player.position);
    turned += Math.atan2(Math.sin(now - last), Math.cos(now - last));
    last = now;
  }
  if (onWrapped && !ended(r)) await onWrapped();
  // Then up the screen, away from the orange, until the rope squeezes it and the level ends.
  while (!ended(r) && Date.now() < deadline) {
    const [px, , pz] = r.player.position;
    await push([fruit[0] - px, fruit[2] + 6 - pz]);
    await sleep(30);
    r = await report(page);
  }
  await finger.end();
  const done = await waitForReport(page, (x) => (x.levels || []).some((l) => l.result), 'the level to end')
    .catch(() => r);
  const levels = done.levels || [];
  return levels.length ? levels[levels.length - 1] : {};
}

// Whether two rectangles [x, y, width, height] share any area (touching edges do not).
const overlap = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];

// The pause and settings panels on pages of every shape a player may hold, from a tall phone (9:21)
// to a landscape tablet (4:3): no two buttons overlap and no card or button covers the level label.
// Rectangles from the page's report, in the game's screen pixels.
async function panels(browser, url, problems) {
  const page = await browser.newPage();
  page.pulplineUrl = url;
  watch(page, 'panels', problems);
  const shapes = [{ width: 768, height: 1024, name: '3:4' }, { width: 390, height: 910, name: '9:21' },
                  { width: 1024, height: 768, name: '4:3' }];
  const view = (s) => ({ ...PHONE, deviceScaleFactor: 1, width: s.width, height: s.height });
  await page.setViewport(view(shapes[0]));
  await load(page);
  await waitForReport(page, (r) => r.gameState === 'Started', 'level 1 to start');
  // Taps a button by its name, at the middle of its reported rectangle (CSS pixels at scale 1). The
  // rectangles are in the game's screen, a portrait column in the middle of a wider canvas.
  const tap = async (r, name) => {
    const b = r.interface.buttons.find((x) => x.name === name);
    if (!check(b, `the ${name} is shown`)) return;
    const left = Math.floor((r.browser.canvas[0] - r.browser.screen[0]) / 2);
    await page.touchscreen.tap(left + b.rect[0] + b.rect[2] / 2, r.browser.screen[1] - (b.rect[1] + b.rect[3] / 2));
  };
  const inspect = (r, label, what) => {
    const { buttons, cards } = r.interface;
    const clashes = [];
    for (let i = 0; i < buttons.length; ++i) {
      for (let j = i + 1; j < buttons.length; ++j)
        if (overlap(buttons[i].rect, buttons[j].rect)) clashes.push(`${buttons[i].name} / ${buttons[j].name}`);
      if (label && overlap(buttons[i].rect, label)) clashes.push(`${buttons[i].name} / LevelLabel`);
    }
    for (const c of cards) if (label && overlap(c, label)) clashes.push('Card / LevelLabel');
    check(buttons.length >= 3 && clashes.length === 0,
          `${what}: ${buttons.length} buttons, none overlapping, the level label clear (${clashes.join(', ') || 'no clash'})`);
  };
  for (const shape of shapes) {
    await page.setViewport(view(shape));
    let r = await waitForReport(page, (x) => x.browser.canvas[0] === shape.width && x.browser.canvas[1] === shape.height,
                                `the ${shape.width} x ${shape.height} canvas`);
    r = await frames(page, 2);
    const label = r.interface.levelLabel;
    check(label, `${shape.name}: the level label is shown while playing`);
    await page.keyboard.press('Escape');
    r = await waitForReport(page, (x) => x.paused && x.interface.buttons.some((b) => b.name === 'ResumeButton'), 'the pause panel', 10000);
    inspect(r, label, `${shape.name} (${shape.width} x ${shape.height}) pause panel`);
    await tap(r, 'SettingsButton');
    r = await waitForReport(page, (x) => x.interface.buttons.some((b) => b.name === 'BackButton'), 'the settings panel', 10000);
    inspect(r, label, `${shape.name} (${shape.width} x ${shape.height}) settings panel`);
    await tap(r, 'BackButton');
    await waitForReport(page, (x) => x.interface.buttons.some((b) => b.name === 'ResumeButton'), 'back on the pause panel', 10000);
    await page.keyboard.press('Escape');
    await waitForReport(page, (x) => !x.paused, 'Escape to resume', 10000);
  }
  await page.close();
}

// The quality ladder, judging made-up frame times (a slow GPU, then a quick one) on a small phone page
// at device scale 3: it steps down one step at a time, the canvas following each step's pixels once no
// finger is down (meanwhile the scene is drawn at the step's pixels inside it, and the finger keeps
// the joystick), it steps back up after a while of quick frames, and the settings' High Quality holds
// it at the top, stored, and still after a reload.
async function quality(browser, url, problems) {
  const view = { ...PHONE, width: 270, height: 480 };
  const page = await browser.newPage();
  page.pulplineUrl = `${url}?quality=high`;
  watch(page, 'quality', problems);
  await page.setViewport(view);
  await load(page);
  await waitForReport(page, (r) => r.gameState === 'Started', 'level 1 to start');
  const simulate = (ms) => inPage(page, (x) => window.pulpline.simulateFrameMs(x), ms);
  const release = () => inPage(page, () => window.pulpline.setQuality('auto'));
  const stepOf = (r) => r.browser.quality.step;
  const full = [view.width * 3, view.height * 3];
  const same = (a, b) => a[0] === b[0] && a[1] === b[1];

  await simulate(1000 / 60);
  await release();
  let r = await frames(page, 40);
  check(stepOf(r) === 'high' && !r.browser.quality.pinned && same(r.browser.canvas, full),
        `frames at the display's rate keep the top step (${stepOf(r)}, canvas ${r.browser.canvas.join(' x ')})`);

  // Slow frames with a finger on the joystick: one step down, drawn at its pixels inside the canvas,
  // which keeps its size (and the finger its joystick) until the finger lifts.
  const finger = await page.touchscreen.touchStart(135, 380);
  await finger.move(165, 380);
  await frames(page, 2);
  await simulate(40);
  r = await waitForReport(page, (x) => stepOf(x) !== 'high', 'a step down');
  r = await frames(page, 3);
  check(stepOf(r) === 'medium' && same(r.browser.canvas, full) && same(r.browser.quality.scene, [540, 960]) && r.joystick.pressed,
        `slow frames step down to medium; with the finger down the canvas stays ${r.browser.canvas.join(' x ')}, ` +
        `the scene is drawn at ${r.browser.quality.scene.join(' x ')}, the joystick held (${r.joystick.pressed})`);
  await finger.end();
  r = await waitForReport(page, (x) => x.browser.canvas[0] < full[0], 'the canvas to follow the step');
  check(r.browser.canvas[0] === r.browser.quality.scene[0] && r.browser.canvas[1] === r.browser.quality.scene[1] &&
        r.browser.canvas[0] >= 405 && r.browser.canvas[0] <= 540,
        `the finger lifted, the canvas follows the step's pixels (${r.browser.canvas.join(' x ')})`);

  // On to the bottom, one step at a time.
  const seen = ['high'];
  r = await waitForReport(page, (x) => {
    if (stepOf(x) !== seen[seen.length - 1]) seen.push(stepOf(x));
    return stepOf(x) === 'lowest' && x.browser.canvas[0] === view.width;
  }, 'the lowest step');
  check(seen.join(',') === 'high,medium,low,lowest' && same(r.browser.canvas, [view.width, view.height]),
        `still slow, it steps down one step at a time (${seen.join(' > ')}) to one pixel per CSS pixel (${r.browser.canvas.join(' x ')})`);

  // Quick frames again: after a while at the display's rate it tries one step up (the climb on from
  // there is the unit test's).
  const down = r.browser.quality.changes;
  await simulate(1000 / 60);
  r = await waitForReport(page, (x) => stepOf(x) !== 'lowest', 'a step up');
  r = await frames(page, 3);
  check(stepOf(r) === 'low' && r.browser.quality.changes === down + 1 && same(r.browser.canvas, [405, 720]),
        `quick frames step back up one step, the canvas with it (${stepOf(r)}, ${r.browser.canvas.join(' x ')})`);

  // The settings' High Quality holds the top step whatever the frames say. Reached under slow
  // frames: a step changing under a tap must not move where it lands.
  await simulate(40);
  await page.keyboard.press('Escape');
  r = await waitForReport(page, (x) => x.paused && x.interface.buttons.some((b) => b.name === 'SettingsButton'), 'the pause panel', 10000);
  const tap = async (name) => {
    const now = await report(page);
    const b = now.interface.buttons.find((x) => x.name === name);
    if (!check(b, `the ${name} is shown`)) return;
    const ratio = now.browser.canvas[0] / view.width;
    await page.touchscreen.tap((b.rect[0] + b.rect[2] / 2) / ratio, (now.browser.screen[1] - (b.rect[1] + b.rect[3] / 2)) / ratio);
  };
  await tap('SettingsButton');
  await waitForReport(page, (x) => x.interface.buttons.some((b) => b.name === 'HighQualityButton'), 'the settings panel', 10000);
  await tap('HighQualityButton');
  r = await waitForReport(page, (x) => x.browser.quality.pinned, 'High Quality to hold', 10000).catch(() => r);
  await frames(page, 20);
  r = await report(page);
  const stored = await inPage(page, () => window.pulpline.storedPrefs());
  check(stepOf(r) === 'high' && r.browser.quality.pinned && stored && stored.key_settings_high_quality === 1,
        `High Quality holds the top step under slow frames (${stepOf(r)}, pinned ${r.browser.quality.pinned}), stored (${JSON.stringify(stored)})`);
  await waitFor(page, (p) => inPage(p, () => window.pulpline.storageBusy()), (busy) => !busy, 'the save to be stored', 10000);
  page.pulplineUrl = url;
  await load(page);
  await simulate(40);
  r = await frames(page, 20);
  check(stepOf(r) === 'high' && r.browser.quality.pinned, `after a reload, High Quality still holds the top step (${stepOf(r)})`);
  await page.close();
}

// Writes figures.json and prints what the phone part measured.
function reportFigures(figures) {
  const sum = (key) => Object.values(figures.payload).reduce((a, row) => a + row[key], 0);
  figures.payloadBytes = sum('bytes');
  figures.payloadTransferred = sum('transferred');
  writeFileSync(join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log(`figures: context ${figures.contextMsColdBrowser.toFixed(0)} ms (browser just started), ${figures.contextMsNewTab.toFixed(0)} ms (new tab)`);
  console.log(`figures: payload ${(figures.payloadBytes / 1e6).toFixed(2)} MB (${(figures.payloadTransferred / 1e6).toFixed(2)} MB over the wire, brotli), ` +
              `first frame ${figures.firstFrameMsColdBrowser.toFixed(0)} ms (browser just started), ` +
              `${figures.firstFrameMsNewTab.toFixed(0)} ms (new tab), ${figures.firstFrameMsReload.toFixed(0)} ms (reload), frame ${figures.frameMs.toFixed(2)} ms ` +
              `(longest of the last 120: ${figures.frameMsMax.toFixed(1)} ms), ${figures.framesPerSecond.toFixed(0)} frames/s`);
  console.log(`figures: sound streamed ${figures.audio.seconds.toFixed(1)} s of the context's ${figures.audio.contextSeconds.toFixed(1)} s ` +
              `(${(figures.audio.streamedShare * 100).toFixed(0)} %) while level 1 was won`);
}

async function main() {
  for (const f of SERVED_FILES) {
    try {
      statSync(join(root, f));
    } catch {
      console.error(`browser test: ${join(root, f)} is missing; build the web preset first`);
      process.exit(1);
    }
  }
  try {
    statSync(chromium);
  } catch {
    console.error(`browser test: no Chromium at ${chromium}; run scripts/setup --web`);
    process.exit(1);
  }
  mkdirSync(out, { recursive: true });
  const { server, url, sent } = await startServer({ root });
  const profile = mkdtempSync(join(tmpdir(), 'pulpline-chromium-'));
  // Software GL for WebGL 2. The page is our own, so no sandbox: containers (and root) often lack what
  // Chromium's sandbox needs, and a small /dev/shm would crash it.
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                 '--no-sandbox', '--disable-dev-shm-usage', '--no-first-run', '--no-default-browser-check',
                 '--disable-extensions'];
  let browser = null;
  try {
    browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args: flags });
    console.log(`browser test: ${await browser.version()} on ${url}`);
    const figures = await run(browser, url, sent);
    if (part('phone')) reportFigures(figures);
  } catch (e) {
    failures.push(String(e && e.stack || e));
    console.log(`FAIL ${e && e.stack || e}`);
  } finally {
    if (browser) await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
  if (failures.length) {
    console.log(`browser test: ${failures.length} failed`);
    process.exit(1);
  }
  console.log('browser test: passed');
}

await main();
