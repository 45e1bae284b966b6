// The web page in Debian's headless Chromium: served from 127.0.0.1, compared with the headless
// program and the golden runs for the same seed and keys. Run as
//   node web_test.js --site build/web/site --program build/check/bowaluret --chromium chromium
'use strict';
const { test, before, after } = require('node:test');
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

let server;
let origin;
let browser;
let work;

// The folder as any static server gives it.
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  return http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname;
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

// The headless program's run of the seed without keys: its scenes, frames and refresh hashes.
let quiet = null;
function quietRun() {
  if (quiet !== null) return quiet;
  const folder = path.join(work, 'quiet');
  const hashes = path.join(work, 'quiet.tsv');
  execFileSync(options.program, ['--headless', '--seed', Seed, '--frames', folder,
    '--hashes', hashes]);
  const scenes = lines(path.join(folder, 'scenes.tsv')).map((line) => {
    const [name, first, last] = line.split('\t');
    return { name, first: Number(first), last: Number(last) };
  });
  quiet = { folder, scenes, hashes: lines(hashes).map((line) => line.split('\t')[1]) };
  return quiet;
}

// Refresh `number` of a headless run as 320 × 200 RGBA.
function headlessFrame(run, number) {
  const png = path.join(run.folder, String(number).padStart(6, '0') + '.png');
  return execFileSync('convert', [png, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 20 });
}

async function openPage(query, viewport = { width: 1024, height: 768 }) {
  const page = await browser.newPage({ viewport });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(origin + '/' + query);
  return { page, problems };
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'bowaluret-web-'));
  server = serve(options.site);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox needs user namespaces that root in a container does not get.
  if (process.getuid() === 0) flags.push('--no-sandbox');
  // Playwright starts Chromium on a new, empty profile folder of its own.
  browser = await chromium.launch({ executablePath: options.chromium, args: flags });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('the page names the show, and a bad parameter stops it with its message', async () => {
  const { page, problems } = await openPage('?seed=7&colour=9');
  await page.waitForFunction(() => bowaluret.exitCode !== null);
  assert.equal(await page.title(), 'bowaluret');
  assert.equal(await page.evaluate(() => bowaluret.exitCode), 2);
  assert.match(await page.textContent('#caption'), /unknown parameter colour=9/);
  assert.deepEqual(problems, []);
  await page.close();
});

test('keys give the PC codes and a tap is the space bar', async () => {
  // The show has stopped on the bad parameter, so the codes stay in the page's queue.
  const { page } = await openPage('?stop=1');
  await page.waitForFunction(() => bowaluret.exitCode !== null);
  const cases = [
    ['Space', [32]], ['a', [97]], ['Shift+A', [65]], ['7', [55]], ['Enter', [13]],
    ['Escape', [27]], ['Backspace', [8]], ['Tab', [9]], ['Control+C', [3]],
    ['ArrowUp', [0, 72]], ['ArrowLeft', [0, 75]], ['PageDown', [0, 81]], ['Delete', [0, 83]],
    ['F1', [0, 59]], ['F10', [0, 68]], ['Control+Pause', [0, 0]],
    ['Shift', []], ['F11', []], ['F12', []],
  ];
  for (const [key, codes] of cases) {
    await page.evaluate(() => { bowaluret.keys.length = 0; });
    await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => bowaluret.keys), codes, key);
  }
  await page.evaluate(() => { bowaluret.keys.length = 0; });
  await page.click('#screen');
  assert.deepEqual(await page.evaluate(() => bowaluret.keys), [32], 'a click on the screen');
  await page.close();
});

test('the screen keeps 4:3, centred on black, at any window shape', async () => {
  const { page } = await openPage('?stop=1');
  for (const viewport of [{ width: 1024, height: 768 }, { width: 1920, height: 1080 },
    { width: 390, height: 844 }, { width: 333, height: 200 }]) {
    await page.setViewportSize(viewport);
    await page.waitForTimeout(50);
    const box = await page.evaluate(() => {
      const stage = document.getElementById('stage').getBoundingClientRect();
      const screen = bowaluret.screen.getBoundingClientRect();
      const rectangle = ({ left, top, width, height }) => ({ left, top, width, height });
      return { stage: rectangle(stage), ...rectangle(screen),
        backing: [bowaluret.screen.width, bowaluret.screen.height] };
    });
    const name = `${viewport.width}×${viewport.height}`;
    assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4,
      `${name}: ${box.width}×${box.height}`);
    assert.ok(box.width <= box.stage.width + 0.5 && box.height <= box.stage.height + 0.5, name);
    assert.ok(box.width >= box.stage.width - 1 || box.height >= box.stage.height - 1,
      `${name} fills its room`);
    const marginX = box.stage.width - box.width - 2 * (box.left - box.stage.left);
    const marginY = box.stage.height - box.height - 2 * (box.top - box.stage.top);
    assert.ok(Math.abs(marginX) <= 1 && Math.abs(marginY) <= 1, `${name} centred`);
    // The whole-multiple pre-scale is at least as large as the box.
    assert.equal(box.backing[0] % 320, 0, name);
    assert.equal(box.backing[1] % 200, 0, name);
    assert.ok(box.backing[0] >= box.width && box.backing[1] >= box.height, name);
  }
  await page.close();
});

