// The web build in headless Chromium (puppeteer-core): the start-up lines on
// the console, a scripted game whose last frame must equal the native
// headless game's frame bit for bit, then real clicks and keys, and the game
// cursor under Pointer Lock and after it at a scale of 2.
//   node browser_test.js BASE_URL CHROMIUM NATIVE_BMP FRAME
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [baseUrl, chromium, nativeBmp, frameText] = process.argv.slice(2);
const W = 640, H = 480;

function fail(what) {
  console.error('FAIL: ' + what);
  process.exit(1);
}

// 0x00RRGGBB pixels of a 24-bit bottom-up BMP.
function readBmp(file) {
  const b = fs.readFileSync(file);
  const offset = b.readUInt32LE(10), w = b.readInt32LE(18), h = b.readInt32LE(22);
  if (w !== W || h !== H || b.readUInt16LE(28) !== 24) fail(`${file} is not a ${W}x${H} 24-bit picture`);
  const stride = (w * 3 + 3) & ~3, px = new Uint32Array(w * h);
  for (let y = 0; y < h; y++) {
    const row = offset + (h - 1 - y) * stride;
    for (let x = 0; x < w; x++) px[y * w + x] = b.readUIntLE(row + 3 * x, 3);
  }
  return px;
}

// The canvas as 0x00RRGGBB pixels (its alpha must be opaque everywhere).
async function readCanvas(page) {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(s);
  });
  const rgba = Buffer.from(b64, 'base64');
  if (rgba.length !== W * H * 4) fail(`the canvas holds ${rgba.length} bytes, not ${W * H * 4}`);
  const px = new Uint32Array(W * H);
  for (let i = 0; i < W * H; i++) {
    if (rgba[4 * i + 3] !== 255) fail(`canvas pixel ${i % W},${Math.floor(i / W)} is not opaque`);
    px[i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
  }
  return px;
}

function differences(a, b, x0 = 0, y0 = 0, x1 = W, y1 = H) {
  let n = 0, first = null;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++)
      if (a[y * W + x] !== b[y * W + x]) {
        n++;
        first = first || `(${x}, ${y}): ${b[y * W + x].toString(16)} instead of ${a[y * W + x].toString(16)}`;
      }
  return {n, first};
}

function count(px, colour, x0, y0, x1, y1) {
  let n = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) n += px[y * W + x] === colour ? 1 : 0;
  return n;
}

// With VORN_SHOTS=DIR the canvas is saved there as NAME.png (for looking at a failure).
async function shot(page, name) {
  if (!process.env.VORN_SHOTS) return;
  const canvas = await page.$('#canvas');
  await canvas.screenshot({path: path.join(process.env.VORN_SHOTS, name + '.png')});
}

// The mana bars of the active player's units in the map window (10..490,
// 10..330): runs of cyan on the fifth row of each unit's box, which sits 70
// pixels above the centre of the unit's tile and 24 to the left of it.
function ownUnits(px) {
  const units = [];
  for (let y = 10; y < 330; y++) {
    for (let x = 10; x < 490; x++) {
      if (px[y * W + x] !== 0x00ffff || px[y * W + x - 1] === 0x00ffff) continue;
      let n = 0;
      while (x + n < 490 && px[y * W + x + n] === 0x00ffff) n++;
      if (n >= 24) units.push({x: x + 24, y: y + 70});
    }
  }
  return units;
}

async function openGame(browser, query, viewport = {width: 800, height: 600}) {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  await page.setViewport(viewport);
  await page.goto(baseUrl + 'index.html' + query, {waitUntil: 'load'});
  return {page, lines};
}

async function waitForLine(game, text, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end;) {
    if (game.lines.includes(text)) return;
    await new Promise((r) => setTimeout(r, 20));
  }
  fail(`the console never showed "${text}"; it showed:\n${game.lines.join('\n')}`);
}

// The game's exit status, or 'none' when it has not ended within ms.
async function exitStatus(page, ms = 60000) {
  let timer;
  const timeout = new Promise((r) => (timer = setTimeout(() => r('none'), ms)));
  const status = await Promise.race([page.evaluate(() => vornExit), timeout]);
  clearTimeout(timer);
  return status;
}

// Waits until the game has rendered n more frames.
async function frames(page, n) {
  const frameCount = () => page.evaluate(() => (Module.vornFrames ? Module.vornFrames.count : 0));
  const target = (await frameCount()) + n;
  while ((await frameCount()) < target) await new Promise((r) => setTimeout(r, 5));
}

