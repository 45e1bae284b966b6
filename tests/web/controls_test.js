// The web page's controls in Debian's headless Chromium, as a person with a keyboard, a pointer or
// a screen reader meets them: the keys that work the controls reach no show, the scrubber
// follows every move, the chapters seek, every control has a name of its own, and axe-core
// finds nothing at a desktop's and a phone's size. Run as harness.js says.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Seed, site, quietRun, headlessFrame, openPage, waitShown } = require('./harness.js');

const RefreshSeconds = 1796 / 125875;

// What the focus is on: a control's id, or a chapter's title.
function focused(page) {
  return page.evaluate(() => document.activeElement.id || document.activeElement.title);
}

test('Tab, Shift+Tab and the keys that work a focused control never reach the show', async () => {
  const quiet = quietRun();
  // Paused in the title, where a key press would end it.
  const { page, problems } = await openPage(`?seed=${Seed}&t=r545`, { width: 1280, height: 800 });
  await waitShown(page, 545);
  const controls = await page.$$eval('#controls button, #controls select, #controls input',
    (all) => all.filter((control) => control.tabIndex >= 0).map((c) => c.id || c.title));
  assert.equal(controls.length, 9 + 12, 'the nine chapters, the scrubber and the bar');
  await page.evaluate(() => document.activeElement.blur());
  const forth = [];
  for (let i = 0; i < controls.length; ++i) {
    await page.keyboard.press('Tab');
    forth.push(await focused(page));
  }
  assert.deepEqual(forth, controls);
  const back = [];
  for (let i = 1; i < controls.length; ++i) {
    await page.keyboard.press('Shift+Tab');
    back.push(await focused(page));
  }
  assert.deepEqual(back, controls.slice(0, -1).reverse());
  // Enter and Space work a button, the arrows the scrubber and a select.
  await page.focus('#infoButton');
  await page.keyboard.press('Enter');
  assert.equal(await page.getAttribute('#infoButton', 'aria-pressed'), 'true');
  await page.keyboard.press('Space');
  assert.equal(await page.getAttribute('#infoButton', 'aria-pressed'), 'false');
  await page.focus('#scrubber');
  await page.keyboard.press('ArrowRight');
  await waitShown(page, 546);
  await page.keyboard.press('ArrowLeft');
  await waitShown(page, 545);
  await page.focus('#speed');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => bowaluret.info.speed === 2);
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction(() => bowaluret.info.speed === 1);
  assert.deepEqual(await page.evaluate(() => bowaluret.keys), []);
  // Played on at four times the speed, the title keeps its length, and so does the show.
  await page.selectOption('#speed', '4');
  await page.click('#play');
  await page.waitForFunction(() => bowaluret.scenes.length > 0);
  const played = await page.evaluate(() => ({ title: bowaluret.scenes[0],
    keys: bowaluret.info.keys, refreshes: bowaluret.refreshes }));
  assert.deepEqual(played, { title: quiet.scenes[0], keys: '', refreshes: quiet.hashes.length });
  await page.click('#link');
  assert.doesNotMatch(await page.evaluate(() => bowaluret.link), /keys=/);
  assert.deepEqual(problems, []);
  await page.close();
});

// Waits until the screen and the scrubber show refresh `number`, and says where they are if not.
async function expectShown(page, number, what) {
  const where = () => page.evaluate(() => ({ screen: bowaluret.shownNumber,
    scrubber: +document.getElementById('scrubber').value }));
  await page.waitForFunction((n) => bowaluret.shownNumber === n &&
    +document.getElementById('scrubber').value === n, number)
    .catch(() => {});
  assert.deepEqual(await where(), { screen: number, scrubber: number }, what);
}

test('the scrubber follows every move, to the end too, and the chapters name their scenes and ' +
     'seek to them', async () => {
  const { scenes, hashes } = quietRun();
  const end = hashes.length;
  const fiveSeconds = Math.trunc(5 / RefreshSeconds);
  const { page, problems } = await openPage(`?seed=${Seed}&t=wipes`);
  await expectShown(page, scenes[7].first, 't=wipes');
  await page.keyboard.press('F8');
  await expectShown(page, scenes[8].first, 'F8 to the finale');
  await page.keyboard.press('F8');
  await expectShown(page, end, 'F8 in the finale, to the end');
  await page.keyboard.press('F8');
  await expectShown(page, end, 'F8 at the end');
  await page.keyboard.press('F9');
  await expectShown(page, end - fiveSeconds, 'F9 from the end');
  await page.keyboard.press('F10');
  await expectShown(page, end, 'F10 to the end');
  await page.keyboard.press('F9');
  await expectShown(page, end - fiveSeconds, 'F9');
  await page.keyboard.press('F9');
  await expectShown(page, end - 2 * fiveSeconds, 'F9 again');
  await page.keyboard.press('F6');
  await expectShown(page, end - 2 * fiveSeconds + 1, 'F6');
  await page.keyboard.press('F10');
  await expectShown(page, end - fiveSeconds + 1, 'F10');
  await page.keyboard.press('F10');
  await expectShown(page, end, 'F10 near the end, past it');

  const titles = await page.$$eval('#chapters button', (marks) => marks.map((m) => m.title));
  const briefs = ['title', 'reveal', 'slide', 'fade', 'ripple', 'curtain', 'erosion', 'wipes',
    'finale'];
  assert.deepEqual(titles, scenes.map((scene, i) =>
    `${briefs[i]} · ${(scene.first * RefreshSeconds).toFixed(2)} s`));
  for (const [i, scene] of scenes.entries()) {
    await page.click(`#chapters button:nth-child(${i + 1})`);
    await expectShown(page, scene.first, `a click on the chapter ${briefs[i]}`);
  }
  // From the keyboard, as any button.
  await page.focus('#chapters button:nth-child(5)');
  await page.keyboard.press('Enter');
  await expectShown(page, scenes[4].first, 'Enter on the chapter ripple');
  assert.ok(await page.evaluate(() => bowaluret.info.paused), 'paused throughout');
  assert.deepEqual(await page.evaluate(() => bowaluret.keys), []);
  assert.deepEqual(problems, []);
  await page.close();
});

