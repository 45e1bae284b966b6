// The web page's site in Debian's headless Chromium: its size, its files and the service worker
// that keeps it for offline use. Run as harness.js says.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { options, Seed, site, openPage } = require('./harness.js');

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
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name=description]').content,
      image: document.querySelector('meta[property="og:image"]').content,
      manifest: document.querySelector('link[rel=manifest]').href,
    }));
    assert.match(head.description, /VGA intro/);
    assert.equal(head.image, 'poster.png');
    site.offline = true;
    try {
      await page.reload();
      await page.waitForFunction(() => bowaluret.shownNumber > 10);
    } finally {
      site.offline = false;
    }
    assert.deepEqual(problems, []);
    await page.close();

    const local = await site.browser.newPage();
    await local.goto('file://' + path.resolve(options.site, 'index.html'));
    await local.waitForFunction(() => bowaluret.exitCode !== null, null, { timeout: 60000 });
    assert.match(await local.textContent('#caption'),
      /Serve its folder.*python3 -m http\.server --bind 127\.0\.0\.1 8000/);
    await local.close();
  });

