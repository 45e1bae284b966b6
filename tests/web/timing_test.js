// How soon the web page and the player answer, in Debian's headless Chromium: the page's first
// refresh after a cold and a warm load, the renderer's work while it plays against a bare page
// that puts the same pixels at every frame, and seeks through the element's currentTime. Each
// figure is printed; the bounds only catch a wait for something other than the work itself, as
// a busy machine stretches the figures. Run as harness.js says.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Seed, site, quietRun, headlessFrame } = require('./harness.js');

// Refresh k's time in seconds as the command line writes it, which reads back as that refresh.
const seconds = (refresh) => Math.floor((refresh * 14368000000 + 1006) / 1007) / 1e9;

async function newPage(context) {
  const page = await context.newPage({ viewport: { width: 1024, height: 768 } });
  page.setDefaultTimeout(60000);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  return { page, problems };
}

// Milliseconds from the navigation's start to the page's first refresh on its screen.
async function firstRefresh(page) {
  await page.waitForFunction(() => performance.getEntriesByName('bowaluret: first refresh')
    .length > 0);
  return page.evaluate(() =>
    performance.getEntriesByName('bowaluret: first refresh')[0].startTime);
}

test('the page shows its first refresh at once, and has its chapters soon after', async () => {
  const context = await site.browser.newContext();
  const { page, problems } = await newPage(context);
  await page.goto(`${site.origin}/?seed=${Seed}`);
  const cold = await firstRefresh(page);
  await page.reload();
  const warm = await firstRefresh(page);
  console.log(`# the first refresh ${cold.toFixed(0)} ms after a cold load, ${warm.toFixed(0)} ms ` +
    'after a warm one');
  assert.ok(cold < 1000 && warm < 1000, `${cold} ms cold, ${warm} ms warm`);
  // The chapters come from the program's second instance: the scenes of the headless run.
  await page.waitForFunction(() => bowaluret.chapters.length === 9);
  const { scenes, hashes } = quietRun();
  assert.deepEqual(await page.evaluate(() => ({ refreshes: bowaluret.refreshes,
    chapters: bowaluret.chapters.map(({ name, first, last }) => ({ name, first, last })) })),
  { refreshes: hashes.length, chapters: scenes });
  assert.deepEqual(problems, []);
  await context.close();
});

// The bare page: the screen canvas as the page's sharp look has it in the same window, and a
// refresh of the show put on it at every frame of the browser.
const Bare = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>bare</title></head>
<body style="margin: 0; background: #000"><canvas id="screen"></canvas><script>
const frame = document.createElement('canvas');
frame.width = 320;
frame.height = 200;
const screen = document.getElementById('screen');
const width = Math.floor(Math.min(innerWidth, innerHeight * 4 / 3));
const height = Math.round(width * 3 / 4);
screen.style.width = width + 'px';
screen.style.height = height + 'px';
screen.width = 320 * Math.ceil(width / 320);
screen.height = 200 * Math.ceil(height / 200);
window.pixels = null;
function put() {
  if (pixels) {
    frame.getContext('2d').putImageData(new ImageData(pixels, 320, 200), 0, 0);
    const context = screen.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, screen.width, screen.height);
  }
  requestAnimationFrame(put);
}
requestAnimationFrame(put);
</script></body></html>`;

// How busy the renderers' main threads of `pages` are over the same five seconds (Chromium's
// TaskDuration), each as a share of them: a machine busy with other work slows them alike.
async function busyShares(pages) {
  const sessions = await Promise.all(pages.map(async (page) => {
    const session = await page.context().newCDPSession(page);
    await session.send('Performance.enable');
    return session;
  }));
  const metrics = () => Promise.all(sessions.map(async (session) => Object.fromEntries(
    (await session.send('Performance.getMetrics')).metrics.map(({ name, value }) =>
      [name, value]))));
  const before = await metrics();
  await new Promise((resolve) => setTimeout(resolve, 5000));
  const after = await metrics();
  return after.map((end, i) =>
    (end.TaskDuration - before[i].TaskDuration) / (end.Timestamp - before[i].Timestamp));
}

// Each in a context of its own, so in a renderer of its own; measured once the page's controls
// have faded, as a show is watched.
test('playing, the page keeps its renderer about as busy as a bare page that puts the pixels',
  async () => {
    const context = await site.browser.newContext();
    const { page, problems } = await newPage(context);
    await page.goto(`${site.origin}/?seed=${Seed}`);
    const bareContext = await site.browser.newContext();
    await bareContext.route(`${site.origin}/bare.html`,
      (route) => route.fulfill({ contentType: 'text/html', body: Bare }));
    const bare = await newPage(bareContext);
    await bare.page.goto(`${site.origin}/bare.html`);
    await bare.page.evaluate((bytes) => { window.pixels = Uint8ClampedArray.from(bytes); },
      Array.from(headlessFrame(quietRun(), 450)));
    await page.waitForFunction(() => bowaluret.chapters.length > 0 &&
      document.body.classList.contains('idle'));
    const from = await page.evaluate(() => bowaluret.shownNumber);
    const [shown, put] = await busyShares([page, bare.page]);
    // The show played on through the five seconds: at least half their 350 refreshes, however
    // busy the machine.
    const after = await page.evaluate((start) => ({ paused: bowaluret.info.paused,
      played: bowaluret.shownNumber - start }), from);
    assert.ok(!after.paused && after.played > 175, JSON.stringify(after));
    const ratio = shown / put;
    console.log(`# playing (${after.played} refreshes in the five seconds), the page's renderer ` +
      `is busy ${(shown * 100).toFixed(1)} % of the time, the bare page's ` +
      `${(put * 100).toFixed(1)} %: ${ratio.toFixed(2)} times`);
    assert.ok(ratio < 3, `${ratio.toFixed(2)} times the bare page's`);
    assert.deepEqual([...problems, ...bare.problems], []);
    await context.close();
    await bareContext.close();
  });

