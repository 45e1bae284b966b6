// The player for other people's pages in Debian's headless Chromium: the packed npm package
// installed into a throw-away site served from 127.0.0.1, the show's site (with embed.html) from
// another port, and each player's refreshes compared with the headless program's. Run as
//   node player_test.js --package build/web/bowaluret-player-V.tgz --site build/web/site
//     --program build/check/bowaluret --chromium chromium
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
for (const name of ['package', 'site', 'program', 'chromium']) {
  if (!options[name]) {
    throw new Error('usage: node player_test.js --package TGZ --site DIR --program FILE ' +
      '--chromium FILE');
  }
}

// Every wait is for an event, with a deadline that a busy machine meets.
const Deadline = { timeout: 60000 };
const Events = ['loadeddata', 'play', 'pause', 'seeking', 'seeked', 'timeupdate', 'ratechange',
  'ended', 'scenechange'];
// Refresh k's time in seconds as the command line writes it, and the refresh at a time in show
// time units (125,875,000 a second), as the program counts them.
const seconds = (refresh) => Math.floor((refresh * 14368000000 + 1006) / 1007) / 1e9;
const refreshAt = (units) => Math.max(1, Math.floor(units / 1796000));

let work;
let host;
let site;
let browser;
const servers = [];
const runs = {};

function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.png': 'image/png' };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = path.join(root, path.normalize(name));
    fs.readFile(file, (error, data) => {
      response.writeHead(error ? 404 : 200,
        { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      response.end(error ? undefined : data);
    });
  });
  servers.push(server);
  return new Promise((resolve) => server.listen(0, '127.0.0.1',
    () => resolve(`http://127.0.0.1:${server.address().port}`)));
}

function lines(file) {
  return fs.readFileSync(file, 'utf8').trim().split('\n').map((line) => line.split('\t'));
}

// The headless program's run of a seed: its hashes, its scenes, and refresh `frame` as RGBA.
function headlessRun(seed, frame) {
  const folder = path.join(work, 'run-' + seed);
  const hashes = path.join(work, seed + '.tsv');
  execFileSync(options.program, ['--headless', '--seed', seed, '--frames', folder,
    '--hashes', hashes]);
  const png = path.join(folder, String(frame).padStart(6, '0') + '.png');
  return {
    hashes: lines(hashes).map((line) => line[1]),
    scenes: lines(path.join(folder, 'scenes.tsv')).map(([, first, last]) => ({ first: +first,
      last: +last })),
    frame: execFileSync('convert', [png, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 20 }),
  };
}

