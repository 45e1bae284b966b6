// What the browser tests of the web page share: the options they are run with, the site served
// from 127.0.0.1, Debian's headless Chromium, the headless program's runs of the same seed and
// keys, and what the page shows. Each test file is run as
//   node FILE --site build/web/site --program build/check/bowaluret --chromium chromium
// and, with --stills DIR, leaves its screenshots of the page's layouts there.
'use strict';
const { before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  options[process.argv[i].slice(2)] = process.argv[i + 1];
}
for (const name of ['site', 'program', 'chromium']) {
  if (!options[name]) {
    throw new Error('usage: node web_test.js --site DIR --program FILE --chromium FILE');
  }
}
const Golden = path.join(__dirname, '..', 'golden');

const RefreshRate = 125875000 / 1796000;  // 70.086 Hz
const Seed = '7';

// The site's server and the browser, once the tests start; while `offline`, the server drops
// every connection.
const site = { origin: null, browser: null, work: null, offline: false };
let server;

// The folder as any static server gives it, but for the connections that `refused` drops (every
// one while the site is offline).
function serve(root, refused = () => site.offline) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.webp': 'image/webp' };
  return http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname;
    if (refused(name)) {
      request.socket.destroy();
      return;
    }
    const file = path.join(root, path.normalize(name === '/' ? '/index.html' : name));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      const type = types[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type });
      response.end(data);
    });
  });
}

function lines(file) {
  return fs.readFileSync(file, 'utf8').trim().split('\n');
}

// A headless run of the seed with these keys: its scenes, frames and refresh hashes.
function headlessRun(name, keys = '') {
  const folder = path.join(site.work, name);
  const hashes = path.join(site.work, name + '.tsv');
  execFileSync(options.program, ['--headless', '--seed', Seed, ...(keys ? ['--keys', keys] : []),
    '--frames', folder, '--hashes', hashes]);
  const scenes = lines(path.join(folder, 'scenes.tsv')).map((line) => {
    const [name, first, last] = line.split('\t');
    return { name, first: Number(first), last: Number(last) };
  });
  return { folder, scenes, hashes: lines(hashes).map((line) => line.split('\t')[1]) };
}

// The headless program's run of the seed without keys.
let quiet = null;
function quietRun() {
  if (quiet === null) quiet = headlessRun('quiet');
  return quiet;
}

// The page's chapters as scenes.tsv gives scenes, and the refreshes of its scrubber.
function chaptersOf(page) {
  return page.evaluate(() => ({
    chapters: bowaluret.chapters.map(({ name, first, last }) => ({ name, first, last })),
    refreshes: bowaluret.refreshes,
    scrubber: +document.getElementById('scrubber').max,
  }));
}

// The page's chapters are the scenes of the headless replay of its key log.
async function assertChaptersOfReplay(page, replay) {
  const { chapters, refreshes, scrubber } = await chaptersOf(page);
  assert.deepEqual(chapters, replay.scenes);
  assert.equal(refreshes, replay.hashes.length);
  assert.equal(scrubber, replay.hashes.length);
}

// Refresh `number` of a headless run as 320 × 200 RGBA.
function headlessFrame(run, number) {
  const png = path.join(run.folder, String(number).padStart(6, '0') + '.png');
  return execFileSync('convert', [png, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 20 });
}

// A page at `query` that keeps the hash of every refresh it shows (hashes=1).
async function openPage(query, viewport = { width: 1024, height: 768 }, init = null) {
  const page = await site.browser.newPage({ viewport });
  page.setDefaultTimeout(60000);
  if (init) await page.addInitScript(init);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(site.origin + '/' + query + (query.includes('?') ? '&' : '?') + 'hashes=1');
  return { page, problems };
}

before(async () => {
  site.work = fs.mkdtempSync(path.join(os.tmpdir(), 'bowaluret-web-'));
  server = serve(options.site);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  site.origin = `http://127.0.0.1:${server.address().port}`;
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox needs user namespaces that root in a container does not get.
  if (process.getuid() === 0) flags.push('--no-sandbox');
  // Playwright starts Chromium on a new, empty profile folder of its own.
  site.browser = await chromium.launch({ executablePath: options.chromium, args: flags });
});

after(async () => {
  if (site.browser) await site.browser.close();
  if (server) server.close();
  if (site.work) fs.rmSync(site.work, { recursive: true, force: true });
});

// What the page shows: the refresh on its screen and that refresh's hash as the page computed it.
async function shown(page) {
  return page.evaluate(() => ({
    number: bowaluret.shownNumber,
    hash: (bowaluret.hashes[bowaluret.shownNumber - 1] || '').split('\t')[1],
    paused: bowaluret.info ? bowaluret.info.paused : null,
  }));
}

// Waits until the page shows refresh `number`, with the timeline at rest there.
async function waitShown(page, number) {
  await page.waitForFunction((n) => bowaluret.shownNumber === n && bowaluret.info &&
    bowaluret.info.shown === n && !bowaluret.info.skipping, number, { timeout: 60000 });
}

function framePixels(page) {
  return page.evaluate(() =>
    Array.from(bowaluret.frame.getContext('2d').getImageData(0, 0, 320, 200).data));
}

// The screen's box on the page and the room it had.
function boxes(page) {
  return page.evaluate(() => {
    const rectangle = ({ left, top, width, height }) => ({ left, top, width, height });
    return { stage: rectangle(document.getElementById('stage').getBoundingClientRect()),
      screen: rectangle(bowaluret.screen.getBoundingClientRect()),
      controls: rectangle(document.getElementById('controls').getBoundingClientRect()),
      backing: [bowaluret.screen.width, bowaluret.screen.height],
      window: [innerWidth, innerHeight] };
  });
}

// The largest 4:3 box within width × height.
function largest43(width, height) {
  const w = Math.min(width, height * 4 / 3);
  return [w, w * 3 / 4];
}

// Screenshots of the page's layouts, kept in the work folder (and in --stills DIR if given).
async function still(page, name) {
  const file = path.join(options.stills || site.work, name + '.png');
  await page.screenshot({ path: file });
  console.log(`# screenshot ${file}`);
}

// The native program's still of refresh `number` in `look` (1280 × 960), as RGB bytes.
function nativeStill(look, number) {
  const png = path.join(site.work, `still-${look}-${number}.png`);
  execFileSync(options.program, ['--headless', '--seed', Seed, '--to', 'r' + number,
    '--still', 'r' + number, png, '--filter', look]);
  return execFileSync('convert', [png, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 23 });
}

// The screen as the browser shows it, without the controls over it, as RGB bytes.
async function screenShot(page) {
  await page.addStyleTag({ content: '#controls { visibility: hidden; }' });
  const png = await page.locator('#screen').screenshot();
  return execFileSync('convert', ['png:-', '-depth', '8', 'rgb:-'],
    { input: png, maxBuffer: 1 << 23 });
}

// How far two RGB pictures of the same size lie apart: the mean difference of a channel, and
// the channels that differ.
function difference(a, b) {
  assert.equal(a.length, b.length);
  let sum = 0;
  let differ = 0;
  for (let i = 0; i < a.length; ++i) {
    sum += Math.abs(a[i] - b[i]);
    if (a[i] !== b[i]) differ += 1;
  }
  return { mean: sum / a.length, differ };
}

module.exports = {
  options, Golden, RefreshRate, Seed, site, serve, lines, headlessRun, quietRun, chaptersOf,
  assertChaptersOfReplay, headlessFrame, openPage, shown, waitShown, framePixels, boxes, largest43,
  still, nativeStill, screenShot, difference,
};