// A 320 × 200 RGBA refresh at half size, each pixel the mean of the four it stands for.
function halved(rgba) {
  const half = Buffer.alloc(160 * 100 * 4);
  for (let y = 0; y < 100; ++y) {
    for (let x = 0; x < 640; ++x) {
      const at = y * 2560 + (x >> 2) * 8 + (x & 3);
      half[y * 640 + x] = (rgba[at] + rgba[at + 4] + rgba[at + 1280] + rgba[at + 1284] + 2) >> 2;
    }
  }
  return half;
}

// Where the pointer lies over the scrubber for refresh `number`, and the refresh it stands for.
async function pointAt(page, number) {
  const box = await page.locator('#scrubber').boundingBox();
  const refreshes = await page.evaluate(() => bowaluret.refreshes);
  const x = box.x + 9 + (box.width - 18) * (number - 1) / (refreshes - 1);
  return { x, y: box.y + box.height / 2 };
}

test('over the scrubber a preview shows the refresh under the pointer, its scene and time; a ' +
     'drag seeks one position at a time, the newest', async () => {
  const quiet = quietRun();
  const briefs = ['title', 'reveal', 'slide', 'fade', 'ripple', 'curtain', 'erosion', 'wipes',
    'finale'];
  const { page, problems } = await openPage(`?seed=${Seed}&t=r300`);
  await waitShown(page, 300);
  await page.waitForFunction(() => bowaluret.refreshes > 0);
  const preview = page.getByRole('img', { name: 'Preview', exact: true });
  // The first and the last refresh, and one in a scene far back and far on from the one shown.
  for (const number of [1, 1200, 2300, quiet.hashes.length, 150]) {
    const { x, y } = await pointAt(page, number);
    await page.mouse.move(x, y);
    await page.waitForFunction((n) => bowaluret.previewNumber > 0 &&
      Math.abs(bowaluret.previewNumber - n) <= 1, number);
    const shown = await page.evaluate(() => ({ number: bowaluret.previewNumber,
      text: document.getElementById('tipText').textContent,
      pixels: Array.from(document.getElementById('preview').getContext('2d')
        .getImageData(0, 0, 160, 100).data) }));
    const scene = quiet.scenes.findIndex((s) => shown.number <= s.last);
    assert.equal(shown.text, `${briefs[scene]} · ${(shown.number * RefreshSeconds).toFixed(2)} s`);
    assert.ok(Buffer.from(shown.pixels).equals(halved(headlessFrame(quiet, shown.number))),
      `the preview of refresh ${shown.number}, pixel for pixel`);
    assert.ok(await preview.isVisible(), `refresh ${number}`);
  }
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  assert.deepEqual(await axeViolations(page), [], 'with the preview shown');
  await page.mouse.move(0, 0);
  assert.ok(!(await preview.isVisible()), 'the preview goes with the pointer');

  // A drag from refresh 300 far on and back: each seek is asked with the timeline at rest, and
  // the picture ends where the thumb does.
  // The runtime's stub in Module puts the program's own export there at its first call: a seek
  // to the refresh shown, which moves nothing.
  await page.evaluate(() => {
    Module._PageSeekTo(bowaluret.info.shown);
    const seek = Module._PageSeekTo;
    window.asked = [];
    Module._PageSeekTo = (refresh) => {
      asked.push({ refresh, skipping: JSON.parse(UTF8ToString(Module._PageInfo())).skipping });
      seek(refresh);
    };
  });
  const from = await pointAt(page, 300);
  const far = await pointAt(page, 2500);
  const to = await pointAt(page, 700);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(far.x, far.y, { steps: 20 });
  await page.mouse.move(to.x, to.y, { steps: 20 });
  await page.mouse.up();
  const end = await page.evaluate(() => +document.getElementById('scrubber').value);
  assert.ok(Math.abs(end - 700) <= 1, `the thumb at ${end}`);
  await waitShown(page, end);
  const asked = await page.evaluate(() => asked);
  assert.ok(asked.length > 1, `${asked.length} seeks`);
  assert.deepEqual(asked.filter((seek) => seek.skipping), [], 'one seek at a time');
  assert.equal(asked.at(-1).refresh, end);
  assert.ok(asked.some((seek) => seek.refresh > 2000), 'the picture followed the thumb far on');
  const now = await page.evaluate(() => bowaluret.hashes[bowaluret.shownNumber - 1]);
  assert.equal(now.split('\t')[1], quiet.hashes[end - 1]);
  assert.deepEqual(problems, []);
  await page.close();
});

