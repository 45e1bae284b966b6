// The web page's script, which the build writes into the page (hosts/web_page.html): the
// bowaluret object that the show's host and the tests see, the controls, the keys, and the
// Module that starts the program.
'use strict';
// What the show's host and the tests see of the page.
var bowaluret = (function () {
  const $ = (id) => document.getElementById(id);
  const body = document.body;
  const stage = $('stage');
  const screen = $('screen');
  const caption = $('caption');
  const scrubber = $('scrubber');
  const chapters = $('chapters');
  const tip = $('tip');
  const tipText = $('tipText');
  const previewCanvas = $('preview');
  const clock = $('clock');
  const infoPanel = $('info');
  const help = $('help');
  const RefreshSeconds = 1796 / 125875;
  const Speeds = [0.25, 0.5, 1, 2, 4];
  // The refresh as the host latched it: 320 × 200, put on the screen at the browser's next frame.
  const frame = document.createElement('canvas');
  frame.width = 320;
  frame.height = 200;
  const frameContext = frame.getContext('2d');
  const page = {
    keys: [], hashes: [], keepHashes: false, scenes: [], chapters: [], errors: [], exitCode: null,
    frame: frame, screen: screen, look: 'sharp', latchedNumber: 0, latches: 0,
    shownNumber: 0, previewNumber: 0, refreshes: 0, seed: '', linkHeap: 0, started: false,
    ended: false, info: null, link: '', embed: '', build: '@BUILD@', wasm: null,
    // Where the refresh and its 256 colours lie in the program's memory, which may grow and move;
    // the page looks at them through a view made when it reads them. The refresh where a seek
    // lands is drawn at once, once the program has handed the browser its turn.
    show(number, rgba, colours) {
      latched = { rgba, colours };
      page.latchedNumber = number;
      page.latches += 1;
      if (seeking) queueMicrotask(landWhereAtRest);
    },
    // Every run of the show (the first, and each after a seek back) opens the screen anew.
    open() {
      page.ended = false;
      page.hashes = [];
      page.scenes = [];
      body.classList.remove('ended');
    },
    end() {
      page.ended = true;
      body.classList.add('ended');
      caption.textContent = 'bowaluret has ended. Replay it, or go back to any moment.';
      wake();
    },
    // A scene of this run has ended: its chapter takes its refreshes, and the chapters after it
    // move with its end, as the scenes after one that a key shortened keep their lengths. Before
    // the second instance has given the chapters, there are none to move.
    sceneEnded(index, name, first, last) {
      page.scenes[index] = { name, first, last };
      if (!page.chapters[index]) return;
      const shift = last - page.chapters[index].last;
      Object.assign(page.chapters[index], { first, last });
      for (const chapter of page.chapters.slice(index + 1)) {
        chapter.first += shift;
        chapter.last += shift;
      }
      setLength(page.refreshes + shift);
    },
    // The heap goes into copied links only where it changes the refreshes (0: it does not). The
    // length is 0 until the second instance has given the chapters.
    start(refreshes, seed, linkHeap) {
      setLength(refreshes);
      page.seed = seed;
      page.linkHeap = linkHeap;
      page.started = true;
      drawChapters();
      // The controls hide once the show has played a while by itself, as after a pointer's move.
      wake();
      // The program has taken the look as good, or stopped on it.
      setLook(new URLSearchParams(location.search).get('look') || 'sharp');
    },
  };
  let latched = null;
  const memory = (at, bytes) => HEAPU8.subarray(at, at + bytes);
  const running = () => page.started && page.exitCode === null;
  const call = (name, ...values) => {
    if (running()) Module['_' + name](...values);
    wake();
  };

  // The looks as the player has them too (hosts/web/player/looks.js, which the build writes in
  // here): fitScreen and drawScreen. Once the program has stopped, integer and crt keep to the
  // frame, nearest neighbour, as the sharp look does.
  /* looks.js */
  function draw() {
    if (latched !== null) drawScreen(screen, frame, running() ? page.look : 'sharp', Module);
  }
  page.draw = draw;
  function layout() {
    fitScreen(stage, screen, page.look);
    draw();
  }
  function setLook(look) {
    page.look = look;
    $('look').value = look;
    layout();
  }
  new ResizeObserver(layout).observe(stage);
  layout();

  // The show's length on the scrubber.
  function setLength(refreshes) {
    page.refreshes = refreshes;
    scrubber.max = refreshes;
  }
  // The scenes as chapters of the scrubber: at first the outline's, then as the runs play them.
  // A live press after a seek back drops the presses of the log ahead of it: the scenes after the
  // one playing then take their lengths without keys.
  let chapterKeys = '';
  function followKeys(keys) {
    if (keys === chapterKeys) return;
    const log = new Set(keys.split(','));
    const dropped = chapterKeys !== '' && chapterKeys.split(',').some((key) => !log.has(key));
    chapterKeys = keys;
    if (!dropped) return;
    const playing = page.chapters[page.scenes.length];
    if (!playing) return;
    const after = page.refreshes - page.chapters.at(-1).last;
    let last = playing.last;
    for (const chapter of page.chapters.slice(page.scenes.length + 1)) {
      chapter.first = last + 1;
      chapter.last = last += chapter.keylessLength;
    }
    setLength(last + after);
    drawChapters();
  }
  function sceneAt(refresh) {
    return page.chapters.find((scene) => refresh <= scene.last) || page.chapters.at(-1);
  }
  // Each chapter names its scene and where it starts, and a click seeks there.
  function drawChapters() {
    const length = Math.max(1, page.refreshes - 1);
    page.chapters.forEach((scene, i) => {
      let mark = chapters.children[i];
      if (!mark) {
        mark = chapters.appendChild(document.createElement('button'));
        mark.type = 'button';
        mark.addEventListener('click', () => call('PageSeekTo', page.chapters[i].first));
      }
      mark.style.left = (scene.first - 1) / length * 100 + '%';
      mark.style.width = (scene.last - scene.first + 1) / length * 100 + '%';
      mark.title = scene.brief + ' · ' + seconds(scene.first);
    });
  }
  const seconds = (refresh) => (refresh * RefreshSeconds).toFixed(2) + ' s';
  // The tip over the scrubber at x: the refresh's scene and time, and its picture once the second
  // instance has drawn it (until then the last one it drew). The tip stays within the track, also
  // once the picture has made it wider.
  let tipX = 0;
  function showTip(refresh, x) {
    const scene = sceneAt(refresh);
    tipText.textContent = (scene ? scene.brief + ' · ' : '') + seconds(refresh);
    tip.hidden = false;
    tipX = x;
    placeTip();
    preview.ask(refresh);
  }
  function placeTip() {
    const width = $('track').clientWidth;
    const half = Math.min(tip.offsetWidth, width) / 2;
    tip.style.left = Math.min(Math.max(tipX, half), width - half) + 'px';
  }
  function refreshUnder(event) {
    const box = scrubber.getBoundingClientRect();
    const at = Math.min(1, Math.max(0, (event.clientX - box.left - 9) / (box.width - 18)));
    return { refresh: 1 + Math.round(at * (page.refreshes - 1)), x: event.clientX - box.left };
  }
  scrubber.addEventListener('pointermove', (event) => {
    const under = refreshUnder(event);
    showTip(under.refresh, under.x);
  });
  scrubber.addEventListener('pointerleave', () => { tip.hidden = true; });
  scrubber.addEventListener('focus', () => {
    const box = scrubber.getBoundingClientRect();
    showTip(+scrubber.value, 9 + (box.width - 18) * (scrubber.value - 1) / (scrubber.max - 1 || 1));
  });
  scrubber.addEventListener('blur', () => { tip.hidden = true; });
  // A drag asks for one seek at a time: the newest position as soon as the last seek has landed,
  // so that the picture follows the thumb as fast as the seeks are made.
  let seeking = false;
  let wanted = null;
  let dragging = false;
  function seekTo(refresh) {
    if (seeking) {
      wanted = refresh;
      return;
    }
    seeking = running();
    call('PageSeekTo', refresh);
  }
  // The timeline is at rest: the seek has landed (at the end the show holds its last refresh,
  // and nothing is on its way there, whatever a move past the end asked).
  function landed(info) {
    if (info.skipping && !page.ended) return;
    seeking = false;
    const next = wanted;
    wanted = null;
    if (next !== null) seekTo(next);
  }
  function landWhereAtRest() {
    if (!seeking || !running()) return;
    drawLatched();
    landed(readInfo());
  }
  scrubber.addEventListener('input', () => seekTo(+scrubber.value));
  scrubber.addEventListener('pointerdown', () => { dragging = true; });
  window.addEventListener('pointerup', () => { dragging = false; });

  // The program's second instance (hosts/web/preview.js, which the build writes in here).
  /* preview.js */
  const preview = previewOf(page, takeChapters, showPreview);
  // The chapters of the key log as the second instance gave them, and its pictures.
  function takeChapters(outline, refreshes) {
    page.chapters = outline;
    setLength(refreshes);
    drawChapters();
  }
  function showPreview(number, picture) {
    previewCanvas.getContext('2d').putImageData(new ImageData(picture, 160, 100), 0, 0);
    previewCanvas.hidden = false;
    page.previewNumber = number;
    if (!tip.hidden) placeTip();
  }

  // The info panel: what the window's info overlay shows, and the 256 DAC entries as the program
  // gives their colours.
  const infoRows = infoPanel.querySelector('dl');
  const palette = infoPanel.appendChild(document.createElement('canvas'));
  palette.id = 'palette';
  palette.width = 256;
  palette.height = 1;
  palette.setAttribute('role', 'img');
  palette.setAttribute('aria-label', 'The 256 palette entries');
  let paletteLatch = -1;
  function drawInfo(info) {
    const scene = sceneAt(info.shown);
    const rows = [['scene', scene ? scene.brief + ' (' + scene.name + ')' : ''],
      ['refresh', info.shown + ' of ' + page.refreshes], ['time', seconds(info.shown)],
      ['speed', info.speed + '×' + (info.paused ? ', paused' : '')], ['seed', info.seed],
      ['keys', info.keys || 'none']];
    const text = rows.map(([name, value]) => name + value).join();
    if (infoPanel.dataset.text !== text) {
      infoPanel.dataset.text = text;
      infoRows.textContent = '';
      for (const [name, value] of rows) {
        infoRows.appendChild(document.createElement('dt')).textContent = name;
        infoRows.appendChild(document.createElement('dd')).textContent = value;
      }
    }
    if (latched !== null && paletteLatch !== page.latches) {
      paletteLatch = page.latches;
      const colours = new Uint8ClampedArray(memory(latched.colours, 256 * 4));
      palette.getContext('2d').putImageData(new ImageData(colours, 256, 1), 0, 0);
    }
  }
  function togglePanel(panel, button) {
    panel.hidden = !panel.hidden;
    if (button) button.setAttribute('aria-pressed', String(!panel.hidden));
    wake();
  }

  // The controls follow the timeline at every frame of the browser; while the show plays they
  // follow four times a second, and not at all while they are hidden (idle, except beneath the
  // picture on a screen taller than wide, as the page's style has it).
  const playPath = 'M4 2l10 6-10 6z';
  const pausePath = 'M3 2h4v12H3zM9 2h4v12H9z';
  const replayPath = 'M8 2a6 6 0 1 1-6 6h2a4 4 0 1 0 4-4v3L3.5 3.5 8 0z';
  const upright = matchMedia('(max-aspect-ratio: 1/1)');
  const readInfo = () => (page.info = JSON.parse(UTF8ToString(Module._PageInfo())));
  let followedAt = -Infinity;
  let readAt = -Infinity;
  function follow(now) {
    // While the show plays on by itself with the controls hidden, it is read four times a second.
    const last = page.info;
    const quiet = last && !last.paused && !last.skipping && !seeking && body.matches('.idle');
    if (quiet && now - readAt < 250) return;
    readAt = now;
    const info = readInfo();
    followKeys(info.keys);
    if (info.keys !== preview.keys) preview.start(info.keys);
    if (seeking) landed(info);
    const action = page.ended ? 'Replay' : info.paused ? 'Play' : 'Pause';
    if ($('play').getAttribute('aria-label') !== action) {
      $('play').setAttribute('aria-label', action);
      $('playIcon').setAttribute('d', action === 'Pause' ? pausePath
                                     : action === 'Play' ? playPath : replayPath);
    }
    if (info.paused || page.ended) body.classList.remove('idle');
    const playing = action === 'Pause' && !info.skipping;
    const hidden = body.matches('.idle') && (body.matches('.full') || !upright.matches);
    if (playing && (hidden || now - followedAt < 250)) return;
    followedAt = now;
    // The scrubber follows every move once it has landed.
    if (!seeking && wanted === null && !dragging) scrubber.value = info.shown;
    const scene = sceneAt(info.shown);
    scrubber.setAttribute('aria-valuetext', 'refresh ' + info.shown + ', ' + seconds(info.shown) +
      (scene ? ', ' + scene.brief : ''));
    const clockText = seconds(info.shown) + ' · r' + info.shown;
    if (clock.textContent !== clockText) clock.textContent = clockText;
    const index = page.chapters.indexOf(scene);
    [...chapters.children].forEach((mark, i) => mark.classList.toggle('now', i === index));
    if (+$('speed').value !== info.speed) $('speed').value = String(info.speed);
    if (!infoPanel.hidden) drawInfo(info);
  }
  // The latched refresh into the frame, through a view of the program's memory, and onto the
  // screen. The first is marked in the page's performance timeline.
  let drawnLatch = 0;
  function drawLatched() {
    if (latched === null || page.latches === drawnLatch) return;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, latched.rgba, 256000);
    frameContext.putImageData(new ImageData(pixels, 320, 200), 0, 0);
    if (page.shownNumber === 0) performance.mark('bowaluret: first refresh');
    page.shownNumber = page.latchedNumber;
    drawnLatch = page.latches;
    draw();
  }
  let chapterScenes = 0;
  // At each frame the show first makes the refreshes due by then (it naps until the frame).
  function present(now) {
    if (Module.frame) Module.frame();
    drawLatched();
    if (running()) {
      if (chapterScenes !== page.scenes.length) {
        chapterScenes = page.scenes.length;
        drawChapters();
      }
      follow(now);
    }
    requestAnimationFrame(present);
  }
  requestAnimationFrame(present);

  // The controls hide while the show plays, and come back on a pointer's movement or a focus.
  let idleTimer = 0;
  function wake() {
    body.classList.remove('idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => {
      if (running() && page.info && !page.info.paused && !page.ended) body.classList.add('idle');
    }, 2500);
  }
  window.addEventListener('pointermove', wake);
  window.addEventListener('focusin', wake);

  function replay() {
    call('PageSeekTo', 1);
    call('PageSetPaused', 0);
  }
  $('play').addEventListener('click', () => (page.ended ? replay() : call('PageTogglePause')));
  $('replay').addEventListener('click', replay);
  $('replay').addEventListener('pointerdown', (event) => event.stopPropagation());
  $('previous').addEventListener('click', () => call('PageScene', -1));
  $('next').addEventListener('click', () => call('PageScene', 1));
  $('back').addEventListener('click', () => call('PageStep', -1));
  $('forward').addEventListener('click', () => call('PageStep', 1));
  $('speed').addEventListener('change', () => {
    const from = Speeds.indexOf(page.info ? page.info.speed : 1);
    const to = Speeds.indexOf(+$('speed').value);
    for (let i = from; i !== to; i += Math.sign(to - from)) call('PageSpeed', Math.sign(to - from));
  });
  $('look').addEventListener('change', () => setLook($('look').value));
  $('infoButton').addEventListener('click', () => togglePanel(infoPanel, $('infoButton')));

  // Full screen through the Fullscreen API; where a browser has none (an iPhone's), the page
  // fills the window instead. The button says what it does next.
  function setFull(full) {
    body.classList.toggle('full', full);
    $('full').setAttribute('aria-label', full ? 'Leave full screen' : 'Full screen');
  }
  function toggleFull() {
    if (document.fullscreenEnabled) {
      if (document.fullscreenElement) document.exitFullscreen();
      else document.documentElement.requestFullscreen().catch(() => setFull(true));
    } else {
      setFull(!body.classList.contains('full'));
    }
    wake();
  }
  document.addEventListener('fullscreenchange', () => setFull(document.fullscreenElement !== null));
  $('full').addEventListener('click', toggleFull);

  // A link to the refresh on the screen: the seed and the key log replay the run exactly, in the
  // look on the screen.
  function momentLink() {
    const info = page.info;
    const query = new URLSearchParams({ seed: info.seed });
    if (info.keys) query.set('keys', info.keys);
    if (page.linkHeap) query.set('heap', page.linkHeap);
    if (page.look !== 'sharp') query.set('look', page.look);
    query.set('t', 'r' + info.shown);
    return location.origin + location.pathname + '?' + query.toString().replace(/%2C/g, ',');
  }
  // Puts `text` on the clipboard and says `copied`; where that cannot be, shows it to copy.
  function copy(text, what, copied) {
    const told = () => { caption.textContent = copied; };
    if (navigator.clipboard) {
      navigator.clipboard.writeText(text).then(told, () => prompt(what, text));
    } else {
      prompt(what, text);
    }
  }
  $('link').addEventListener('click', () => {
    if (!page.info) return;
    page.link = momentLink();
    copy(page.link, 'The link', 'Copied a link to refresh ' + page.info.shown);
  });

  // What another site puts in its page to show this moment: a frame of embed.html, and the
  // element's tag for a site that installs the bowaluret-player package. The frame takes the
  // element's attributes as parameters; the heap is the page's alone.
  function embedCode() {
    const info = page.info;
    const attributes = { seed: info.seed };
    if (info.keys) attributes.keys = info.keys;
    attributes.t = 'r' + info.shown;
    if (page.look !== 'sharp') attributes.look = page.look;
    const query = new URLSearchParams(attributes).toString().replace(/%2C/g, ',');
    const folder = location.origin + location.pathname.replace(/[^/]*$/, '');
    const tag = Object.entries(attributes).map(([name, value]) => ` ${name}="${value}"`).join('');
    return `<iframe src="${folder}embed.html?${query}" width="640" height="480" ` +
      'allow="fullscreen" title="bowaluret, a silent VGA intro" style="border: 0"></iframe>\n' +
      // The page's script stands inside the page: no closing script tag, no comment opener.
      '<\!-- or, where the site installs the bowaluret-player package: -->\n' +
      '<script type="module" src="/node_modules/bowaluret-player/bowaluret-player.js"><\/script>\n' +
      `<bowaluret-player${tag} controls style="width: 640px"></bowaluret-player>\n`;
  }
  $('embed').addEventListener('click', () => {
    if (!page.info) return;
    page.embed = embedCode();
    copy(page.embed, 'The embed code', 'Copied the embed code of refresh ' + page.info.shown);
  });

  // A hidden page pauses, and plays on where it was once it is seen again.
  let resumeWhenSeen = false;
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && running() && page.info && !page.info.paused && !page.ended) {
      resumeWhenSeen = true;
      call('PageSetPaused', 1);
    } else if (!document.hidden && resumeWhenSeen) {
      resumeWhenSeen = false;
      call('PageSetPaused', 0);
    }
  });

  // The keys as the player takes them too (hosts/web/player/keys.js, which the build writes in
  // here): keyCodes, controlKeys, browserKeys and hotKeys.
  /* keys.js */
  // The hot keys, which never reach the show: the program's table (PageHotKeys), read at start,
  // makes the key panel and the bindings of the keys whose actions the page has.
  const actions = {
    ShowKeys: () => togglePanel(help, null),
    ShowInfo: () => togglePanel(infoPanel, $('infoButton')),
    ToggleFullscreen: toggleFull,
    TogglePause: () => call('PageTogglePause'),
    StepForward: () => call('PageStep', 1),
    StepBack: () => call('PageStep', -1),
    PreviousScene: () => call('PageScene', -1),
    NextScene: () => call('PageScene', 1),
    Slower: () => call('PageSpeed', -1),
    Faster: () => call('PageSpeed', 1),
    SeekBack: () => call('PageSeekBy', -1),
    SeekForward: () => call('PageSeekBy', 1),
  };
  let hotKey = () => undefined;
  page.takeHotKeys = (table) => {
    const hot = hotKeys(table, actions);
    hotKey = hot.find;
    for (const [keys, what] of hot.help) {
      help.appendChild(document.createElement('dt')).textContent = keys;
      help.appendChild(document.createElement('dd')).textContent = what;
    }
  };
  // Tab and Shift+Tab move the focus, and the keys that work a focused control stay its own:
  // none of them reaches the show.
  window.addEventListener('keydown', (event) => {
    wake();
    if (browserKeys.has(event.key) || event.metaKey) return;
    const hot = hotKey(event);
    if (hot) {
      hot();
      event.preventDefault();
      return;
    }
    if (event.key === 'Tab' ||
        (event.target.closest('button, select, input') && controlKeys.has(event.key))) {
      return;
    }
    const codes = keyCodes(event);
    if (codes.length === 0) return;
    page.keys.push(...codes);
    // Space and the cursor keys would scroll; shortcuts with Ctrl or Alt keep working in the
    // browser as well.
    if (!event.ctrlKey && !event.altKey) event.preventDefault();
  });
  // Phones have no keyboard: a tap on the picture, like a click, is the space bar.
  stage.addEventListener('pointerdown', (event) => {
    wake();
    if (event.isPrimary && !event.target.closest('.panel')) page.keys.push(32);
  });

  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
  page.setCaption = (text) => { caption.textContent = text; };
  page.stop = (code) => {
    page.exitCode = code;
    body.classList.add('stopped');
    body.classList.remove('idle');
  };
  return page;
})();

