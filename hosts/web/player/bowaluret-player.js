// <bowaluret-player>: the show in anyone's page. Each element plays a show of its own (the program
// is compiled once a page and instantiated for each element), at 4:3 in whatever box it is given,
// with the site page's controls and hot keys, HTMLMediaElement's names for its API, and nothing
// fetched but its poster until it is near the view.
import { browserKeys, controlKeys, hotKeys, keyCodes } from './keys.js';
import { drawScreen, fitScreen } from './looks.js';
import { PausePath, PlayPath, ReplayPath, drawChapters, drawInfo, drawList, drawPalette,
  template } from './markup.js';
import { Looks, Speeds, hostPage, hotKeysOf, seconds, startShow } from './program.js';

// The show's own page, where a link to a moment opens.
const Site = 'https://bowaluret.org/';

const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');

class BowaluretPlayer extends HTMLElement {
  static observedAttributes = ['seed', 'keys', 't', 'look', 'speed', 'autoplay', 'loop',
    'controls', 'poster'];

  #ui = {};
  #show = null;
  #page = null;
  #ready = null;
  #loaded = false;
  #info = null;
  #playing = false;
  #played = false;
  #holds = new Set();
  #askedPaused = true;
  #rate = 1;
  #look = 'sharp';
  #startAt = null;
  #seeks = 0;
  #seeking = false;
  #wanted = null;
  #seekTime = null;
  #through = false;
  #ends = 0;
  #near = false;
  #seen = false;
  #autoplayed = false;
  #shown = 0;
  #scene = '';
  #timePending = false;
  #timeFired = -1e9;
  #drawn = 0;
  #chapterKeys = '';
  #chapterScenes = -1;
  #idleTimer = 0;
  #hotKey = () => undefined;
  #frame = document.createElement('canvas');
  #observers = [];