// A page of the throw-away site: the package's module, these players, and a record of their
// events in `seen`.
function writePage(name, body) {
  fs.writeFileSync(path.join(work, 'host', name), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>${name}</title>
<style>body { margin: 0; font: 14px sans-serif; }</style>
<script type="module" src="node_modules/bowaluret-player/bowaluret-player.js"></script>
</head><body>${body}
<script>
window.seen = [];
for (const player of document.querySelectorAll('bowaluret-player')) {
  for (const type of ${JSON.stringify(Events)}) {
    player.addEventListener(type, (event) => seen.push({ id: player.id, type,
      at: performance.now(), refresh: player.refresh, detail: event.detail || null }));
  }
}
</script></body></html>`);
}

async function open(name, context = browser) {
  const page = await context.newPage({ viewport: { width: 1024, height: 768 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  const wasm = [];
  page.on('request', (request) => {
    if (request.url().endsWith('.wasm')) wasm.push(request.url());
  });
  await page.goto(`${host}/${name}`);
  return { page, problems, wasm };
}

// The player's state as its API gives it.
function state(page, id) {
  return page.$eval('#' + id, (player) => ({
    refresh: player.refresh, hash: player.hash, scene: player.scene, paused: player.paused,
    ended: player.ended, seeking: player.seeking, currentTime: player.currentTime,
    duration: player.duration, playbackRate: player.playbackRate, seed: player.seed,
    keys: player.keys, link: player.link,
  }));
}

const seenOf = (page, id, type) =>
  page.evaluate(([who, what]) => seen.filter((e) => e.id === who && e.type === what), [id, type]);

// Waits for the next `type` event of player `id` after those seen so far.
async function nextEvent(page, id, type, action) {
  const before = (await seenOf(page, id, type)).length;
  if (action) await action();
  await page.waitForFunction(([who, what, count]) => seen.filter((e) => e.id === who &&
    e.type === what).length > count, [id, type, before], Deadline);
  return (await seenOf(page, id, type)).at(before);
}

// Waits until player `id` has had a `type` event.
async function firstEvent(page, id, type) {
  await page.waitForFunction(([who, what]) => seen.some((e) => e.id === who && e.type === what),
    [id, type], Deadline);
  return (await seenOf(page, id, type))[0];
}

// Waits until player `id` shows refresh `number` at rest, and checks it is the program's.
async function assertShows(page, id, number, run, what) {
  await page.waitForFunction(([who, n]) => {
    const player = document.getElementById(who);
    return player.refresh === n && !player.seeking;
  }, [id, number], Deadline);
  const now = await state(page, id);
  assert.equal(now.hash, run.hashes[number - 1], `${what}: refresh ${number}`);
  return now;
}

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'bowaluret-player-'));
  fs.mkdirSync(path.join(work, 'host'));
  fs.writeFileSync(path.join(work, 'host', 'package.json'), '{"name": "host", "private": true}');
  execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', '--loglevel=error',
    path.resolve(options.package)], { cwd: path.join(work, 'host') });
  fs.copyFileSync(path.join(options.site, 'poster.png'), path.join(work, 'host', 'poster.png'));
  host = await serve(path.join(work, 'host'));
  site = await serve(options.site);
  runs['7'] = headlessRun('7', 450);
  runs['11'] = headlessRun('11', 900);
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox needs user namespaces that root in a container does not get.
  if (process.getuid() === 0) flags.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: options.chromium, args: flags });
});

after(async () => {
  if (browser) await browser.close();
  for (const server of servers) server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test('the package holds the element, its program, types, a README and the licence', () => {
  const folder = path.join(work, 'host', 'node_modules', 'bowaluret-player');
  const files = fs.readdirSync(folder).sort();
  assert.deepEqual(files, ['LICENSE', 'README.md', 'bowaluret-player.d.ts', 'bowaluret-player.js',
    'bowaluret-show.js', 'bowaluret-show.wasm', 'keys.js', 'looks.js', 'markup.js', 'package.json',
    'program.js']);
  const code = files.filter((file) => /\.(js|wasm)$/.test(file))
    .reduce((sum, file) => sum + fs.statSync(path.join(folder, file)).size, 0);
  console.log(`# the package's code: ${code} bytes (${(code / 1024).toFixed(1)} KB)`);
  assert.ok(code < 220 * 1024, `${code} bytes`);
  const manifest = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8'));
  assert.equal(manifest.name, 'bowaluret-player');
  assert.equal(manifest.type, 'module');
  assert.match(fs.readFileSync(path.join(folder, 'README.md'), 'utf8'), /<bowaluret-player /);
  assert.match(fs.readFileSync(path.join(folder, 'LICENSE'), 'utf8'), /MIT/);
});