// 40 seeks to random refreshes, back and forward, each timed in the page from setting currentTime
// to its seeked event, and each landing on the headless program's refresh.
test('random seeks through the element\'s currentTime land exactly, seeked as soon as they have',
  async () => {
    const { hashes } = quietRun();
    const context = await site.browser.newContext();
    const { page, problems } = await newPage(context);
    await page.addInitScript(() => window.addEventListener('canplaythrough',
      () => { window.through = performance.now(); }, true));
    await page.goto(`${site.origin}/embed.html?seed=${Seed}&t=r100`);
    // Held there, the show runs on unseen through to its end, as a video buffers.
    await page.waitForFunction(() => window.through !== undefined);
    const held = await page.evaluate(() => {
      const player = document.querySelector('bowaluret-player');
      return { refresh: player.refresh, paused: player.paused, seeking: player.seeking,
        buffered: [player.buffered.length, player.buffered.start(0), player.buffered.end(0)],
        duration: player.duration, through: window.through };
    });
    console.log(`# held on r100, the show has run through to its end ${held.through.toFixed(0)} ` +
      'ms after the navigation\'s start');
    assert.deepEqual(held, { refresh: 100, paused: true, seeking: false,
      buffered: [1, 0, held.duration], duration: held.duration, through: held.through });
    let state = 24;
    const targets = Array.from({ length: 40 }, () => {
      state = (Math.imul(state, 1103515245) + 12345) >>> 0;
      return 1 + (state >>> 8) % hashes.length;
    });
    const back = targets.filter((refresh, i) => refresh < (i === 0 ? 100 : targets[i - 1]));
    assert.ok(back.length > 0 && back.length < targets.length, 'seeks back and forward');
    const landings = await page.evaluate(async (times) => {
      const player = document.querySelector('bowaluret-player');
      const landed = [];
      for (const time of times) {
        const seeked = new Promise((resolve) => player.addEventListener('seeked',
          () => resolve(performance.now()), { once: true }));
        const start = performance.now();
        player.currentTime = time;
        const end = await seeked;
        landed.push({ refresh: player.refresh, hash: player.hash, ms: end - start });
      }
      return landed;
    }, targets.map(seconds));
    for (const [i, { refresh, hash }] of landings.entries()) {
      assert.deepEqual([refresh, hash], [targets[i], hashes[targets[i] - 1]], `seek ${i + 1}`);
    }
    const ms = landings.map((landing) => landing.ms).sort((a, b) => a - b);
    console.log(`# 40 seeks through currentTime: median ${((ms[19] + ms[20]) / 2).toFixed(1)} ms, ` +
      `worst ${ms[39].toFixed(1)} ms`);
    assert.ok(ms[39] < 250, `the worst seek took ${ms[39].toFixed(1)} ms`);
    assert.deepEqual(problems, []);
    await context.close();
  });
