// The page as a player gets it, in headless Chromium at 1280 x 960: the time
// from the navigation to the first frame presented (the first putImageData)
// and the CPU time of the frame callback over 3 s at the browser's own frame
// rate, for each page given (several builds served side by side, say);
// repeated in turn so that they share the machine's moods; prints medians.
//   node web_page_times.js CHROMIUM REPEATS URL ...
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [chromium, repeatText, ...urls] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];

async function timeOnce(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 960});
  await page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function(...args) {
      if (!window.vornFirstPut) window.vornFirstPut = performance.now();
      return put.apply(this, args);
    };
  });
  await page.goto(url, {waitUntil: 'load'});
  await sleep(1000);
  const before = await page.evaluate(() => ({...Module.vornFrames}));
  await sleep(3000);
  const after = await page.evaluate(() => ({...Module.vornFrames, first: window.vornFirstPut}));
  await page.close();
  const n = after.count - before.count;
  return {first: after.first, us: (1000 * (after.ms - before.ms)) / n, fps: n / 3};
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: false, args});
  const runs = urls.map(() => []);
  for (let r = 0; r < Number(repeatText); r++)
    for (let k = 0; k < urls.length; k++) runs[k].push(await timeOnce(browser, urls[k]));
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
  urls.forEach((url, k) => {
    const first = runs[k].map((t) => t.first);
    console.log(`${url}: first frame ${median(first).toFixed(0)} ms (${Math.min(...first).toFixed(0)}-` +
                `${Math.max(...first).toFixed(0)}), ${median(runs[k].map((t) => t.us)).toFixed(0)} us per frame at ` +
                `${median(runs[k].map((t) => t.fps)).toFixed(0)} frames a second (medians of ${runs[k].length})`);
  });
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