async function scriptedGame(browser) {
  const frame = Number(frameText);
  // The page blits with WebAssembly SIMD, the native game with its scalar reference.
  const game = await openGame(browser, `?clock-step=16&input=scripted_game.txt&frames=${frame}&blit=sse2`);
  const status = await exitStatus(game.page);
  if (status !== 0) fail(`the scripted game ended with ${status}:\n${game.lines.join('\n')}`);
  const log = game.lines.join('\n');
  for (const line of ['*********************************', '*        Vorn test build        *', 'Creating Map',
                      'Loading map.', 'Entering game loop', 'Shutting down...', 'Exiting'])
    if (!game.lines.includes(line)) fail(`the console lacks "${line}":\n${log}`);
  if (log.includes('names no available blit path')) fail(`the page has no SIMD blitters:\n${log}`);
  const d = differences(readBmp(nativeBmp), await readCanvas(game.page));
  if (d.n) fail(`frame ${frame} differs from the native one in ${d.n} pixels, first ${d.first}`);
  console.log(`scripted game: frame ${frame} equals the native frame bit for bit`);
  await shot(game.page, 'scripted-game');
  await game.page.close();
}

// A fatal report (no archive in the working directory) shows in the page and
// ends the game with status 1; bad options end it with status 2 and say why.
async function failures(browser) {
  const cases = [
    {query: '?C=/tmp', status: 1, text: 'Error: '},
    {query: '?frames=abc', status: 2, text: "vorn: --frames takes a number from 0 to 2147483647, not 'abc'"},
    {query: '?input=missing.txt', status: 2, text: 'vorn: cannot fetch the input script missing.txt'},
  ];
  for (const c of cases) {
    const game = await openGame(browser, c.query);
    const status = await exitStatus(game.page, 30000);
    const shown = await game.page.evaluate(() => document.getElementById('messages').textContent);
    if (status !== c.status || !shown.includes(c.text))
      fail(`${c.query}: status ${status}, the page shows:\n${shown}\nexpected ${c.status} and "${c.text}"`);
    if (c.status === 1 && !shown.includes('Abnormal termination at ')) fail(`${c.query}: no report in the page`);
    await game.page.close();
  }
  console.log('failures: a fatal report and bad options show in the page with their exit status');
}

// Real events on a virtual clock (the page's input, 16 ms of game time a frame).
async function realEvents(browser) {
  const game = await openGame(browser, '?clock-step=16');
  const {page} = game;
  await waitForLine(game, 'Entering game loop');
  const box = await (await page.$('#canvas')).boundingBox();
  const k = box.width / W;
  const at = (x, y) => [box.x + (x + 0.5) * k, box.y + (y + 0.5) * k];
  await page.mouse.move(...at(600, 460));
  // To the store room, where the first player's Warrior and Knight stand.
  await page.keyboard.down('ArrowRight');
  await frames(page, 36);
  await page.keyboard.up('ArrowRight');
  await frames(page, 90);

  const before = await readCanvas(page);
  await shot(page, 'before-click');
  // The Warrior stands above and to the left of the Knight.
  const own = ownUnits(before).sort((a, b) => a.y - b.y);
  if (own.length !== 2) fail(`${own.length} units of the first player in view of the store room, not 2`);
  await page.mouse.click(...at(own[0].x, own[0].y), {delay: 5});
  await frames(page, 10);
  const selected = await readCanvas(page);
  await shot(page, 'after-click');
  // The status window's portrait (490..630, 10..230) shows the selected unit.
  if (differences(before, selected, 500, 20, 620, 220).n === 0) fail('a click on the Warrior did not select him');
  // Tab selects the next unit (another portrait); F5 saves the game, F9 loads it.
  await page.keyboard.press('Tab');
  await frames(page, 10);
  if (differences(selected, await readCanvas(page), 500, 20, 620, 220).n === 0) fail('Tab did not select another unit');
  await page.keyboard.press('F5');
  await page.keyboard.press('F9');
  await frames(page, 10);
  for (const start of ['Game saved to ', 'Game loaded from '])
    if (!game.lines.some((l) => l.startsWith(start))) fail(`F5 and F9: the console lacks "${start}..."`);
  await page.keyboard.press('Enter');
  await frames(page, 10);
  const after = await readCanvas(page);
  // Enemies' boxes are framed in red and have no mana bar.
  if (ownUnits(after).length !== 0 || count(after, 0xff0000, 10, 10, 490, 330) < 100)
    fail('Enter did not end the turn: the units in view are still the active player\'s');
  console.log('real events: a click selected the Warrior, Tab the next unit, F5 saved, F9 loaded, Enter ended the turn');
  // The first click started the page's audio, and the frames feed it.
  const audio = await page.evaluate(() => {
    const a = Module.vornAudio;
    return a && a.ctx ? {state: a.ctx.state, written: a.w, played: a.r} : null;
  });
  if (!audio || audio.state !== 'running' || audio.written === 0 || audio.played === 0)
    fail(`the page's sound did not start at the first click: ${JSON.stringify(audio)}`);
  console.log(`real events: the sound started at the first click (${audio.written} frames mixed, ${audio.played} played)`);

  await page.keyboard.press('Escape');
  const status = await exitStatus(page, 30000);
  if (status !== 0) fail(`Escape ended the game with ${status}:\n${game.lines.join('\n')}`);
  for (const line of ['Shutting down...', 'Video deleted', 'Exiting'])
    if (!game.lines.includes(line)) fail(`the console lacks "${line}" after Escape`);
  console.log('real events: Escape ended the game with the shut-down lines');
  await page.close();
}