test('the title shows within a second; a key past its minimum time ends it', async () => {
  const golden = quietRun();
  const title = golden.scenes[0];
  assert.equal(title.name, 'PlayTitleScene');
  // The title's frame counter starts at -250 - RandomBelow(25) and a key counts once it is past
  // 250: by refresh 545 it always is, even after a start a few refreshes slow, and this seed's
  // title runs on well past that by itself.
  const pressAt = 545;
  assert.ok(title.last > pressAt + 30, `the title of seed ${Seed} ends by itself at ${title.last}`);

  const { page, problems } = await openPage(`?seed=${Seed}`);
  await page.waitForFunction(() => bowaluret.shownNumber > 0, null,
    { polling: 'raf', timeout: 2000 });
  // Milliseconds since the page was asked for.
  const shownAt = await page.evaluate(() => performance.now());
  assert.ok(shownAt <= 1000, `the first refresh shown ${shownAt.toFixed(0)} ms after loading`);
  const seen = await page.evaluate(() => ({
    number: bowaluret.shownNumber,
    hash: bowaluret.hashes[bowaluret.shownNumber - 1].split('\t')[1],
    scenes: bowaluret.scenes.length,
    pixels: Array.from(bowaluret.frame.getContext('2d').getImageData(0, 0, 320, 200).data),
  }));
  assert.equal(seen.scenes, 0, 'still the title');
  assert.match(await page.textContent('#caption'), /^bowaluret, a silent VGA intro/);
  // The page's clock is the wall clock: a start slower than a refresh shows a picture a refresh
  // or two later than headless. It is one of the headless run's all the same, pixel for pixel.
  const same = golden.hashes.indexOf(seen.hash) + 1;
  assert.ok(same > 0, `refresh ${seen.number} on the page is one the headless program shows`);
  assert.ok(Buffer.from(seen.pixels).equals(headlessFrame(golden, same)),
    `refresh ${seen.number} on the page is refresh ${same} of the headless program`);

  // At the full 70.086 Hz: the refreshes keep to the wall clock.
  const first = await page.evaluate(() => ({ n: bowaluret.hashes.length, t: performance.now() }));
  await page.waitForFunction((n) => bowaluret.hashes.length >= n, pressAt, { timeout: 15000 });
  const last = await page.evaluate(() => ({ n: bowaluret.hashes.length, t: performance.now() }));
  const rate = (last.n - first.n) / ((last.t - first.t) / 1000);
  assert.ok(Math.abs(rate / RefreshRate - 1) < 0.05, `${rate.toFixed(2)} refreshes a second`);

  await page.keyboard.press('Space');
  await page.waitForFunction(() => bowaluret.scenes.length > 0, null, { timeout: 2000 });
  const ended = await page.evaluate(() => bowaluret.scenes[0]);
  assert.equal(ended.name, 'PlayTitleScene');
  // By itself the title would have run to refresh title.last at least (a slow start only ever
  // puts it later).
  assert.ok(ended.last >= last.n && ended.last < title.last,
    `pressed after refresh ${last.n}, the title ended at ${ended.last}, not ${title.last}`);
  assert.deepEqual(problems, []);
  await page.close();
});

// tests/golden/runs.tsv: a line a run, "name<TAB>seed<TAB>key times" (the times may be empty).
const goldenRuns = lines(path.join(Golden, 'runs.tsv')).map((line) => {
  const [name, seed, keys] = line.split('\t');
  return { name, seed, keys: keys || '' };
});

for (const run of goldenRuns) {
  test(`the whole show in virtual time gives the golden run ${run.name}`, async () => {
    const query = `?seed=${run.seed}` + (run.keys ? `&keys=${run.keys}` : '') + '&virtual=1';
    const { page, problems } = await openPage(query);
    await page.waitForFunction(() => bowaluret.exitCode !== null, null,
      { timeout: 60000, polling: 100 });
    const played = await page.evaluate(() => ({
      exitCode: bowaluret.exitCode, scenes: bowaluret.scenes, hashes: bowaluret.hashes,
      caption: document.getElementById('caption').textContent,
    }));
    assert.equal(played.exitCode, 0);
    assert.match(played.caption, /has ended/);
    const golden = lines(path.join(Golden, run.name + '.tsv'));
    const differs = played.hashes.findIndex((line, i) => line !== golden[i]);
    assert.equal(differs, -1,
      `refresh ${differs + 1}: ${played.hashes[differs]}, golden ${golden[differs]}`);
    assert.equal(played.hashes.length, golden.length);
    assert.equal(played.scenes.length, 9);
    assert.equal(played.scenes.at(-1).last, golden.length);
    if (run.seed === Seed && run.keys === '') assert.deepEqual(played.scenes, quietRun().scenes);
    assert.deepEqual(problems, []);
    await page.close();
  });
}