test('two players with different seeds show their t exactly, and playing one never moves the ' +
     'other', async () => {
  writePage('two.html', `
<bowaluret-player id="a" seed="7" t="r450" controls style="width: 640px"></bowaluret-player>
<bowaluret-player id="b" seed="11" t="r900" look="nearest" style="width: 320px">
</bowaluret-player>`);
  const { page, problems, wasm } = await open('two.html');
  await assertShows(page, 'a', 450, runs['7'], 'seed 7, t=r450');
  const b = await assertShows(page, 'b', 900, runs['11'], 'seed 11, t=r900');
  // The program is fetched once for both; the nearest look's canvas holds the refresh itself.
  assert.equal(wasm.length, 1);
  const pixels = await page.$eval('#b', (player) => Array.from(player.shadowRoot
    .getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data));
  assert.ok(Buffer.from(pixels).equals(runs['11'].frame),
    'refresh 900 of seed 11, pixel for pixel');
  const a = await state(page, 'a');
  assert.deepEqual([a.paused, b.paused, a.seed, b.seed], [true, true, '7', '11']);
  assert.equal(a.duration, seconds(runs['7'].hashes.length));
  assert.equal(a.currentTime, seconds(450));

  await page.$eval('#a', (player) => player.play());
  await page.waitForFunction(() => document.getElementById('a').refresh > 700, null, Deadline);
  await page.$eval('#a', (player) => player.pause());
  assert.deepEqual(await state(page, 'b'), b, 'b has not moved');
  assert.deepEqual(await seenOf(page, 'b', 'play'), []);
  // A new seed is a new show, at the same t.
  await page.$eval('#b', (player) => player.setAttribute('seed', '7'));
  await page.waitForFunction(() => document.getElementById('b').seed === '7', null, Deadline);
  await assertShows(page, 'b', 900, runs['7'], 'seed 11 changed to 7');
  assert.deepEqual(problems, []);
  await page.close();
});