test('every control has a name of its own: one replay at the end, and full screen says how to ' +
     'leave it', async () => {
  const button = (page, name) => page.getByRole('button', { name, exact: true });
  const { page, problems } = await openPage(`?seed=${Seed}&t=finale`, { width: 1000, height: 800 });
  await waitShown(page, quietRun().scenes[8].first);
  await page.keyboard.press('F8');
  await page.waitForFunction(() => bowaluret.ended);
  assert.ok(await page.isVisible('#replay'));
  assert.equal(await button(page, 'Replay').count(), 1);
  await button(page, 'Full screen').click();
  await button(page, 'Leave full screen').waitFor();
  assert.ok(await page.evaluate(() => document.fullscreenElement !== null));
  assert.equal(await button(page, 'Full screen').count(), 0);
  await button(page, 'Leave full screen').click();
  await button(page, 'Full screen').waitFor();
  assert.ok(await page.evaluate(() => document.fullscreenElement === null));
  assert.deepEqual(problems, []);
  await page.close();

  // As on an iPhone: no Fullscreen API, the page fills the window.
  const phone = await openPage(`?seed=${Seed}&t=r450`, { width: 390, height: 844 }, () => {
    Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
  });
  await waitShown(phone.page, 450);
  await button(phone.page, 'Full screen').click();
  assert.ok(await phone.page.evaluate(() => document.body.classList.contains('full')));
  await button(phone.page, 'Leave full screen').click();
  assert.equal(await button(phone.page, 'Full screen').count(), 1);
  assert.ok(!(await phone.page.evaluate(() => document.body.classList.contains('full'))));
  await phone.page.close();
});

// axe-core's rules of WCAG 2.0 and 2.1, levels A and AA, and its best practices, on the page as
// it is: the violations, each with the elements it names.
async function axeViolations(page) {
  return page.evaluate(async () => {
    const run = await axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa',
      'best-practice'] });
    return run.violations.map((rule) => `${rule.id} (${rule.impact}): ` +
      rule.nodes.map((node) => node.target.join(' ')).join(', '));
  });
}

test('axe-core finds no violation at a desktop\'s and a phone\'s size, playing, paused with the ' +
     'panels open, in full screen and at the end', async () => {
  for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
    const size = `${viewport.width}×${viewport.height}`;
    const { page, problems } = await openPage(`?seed=${Seed}`, viewport);
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    await page.waitForFunction(() => bowaluret.shownNumber > 10);
    assert.deepEqual(await axeViolations(page), [], `${size}, playing`);
    await page.keyboard.press('F5');
    await page.keyboard.press('F1');
    await page.keyboard.press('F2');
    await page.waitForFunction(() => bowaluret.info.paused &&
      !document.getElementById('info').hidden && !document.getElementById('help').hidden);
    assert.deepEqual(await axeViolations(page), [], `${size}, paused with the panels open`);
    await page.click('#full');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    assert.deepEqual(await axeViolations(page), [], `${size}, in full screen`);
    await page.click('#full');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.click('#chapters button:nth-child(9)');
    await page.waitForFunction(() => bowaluret.info.shown > 2000 && !bowaluret.info.skipping);
    await page.keyboard.press('F8');
    await page.waitForFunction(() => bowaluret.ended);
    assert.deepEqual(await axeViolations(page), [], `${size}, at the end`);
    assert.deepEqual(problems, []);
    await page.close();
  }
});

// The share control's embed code: a frame of embed.html at this moment, which shows exactly this
// refresh, and the element's tag with the same attributes.
test('the embed code frames this moment, and the frame shows it exactly', async () => {
  const { hashes } = quietRun();
  const { page, problems } = await openPage(`?seed=${Seed}&t=r1234`);
  await waitShown(page, 1234);
  await page.click('#embed');
  const code = await page.evaluate(() => bowaluret.embed);
  const frame = code.match(/<iframe src="([^"]+)" width="640" height="480" allow="fullscreen" title="[^"]+"/);
  assert.ok(frame, code);
  assert.equal(frame[1], `${site.origin}/embed.html?seed=${Seed}&t=r1234`);
  assert.match(code, new RegExp(`<bowaluret-player seed="${Seed}" t="r1234" controls`));
  await page.goto(frame[1]);
  await page.waitForFunction(() => document.querySelector('bowaluret-player').refresh === 1234);
  const hash = await page.evaluate(() => document.querySelector('bowaluret-player').hash);
  assert.equal(hash.split('\t').at(-1), hashes[1233]);
  assert.deepEqual(problems, []);
  await page.close();
});