// The game's cursor as the recording FILE in the page's file system tells it:
// the last position a move line gives, which rests on the screen's edge when
// it went past it; the screen centre before any.
async function recordedCursor(page, file) {
  const text = await page.evaluate((f) => Module.FS.readFile(f, {encoding: 'utf8'}), file);
  const clamp = (v, hi) => Math.min(Math.max(v, 0), hi);
  let cursor = {x: W / 2, y: H / 2};
  for (const line of text.split('\n')) {
    const m = /^\d+ move (-?\d+) (-?\d+)$/.exec(line);
    if (m) cursor = {x: clamp(Number(m[1]), W - 1), y: clamp(Number(m[2]), H - 1)};
  }
  return cursor;
}

async function until(page, what, test, ms = 5000) {
  for (const end = Date.now() + ms; Date.now() < end;) {
    if (await page.evaluate(test)) return;
    await new Promise((r) => setTimeout(r, 20));
  }
  fail(what);
}

// The canvas at 2x: motion under Pointer Lock keeps what a page pixel is of a
// game pixel (200 moves of one page pixel are 100 game pixels), and once the
// lock has ended the game cursor is where the page's pointer is.
async function pointerLock(browser) {
  const rec = 'pointer.txt';
  const game = await openGame(browser, `?clock-step=16&record=${rec}`, {width: 1400, height: 1000});
  const {page} = game;
  await waitForLine(game, 'Entering game loop');
  const box = await (await page.$('#canvas')).boundingBox();
  const k = box.width / W;
  if (k !== 2) fail(`the canvas is shown at ${k}x, not 2x`);
  const at = (x, y) => [box.x + (x + 0.5) * k, box.y + (y + 0.5) * k];
  const expectCursor = async (x, y, what) => {
    await frames(page, 5);
    const c = await recordedCursor(page, rec);
    if (c.x !== x || c.y !== y) fail(`${what}: the game cursor is at (${c.x}, ${c.y}), not (${x}, ${y})`);
  };
  // The right-hand frame panel, where a click does nothing; the first click asks for the lock.
  const [x0, y0] = at(635, 100);
  await page.mouse.move(x0, y0);
  await expectCursor(635, 100, 'under the page pointer');
  await page.mouse.down();
  await page.mouse.up();
  await until(page, 'the click did not lock the pointer', () => document.pointerLockElement !== null);
  for (let i = 1; i <= 200; i++) await page.mouse.move(x0 - i, y0);
  await expectCursor(535, 100, '200 locked moves of one page pixel to the left');
  for (let i = 1; i <= 60; i++) await page.mouse.move(x0 - 200, y0 + 2 * i);
  await expectCursor(535, 160, '60 locked moves of two page pixels down');
  await page.evaluate(() => document.exitPointerLock());
  await until(page, 'the pointer lock did not end', () => document.pointerLockElement === null);
  // The browser shows its pointer again where the lock began.
  await expectCursor(635, 100, 'the lock ended');
  await page.mouse.move(...at(400, 300));
  await expectCursor(400, 300, 'the page pointer moved after the lock');
  console.log('pointer lock at 2x: slow locked motion moved the cursor, and after the lock it is under the page pointer');
  await page.close();
}

const t0 = Date.now();
const stamp = (what) => process.env.VORN_TIMES && console.log(`${((Date.now() - t0) / 1000).toFixed(1)} s: ${what}`);
(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  const browser = await puppeteer.launch({executablePath: chromium, headless: false, args});
  stamp('browser started');
  try {
    await scriptedGame(browser);
    stamp('scripted game done');
    await realEvents(browser);
    stamp('real events done');
    await pointerLock(browser);
    stamp('pointer lock done');
    await failures(browser);
  } finally {
    await browser.close();
    stamp('browser closed');
    fs.rmSync(profile, {recursive: true, force: true});
  }
  stamp('end');
})().catch((e) => fail(e.stack || String(e)));