test('the API and every event: play, pause, seeks, rates, steps, scenes, the end, a loop',
  async () => {
    const run = runs['7'];
    const last = run.hashes.length;
    writePage('api.html', `
<bowaluret-player id="p" seed="7" t="r300" controls style="width: 640px"></bowaluret-player>
<bowaluret-player id="l" seed="7" t="r${last - 30}" loop style="width: 320px"></bowaluret-player>`);
    const { page, problems } = await open('api.html');
    await firstEvent(page, 'p', 'loadeddata');
    let now = await assertShows(page, 'p', 300, run, 't=r300');
    assert.deepEqual([now.paused, now.ended, now.seeking, now.scene, now.playbackRate, now.keys],
      [true, false, false, 'title', 1, '']);
    assert.equal(now.link, 'https://bowaluret.org/?seed=7&t=r300');

    // Play and pause, each with its event; the promise settles once it plays.
    const play = await nextEvent(page, 'p', 'play', () => page.$eval('#p', (p) => p.play()));
    assert.equal(play.refresh, 300);
    await page.waitForFunction(() => document.getElementById('p').refresh > 450, null, Deadline);
    await nextEvent(page, 'p', 'pause', () => page.$eval('#p', (p) => p.pause()));
    assert.equal((await state(page, 'p')).paused, true);

    // Seeks by currentTime and by t, each exact, with seeking while on its way.
    const seeks = [
      ['currentTime', seconds(1000), 1000],
      ['currentTime', 20.5, refreshAt(20.5 * 125875000)],
      ['t', 'ripple', run.scenes[4].first],
      ['t', 'reveal', run.scenes[1].first],
      ['t', 'r42', 42],
    ];
    for (const [how, where, number] of seeks) {
      const what = `${how} = ${where}`;
      await nextEvent(page, 'p', 'seeked', async () => assert.ok(await page.$eval('#p',
        (player, [by, to]) => {
          if (by === 'currentTime') player.currentTime = to;
          else player.setAttribute('t', to);
          return player.seeking;
        }, [how, where]), what));
      now = await assertShows(page, 'p', number, run, what);
      assert.equal(now.currentTime, seconds(number), what);
      assert.equal(now.paused, true, what);
    }
    assert.ok((await seenOf(page, 'p', 'seeking')).length >= seeks.length);

    // Steps, then a rate that the show keeps: twice the VGA's 70.086 refreshes a second.
    await page.$eval('#p', (player) => player.step(3));
    await assertShows(page, 'p', 45, run, 'step(3)');
    await page.$eval('#p', (player) => player.step(-1));
    await assertShows(page, 'p', 44, run, 'step(-1)');
    await nextEvent(page, 'p', 'ratechange',
      () => page.$eval('#p', (p) => { p.playbackRate = 2; }));
    assert.equal((await state(page, 'p')).playbackRate, 2);
    await assert.rejects(page.$eval('#p', (p) => { p.playbackRate = 8; }), /RangeError/);
    const timed = await page.$eval('#p', async (player) => {
      await player.play();
      const start = { refresh: player.refresh, at: performance.now() };
      await new Promise((resolve) => setTimeout(resolve, 2000));
      return (player.refresh - start.refresh) / ((performance.now() - start.at) / 1000);
    });
    assert.ok(timed > 1.6 * 70.086 && timed < 2.2 * 70.086, `${timed} refreshes a second at 2×`);

    // A scene change as the show plays on from the reveal into the slide, at four times the speed.
    await nextEvent(page, 'p', 'seeked', () => page.$eval('#p', (player) => {
      player.pause();
      player.playbackRate = 4;
      player.setAttribute('t', 'reveal');
    }));
    const change = await nextEvent(page, 'p', 'scenechange',
      () => page.$eval('#p', (p) => p.play()));
    assert.equal(change.detail.scene, 'slide');
    assert.ok(change.detail.refresh >= run.scenes[2].first &&
      change.detail.refresh <= run.scenes[2].last, `${change.detail.refresh}`);

    // The end: a pause and then ended, on the last refresh; play starts the show again.
    const ended = await nextEvent(page, 'p', 'ended', () => page.$eval('#p', (player, to) => {
      player.currentTime = to;
    }, seconds(last - 60)));
    now = await assertShows(page, 'p', last, run, 'the end');
    assert.deepEqual([now.ended, now.paused], [true, true]);
    const pauses = await seenOf(page, 'p', 'pause');
    assert.ok(pauses.at(-1).at <= ended.at, 'a pause before ended');
    await nextEvent(page, 'p', 'seeked', () => page.$eval('#p', (p) => p.play()));
    now = await state(page, 'p');
    assert.ok(now.refresh < 100 && !now.ended && !now.paused, JSON.stringify(now));
    await page.$eval('#p', (player) => player.pause());

    // A looping player plays on from the start at its end, never ended.
    await nextEvent(page, 'l', 'seeked', () => page.$eval('#l', (player) => player.play()));
    await page.waitForFunction(() => {
      const player = document.getElementById('l');
      return player.refresh > 0 && player.refresh < 100 && !player.paused;
    }, null, Deadline);
    assert.deepEqual(await seenOf(page, 'l', 'ended'), []);

    // Every event was heard, and timeupdate at most 4 a second.
    for (const type of Events) assert.ok((await seenOf(page, 'p', type)).length > 0, type);
    const updates = await seenOf(page, 'p', 'timeupdate');
    for (let i = 1; i < updates.length; ++i) {
      assert.ok(updates[i].at - updates[i - 1].at >= 249, `timeupdate ${i} after ` +
        `${updates[i].at - updates[i - 1].at} ms`);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

test('a player below the fold fetches no wasm until scrolled to, then autoplays; a poster ' +
     'costs nothing until played', async () => {
  writePage('lazy.html', `
<bowaluret-player id="poster" seed="7" poster="poster.png" style="width: 320px"></bowaluret-player>
<div style="height: 3000px"></div>
<bowaluret-player id="low" seed="7" t="r600" autoplay style="width: 320px"></bowaluret-player>`);
  const { page, problems, wasm } = await open('lazy.html');
  // The players have heard where they stand: an observer made after theirs has heard it too.
  await page.evaluate(async () => {
    await customElements.whenDefined('bowaluret-player');
    await new Promise((resolve) => new IntersectionObserver(resolve)
      .observe(document.getElementById('low')));
  });
  assert.deepEqual(wasm, [], 'no wasm before the scroll');
  assert.ok(await page.$eval('#poster', (player) =>
    !player.shadowRoot.getElementById('poster').hidden), 'the poster is shown');
  await nextEvent(page, 'low', 'play', () => page.$eval('#low', (p) => p.scrollIntoView()));
  await page.waitForFunction(() => document.getElementById('low').refresh > 650, null, Deadline);
  assert.equal(wasm.length, 1);
  assert.equal((await state(page, 'poster')).refresh, 0, 'the poster\'s player has not loaded');
  // Seen again and played, the poster's player loads and plays.
  await page.$eval('#poster', (player) => {
    player.scrollIntoView();
    return player.play();
  });
  await page.waitForFunction(() => document.getElementById('poster').refresh > 10, null, Deadline);
  assert.ok(await page.$eval('#poster', (p) => p.shadowRoot.getElementById('poster').hidden));
  assert.deepEqual(problems, []);
  await page.close();
});

test('with reduced motion an autoplay player does not start by itself', async () => {
  writePage('still.html',
    '<bowaluret-player id="r" seed="7" t="r450" autoplay style="width: 640px"></bowaluret-player>');
  const context = await browser.newContext({ reducedMotion: 'reduce' });
  const { page, problems } = await open('still.html', context);
  await firstEvent(page, 'r', 'loadeddata');
  // Autoplay asks to play when the player is seen, which comes before it loads.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  await assertShows(page, 'r', 450, runs['7'], 'reduced motion');
  assert.deepEqual(await seenOf(page, 'r', 'play'), []);
  assert.equal((await state(page, 'r')).paused, true);
  assert.ok(await page.isVisible('#r >> #big'), 'the play button');
  await nextEvent(page, 'r', 'play', () => page.click('#r >> #big'));
  assert.deepEqual(problems, []);
  await context.close();
});

test('Tab into a visible player neither scrolls the page nor adds a key, nor do the keys of its ' +
     'controls', async () => {
  writePage('focus.html', `<div style="height: 400px"></div><button id="before">before</button>
<bowaluret-player id="f" seed="7" t="r100" controls style="width: 480px"></bowaluret-player>
<div style="height: 2000px"></div>`);
  const { page, problems } = await open('focus.html');
  await firstEvent(page, 'f', 'loadeddata');
  await page.evaluate(() => window.scrollTo(0, 300));
  await page.focus('#before');
  await page.$eval('#f', (player) => player.play());
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'f');
  await page.waitForFunction(() => document.getElementById('f').refresh > 200, null, Deadline);
  let now = await state(page, 'f');
  assert.equal(now.keys, '', 'Tab is no key of the show');
  assert.equal(await page.evaluate(() => scrollY), 300);
  // Space on the player is the show's, and does not scroll the page either.
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.getElementById('f').keys !== '', null, Deadline);
  const keys = (await state(page, 'f')).keys;
  assert.equal(await page.evaluate(() => scrollY), 300);
  // Tab on to its controls: the scrubber's arrows and the play control's Space reach no show.
  const focused = () => page.$eval('#f', (player) => player.shadowRoot.activeElement.id);
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'scrubber');
  await nextEvent(page, 'f', 'seeked', () => page.keyboard.press('ArrowRight'));
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'play');
  await nextEvent(page, 'f', 'pause', () => page.keyboard.press('Space'));
  await page.$eval('#f', (player) => player.play());
  await page.waitForFunction((n) => document.getElementById('f').refresh > n + 30,
    (await state(page, 'f')).refresh, Deadline);
  // The hot keys: F5 pauses, F6 steps one refresh on, and neither is a key of the show.
  await nextEvent(page, 'f', 'pause', () => page.keyboard.press('F5'));
  const held = (await state(page, 'f')).refresh;
  await page.keyboard.press('F6');
  await assertShows(page, 'f', held + 1, runs['7'], 'F6');
  // F10 seeks the program's step on, five seconds (a refresh more where the time rounds up).
  const step = refreshAt(5 * 125875000);
  await page.keyboard.press('F10');
  await page.waitForFunction((n) => document.getElementById('f').refresh >= n, held + 1 + step,
    Deadline);
  now = await state(page, 'f');
  assert.ok(now.refresh <= held + 2 + step, `F10 to refresh ${now.refresh}`);
  assert.equal(now.keys, keys);
  assert.equal(await page.evaluate(() => scrollY), 300);
  assert.match(now.link, new RegExp(`^https://bowaluret\\.org/\\?seed=7&keys=${keys}&t=r\\d+$`));
  assert.deepEqual(problems, []);
  await page.close();
});

