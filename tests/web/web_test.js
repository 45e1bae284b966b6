// The web page in Debian's headless Chromium: served from 127.0.0.1, compared with the headless
// program and the golden runs for the same seed and keys, its controls driven as a person would.
// Run as harness.js says.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {
  options, Golden, RefreshRate, Seed, site, lines, headlessRun, quietRun, chaptersOf,
  assertChaptersOfReplay, headlessFrame, openPage, shown, waitShown, framePixels, boxes, largest43,
  still, nativeStill, screenShot, difference,
} = require('./harness.js');

test('the page names the show, and a bad parameter stops it with its message', async () => {
  const cases = [
    ['?seed=7&colour=9', /unknown parameter colour=9/],
    ['?seed=x', /bad value for seed: 'x'/],
    ['?t=nowhere', /bad value for t: 'nowhere'/],
    ['?seed=7&t=r99999', /r99999 lies past the show's end/],
    ['?seed=7&look=blurry', /bad value for look: 'blurry' \(sharp, nearest, smooth, integer/],
    // The page's heap is capped at the show's own 640 KB.
    ['?seed=7&heap=1073741824', new RegExp("bad value for heap: '1073741824' \\(a number of " +
      'bytes 1\\.\\.655360 on the page.*heap=1\\.\\.655360&')],
    ['?heap=655361', /bad value for heap: '655361' \(a number of bytes 1\.\.655360/],
    ['?heap=99999999999999999999999', /bad value for heap: '9+' \(a number of bytes 1\.\.655360/],
    ['?heap=0', /bad value for heap: '0' \(a number of bytes 1\.\.655360/],
    ['?heap=-5', /bad value for heap: '-5' \(a number of bytes 1\.\.655360/],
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
      ['Escape', [27]], ['Backspace', [8]], ['Control+C', [3]],
      ['ArrowUp', [0, 72]], ['ArrowLeft', [0, 75]], ['PageDown', [0, 81]], ['Delete', [0, 83]],
      ['Control+Pause', [0, 0]], ['Control+F1', [0, 59]],
      ['F1', []], ['F5', []], ['Shift+F5', []], ['Shift+F6', []], ['F10', []], ['Pause', []],
      ['Shift', []], ['F11', []], ['F12', []], ['Tab', []], ['Shift+Tab', []],
    ];
    for (const [key, codes] of cases) {
      await page.evaluate(() => { bowaluret.keys.length = 0; document.activeElement.blur(); });
      await page.keyboard.press(key);
      assert.deepEqual(await page.evaluate(() => bowaluret.keys), codes, key);
    }
    await page.evaluate(() => { bowaluret.keys.length = 0; });
    await page.click('#screen');
    assert.deepEqual(await page.evaluate(() => bowaluret.keys), [32], 'a click on the screen');
    // The key panel is the program's table less the keys that the browser or the window keeps.
    assert.deepEqual(await page.evaluate(() =>
      [...document.querySelectorAll('#help dt')].map((term) => term.textContent)),
    ['F1', 'F2', 'F5, Pause', 'F6', 'Shift+F6', 'F7, F8', 'F3, F4', 'F9, F10', 'Alt+Enter',
      'other keys']);
    await page.close();
  });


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
  assert.deepEqual(await page.$$eval('#chapters button',
    (marks) => marks.map((m) => m.title.split(' · ')[0])),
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

// The palette of a paletted PNG (its PLTE chunk) as opaque RGBA bytes.
function pngPalette(file) {
  const png = fs.readFileSync(file);
  for (let at = 8; at < png.length; at += 12 + png.readUInt32BE(at)) {
    if (png.toString('latin1', at + 4, at + 8) !== 'PLTE') continue;
    const rgb = png.subarray(at + 8, at + 8 + png.readUInt32BE(at));
    return Array.from({ length: 256 * 4 },
      (_, i) => (i % 4 === 3 ? 255 : rgb[(i >> 2) * 3 + i % 4]));
  }
  throw new Error(`${file} has no palette`);
}

test('the info panel\'s palette strip has the colours of the refresh on the screen, as the ' +
     'program\'s images have them, also after a seek back', async () => {
  const golden = quietRun();
  const fading = golden.scenes[3].first + 30;  // halfway through the fade
  const { page, problems } = await openPage(`?seed=${Seed}&t=r${fading}`);
  await page.click('#infoButton');
  for (const number of [fading, 300]) {
    await page.$eval('#scrubber', (scrubber, n) => {
      scrubber.value = n;
      scrubber.dispatchEvent(new Event('input'));
    }, number);
    await waitShown(page, number);
    // The strip follows the refresh at the browser's next frame.
    const strip = await page.evaluate(() => new Promise(requestAnimationFrame).then(() =>
      Array.from(document.getElementById('palette').getContext('2d')
        .getImageData(0, 0, 256, 1).data)));
    const frame = path.join(golden.folder, String(number).padStart(6, '0') + '.png');
    assert.deepEqual(strip, pngPalette(frame), `refresh ${number}`);
  }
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
  const copy = await site.browser.newPage();
  await copy.goto(link + '&hashes=1');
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

// The heap: below the show's own 640 KB the show may run out of it, so a copied link keeps it
// there. A show that runs out plays up to that point, refresh for refresh as headless, and
// stops there with its message, once. With 300000 bytes it runs out as the ripple takes its
// tables, right after the fade.
test('a copied link keeps a heap below the show\'s own, and leaves it out otherwise', async () => {
  for (const [heap, kept] of [['300000', true], ['600000', true], ['655360', false]]) {
    const { page, problems } = await openPage(`?seed=${Seed}&heap=${heap}&t=r450`);
    await waitShown(page, 450);
    await page.click('#link');
    const link = await page.evaluate(() => bowaluret.link);
    if (kept) assert.match(link, new RegExp(`\\?seed=${Seed}&heap=${heap}&t=r450$`), heap);
    else assert.doesNotMatch(link, /heap=/, heap);
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('a heap too small shows a point before it runs out, as headless, and stops where it runs out',
  async () => {
    const file = path.join(site.work, 'heap.tsv');
    execFileSync(options.program, ['--headless', '--seed', Seed, '--heap', '300000', '--to', 'fade',
      '--hashes', file], { stdio: 'ignore' });
    const headless = lines(file).map((line) => line.split('\t')[1]);
    const { page, problems } = await openPage(`?seed=${Seed}&heap=300000&t=r1000`);
    await waitShown(page, 1000);
    assert.equal((await shown(page)).hash, headless[999]);
    assert.match(await page.textContent('#caption'), /^bowaluret, a silent VGA intro/);
    const { chapters, refreshes } = await chaptersOf(page);
    assert.deepEqual(chapters, quietRun().scenes.slice(0, 4));
    assert.equal(refreshes, headless.length);
    await page.click('#play');
    await page.waitForFunction(() => bowaluret.exitCode !== null, null, { timeout: 60000 });
    const stopped = await page.evaluate(() => ({ exitCode: bowaluret.exitCode,
      hashes: bowaluret.hashes.slice(999).map((line) => line.split('\t')[1]),
      caption: document.getElementById('caption').textContent }));
    assert.equal(stopped.exitCode, 1);
    assert.match(stopped.caption, /^bowaluret: out of memory: cannot take RippleTable/);
    assert.equal(stopped.caption.match(/out of memory/g).length, 1, stopped.caption);
    assert.deepEqual(stopped.hashes, headless.slice(999));
    assert.deepEqual(problems, []);
    await page.close();
  });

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
    const context = await site.browser.newContext({
      viewport: { width: viewport[0], height: viewport[1] }, deviceScaleFactor: ratio });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.goto(`${site.origin}/?seed=${Seed}&t=r${number}&look=${look}`);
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
    const copy = await site.browser.newPage();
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
      // The end's black with a replay control, which plays the show again from its start: the
      // screen opens anew without the control, and every refresh comes again to the end. In
      // virtual time the run is over within a second, too soon to look at a refresh on the way.
      assert.ok(await page.isVisible('#replay'));
      assert.equal(await page.getAttribute('#play', 'aria-label'), 'Replay');
      const reopened = page.evaluate(() => new Promise((resolve) => {
        new MutationObserver((changes, observer) => {
          if (document.body.classList.contains('ended')) return;
          observer.disconnect();
          resolve(getComputedStyle(document.getElementById('replay')).display);
        }).observe(document.body, { attributeFilter: ['class'] });
      }));
      await page.click('#replay');
      assert.equal(await reopened, 'none');
      await page.waitForFunction((n) => bowaluret.ended && bowaluret.hashes.length === n,
        golden.length, { timeout: 60000, polling: 100 });
      assert.deepEqual(await page.evaluate(() => bowaluret.hashes), played.hashes);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });
}
