// The web page's site in Debian's headless Chromium: its size, its files, the service worker that
// keeps it for offline use, and an upgrade from one build to the next. Run as harness.js says.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { options, Seed, site, serve, openPage } = require('./harness.js');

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

// The build's name, as the page carries it.
function buildOf(page) {
  const name = page.match(/build: '([0-9a-f]{16})'/);
  assert.ok(name, 'the page names its build');
  return name[1];
}

// The next build of the site, made from this one: the same show, another name, and a program
// and a wasm with other bytes (a comment, and a custom section, which the wasm ignores).
function nextBuild(folder) {
  const page = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
  const from = buildOf(page);
  const to = crypto.createHash('sha256').update(from).digest('hex').slice(0, 16);
  const files = {};
  // The page's own files; the player's folder beside them is not the page's.
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    if (entry.isFile()) files[entry.name] = fs.readFileSync(path.join(folder, entry.name));
  }
  for (const file of ['index.html', 'sw.js']) {
    files[file] = Buffer.from(files[file].toString('utf8').replaceAll(from, to));
  }
  files['index.js'] = Buffer.concat([files['index.js'], Buffer.from('\n// the next build\n')]);
  const section = Buffer.from([0, 5, 4, ...Buffer.from('next')]);
  files['index.wasm'] = Buffer.concat([files['index.wasm'], section]);
  return { from, to, files };
}

// Waits for `condition` (an async function) to hold, a minute at most.
async function until(condition, what) {
  const deadline = Date.now() + 60000;
  while (!(await condition())) {
    assert.ok(Date.now() < deadline, `waited a minute for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// An upgrade: the site's folder has build A, then build B. The page of B never runs A's program
// or wasm: while B's wasm cannot be had, B stops with its message rather than take A's from the
// cache; then B plays, its worker keeps B's files under B's name and deletes the other caches,
// and offline B plays from them.
test('after an upgrade the page and its wasm come from the new build, and the old caches go',
  async () => {
    const folder = path.join(site.work, 'upgrade');
    fs.mkdirSync(folder);
    const next = nextBuild(options.site);
    const put = (files) => {
      for (const [file, bytes] of Object.entries(files)) {
        fs.writeFileSync(path.join(folder, file), bytes);
      }
    };
    fs.cpSync(options.site, folder, { recursive: true });
    let refused = () => false;
    const server = serve(folder, (name) => refused(name));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const page = await site.browser.newPage();
    page.setDefaultTimeout(60000);
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    const cacheNames = () => page.evaluate(() => caches.keys());
    const playing = () => page.waitForFunction(() => bowaluret.shownNumber > 10);
    // The program and the wasm as the page's worker gives them for the page's build.
    const served = () => page.evaluate(async () => {
      const bytes = async (file) => (await (await fetch(file + '?build=' + bowaluret.build))
        .arrayBuffer()).byteLength;
      return { js: await bytes('index.js'), wasm: await bytes('index.wasm') };
    });
    const sizes = (files) => ({ js: files['index.js'].length, wasm: files['index.wasm'].length });
    try {
      await page.goto(`http://127.0.0.1:${server.address().port}/?seed=${Seed}`);
      await playing();
      assert.equal(await page.evaluate(() => bowaluret.build), next.from);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await until(async () => (await cacheNames()).includes('bowaluret-' + next.from), 'the cache');
      assert.deepEqual(problems, []);
      // A cache of the release before builds were named, which goes as well.
      await page.evaluate(() => caches.open('bowaluret'));

      put(next.files);
      refused = (name) => name === '/index.wasm';
      await page.reload();
      await page.waitForFunction(() => bowaluret.exitCode !== null);
      assert.equal(await page.evaluate(() => bowaluret.build), next.to);
      assert.match(await page.textContent('#caption'), /could not start/);
      problems.length = 0;

      refused = () => false;
      await page.reload();
      await playing();
      assert.equal(await page.evaluate(() => bowaluret.build), next.to);
      await until(async () => (await cacheNames()).join() === 'bowaluret-' + next.to,
        'only the new build\'s cache');
      assert.deepEqual(await served(), sizes(next.files));

      refused = () => true;
      await page.reload();
      await playing();
      assert.equal(await page.evaluate(() => bowaluret.build), next.to);
      assert.deepEqual(await served(), sizes(next.files));
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
      server.close();
    }
  });