test('the frame from another origin lands exactly on a postMessage seek and posts ready and ' +
     'seeked', async () => {
  const run = runs['7'];
  fs.writeFileSync(path.join(work, 'host', 'frame.html'), `<!doctype html><html lang="en"><head>
<meta charset="utf-8"><title>frame</title></head><body>
<iframe src="${site}/embed.html?seed=7&t=r300" width="640" height="480" allow="fullscreen"
  title="bowaluret"></iframe>
<script>
window.heard = [];
addEventListener('message', (event) => {
  if (event.origin === '${site}') heard.push(event.data);
});
window.ask = (message) => document.querySelector('iframe').contentWindow.postMessage(message, '*');
</script></body></html>`);
  const { page, problems } = await open('frame.html');
  const nextMessage = async (event, action) => {
    const count = await page.evaluate((e) => heard.filter((m) => m.event === e).length, event);
    if (action) await page.evaluate(action);
    await page.waitForFunction(([e, n]) => heard.filter((m) => m.event === e).length > n,
      [event, count], Deadline);
    return page.evaluate(([e, n]) => heard.filter((m) => m.event === e)[n], [event, count]);
  };
  await page.waitForFunction(() => heard.some((m) => m.event === 'ready'), null, Deadline);
  const ready = await page.evaluate(() => heard.find((m) => m.event === 'ready'));
  assert.deepEqual(ready, { type: 'bowaluret', event: 'ready', state: { time: seconds(300),
    refresh: 300, scene: 'title', paused: true, seed: '7', keys: '', rate: 1 } });
  const frame = page.frames().find((f) => f.url().startsWith(site));
  assert.notEqual(new URL(frame.url()).origin, new URL(page.url()).origin);
  const frameHash = () => frame.$eval('bowaluret-player', (player) => player.hash);
  const seeks = [['r1234', 1234], [seconds(2000), 2000], ['finale', run.scenes[8].first],
    ['12.5', refreshAt(12.5 * 125875000)]];
  for (const [where, number] of seeks) {
    const seeked = await nextMessage('seeked', `ask({ type: 'bowaluret', method: 'seek',
      args: [${JSON.stringify(where)}] })`);
    assert.equal(seeked.state.refresh, number, `seek ${where}`);
    assert.equal(seeked.state.time, seconds(number));
    assert.equal(await frameHash(), run.hashes[number - 1], `seek ${where}`);
  }
  // Messages of another shape are ignored; getState answers after them, as it was.
  const at = seeks.at(-1)[1];
  await page.evaluate(() => {
    ask({ method: 'seek', args: ['r10'] });
    ask({ type: 'other', method: 'seek', args: ['r10'] });
    ask({ type: 'bowaluret', method: 'seek', args: 'r10' });
    ask({ type: 'bowaluret', method: 'toString' });
    ask('seek r10');
  });
  const asked = await nextMessage('state', "ask({ type: 'bowaluret', method: 'getState' })");
  assert.equal(asked.state.refresh, at);
  // A rate, a step, play and pause.
  await page.evaluate(() => ask({ type: 'bowaluret', method: 'setRate', args: [0.5] }));
  await page.evaluate(() => ask({ type: 'bowaluret', method: 'step', args: [2] }));
  await page.waitForFunction((n) => heard.some((m) => m.event === 'timeupdate' &&
    m.state.refresh === n && m.state.rate === 0.5), at + 2, Deadline);
  assert.equal(await frameHash(), run.hashes[at + 1]);
  const played = await nextMessage('play', "ask({ type: 'bowaluret', method: 'play' })");
  assert.equal(played.state.paused, false);
  const paused = await nextMessage('pause',
    "ask({ type: 'bowaluret', method: 'pause', args: [] })");
  assert.equal(paused.state.paused, true);
  assert.deepEqual(problems, []);
  await page.close();
});

