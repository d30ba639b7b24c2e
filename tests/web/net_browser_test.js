// A browser peer of a network game: the page joins a native host over
// WebSocket (the query names it), plays its scripted frames, and its console
// lines (the page's "messages.txt") go to a file for the shell to compare.
//   node net_browser_test.js BASE_URL CHROMIUM QUERY LINES_FILE
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [baseUrl, chromium, query, linesFile] = process.argv.slice(2);
const fail = (what) => {
  console.error('FAIL: ' + what);
  process.exit(1);
};

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  const browser = await puppeteer.launch({executablePath: chromium, headless: false, args});
  try {
    const page = await browser.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    page.on('pageerror', (e) => lines.push('page error: ' + e.message));
    await page.goto(baseUrl + 'index.html' + query, {waitUntil: 'load'});
    let timer;
    const timeout = new Promise((r) => (timer = setTimeout(() => r('none'), 120000)));
    const status = await Promise.race([page.evaluate(() => vornExit), timeout]);
    clearTimeout(timer);
    fs.writeFileSync(linesFile, lines.join('\n') + '\n');
    if (status !== 0) fail(`the page ended with status ${status}:\n${lines.join('\n')}`);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
})().catch((e) => fail(e.stack || String(e)));
