// CPU time per frame of the web build in headless Chromium, and the time from
// the navigation to the end of the first frame, timed in the page
// (the frame callback: one pass of the game and its presentation, the pixel
// conversion and putImageData, which is also timed alone), for several
// builds or URL options, repeated in turn so that they share the machine's
// moods; prints the median of each.
//   node web_frames.js CHROMIUM BASE_URL REPEATS LABEL=PATH?QUERY ...
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [chromium, baseUrl, repeatText, ...configs] = process.argv.slice(2);

async function timeOnce(browser, pathAndQuery) {
  const page = await browser.newPage();
  await page.goto(baseUrl + pathAndQuery, {waitUntil: 'load'});
  const status = await page.evaluate(() => vornExit);
  if (status !== 0) throw new Error(`${pathAndQuery} ended with ${status}`);
  const f = await page.evaluate(() => Module.vornFrames);
  await page.close();
  return [f.ms / f.count, f.presentMs / f.count, f.firstFrameAt];
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: false, args});
  const times = configs.map(() => []);
  for (let r = 0; r < Number(repeatText); r++)
    for (let k = 0; k < configs.length; k++) times[k].push(await timeOnce(browser, configs[k].split('=').slice(1).join('=')));
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
  for (let k = 0; k < configs.length; k++) {
    const t = times[k].sort((a, b) => a[0] - b[0]);
    const [frame, present] = t[Math.floor(t.length / 2)];
    const first = times[k].map((x) => x[2] ?? NaN).sort((a, b) => a - b)[Math.floor(t.length / 2)];
    console.log(`${configs[k].split('=')[0]}: ${(1000 * frame).toFixed(0)} us per frame, ` +
                `${(1000 * present).toFixed(0)} us of it presenting, the first frame ${first.toFixed(0)} ms ` +
                `after the navigation (medians of ${t.length})`);
  }
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
