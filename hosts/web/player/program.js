// The program behind each player: its instances, the times of its refreshes, and what its host
// sees of the element.
import createShow from './bowaluret-show.js';

export const Speeds = [0.25, 0.5, 1, 2, 4];
export const Looks = ['sharp', 'nearest', 'smooth', 'integer', 'crt'];
// Refresh k is shown k periods of 1796/125875 s after the show starts. Its time in seconds as the
// command line writes it (nanoseconds rounded up), which reads back as that very refresh.
export const seconds = (refresh) => Math.floor((refresh * 14368000000 + 1006) / 1007) / 1e9;

// The program, fetched and compiled once for every player on the page, when the first needs it.
const wasm = new URL('bowaluret-show.wasm', import.meta.url);
let compiled = null;
function compile() {
  compiled ??= WebAssembly.compileStreaming(fetch(wasm)).catch(() =>
    fetch(wasm).then((response) => response.arrayBuffer()).then((bytes) =>
      WebAssembly.compile(bytes)));
  return compiled;
}

// The program's table of hot keys (PageHotKeys), the same in every instance: read from the first.
let hotKeyTable = null;
export const hotKeysOf = (show) =>
  (hotKeyTable ??= JSON.parse(show.UTF8ToString(show._PageHotKeys())));

// What a show's host (hosts/web_host.cpp, app/web_main.cpp) sees of its element: the program's
// instance knows it as `bowaluret`, as the site page's program knows the page.
export function hostPage() {
  const page = {
    keys: [], chapters: [], scenes: [], errors: [], refreshes: 0, seed: '', hash: '', latched: null,
    keepHashes: true,
    latches: 0,
    started: false, ended: false, ends: 0, exitCode: null,
    // Only the hash of the refresh last put on the screen is kept.
    hashes: new Proxy([], {
      set(lines, at, line) {
        page.hash = line.split('\t')[1];
        return true;
      },
    }),
    show(number, rgba, dac) {
      page.latched = { number, rgba, dac };
      page.latches += 1;
      queueMicrotask(page.onShow);
    },
    open() {
      page.ended = false;
      page.scenes = [];
    },
    end() {
      page.ended = true;
      page.ends += 1;
    },
    // The chapters after a scene that ended move with its end.
    sceneEnded(index, name, first, last) {
      page.scenes[index] = { name, first, last };
      const shift = last - page.chapters[index].last;
      Object.assign(page.chapters[index], { first, last });
      for (const chapter of page.chapters.slice(index + 1)) {
        chapter.first += shift;
        chapter.last += shift;
      }
      page.refreshes += shift;
    },
    // After a live press has dropped the presses ahead of it, the scenes after the one playing
    // take their lengths without keys; false while no scene plays.
    dropKeysAhead() {
      const playing = page.chapters[page.scenes.length];
      if (!playing) return false;
      const after = page.refreshes - page.chapters.at(-1).last;
      let last = playing.last;
      for (const chapter of page.chapters.slice(page.scenes.length + 1)) {
        chapter.first = last + 1;
        chapter.last = last += chapter.keylessLength;
      }
      page.refreshes = last + after;
      return true;
    },
    start(refreshes, seed) {
      page.refreshes = refreshes;
      page.seed = seed;
      page.started = true;
    },
  };
  return page;
}

// An instance of the program for `page` with these arguments (as the site page's address gives
// them, "--seed=7"): a promise of it once it runs. `stop` hears the exit code of a show that
// stops (a bad argument), and the page's errors gather what the program says of it.
export function startShow(page, args, stop) {
  return createShow({
    page, arguments: args, print() {}, printErr: (text) => page.errors.push(text),
    onExit: stop, onAbort: () => stop(1),
    instantiateWasm(imports, done) {
      compile().then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => done(instance, module))).catch((error) => {
        page.errors.push(String(error));
        stop(1);
      });
      return {};
    },
  });
}