  constructor() {
    super();
    const root = this.attachShadow({ mode: 'open' });
    root.appendChild(template.content.cloneNode(true));
    for (const part of root.querySelectorAll('[id]')) this.#ui[part.id] = part;
    this.#frame.width = 320;
    this.#frame.height = 200;
    if (this.attachInternals) {
      const internals = this.attachInternals();
      internals.role = 'application';
      internals.ariaLabel = 'bowaluret, a silent VGA intro';
    }
    this.#wire();
    new ResizeObserver(() => this.#layout()).observe(this.#ui.stage);
  }

  // ---- HTMLMediaElement's names ----
  play() {
    if (this.#page && this.#page.exitCode !== null) return this.#ready;
    if (this.#page && this.#page.ended) this.#seek('r1');
    this.#played = true;
    if (!this.#playing) {
      this.#playing = true;
      this.#fire('play');
    }
    this.#sync();
    return this.#load();
  }

  pause() {
    if (this.#playing) {
      this.#playing = false;
      this.#fire('pause');
      this.#timePending = true;
    }
    this.#sync();
  }

  get paused() { return !this.#playing; }
  get ended() { return this.#page !== null && this.#page.ended; }
  get seeking() { return this.#seeking; }
  get duration() { return this.#loaded ? seconds(this.#page.refreshes) : NaN; }
  // Where seeks land at once: what the show has run through with this key log, from its start.
  // As a TimeRanges: one range, start(0) to end(0), or none before the show has started.
  get buffered() {
    const end = seconds(Math.min(this.#info?.ahead ?? 0, this.#page?.refreshes ?? 0));
    return { length: end ? 1 : 0, start: () => 0, end: () => end };
  }

  get currentTime() {
    if (this.#seekTime !== null) return this.#seekTime;
    return seconds(this.refresh);
  }

  set currentTime(time) {
    if (!Number.isFinite(time)) throw new TypeError('currentTime takes a number of seconds');
    this.#seek(Math.min(Math.max(time, 0), 99999));
  }

  get playbackRate() { return this.#rate; }

  // The timeline's speeds run from 1/4 to 4 in steps of two; a rate between them takes the
  // nearest.
  set playbackRate(rate) {
    if (!(rate >= 0.25 && rate <= 4)) throw new RangeError('playbackRate runs from 0.25 to 4');
    const to = Speeds[Math.round(Math.log2(rate)) + 2];
    if (to === this.#rate) return;
    if (this.#loaded) this.#askSpeed(to);
    this.#rate = to;
    this.#fire('ratechange');
  }

  // ---- The show's own ----
  get refresh() { return this.#page && this.#page.latched ? this.#page.latched.number : 0; }
  get scene() { return this.#info ? this.#info.scene : ''; }
  // The refresh's hash as `bowaluret --hashes` writes it.
  get hash() { return this.#page ? this.#page.hash : ''; }
  get seed() {
    return this.#page && this.#page.started ? this.#page.seed : this.getAttribute('seed') || '';
  }
  set seed(seed) { this.setAttribute('seed', seed); }
  get keys() { return this.#info ? this.#info.keys : this.getAttribute('keys') || ''; }
  set keys(keys) { this.setAttribute('keys', keys); }

  // The show's page at this moment: the seed and the key log replay the run exactly.
  get link() {
    if (!this.#info) return '';
    const query = new URLSearchParams({ seed: this.seed });
    if (this.keys) query.set('keys', this.keys);
    if (this.#look !== 'sharp') query.set('look', this.#look);
    query.set('t', 'r' + this.refresh);
    return Site + '?' + query.toString().replace(/%2C/g, ',');
  }

  // n refreshes on, or back where n is below 0, then paused.
  step(n = 1) {
    const count = Math.trunc(n);
    if (!this.#loaded || !Number.isFinite(count) || count === 0) return;
    this.#wishPaused();
    for (let i = 0; i < Math.abs(count); ++i) this.#call('PageStep', Math.sign(count));
  }

  // ---- The element's life ----
  connectedCallback() {
    if (!this.hasAttribute('tabindex')) this.tabIndex = 0;
    const watch = (margin, seen) => {
      const observer = new IntersectionObserver((entries) => seen(entries.at(-1).isIntersecting),
        { rootMargin: margin });
      observer.observe(this);
      this.#observers.push(observer);
    };
    // Near the view it loads; out of it, it holds.
    watch('50% 0px', (near) => {
      this.#near = near;
      this.#consider();
    });
    watch('0px', (seen) => {
      this.#seen = seen;
      this.#hold('away', !seen);
      this.#consider();
    });
    document.addEventListener('visibilitychange', this.#visibility);
    this.#visibility();
  }

  disconnectedCallback() {
    for (const observer of this.#observers) observer.disconnect();
    this.#observers = [];
    document.removeEventListener('visibilitychange', this.#visibility);
    // Moved within the page, it plays on; taken out of it, its show ends.
    queueMicrotask(() => {
      if (!this.isConnected) this.#dispose();
    });
  }

  attributeChangedCallback(name, old, value) {
    const ui = this.#ui;
    if (name === 'seed' || name === 'keys') {
      if (!this.#ready) return;
      const playing = this.#playing;
      this.#dispose();
      if (playing) this.play();
      else this.#consider();
    } else if (name === 't') {
      if (this.#loaded && value !== null) this.#seek(value);
    } else if (name === 'look') {
      if (Looks.includes(value)) this.#setLook(value);
    } else if (name === 'speed') {
      if (value !== null && +value >= 0.25 && +value <= 4) this.playbackRate = +value;
    } else if (name === 'autoplay') {
      this.#consider();
    } else if (name === 'controls') {
      ui.controls.hidden = value === null;
    } else if (name === 'poster') {
      if (value === null) ui.poster.removeAttribute('src');
      else ui.poster.src = value;
      ui.poster.hidden = value === null || this.#loaded;
    }
  }

  // Loads the show where it is near the view and shows no poster image, or is to play by itself;
  // plays it by itself once it is in view, unless the viewer asks for reduced motion.
  #consider() {
    if (!this.isConnected) return;
    const autoplay = this.hasAttribute('autoplay') && !reducedMotion.matches;
    if (this.#near && (!this.hasAttribute('poster') || autoplay)) this.#load();
    if (this.#seen && autoplay && !this.#autoplayed) {
      this.#autoplayed = true;
      this.play().catch(() => {});
    }
  }

  #visibility = () => this.#hold('hidden', document.hidden);

  #hold(reason, held) {
    if (held) this.#holds.add(reason);
    else this.#holds.delete(reason);
    this.#sync();
  }

  #load() {
    if (this.#ready) return this.#ready;
    const page = this.#page = hostPage();
    // Where a seek lands, its refresh is drawn and the seek is over once the browser has its turn.
    page.onShow = () => {
      if (page === this.#page && this.#seeking && this.#running() &&
        this.#show._PlayerLanded() === this.#seeks) {
        this.#present();
        this.#landed();
      }
    };
    let started;
    this.#ready = new Promise((resolve, reject) => { started = { resolve, reject }; });
    this.#ready.started = started;
    // Refused, it says so in the player and in its error event; play() refuses too.
    this.#ready.catch(() => {});
    const stop = (code) => this.#stopped(page, code);
    const args = ['--t=' + (this.#startAt ?? this.getAttribute('t') ?? 'r1')];
    this.#startAt = null;
    for (const name of ['seed', 'keys', 'look']) {
      if (this.hasAttribute(name)) args.push(`--${name}=${this.getAttribute(name)}`);
    }
    startShow(page, args, stop).then((show) => {
      if (this.#page !== page) {
        show.dispose();
        return;
      }
      this.#show = show;
      this.#takeHotKeys(hotKeysOf(show));
      requestAnimationFrame(this.#tick);
    }, () => {});
    return this.#ready;
  }

  #stopped(page, code) {
    if (page !== this.#page || page.exitCode !== null) return;
    page.exitCode = code;
    // The program's message, without the page's usage after it.
    const message = page.errors[0] || 'bowaluret has stopped.';
    this.#ui.message.textContent = message;
    this.#ui.controls.hidden = true;
    this.#ready.started.reject(new Error(message));
    this.#fire('error', { message });
  }

  #dispose() {
    if (this.#show) this.#show.dispose();
    this.#show = this.#page = this.#ready = this.#info = null;
    this.#loaded = this.#seeking = false;
    this.#wanted = this.#seekTime = null;
    this.#askedPaused = true;
    this.#drawn = this.#ends = this.#shown = 0;
    this.#chapterKeys = this.#scene = '';
    this.#chapterScenes = -1;
    this.#ui.message.textContent = '';
    this.#ui.controls.hidden = !this.hasAttribute('controls');
    this.#ui.poster.hidden = !this.hasAttribute('poster');
  }

  #running() { return this.#show !== null && this.#page.exitCode === null; }

  #call(name, ...values) {
    if (this.#running()) this.#show['_' + name](...values);
    this.#wake();
  }

  // The timeline plays where the viewer wishes it and nothing holds it.
  #sync() {
    if (!this.#loaded) return;
    const paused = !this.#playing || this.#holds.size > 0;
    if (paused === this.#askedPaused) return;
    this.#askedPaused = paused;
    this.#call('PageSetPaused', paused ? 1 : 0);
  }

  #wishPaused() {
    this.pause();
    this.#askedPaused = true;
  }

  #askSpeed(to) {
    const from = Speeds.indexOf(this.#rate);
    const direction = Math.sign(Speeds.indexOf(to) - from);
    for (let i = from; i !== Speeds.indexOf(to); i += direction) this.#call('PageSpeed', direction);
  }

  // A seek to seconds (a number) or to what `t` takes. One is on its way at a time: a seek asked
  // meanwhile waits for it to land, and replaces any that waited before it.
  #seek(where) {
    const text = typeof where === 'number' ? where.toFixed(9) : String(where);
    if (!this.#loaded) {
      this.#startAt = text;
      return;
    }
    if (!this.#askShow(text, 0)) return;
    this.#seekTime = typeof where === 'number' ? where : null;
    if (this.#seeking) this.#wanted = text;
    else this.#askShow(text, ++this.#seeks);
    this.#seeking = true;
    this.#fire('seeking');
  }

  #askShow(where, number) {
    const show = this.#show;
    const bytes = new TextEncoder().encode(where + '\0');
    const at = show._malloc(bytes.length);
    show.HEAPU8.set(bytes, at);
    const good = show._PlayerSeek(at, number);
    show._free(at);
    this.#wake();
    return good;
  }

  #fire(type, detail) {
    this.dispatchEvent(detail === undefined ? new Event(type) : new CustomEvent(type, { detail }));
  }

  // ---- At every frame of the browser: the refresh on the screen, the events, the controls ----
  #tick = () => {
    if (!this.#running()) return;
    // The show makes the refreshes due by now: it naps until the frame.
    this.#show.frame?.();
    this.#present();
    if (this.#page.started) this.#follow();
    requestAnimationFrame(this.#tick);
  };

  #present() {
    const latched = this.#page.latched;
    if (latched === null || this.#page.latches === this.#drawn) return;
    this.#drawn = this.#page.latches;
    const pixels = new Uint8ClampedArray(this.#show.HEAPU8.buffer, latched.rgba, 256000);
    this.#frame.getContext('2d').putImageData(new ImageData(pixels, 320, 200), 0, 0);
    this.#draw();
  }

  #follow() {
    const page = this.#page;
    const info = this.#info = JSON.parse(this.#show.UTF8ToString(this.#show._PageInfo()));
    this.#followKeys(info.keys);
    // Through to the end: every seek lands at once.
    const through = page.refreshes > 0 && info.ahead >= page.refreshes;
    if (through && !this.#through) this.#fire('canplaythrough');
    this.#through = through;
    if (!this.#loaded && page.latches > 0) this.#start();
    if (this.#seeking && this.#show._PlayerLanded() === this.#seeks) this.#landed();
    if (page.ends !== this.#ends) {
      this.#ends = page.ends;
      if (this.#playing) this.#end();
    }
    const now = performance.now();
    if (!this.#seeking && !info.skipping) {
      if (info.shown !== this.#shown) {
        this.#shown = info.shown;
        this.#timePending = true;
      }
      if (info.scene !== this.#scene) {
        this.#scene = info.scene;
        this.#fire('scenechange', { scene: info.scene, refresh: info.shown });
      }
    }
    if (this.#timePending && now - this.#timeFired >= 250) {
      this.#timePending = false;
      this.#timeFired = now;
      this.#fire('timeupdate');
    }
    this.#followControls(info);
  }

  #landed() {
    if (this.#wanted !== null) {
      this.#askShow(this.#wanted, ++this.#seeks);
      this.#wanted = null;
    } else {
      this.#seeking = false;
      this.#seekTime = null;
      this.#timePending = true;
      this.#fire('seeked');
    }
  }

  // The first refresh is on the screen: the show starts as the element was asked.
  #start() {
    this.#loaded = true;
    this.#ui.poster.hidden = true;
    if (this.#rate !== 1) {
      const rate = this.#rate;
      this.#rate = 1;
      this.#askSpeed(rate);
      this.#rate = rate;
    }
    this.#layout();
    this.#drawChapters();
    this.#fire('loadeddata');
    this.#sync();
    this.#ready.started.resolve();
    // A seek asked for while the show was loading.
    if (this.#startAt !== null) this.#seek(this.#startAt);
    this.#startAt = null;
  }

  // The show has ended: it plays again with `loop`, and otherwise stays on its last refresh.
  #end() {
    if (this.hasAttribute('loop')) {
      this.#seek('r1');
      return;
    }
    this.#playing = false;
    this.#timePending = true;
    this.#sync();
    this.#fire('pause');
    this.#fire('ended');
  }

  // A live press after a seek back drops the presses of the log ahead of it.
  #followKeys(keys) {
    if (keys === this.#chapterKeys) return;
    const log = new Set(keys.split(','));
    const dropped = this.#chapterKeys !== '' &&
      this.#chapterKeys.split(',').some((key) => !log.has(key));
    this.#chapterKeys = keys;
    if (dropped && this.#page.dropKeysAhead()) this.#drawChapters();
  }

  // ---- Looks ----
  #setLook(look) {
    this.#look = look;
    this.#ui.look.value = look;
    this.#layout();
  }

  #layout() {
    fitScreen(this.#ui.stage, this.#ui.screen, this.#look);
    this.#draw();
  }

  #draw() {
    if (this.#running() && this.#drawn > 0) {
      drawScreen(this.#ui.screen, this.#frame, this.#look, this.#show);
    }
  }

  // ---- The controls ----
  // What the buttons and the hot keys do alike, by the hot keys' names.
  #moves = {
    TogglePause: () => (this.#playing ? this.pause() : this.play().catch(() => {})),
    StepForward: () => this.step(1),
    StepBack: () => this.step(-1),
    PreviousScene: () => this.#call('PageScene', -1),
    NextScene: () => this.#call('PageScene', 1),
    ToggleFullscreen: () => this.#toggleFull(),
  };

  #wire() {
    const ui = this.#ui;
    const moves = this.#moves;
    const click = (id, action) => ui[id].addEventListener('click', action);
    click('play', moves.TogglePause);
    click('big', moves.TogglePause);
    click('previous', moves.PreviousScene);
    click('next', moves.NextScene);
    click('back', moves.StepBack);
    click('forward', moves.StepForward);
    click('full', moves.ToggleFullscreen);
    ui.speed.addEventListener('change', () => { this.playbackRate = +ui.speed.value; });
    ui.look.addEventListener('change', () => this.#setLook(ui.look.value));
    ui.scrubber.addEventListener('input', () => this.#seek('r' + ui.scrubber.value));
    this.addEventListener('keydown', (event) => this.#key(event));
    this.addEventListener('pointermove', () => this.#wake());
    this.addEventListener('focusin', () => this.#wake());
    // A click or a tap focuses the player without scrolling the page; on the picture it plays the
    // show that has not played yet, and is otherwise the space bar, as on the site page.
    ui.stage.addEventListener('pointerdown', (event) => {
      this.focus({ preventScroll: true });
      this.#wake();
      const target = event.composedPath()[0];
      if (!event.isPrimary || (target !== ui.stage && target !== ui.screen &&
        target !== ui.poster)) return;
      if (!this.#played) this.play().catch(() => {});
      else if (this.#running()) this.#page.keys.push(32);
    });
  }

  #key(event) {
    this.#wake();
    if (browserKeys.has(event.key) || event.metaKey || event.key === 'Tab') return;
    const hot = this.#hotKey(event);
    if (hot) {
      hot();
      event.preventDefault();
      return;
    }
    const target = event.composedPath()[0];
    if (target !== this && target.matches('button, select, input') &&
      controlKeys.has(event.key)) {
      return;
    }
    const codes = keyCodes(event);
    if (codes.length === 0) return;
    if (this.#running()) this.#page.keys.push(...codes);
    if (!event.ctrlKey && !event.altKey) event.preventDefault();
  }

  // The site page's hot keys, which never reach the show, and its key panel: the program's table
  // of them, which the player has once its show has started.
  #takeHotKeys(table) {
    const ui = this.#ui;
    const panel = (shown) => () => {
      shown.hidden = !shown.hidden;
      if (this.#info) this.#followControls(this.#info);
    };
    const hot = hotKeys(table, {
      ...this.#moves,
      ShowKeys: panel(ui.help),
      ShowInfo: panel(ui.info),
      Slower: () => { this.playbackRate = Math.max(this.#rate / 2, 0.25); },
      Faster: () => { this.playbackRate = Math.min(this.#rate * 2, 4); },
      SeekBack: () => this.#call('PageSeekBy', -1),
      SeekForward: () => this.#call('PageSeekBy', 1),
    });
    this.#hotKey = hot.find;
    drawList(ui.help, hot.help);
  }

  // Full screen through the Fullscreen API; where a browser has none (an iPhone's), the player
  // fills the window instead.
  #toggleFull() {
    const stage = this.#ui.stage;
    if (!document.fullscreenEnabled) stage.classList.toggle('full');
    else if (document.fullscreenElement === this) document.exitFullscreen();
    else this.requestFullscreen().catch(() => stage.classList.add('full'));
  }

  // The controls hide while the show plays, and come back on a pointer's movement or a focus.
  #wake() {
    const stage = this.#ui.stage;
    stage.classList.remove('idle');
    clearTimeout(this.#idleTimer);
    this.#idleTimer = setTimeout(() => {
      if (this.#playing && !this.ended) stage.classList.add('idle');
    }, 2500);
  }

  #followControls(info) {
    const ui = this.#ui;
    const action = this.ended ? 'Replay' : this.#playing ? 'Pause' : 'Play';
    if (ui.play.getAttribute('aria-label') !== action) {
      const path = { Replay: ReplayPath, Pause: PausePath, Play: PlayPath }[action];
      for (const button of [ui.play, ui.big]) {
        button.setAttribute('aria-label', action);
        button.querySelector('path').setAttribute('d', path);
      }
    }
    ui.big.hidden = this.#playing || (this.#played && !this.ended) || this.#page.exitCode !== null;
    if (ui.controls.hidden) return;
    if (this.#chapterScenes !== this.#page.scenes.length) this.#drawChapters();
    ui.scrubber.max = this.#page.refreshes;
    if (!this.#seeking && !info.skipping) ui.scrubber.value = info.shown;
    const time = seconds(info.shown).toFixed(2) + ' s';
    ui.scrubber.setAttribute('aria-valuetext', `refresh ${info.shown}, ${time}, ${info.scene}`);
    const clock = time + ' · r' + info.shown;
    if (ui.clock.textContent !== clock) ui.clock.textContent = clock;
    const index = this.#page.chapters.findIndex((scene) => info.shown <= scene.last);
    ui.chapters.childNodes.forEach((mark, i) => mark.classList.toggle('now', i === index));
    if (+ui.speed.value !== this.#rate) ui.speed.value = String(this.#rate);
    if (!ui.info.hidden) this.#drawInfo(info, time);
  }

  #drawChapters() {
    this.#chapterScenes = this.#page.scenes.length;
    drawChapters(this.#ui.chapters, this.#page);
  }

  #drawInfo(info, time) {
    drawInfo(this.#ui.rows, info, time, this.#page.refreshes);
    const latched = this.#page.latched;
    if (latched !== null) {
      drawPalette(this.#ui.palette, this.#show.HEAPU8.subarray(latched.dac, latched.dac + 768));
    }
  }
}

customElements.define('bowaluret-player', BowaluretPlayer);
export default BowaluretPlayer;
