// The web page in Debian's headless Chromium: served from 127.0.0.1, compared with the headless
// program and the golden runs for the same seed and keys, its controls driven as a person would.
// Run as
//   node web_test.js --site build/web/site --program build/check/bowaluret --chromium chromium
// and, with --stills DIR, it leaves its screenshots of the page's layouts there.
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

// The folder as any static server gives it; while `offline`, every connection is dropped.
let offline = false;
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.webp': 'image/webp' };
  return http.createServer((request, response) => {
    if (offline) {
      request.socket.destroy();
      return;
    }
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

// A headless run of the seed with these keys: its scenes, frames and refresh hashes.
function headlessRun(name, keys = '') {
  const folder = path.join(work, name);
  const hashes = path.join(work, name + '.tsv');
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

async function openPage(query, viewport = { width: 1024, height: 768 }, init = null) {
  const page = await browser.newPage({ viewport });
  if (init) await page.addInitScript(init);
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
    bowaluret.info.shown === n && !bowaluret.info.skipping, number, { timeout: 5000 });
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

test('the page names the show, and a bad parameter stops it with its message', async () => {
  const cases = [
    ['?seed=7&colour=9', /unknown parameter colour=9/],
    ['?seed=x', /bad value for seed: 'x'/],
    ['?t=nowhere', /bad value for t: 'nowhere'/],
    ['?seed=7&t=r99999', /r99999 lies past the show's end/],
    ['?seed=7&look=blurry', /bad value for look: 'blurry' \(sharp, nearest, smooth, integer/],
  ];
  for (const [query, message] of cases) {
    const { page, problems } = await openPage(query);
    await page.waitForFunction(() => bowaluret.exitCode !== null);
    assert.equal(await page.title(), 'bowaluret');
    assert.equal(await page.evaluate(() => bowaluret.exitCode), 2, query);
    const caption = await page.textContent('#caption');
    assert.match(caption, message, query);
    assert.doesNotMatch(caption, /--/, query);
    assert.deepEqual(problems, []);
    await page.close();
  }
  // Short of memory in the ripple scene, the show stops there with its message and exit code 1.
  const { page } = await openPage('?seed=7&heap=300000&virtual=1');
  await page.waitForFunction(() => bowaluret.exitCode !== null, null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => bowaluret.exitCode), 1);
  assert.match(await page.textContent('#caption'), /out of memory: cannot take RippleTable/);
  await page.close();
});

test('keys give the PC codes, the hot keys stay the page\'s, and a tap is the space bar',
  async () => {
    // The show has stopped on the bad parameter, so the codes stay in the page's queue.
    const { page } = await openPage('?stop=1');
    await page.waitForFunction(() => bowaluret.exitCode !== null);
    const cases = [
      ['Space', [32]], ['a', [97]], ['Shift+A', [65]], ['7', [55]], ['Enter', [13]],
      ['Escape', [27]], ['Backspace', [8]], ['Tab', [9]], ['Control+C', [3]],
      ['ArrowUp', [0, 72]], ['ArrowLeft', [0, 75]], ['PageDown', [0, 81]], ['Delete', [0, 83]],
      ['Control+Pause', [0, 0]], ['Control+F1', [0, 59]],
      ['F1', []], ['F5', []], ['Shift+F6', []], ['F10', []], ['Pause', []],
      ['Shift', []], ['F11', []], ['F12', []],
    ];
    for (const [key, codes] of cases) {
      await page.evaluate(() => { bowaluret.keys.length = 0; document.body.focus(); });
      await page.keyboard.press(key);
      assert.deepEqual(await page.evaluate(() => bowaluret.keys), codes, key);
    }
    await page.evaluate(() => { bowaluret.keys.length = 0; });
    await page.click('#screen');
    assert.deepEqual(await page.evaluate(() => bowaluret.keys), [32], 'a click on the screen');
    await page.close();
  });

// Screenshots of the page's layouts, kept in the work folder (and in --stills DIR if given).
async function still(page, name) {
  const file = path.join(options.stills || work, name + '.png');
  await page.screenshot({ path: file });
  console.log(`# screenshot ${file}`);
}

test('the screen keeps 4:3 at any window shape; on a phone held upright the controls are beneath',
  async () => {
    const { page } = await openPage(`?seed=${Seed}&t=r450`);
    await waitShown(page, 450);
    for (const viewport of [{ width: 1024, height: 768 }, { width: 1920, height: 1080 },
      { width: 390, height: 844 }, { width: 844, height: 390 }, { width: 333, height: 200 }]) {
      await page.setViewportSize(viewport);
      await page.waitForTimeout(100);
      const box = await boxes(page);
      const name = `${viewport.width}×${viewport.height}`;
      const { screen, stage } = box;
      assert.ok(Math.abs(screen.width * 3 - screen.height * 4) <= 4,
        `${name}: ${screen.width}×${screen.height}`);
      assert.ok(screen.width <= stage.width + 0.5 && screen.height <= stage.height + 0.5, name);
      assert.ok(screen.width >= stage.width - 1 || screen.height >= stage.height - 1,
        `${name} fills its room`);
      const marginX = stage.width - screen.width - 2 * (screen.left - stage.left);
      const marginY = stage.height - screen.height - 2 * (screen.top - stage.top);
      assert.ok(Math.abs(marginX) <= 1 && Math.abs(marginY) <= 1, `${name} centred`);
      // The whole-multiple pre-scale is at least as large as the box.
      assert.equal(box.backing[0] % 320, 0, name);
      assert.equal(box.backing[1] % 200, 0, name);
      assert.ok(box.backing[0] >= screen.width && box.backing[1] >= screen.height, name);
      if (viewport.height > viewport.width) {
        assert.ok(Math.abs(screen.width - viewport.width) <= 1, `${name}: as wide as the screen`);
        assert.ok(box.controls.top >= screen.top + screen.height - 1, `${name}: controls beneath`);
        assert.ok(box.controls.top + box.controls.height <= viewport.height + 1, name);
      } else {
        const [width, height] = largest43(viewport.width, viewport.height);
        assert.ok(Math.abs(screen.width - width) <= 1 && Math.abs(screen.height - height) <= 1,
          `${name}: the largest 4:3 that fits`);
      }
    }
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForTimeout(100);
    await still(page, 'phone-portrait');
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForTimeout(100);
    await still(page, 'phone-landscape');
    await page.setViewportSize({ width: 800, height: 600 });
    await page.click('#infoButton');
    await page.waitForTimeout(100);
    await still(page, 'page');
    await page.close();
  });

test('at real time the page gives the headless refreshes; a key press replays headless',
  async () => {
    const golden = quietRun();
    const title = golden.scenes[0];
    assert.equal(title.name, 'PlayTitleScene');
    // The title's frame counter starts at -250 - RandomBelow(25) and a key counts once it is
    // past 250: by refresh 545 it always is, and this seed's title runs on well past that.
    const pressAt = 545;
    assert.ok(title.last > pressAt + 30, `the title of seed ${Seed} ends by itself at ${title.last}`);

    const { page, problems } = await openPage(`?seed=${Seed}`);
    await page.waitForFunction(() => bowaluret.shownNumber > 0, null,
      { polling: 'raf', timeout: 2000 });
    // Milliseconds since the page was asked for.
    const shownAt = await page.evaluate(() => performance.now());
    assert.ok(shownAt <= 1000, `the first refresh shown ${shownAt.toFixed(0)} ms after loading`);
    const seen = await page.evaluate(() => ({ number: bowaluret.shownNumber,
      pixels: Array.from(bowaluret.frame.getContext('2d').getImageData(0, 0, 320, 200).data) }));
    assert.match(await page.textContent('#caption'), /^bowaluret, a silent VGA intro/);
    assert.ok(Buffer.from(seen.pixels).equals(headlessFrame(golden, seen.number)),
      `refresh ${seen.number} on the page is the headless program's, pixel for pixel`);

    // At the full 70.086 Hz: the refreshes keep to the wall clock, each the headless one.
    const first = await page.evaluate(() => ({ n: bowaluret.shownNumber, t: performance.now() }));
    await page.waitForFunction((n) => bowaluret.shownNumber >= n, pressAt, { timeout: 15000 });
    const last = await page.evaluate(() => ({ n: bowaluret.shownNumber, t: performance.now() }));
    const rate = (last.n - first.n) / ((last.t - first.t) / 1000);
    assert.ok(Math.abs(rate / RefreshRate - 1) < 0.05, `${rate.toFixed(2)} refreshes a second`);
    const hashes = await page.evaluate(() => bowaluret.hashes.map((line) => line.split('\t')[1]));
    assert.ok(hashes.length >= pressAt);
    assert.deepEqual(hashes.slice(0, pressAt), golden.hashes.slice(0, pressAt));

    await page.keyboard.press('Space');
    await page.waitForFunction(() => bowaluret.scenes.length > 0, null, { timeout: 2000 });
    const ended = await page.evaluate(() => bowaluret.scenes[0]);
    assert.equal(ended.name, 'PlayTitleScene');
    assert.ok(ended.last >= last.n && ended.last < title.last,
      `pressed after refresh ${last.n}, the title ended at ${ended.last}, not ${title.last}`);
    // The seed and the key log of the page replay its run headless, refresh for refresh.
    await page.waitForFunction((n) => bowaluret.shownNumber > n + 50, ended.last);
    const run = await page.evaluate(() => ({ keys: bowaluret.info.keys,
      hashes: bowaluret.hashes.map((line) => line.split('\t')[1]) }));
    const replay = headlessRun('replay', run.keys);
    assert.deepEqual(run.hashes, replay.hashes.slice(0, run.hashes.length));
    // The scrubber's chapters after the shortened title are the replay's, not the outline's.
    await assertChaptersOfReplay(page, replay);
    assert.deepEqual(problems, []);
    await page.close();
  });

test('after live presses the chapters are those of the replay, also where a press after a ' +
     'seek back drops the presses ahead', async () => {
  // The link's press in the erosion lengthens nothing before it: the outline is its replay.
  const { page, problems } = await openPage(`?seed=${Seed}&keys=27.1&t=r560`);
  await waitShown(page, 560);
  await assertChaptersOfReplay(page, headlessRun('erosion-press', '27.1'));
  const keysOf = () => page.evaluate(() => bowaluret.info.keys);
  const endOf = (scene) => page.waitForFunction((n) => bowaluret.scenes.length > n &&
    bowaluret.info.shown > bowaluret.scenes[n].last, scene, { timeout: 10000 });
  // Back to refresh 545, paused: the press waits for the play, then shortens the title and drops
  // the erosion's press ahead of it.
  await page.$eval('#scrubber', (scrubber) => {
    scrubber.value = 545;
    scrubber.dispatchEvent(new Event('input'));
  });
  await waitShown(page, 545);
  await page.keyboard.press('Space');
  await page.click('#play');
  await endOf(0);
  const titlePress = await keysOf();
  assert.doesNotMatch(titlePress, /27\.1/);
  const title = headlessRun('title-press', titlePress);
  assert.ok(title.scenes[0].last < quietRun().scenes[0].last, 'the press shortened the title');
  await assertChaptersOfReplay(page, title);
  // A press in the ripple, at four times the speed.
  await page.selectOption('#speed', '4');
  await page.evaluate(() => document.activeElement.blur());
  const ripple = title.scenes[4];
  await page.waitForFunction((n) => bowaluret.shownNumber > n, ripple.first + 60,
    { timeout: 10000 });
  await page.keyboard.press('Space');
  await endOf(4);
  const ripplePress = headlessRun('ripple-press', await keysOf());
  assert.ok(ripplePress.scenes[4].last < ripple.last, 'the press shortened the ripple');
  await assertChaptersOfReplay(page, ripplePress);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a link with t opens paused there; play, pause, steps and scenes land on the headless ' +
     'refreshes', async () => {
  const golden = quietRun();
  const { page, problems } = await openPage(`?seed=${Seed}&t=r300`);
  const expect = async (number, what) => {
    await waitShown(page, number);
    const now = await shown(page);
    assert.equal(now.hash, golden.hashes[number - 1], `${what}: refresh ${number}`);
    return now;
  };
  await expect(300, 't=r300');
  assert.equal(await page.getAttribute('#play', 'aria-label'), 'Play');
  // Paused, the refresh holds.
  await page.waitForTimeout(300);
  assert.equal((await shown(page)).number, 300, 'the pause holds');
  // Play, then pause: it moved on, and holds again.
  await page.click('#play');
  await page.waitForFunction(() => bowaluret.shownNumber > 310);
  await page.click('#play');
  await page.waitForFunction(() => bowaluret.info.paused);
  const held = (await shown(page)).number;
  await page.waitForTimeout(300);
  const after = await shown(page);
  assert.equal(after.number, held, 'play then pause holds a refresh');
  assert.equal(after.hash, golden.hashes[held - 1]);
  await page.click('#forward');
  await page.click('#forward');
  await page.click('#forward');
  await expect(held + 3, 'three steps on');
  await page.click('#back');
  await expect(held + 2, 'a step back');
  await page.click('#next');
  await expect(golden.scenes[1].first, 'the next scene');
  await page.click('#next');
  await expect(golden.scenes[2].first, 'the next scene again');
  await page.click('#previous');
  await expect(golden.scenes[1].first, 'the previous scene');
  // The window's hot keys: F6 and Shift+F6 step, F8 the next scene, F5 plays and pauses.
  await page.keyboard.press('F6');
  await expect(golden.scenes[1].first + 1, 'F6');
  await page.keyboard.press('Shift+F6');
  await expect(golden.scenes[1].first, 'Shift+F6');
  await page.keyboard.press('F8');
  await expect(golden.scenes[2].first, 'F8');
  // The scrubber seeks, here far back.
  await page.$eval('#scrubber', (scrubber) => {
    scrubber.value = 42;
    scrubber.dispatchEvent(new Event('input'));
  });
  await expect(42, 'the scrubber');
  assert.ok(await page.evaluate(() => bowaluret.info.paused), 'still paused');
  // Nine chapters on the scrubber, named by their scenes.
  assert.deepEqual(await page.$$eval('#chapters span', (marks) => marks.map((m) => m.title)),
    ['title', 'reveal', 'slide', 'fade', 'ripple', 'curtain', 'erosion', 'wipes', 'finale']);
  // A hidden page pauses, and plays on when seen again.
  await page.click('#play');
  await page.waitForFunction(() => !bowaluret.info.paused);
  const visibility = (hidden) => page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { value, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await visibility(true);
  await page.waitForFunction(() => bowaluret.info.paused);
  await visibility(false);
  await page.waitForFunction(() => !bowaluret.info.paused);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a copied link opens on that exact refresh, paused', async () => {
  const { page, problems } = await openPage(`?seed=${Seed}`);
  // A press in the title, which the link's key log keeps.
  await page.waitForFunction(() => bowaluret.shownNumber > 100);
  await page.keyboard.press('x');
  await page.waitForFunction(() => bowaluret.info.keys !== '');
  await page.keyboard.press('F5');
  await page.waitForFunction(() => bowaluret.info.paused && !bowaluret.info.skipping);
  await page.keyboard.press('F10');
  await page.waitForFunction(() => bowaluret.info.shown > 400 && !bowaluret.info.skipping);
  await page.click('#link');
  const link = await page.evaluate(() => bowaluret.link);
  const moment = await shown(page);
  const pixels = await framePixels(page);
  assert.match(link, new RegExp(`\\?seed=${Seed}&keys=[0-9.]+&t=r${moment.number}$`));
  const copy = await browser.newPage();
  await copy.goto(link);
  await waitShown(copy, moment.number);
  const opened = await shown(copy);
  assert.equal(opened.hash, moment.hash);
  assert.equal(opened.paused, true);
  assert.deepEqual(await framePixels(copy), pixels);
  assert.equal(await copy.getAttribute('#play', 'aria-label'), 'Play');
  assert.deepEqual(problems, []);
  await copy.close();
  await page.close();
});

// A seek that runs past the show's end ends there: the page shows the last refresh, at rest, and
// the next move (the scrubber, a key) is made at once.
test('a seek past the end lands on the last refresh, and the next move is made at once',
  async () => {
    const golden = quietRun();
    const last = golden.hashes.length;
    const cases = [['r2500', 2500, 'F10'], ['finale', golden.scenes.at(-1).first, 'F8']];
    for (const [t, from, key] of cases) {
      const what = `t=${t}, ${key}`;
      const { page, problems } = await openPage(`?seed=${Seed}&t=${t}`);
      await waitShown(page, from);
      await page.keyboard.press(key);
      await waitShown(page, last);
      assert.ok(await page.evaluate(() => bowaluret.ended), `${what}: the page has ended`);
      assert.equal((await shown(page)).hash, golden.hashes[last - 1], what);
      assert.ok(Buffer.from(await framePixels(page)).equals(headlessFrame(golden, last)), what);
      await page.$eval('#scrubber', (scrubber) => {
        scrubber.value = 1000;
        scrubber.dispatchEvent(new Event('input'));
      });
      await waitShown(page, 1000);
      await page.keyboard.press('F10');
      await waitShown(page, 1350);
      assert.equal((await shown(page)).hash, golden.hashes[1350 - 1], what);
      assert.deepEqual(problems, [], what);
      await page.close();
    }
  });

// The native program's still of refresh `number` in `look` (1280 × 960), as RGB bytes.
function nativeStill(look, number) {
  const png = path.join(work, `still-${look}-${number}.png`);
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

test('the looks: each at 1280 × 960 device pixels against the native still, nearest, integer ' +
     'and crt exactly', async () => {
  const number = 450;
  // The screen canvas's backing, and the most by which a channel of the picture on the screen
  // may lie from the native still's on average, 0 for the same bytes: crt is the program's own
  // picture, the others the browser's scaling. Natively, sharp lies 0.5 from nearest and 3.8 from smooth,
  // smooth 4.2 from nearest, so each bound tells its look from the others.
  const cases = [
    { look: 'sharp', viewport: [1280, 960], ratio: 1, backing: [1280, 1000], within: 0.25 },
    { look: 'nearest', viewport: [1280, 960], ratio: 1, backing: [320, 200], within: 0 },
    { look: 'smooth', viewport: [1280, 960], ratio: 1, backing: [320, 200], within: 2 },
    { look: 'integer', viewport: [1280, 960], ratio: 1, backing: [1280, 960], within: 0 },
    { look: 'crt', viewport: [1280, 960], ratio: 1, backing: [1280, 960], within: 0 },
    { look: 'crt', viewport: [640, 480], ratio: 2, backing: [1280, 960], within: 0 },
  ];
  for (const { look, viewport, ratio, backing, within } of cases) {
    const name = `${look} at ${viewport.join('×')}, ratio ${ratio}`;
    const context = await browser.newContext({
      viewport: { width: viewport[0], height: viewport[1] }, deviceScaleFactor: ratio });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.goto(`${origin}/?seed=${Seed}&t=r${number}&look=${look}`);
    await waitShown(page, number);
    assert.equal(await page.inputValue('#look'), look, name);
    const box = await boxes(page);
    assert.deepEqual(box.backing, backing, name);
    if (look === 'crt' && ratio === 1) {
      const cost = await page.evaluate(() => {
        const start = performance.now();
        for (let i = 0; i < 20; ++i) bowaluret.draw();
        return (performance.now() - start) / 20;
      });
      console.log(`# the crt look at 1280×960 costs ${cost.toFixed(1)} ms a refresh`);
    }
    const apart = difference(await screenShot(page), nativeStill(look, number));
    console.log(`# ${name}: ${apart.mean.toFixed(3)} from the native still, ` +
      `${apart.differ} channels differ`);
    if (within === 0) assert.equal(apart.differ, 0, name);
    else assert.ok(apart.mean < within, `${name}: ${apart.mean}`);
    if (look === 'crt') await still(page, `look-${look}-${ratio}`);
    assert.deepEqual(problems, [], name);
    await context.close();
  }
  // Where 1600 × 1200 fits, integer's blocks are 5 × 6, centred on black: each block the frame's
  // pixel, exactly.
  const { page, problems } = await openPage(`?seed=${Seed}&t=r${number}&look=integer`,
    { width: 1900, height: 1250 });
  await waitShown(page, number);
  const blocks = await page.evaluate(() => {
    const screen = bowaluret.screen;
    const [width, height] = [screen.width, screen.height];
    const shown = screen.getContext('2d').getImageData(0, 0, width, height).data;
    const frame = bowaluret.frame.getContext('2d').getImageData(0, 0, 320, 200).data;
    const [left, top] = [(width - 1600) / 2 | 0, (height - 1200) / 2 | 0];
    let differ = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const [u, v] = [x - left, y - top];
        const inside = u >= 0 && u < 1600 && v >= 0 && v < 1200;
        const from = ((v / 6 | 0) * 320 + (u / 5 | 0)) * 4;
        for (let c = 0; c < 3; ++c) {
          if (shown[(y * width + x) * 4 + c] !== (inside ? frame[from + c] : 0)) differ += 1;
        }
      }
    }
    return { backing: [width, height], differ };
  });
  assert.deepEqual(blocks, { backing: [1666, 1250], differ: 0 });
  assert.deepEqual(problems, []);
  await page.close();
});

test('the look control switches the look live, by keyboard too, in every layout, and a copied ' +
     'link keeps it', async () => {
  const { page, problems } = await openPage(`?seed=${Seed}&t=r450&look=crt`);
  await waitShown(page, 450);
  // From the keyboard: the control takes the focus and its arrow keys, which reach no show.
  await page.focus('#look');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => bowaluret.look), 'integer');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => bowaluret.look), 'crt');
  assert.deepEqual(await page.evaluate(() => bowaluret.keys), []);
  // Every look on a phone held upright and in full screen: the screen's box is the layout's,
  // whatever the look, and the look's backing follows it.
  const layouts = [
    { name: 'phone', viewport: { width: 390, height: 844 }, full: false },
    { name: 'full screen', viewport: { width: 1000, height: 800 }, full: true },
  ];
  for (const { name, viewport, full } of layouts) {
    await page.setViewportSize(viewport);
    if (full) {
      await page.click('#full');
      await page.waitForFunction(() => document.fullscreenElement !== null);
    }
    const [width, height] = viewport.width < viewport.height
      ? [viewport.width, viewport.width * 3 / 4] : largest43(viewport.width, viewport.height);
    for (const look of ['sharp', 'nearest', 'smooth', 'integer', 'crt']) {
      await page.selectOption('#look', look);
      await page.waitForTimeout(50);
      const box = await boxes(page);
      const what = `${look}, ${name}`;
      assert.ok(Math.abs(box.screen.width - width) <= 1 &&
        Math.abs(box.screen.height - height) <= 1,
        `${what}: ${box.screen.width}×${box.screen.height}`);
      const device = [Math.round(box.screen.width), Math.round(box.screen.height)];
      const backing = { sharp: [320 * Math.ceil(device[0] / 320), 200 * Math.ceil(device[1] / 200)],
        nearest: [320, 200], smooth: [320, 200], integer: device, crt: device }[look];
      assert.deepEqual(box.backing, backing, what);
      if (!full) assert.ok(box.controls.top >= box.screen.top + box.screen.height - 1, what);
    }
    if (full) await still(page, 'look-crt-full');
    else await still(page, 'look-crt-phone');
  }
  await page.keyboard.press('Escape');
  await page.setViewportSize({ width: 1024, height: 768 });
  // The copied link keeps the look; the default, sharp, it leaves out.
  for (const look of ['nearest', 'sharp']) {
    await page.selectOption('#look', look);
    await page.click('#link');
    const link = await page.evaluate(() => bowaluret.link);
    if (look === 'sharp') assert.doesNotMatch(link, /look=/);
    else assert.match(link, new RegExp(`&look=${look}&t=r450$`));
    const copy = await browser.newPage();
    await copy.goto(link);
    await waitShown(copy, 450);
    assert.equal(await copy.evaluate(() => bowaluret.look), look);
    assert.equal(await copy.inputValue('#look'), look);
    await copy.close();
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test('full screen fills the screen at 4:3, and without the Fullscreen API the page fills the window',
  async () => {
    const viewport = { width: 1000, height: 800 };
    const [width, height] = largest43(viewport.width, viewport.height);
    const { page } = await openPage(`?seed=${Seed}&t=r450`, viewport);
    await waitShown(page, 450);
    await page.click('#full');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.waitForTimeout(100);
    let box = await boxes(page);
    assert.ok(Math.abs(box.screen.width - width) <= 1 && Math.abs(box.screen.height - height) <= 1,
      `full screen: ${box.screen.width}×${box.screen.height}`);
    await page.close();

    // As on an iPhone: no Fullscreen API.
    const phone = await openPage(`?seed=${Seed}&t=r450`, { width: 390, height: 844 }, () => {
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
    });
    await waitShown(phone.page, 450);
    await phone.page.click('#full');
    await phone.page.waitForTimeout(100);
    box = await boxes(phone.page);
    const [w, h] = largest43(390, 844);
    assert.ok(await phone.page.evaluate(() => document.body.classList.contains('full')));
    assert.deepEqual([box.stage.width, box.stage.height], [390, 844], 'the stage fills the window');
    assert.ok(Math.abs(box.screen.width - w) <= 1 && Math.abs(box.screen.height - h) <= 1);
    await phone.page.close();
  });

// A recording as an animated WebP, as Chromium plays it: its frames keep the show's refresh
// period, 1796/125875 s (14.27 ms), rather than a browser's floor for short frames (100 ms) or
// its own frame rate. Chromium decodes the file's frames (ImageDecoder), then screenshots of
// the playing image are matched to them: frames passed over time passed is the period.
test('Chromium plays an animated WebP of the show at its true speed', async () => {
  const folder = path.join(work, 'webp');
  fs.mkdirSync(folder);
  execFileSync(options.program, ['--headless', '--seed', Seed, '--from', 'r200', '--to', 'r480',
    '--record', path.join(folder, 'title.webp'), '--record-size', '320x240']);
  fs.writeFileSync(path.join(folder, 'index.html'),
    '<img id="webp" style="display:block" src="title.webp"><canvas width=320 height=240></canvas>');
  const files = serve(folder);
  await new Promise((resolve) => files.listen(0, '127.0.0.1', resolve));
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${files.address().port}/`);
  await page.waitForFunction(() => document.getElementById('webp').complete);
  const frames = await page.evaluate(async () => {
    const bytes = new Uint8Array(await (await fetch('title.webp')).arrayBuffer());
    const decoder = new ImageDecoder({ data: bytes, type: 'image/webp' });
    await decoder.tracks.ready;
    const count = decoder.tracks.selectedTrack.frameCount;
    const context = document.querySelector('canvas').getContext('2d', { willReadFrequently: true });
    const look = () => {
      const pixels = context.getImageData(0, 0, 320, 240).data;
      let hash = 0;
      for (let i = 0; i < pixels.length; i += 3) hash = (hash * 31 + pixels[i]) | 0;
      return hash;
    };
    window.frameOf = new Map();
    for (let k = 0; k < count; k++) {
      const { image } = await decoder.decode({ frameIndex: k });
      context.drawImage(image, 0, 0);
      image.close();
      window.frameOf.set(look(), k);
    }
    window.frameShown = async (url) => {
      const shot = new Image();
      shot.src = url;
      await shot.decode();
      context.drawImage(shot, 0, 0);
      return window.frameOf.get(look());
    };
    return count;
  });
  assert.equal(frames, 281);
  const image = await page.$('#webp');
  const seen = [];
  for (const start = Date.now(); Date.now() - start < 4000;) {
    const at = Date.now();
    const shot = 'data:image/png;base64,' + (await image.screenshot()).toString('base64');
    seen.push({ at, frame: await page.evaluate((url) => window.frameShown(url), shot) });
  }
  assert.ok(seen.every((s) => s.frame !== undefined), 'every screenshot is one of the frames');
  let passed = 0;
  for (let i = 1; i < seen.length; i++) passed += (seen[i].frame - seen[i - 1].frame + 281) % 281;
  const period = (seen.at(-1).at - seen[0].at) / passed;
  const truth = 1796 / 125875 * 1000;
  console.log(`Chromium plays the WebP's frames for ${period.toFixed(2)} ms each ` +
    `(${passed} frames in ${seen.at(-1).at - seen[0].at} ms; the VGA's ${truth.toFixed(2)} ms)`);
  assert.ok(Math.abs(period - truth) < truth * 0.05, `${period} ms a frame`);
  await page.close();
  files.close();
});

test('the site is small, plays offline once visited, and opened from a file says to serve it',
  async () => {
    const files = fs.readdirSync(options.site);
    const bytes = files.reduce((sum, file) => sum + fs.statSync(path.join(options.site, file)).size, 0);
    console.log(`# the site: ${files.length} files, ${bytes} bytes (${(bytes / 1024).toFixed(1)} KB)`);
    assert.ok(bytes < 300 * 1024, `${bytes} bytes`);
    for (const file of ['index.html', 'index.js', 'index.wasm', 'sw.js', 'manifest.webmanifest',
      'favicon.png', 'icon-192.png', 'icon-512.png', 'poster.png']) {
      assert.ok(files.includes(file), file);
    }

    const { page, problems } = await openPage(`?seed=${Seed}`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
      { timeout: 10000 });
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name=description]').content,
      image: document.querySelector('meta[property="og:image"]').content,
      manifest: document.querySelector('link[rel=manifest]').href,
    }));
    assert.match(head.description, /VGA intro/);
    assert.equal(head.image, 'poster.png');
    offline = true;
    try {
      await page.reload();
      await page.waitForFunction(() => bowaluret.shownNumber > 10, null, { timeout: 10000 });
    } finally {
      offline = false;
    }
    assert.deepEqual(problems, []);
    await page.close();

    const local = await browser.newPage();
    await local.goto('file://' + path.resolve(options.site, 'index.html'));
    await local.waitForFunction(() => bowaluret.exitCode !== null, null, { timeout: 10000 });
    assert.match(await local.textContent('#caption'),
      /Serve its folder.*python3 -m http\.server --bind 127\.0\.0\.1 8000/);
    await local.close();
  });