var Module = {
  // The page's address parameters, ?seed=7&keys=2,16.5, as "--seed=7", "--keys=2,16.5"; but
  // hashes=1, for the page's tests, which keeps the hash of every refresh shown, as --hashes
  // writes them, in bowaluret.hashes.
  arguments: Array.from(new URLSearchParams(location.search), ([name, value]) =>
    '--' + name + '=' + value).filter((argument) => {
    if (argument !== '--hashes=1') return true;
    bowaluret.keepHashes = true;
    return false;
  }),
  // The wasm that the page's head began to compile (hosts/web_page.html), kept for the program's
  // second instance. A wasm that the network did not give: the program has not started, and the
  // page says so.
  instantiateWasm(imports, done) {
    compiling
      .then((wasm) => WebAssembly.instantiate(wasm, imports).then((instance) => [wasm, instance]))
      .then(([wasm, instance]) => {
        bowaluret.wasm = wasm;
        done(instance);
      }, (error) => {
        bowaluret.errors.push(String(error));
        Module.onAbort();
      });
    return {};
  },
  // The program's table of hot keys, before the program starts.
  onRuntimeInitialized: () =>
    bowaluret.takeHotKeys(JSON.parse(UTF8ToString(Module._PageHotKeys()))),
  print: (text) => console.log(text),
  printErr: (text) => {
    console.error(text);
    bowaluret.errors.push(text);
  },
  onExit: (code) => {
    bowaluret.stop(code);
    bowaluret.setCaption(bowaluret.errors.join(' ') || 'bowaluret has stopped.');
  },
  // The program could not start. Opened from a file, the browser will not load it beside the page,
  // and says so only on its console: the page says it at once.
  onAbort: () => {
    bowaluret.stop(1);
    bowaluret.setCaption(location.protocol === 'file:'
      ? 'The browser does not run this page from a file. Serve its folder, for example with ' +
        'python3 -m http.server --bind 127.0.0.1 8000 in it, and open http://127.0.0.1:8000/'
      : 'The page could not start: ' + bowaluret.errors.join(' '));
  },
};
if (location.protocol === 'file:') Module.onAbort();
