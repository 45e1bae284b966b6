// A recording in Debian's headless Chromium: an animated WebP of the show, as a page would embed
// it. Run as harness.js says.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { options, Seed, site, serve } = require('./harness.js');

// A recording as an animated WebP, as Chromium plays it: its frames keep the show's refresh
// period, 1796/125875 s (14.27 ms), rather than a browser's floor for short frames (100 ms) or
// its own frame rate. Chromium decodes the file's frames (ImageDecoder), then screenshots of
// the playing image are matched to them: frames passed over time passed is the period.
test('Chromium plays an animated WebP of the show at its true speed', async () => {
  const folder = path.join(site.work, 'webp');
  fs.mkdirSync(folder);
  execFileSync(options.program, ['--headless', '--seed', Seed, '--from', 'r200', '--to', 'r480',
    '--record', path.join(folder, 'title.webp'), '--record-size', '320x240']);
  fs.writeFileSync(path.join(folder, 'index.html'),
    '<img id="webp" style="display:block" src="title.webp"><canvas width=320 height=240></canvas>');
  const files = serve(folder);
  await new Promise((resolve) => files.listen(0, '127.0.0.1', resolve));
  const page = await site.browser.newPage();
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