// tests/golden/runs.tsv: a line a run, "name<TAB>seed<TAB>key times" (the times may be empty).
const goldenRuns = lines(path.join(Golden, 'runs.tsv')).map((line) => {
  const [name, seed, keys] = line.split('\t');
  return { name, seed, keys: keys || '' };
});

for (const [index, run] of goldenRuns.entries()) {
  test(`the whole show in virtual time gives the golden run ${run.name}`, async () => {
    const query = `?seed=${run.seed}` + (run.keys ? `&keys=${run.keys}` : '') + '&virtual=1';
    const { page, problems } = await openPage(query);
    await page.waitForFunction(() => bowaluret.ended, null, { timeout: 60000, polling: 100 });
    const played = await page.evaluate(() => ({
      exitCode: bowaluret.exitCode, scenes: bowaluret.scenes, hashes: bowaluret.hashes,
      caption: document.getElementById('caption').textContent,
    }));
    assert.equal(played.exitCode, null, 'the page stays open at the end');
    assert.match(played.caption, /has ended/);
    const golden = lines(path.join(Golden, run.name + '.tsv'));
    const differs = played.hashes.findIndex((line, i) => line !== golden[i]);
    assert.equal(differs, -1,
      `refresh ${differs + 1}: ${played.hashes[differs]}, golden ${golden[differs]}`);
    assert.equal(played.hashes.length, golden.length);
    assert.equal(played.scenes.length, 9);
    assert.equal(played.scenes.at(-1).last, golden.length);
    if (run.seed === Seed && run.keys === '') assert.deepEqual(played.scenes, quietRun().scenes);
    if (index === 0) {
      // The end's black with a replay control, which plays the show again from its start.
      assert.ok(await page.isVisible('#replay'));
      assert.equal(await page.getAttribute('#play', 'aria-label'), 'Replay');
      await page.click('#replay');
      await page.waitForFunction(() => !bowaluret.ended && bowaluret.shownNumber > 0 &&
        bowaluret.shownNumber < 200);
      assert.ok(!(await page.isVisible('#replay')));
    }
    assert.deepEqual(problems, []);
    await page.close();
  });
}
