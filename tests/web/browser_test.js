// The web build in headless Chromium (puppeteer-core): the start-up lines on
// the console, a scripted game whose last frame must equal the native
// headless game's frame bit for bit, a save kept over a reload, the title's
// menus walked to a saved slot that lasts over a reload, real clicks,
// taps and keys, Escape under Pointer Lock and a new game in the same page,
// the canvas's scale and the pointer's mapping at several window sizes and
// device pixel ratios, and the game cursor under Pointer Lock and after it.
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

async function openGame(browser, query, viewport = {width: 800, height: 600}, settings = {}) {
  const page = await browser.newPage();
  const lines = [], warnings = [];
  page.on('console', (m) => {
    lines.push(m.text());
    if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text());
  });
  // The page's own settings (localStorage; none but these), before its script reads them.
  await page.evaluateOnNewDocument((s) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(s)) localStorage.setItem('vorn.' + k, v);
  }, settings);
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  await page.setViewport(viewport);
  await page.goto(baseUrl + 'index.html' + query, {waitUntil: 'load'});
  return {page, lines, warnings};
}

// Waits until the console has shown text (count times in all).
async function waitForLine(game, text, ms = 30000, count = 1) {
  for (const end = Date.now() + ms; Date.now() < end;) {
    if (game.lines.filter((l) => l === text).length >= count) return;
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

// The game's exit status if it has ended, else 'none', at once.
const endedNow = (page) => page.evaluate(() => Promise.race([vornExit, Promise.resolve('none')]));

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
// A link's unknown parameters are ignored with one warning (one of them
// with the page's own separators in it).
async function realEvents(browser) {
  const game = await openGame(browser, '?clock-step=16&utm_source=news&x%1Ey%1Dz=%1F', {width: 800, height: 600, hasTouch: true});
  const {page} = game;
  await waitForLine(game, 'Entering game loop');
  const ignored = game.warnings.filter((l) => l.includes('utm_source'));
  if (ignored.length !== 1 || !ignored[0].endsWith('utm_source, xyz'))
    fail(`?utm_source: ${ignored.length} warnings name it, not 1 that names xyz too:\n${game.warnings.join('\n')}`);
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
  const tabbed = await readCanvas(page);
  if (differences(selected, tabbed, 500, 20, 620, 220).n === 0) fail('Tab did not select another unit');
  // A tap on the Warrior (where Tab's scroll has put him) selects him again: his portrait is back.
  const moved = ownUnits(tabbed).sort((a, b) => a.y - b.y);
  if (moved.length !== 2) fail(`${moved.length} units of the first player in view after Tab, not 2`);
  await page.touchscreen.tap(...at(moved[0].x, moved[0].y));
  await frames(page, 10);
  const tapped = differences(selected, await readCanvas(page), 500, 20, 620, 220);
  if (tapped.n !== 0) fail(`a tap on the Warrior did not select him: the portrait differs in ${tapped.n} pixels`);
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
  console.log('real events: a click selected the Warrior, Tab the next unit, a tap the Warrior, F5 saved, F9 loaded, ' +
              'Enter ended the turn');
  // The first click started the page's audio, and the frames feed it.
  const audio = await page.evaluate(() => {
    const a = Module.vornAudio;
    return a && a.ctx ? {state: a.ctx.state, written: a.w, played: a.r} : null;
  });
  if (!audio || audio.state !== 'running' || audio.written === 0 || audio.played === 0)
    fail(`the page's sound did not start at the first click: ${JSON.stringify(audio)}`);
  console.log(`real events: the sound started at the first click (${audio.written} frames mixed, ${audio.played} played)`);

  // The click took the pointer: Escape gives it back and the game goes on.
  if (!(await page.evaluate(() => document.pointerLockElement !== null))) fail('the clicks did not lock the pointer');
  await page.keyboard.press('Escape');
  await until(page, 'Escape did not end the pointer lock', () => document.pointerLockElement === null);
  await frames(page, 10);
  if ((await endedNow(page)) !== 'none') fail('the Escape that ended the pointer lock ended the game');
  await page.keyboard.press('Escape');
  const status = await exitStatus(page, 30000);
  if (status !== 0) fail(`Escape ended the game with ${status}:\n${game.lines.join('\n')}`);
  for (const line of ['Shutting down...', 'Video deleted', 'Exiting'])
    if (!game.lines.includes(line)) fail(`the console lacks "${line}" after Escape`);
  console.log('real events: Escape under the pointer lock gave the pointer back, the next one ended the game');

  // The page offers a new game, which starts without a reload.
  await page.evaluate(() => (window.samePage = true));
  await page.click('#again');
  await waitForLine(game, 'Entering game loop', 30000, 2);
  await frames(page, 5);
  if (!(await page.evaluate(() => window.samePage === true))) fail('the new game reloaded the page');
  if ((await endedNow(page)) !== 'none') fail('the new game ended at once');
  console.log('real events: the page started a new game without a reload');
  await page.close();
}

// F5, a reload and F9 load the game (the save is kept in IndexedDB, which
// this test's fresh browser profile starts without); F12's picture and the
// saved game download under their names.
async function keptSave(browser) {
  const loaded = 'Game loaded from save.vsg.';
  let game = await openGame(browser, '?clock-step=16');
  await waitForLine(game, 'Entering game loop');
  await game.page.keyboard.press('F9');
  await waitForLine(game, 'Cannot load save.vsg: it cannot be opened; the game goes on.');
  await game.page.keyboard.press('F5');
  await waitForLine(game, 'Game saved to save.vsg.');
  await game.page.evaluate(() => Module.vornKept());
  await game.page.reload({waitUntil: 'load'});
  await waitForLine(game, 'Entering game loop', 30000, 2);
  await game.page.keyboard.press('F9');
  await waitForLine(game, loaded);
  // A saved game from a file: a damaged one is refused and the save before it
  // stays; a good one is loaded.
  const good = Buffer.from(await game.page.evaluate(() => Array.from(Module.FS.readFile('/save.vsg'))));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-saves-'));
  fs.writeFileSync(path.join(dir, 'damaged.vsg'), good.subarray(0, 40));
  fs.writeFileSync(path.join(dir, 'good.vsg'), good);
  const input = await game.page.$('#save-file');
  await input.uploadFile(path.join(dir, 'damaged.vsg'));
  await game.page.waitForFunction(() => document.getElementById('messages').textContent.includes('damaged.vsg cannot'));
  await frames(game.page, 3);  // a pass with F9 up after the page's own F9
  await game.page.keyboard.press('F9');
  await waitForLine(game, loaded, 30000, 2);
  await frames(game.page, 3);
  await input.uploadFile(path.join(dir, 'good.vsg'));
  await waitForLine(game, loaded, 30000, 3);
  fs.rmSync(dir, {recursive: true, force: true});
  // Downloads: the names the page gives them.
  await game.page.evaluate(() => {
    window.downloads = [];
    HTMLAnchorElement.prototype.click = function() {
      downloads.push(this.download);
    };
  });
  await game.page.keyboard.press('F12');
  await frames(game.page, 3);
  await game.page.keyboard.press('F12');
  await frames(game.page, 3);
  await game.page.click('#menu');
  await game.page.click('#download-save');
  const names = await game.page.evaluate(() => downloads.join(' '));
  if (names !== 'shot0001.bmp shot0002.bmp save.vsg') fail(`the page downloaded "${names}"`);
  console.log('kept save: F5, a reload and F9 loaded the game; a damaged file was refused, the save kept, a good ' +
              'one loaded; F12 and the save button downloaded ' + names);
  await game.page.close();
}

// A new player's walk from the title with real keys and clicks: New game
// (the set-up's Start), a throw at an enemy in view, the pause menu from the
// MENU button, Save game into slot 1, Quit to title, Load game from slot 1;
// after a reload slot 1 still loads, and the page's Play again opens on the title.
async function titleWalk(browser) {
  const game = await openGame(browser, '');  // as a player opens the page: the title, the real clock
  const {page} = game;
  await waitForLine(game, 'Entering game loop');
  const box = await (await page.$('#canvas')).boundingBox();
  const k = box.width / W;
  const at = (x, y) => [box.x + (x + 0.5) * k, box.y + (y + 0.5) * k];
  const keys = async (...names) => {
    for (const name of names) {
      await page.keyboard.press(name);
      await frames(page, 3);
    }
  };
  const atTitle = async (what, title) => {
    await page.mouse.move(...at(620, 460));  // off the rows: where the pointer rests chooses nothing
    await frames(page, 5);
    const shown = await readCanvas(page);
    if (title) {
      const d = differences(title, shown, 0, 0, 580, 440);
      if (d.n) fail(`${what}: not the title screen (${d.n} pixels differ, first ${d.first})`);
    }
    return shown;
  };
  const title = await atTitle('the first start');
  await keys('Enter', 'ArrowUp', 'ArrowUp', 'Enter');  // New game; Back, Start
  await waitForLine(game, 'New game.');
  await frames(page, 5);
  const before = await readCanvas(page);
  await shot(page, 'title-game');
  // An enemy's health bar is framed in red; its tile lies 72 pixels under the frame's top.
  let enemy = null;
  for (let y = 10; y < 330 && !enemy; y++)
    for (let x = 10; x < 440 && !enemy; x++)
      if (count(before, 0xff0000, x, y, x + 40, y + 1) === 40 && before[y * W + x - 1] !== 0xff0000) enemy = {x: x + 25, y: y + 72};
  if (!enemy) fail('no enemy in view at the start of the game from the title');
  await page.mouse.click(...at(enemy.x, enemy.y), {delay: 5});
  await frames(page, 40);
  // The throw is paid for: the status window's action points change.
  if (differences(before, await readCanvas(page), 495, 300, 630, 330).n === 0) fail('the click on an enemy threw nothing');
  await page.mouse.click(...at(468, 457), {delay: 5});  // the MENU button
  await frames(page, 5);
  await keys('ArrowDown', 'Enter', 'Enter');  // Save game, slot 1
  await waitForLine(game, 'Game saved to slot 1.');
  await page.evaluate(() => Module.vornKept());
  await keys('ArrowUp', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter');  // Back; Quit to title
  await atTitle('Quit to title', title);
  await keys('ArrowDown', 'Enter', 'Enter');  // Load game, slot 1 (the one that can be loaded)
  await waitForLine(game, 'Game loaded from slot 1.');
  await page.reload({waitUntil: 'load'});
  await waitForLine(game, 'Entering game loop', 30000, 2);
  await atTitle('a reload', title);
  await keys('ArrowDown', 'Enter', 'Enter');
  await waitForLine(game, 'Game loaded from slot 1.', 30000, 2);
  await page.mouse.click(...at(468, 457), {delay: 5});
  await frames(page, 5);
  await keys('ArrowUp');  // Quit
  await page.keyboard.press('Enter');
  const status = await exitStatus(page, 30000);
  if (status !== 0) fail(`Quit in the pause menu ended the game with ${status}`);
  await until(page, 'the ended game kept the pointer locked', () => document.pointerLockElement === null);
  await page.click('#again');
  await waitForLine(game, 'Entering game loop', 30000, 3);
  await atTitle('Play again', title);
  console.log('title walk: new game, a throw, the MENU button, saved to slot 1, quit to title, loaded; ' +
              'slot 1 loaded after a reload; Play again opened on the title');
  await page.close();
}

// Touch as the recording of the game's input tells it: a tap is a left click
// where it touched, a long press a right click, a drag holds the arrow that
// moves the map the finger's way (the map follows the finger).
async function touch(browser) {
  const rec = 'touch.txt';
  const game = await openGame(browser, `?clock-step=16&record=${rec}`, {width: 800, height: 600, hasTouch: true});
  const {page} = game;
  await waitForLine(game, 'Entering game loop');
  const box = await (await page.$('#canvas')).boundingBox();
  const cdp = await page.target().createCDPSession();
  const send = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: type === 'touchEnd' ? [] : [{x, y}]});
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const cases = [
    {what: 'a tap', held: 0, path: [[0, 0]], lines: ['move 220 140', 'press left', 'release left']},
    {what: 'a long press', held: 700, path: [[0, 0]], lines: ['press right', 'release right']},
    {what: 'a drag to the left', held: 0, path: [[-20, 0], [-40, 0], [-60, 0]], lines: ['key down right', 'key up right']},
    {what: 'a drag down', held: 0, path: [[0, 20], [0, 40], [0, 60]], lines: ['key down up', 'key up up']},
    {what: 'the End turn button', button: '#end-turn', lines: ['key down return', 'key up return']},
  ];
  let seen = 0;
  for (const c of cases) {
    if (c.button) {
      await page.tap(c.button);  // shown since the first touch
    } else {
      const k = box.width / W;  // a touch screen starts at the fractional fill
      const [x, y] = [box.x + 220.5 * k, box.y + 140.5 * k];
      await send('touchStart', x, y);
      for (const [dx, dy] of c.path.slice(1)) {
        await send('touchMove', x + dx, y + dy);
        await frames(page, 3);
      }
      if (c.held) await pause(c.held);
      await frames(page, 3);
      await send('touchEnd');
    }
    await frames(page, 5);
    const text = await page.evaluate((f) => Module.FS.readFile(f, {encoding: 'utf8'}), rec);
    const events = text.split('\n').map((l) => l.replace(/^\d+ /, '')).filter((l) => l && !/^(#|tick|later|setup)/.test(l));
    const got = events.slice(seen).filter((l) => !l.startsWith('move') || c.lines[0].startsWith('move'));
    seen = events.length;
    if (got.join(', ') !== c.lines.join(', ')) fail(`${c.what}: the game read ${got.join(', ')}, not ${c.lines.join(', ')}`);
  }
  console.log('touch: a tap clicked, a long press right-clicked, drags scrolled the map, the button ended the turn');
  await page.close();
}

// The new-game form builds the URL of the game it starts.
async function setupForm(browser) {
  const game = await openGame(browser, '', {width: 800, height: 600}, {panel: 'shown'});
  const {page} = game;
  await waitForLine(game, 'Entering game loop');
  await page.select('#side2', 'computer');
  // The levels are the data's map files.
  const levels = await page.evaluate(() => Array.from(document.getElementById('level').options, (o) => o.value));
  if (!levels.includes('test.map') || !levels.includes('duel.map')) fail(`the form offers the levels ${levels}`);
  await page.select('#level', 'duel.map');
  await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#setup button[type=submit]')]);
  const search = await page.evaluate(() => location.search);
  if (search !== '?players=human%2Ccomputer&level=duel.map') fail(`the form started ${search}`);
  await waitForLine(game, 'Entering game loop', 30000, 2);
  const shown = await page.evaluate(() => ['side2', 'level'].map((id) => document.getElementById(id).value).join(' '));
  if (shown !== 'computer duel.map') fail(`the form shows ${shown} in the game it started`);
  console.log('set-up form: it started ' + search);
  await page.close();
}

// The canvas fills the largest whole scale of the window in device pixels
// (or the largest fractional one when the player asks), and the pointer
// anywhere over a game pixel puts the game cursor on that pixel.
async function scales(browser) {
  const cases = [
    {width: 1280, height: 960, dpr: 1, css: 2},
    {width: 1366, height: 657, dpr: 1, css: 1},
    {width: 1000, height: 700, dpr: 1.5, css: 4 / 3},
    {width: 800, height: 600, dpr: 2, css: 1},
    {width: 1000, height: 700, dpr: 1, css: 700 / 480, fractional: true},
  ];
  const rec = 'scale.txt';
  for (const c of cases) {
    const what = `${c.width}x${c.height} at ${c.dpr} device pixels a page pixel${c.fractional ? ', fractional' : ''}`;
    const game = await openGame(browser, `?clock-step=16&record=${rec}`,
                                {width: c.width, height: c.height, deviceScaleFactor: c.dpr},
                                {fractional: c.fractional ? '1' : '0', panel: 'hidden'});
    const {page} = game;
    await waitForLine(game, 'Entering game loop');
    const box = await (await page.$('#canvas')).boundingBox();
    // A fractional size is rounded to whole device pixels.
    const near = (a, b) => Math.abs(a - b) <= (c.fractional ? 1 / c.dpr : 0.01);
    if (!near(box.width, W * c.css) || !near(box.height, H * c.css))
      fail(`${what}: the canvas is ${box.width}x${box.height}, not ${W * c.css}x${H * c.css}`);
    if (Math.abs(box.x - (c.width - box.width) / 2) > 1 || Math.abs(box.y - (c.height - box.height) / 2) > 1)
      fail(`${what}: the canvas at (${box.x}, ${box.y}) is not centred`);
    const kx = box.width / W, ky = box.height / H;
    // Near a pixel's far corner too, where rounding the page's pointer would give the next pixel.
    for (const [x, y, at] of [[0, 0, 0.5], [321, 239, 0.9], [639, 479, 0.5], [17, 400, 0.9], [2, 3, 0.9]]) {
      await page.mouse.move(box.x + (x + at) * kx, box.y + (y + at) * ky);
      await frames(page, 3);
      const got = await recordedCursor(page, rec);
      if (got.x !== x || got.y !== y) fail(`${what}: the pointer on (${x}, ${y}) put the cursor on (${got.x}, ${got.y})`);
    }
    await page.close();
  }
  console.log(`scales: ${cases.length} window sizes and pixel ratios, each filled and the pointer mapped exactly`);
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
    await keptSave(browser);
    stamp('kept save done');
    await titleWalk(browser);
    stamp('title walk done');
    await realEvents(browser);
    stamp('real events done');
    await scales(browser);
    stamp('scales done');
    await touch(browser);
    stamp('touch done');
    await setupForm(browser);
    stamp('set-up form done');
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