test('axe-core finds nothing in the player and its controls, its panels open, wide or narrow',
  async () => {
    writePage('axe.html',
      '<bowaluret-player id="x" seed="7" t="r450" controls style="width: 640px">' +
      '</bowaluret-player>');
    const { page, problems } = await open('axe.html');
    await firstEvent(page, 'x', 'loadeddata');
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    await page.focus('#x');
    await page.keyboard.press('F1');
    await page.keyboard.press('F2');
    // The key panel is the program's table less the keys that the browser keeps.
    assert.deepEqual(await page.$eval('#x', (player) =>
      [...player.shadowRoot.querySelectorAll('#help dt')].map((term) => term.textContent)),
    ['F1', 'F2', 'F5, Pause', 'F6', 'Shift+F6', 'F7, F8', 'F3, F4', 'F9, F10', 'Alt+Enter',
      'other keys']);
    for (const width of [640, 320]) {
      await page.$eval('#x', (player, w) => { player.style.width = w + 'px'; }, width);
      const { violations } = await page.evaluate(() => axe.run('#x'));
      assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join()}`),
        [], `at ${width} px`);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

test('a bad attribute stops the show with its message, and play() is refused', async () => {
  writePage('bad.html', `<bowaluret-player id="s" seed="x"></bowaluret-player>
<bowaluret-player id="t" seed="7" t="r99999"></bowaluret-player>`);
  const { page, problems } = await open('bad.html');
  const cases = [['s', /bad value for seed: 'x'/], ['t', /r99999 lies past the show's end/]];
  for (const [id, message] of cases) {
    const refused = await page.$eval('#' + id, (player) => player.play().then(() => '',
      (error) => error.message));
    assert.match(refused, message, id);
    assert.match(await page.$eval('#' + id, (p) => p.shadowRoot.getElementById('message')
      .textContent), message, id);
    assert.doesNotMatch(refused, /--/, id);
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test('the player fits any box at 4:3, its controls fit a phone\'s width, and full screen is its ' +
     'own', async () => {
  writePage('fit.html', `
<bowaluret-player id="w" seed="7" t="r450" controls style="width: 800px; height: 300px">
</bowaluret-player>
<bowaluret-player id="n" seed="7" t="r450" controls style="width: 300px"></bowaluret-player>`);
  const { page, problems } = await open('fit.html');
  await firstEvent(page, 'w', 'loadeddata');
  await firstEvent(page, 'n', 'loadeddata');
  const boxes = (id) => page.$eval('#' + id, (player) => {
    const box = (element) => {
      const { left, top, width, height } = element.getBoundingClientRect();
      return { left, top, width, height };
    };
    const bar = player.shadowRoot.getElementById('bar');
    return { player: box(player), screen: box(player.shadowRoot.getElementById('screen')),
      bar: box(bar), overflow: bar.scrollWidth - bar.clientWidth };
  });
  let box = await boxes('w');
  assert.deepEqual([box.screen.width, box.screen.height], [400, 300], 'letterboxed in 800 × 300');
  assert.equal(box.screen.left - box.player.left, 200, 'centred');
  box = await boxes('n');
  assert.deepEqual([box.player.width, box.player.height], [300, 225], '4:3 of its width');
  assert.ok(box.overflow <= 0 && box.bar.width <= 300, `the bar fits: ${JSON.stringify(box)}`);
  await page.click('#n >> #full');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('n'),
    null, Deadline);
  await page.waitForFunction(() => document.getElementById('n').shadowRoot
    .getElementById('screen').getBoundingClientRect().height === 768, null, Deadline);
  box = await boxes('n');
  assert.deepEqual([box.screen.width, box.screen.height], [1024, 768], 'full screen at 4:3');
  assert.deepEqual(problems, []);
  await page.close();
});
