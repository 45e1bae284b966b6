// The program's second instance on the web page, which the build writes into the page's script
// (hosts/web/page.js): in a worker of its own, so that its work never takes a moment of the
// show's, with the show's seed, key log and heap, started at r1. Its start gives the chapters of
// that key log (the outline of the show that the program runs for a start at t), and it seeks to
// the refresh under the pointer for the scrubber's preview, which it hands back at half size. A
// press that changes the key log starts a new one.

// The worker's own script: the program's host sees it as `bowaluret`, as the page's program sees
// the page, and it takes the compiled wasm of the page's program.
function previewInstance() {
  let asked = false;
  let shown = 0;
  let picture = null;
  const reply = () => {
    asked = false;
    postMessage({ number: shown, picture });
  };
  // Each pixel of the half-size picture the mean of the four it stands for.
  function halve(rgba) {
    const from = HEAPU8.subarray(rgba, rgba + 256000);
    const half = new Uint8ClampedArray(160 * 100 * 4);
    for (let y = 0; y < 100; ++y) {
      for (let x = 0; x < 640; ++x) {
        const at = y * 2560 + (x >> 2) * 8 + (x & 3);
        const sum = from[at] + from[at + 4] + from[at + 1280] + from[at + 1284];
        half[y * 640 + x] = (sum + 2) >> 2;
      }
    }
    return half;
  }
  self.bowaluret = {
    keys: [], hashes: [], chapters: [], scenes: [], errors: [],
    open() {}, end() {}, sceneEnded() {},
    start: (refreshes) => postMessage({ chapters: bowaluret.chapters, refreshes }),
    show(number, rgba) {
      shown = number;
      picture = halve(rgba);
      if (asked) reply();
    },
  };
  self.onmessage = ({ data }) => {
    if (data.script) {
      self.Module = {
        arguments: data.args, print() {}, printErr() {},
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(data.wasm, imports).then((instance) => done(instance));
          return {};
        },
      };
      importScripts(data.script);
    } else if (data.number === shown) {
      reply();
    } else {
      asked = true;
      Module._PageSeekTo(data.number);
    }
  };
}

// The page's side of the instance for `page` (its seed, wasm and build): `start(keys)` starts
// one for the key log `keys`, `ask(refresh)` asks for a preview. The instance's chapters go to
// chapters(outline, refreshes), its pictures to picture(number, rgba); one preview is asked at a
// time, the newest position once the last has come.
function previewOf(page, chapters, picture) {
  const script = URL.createObjectURL(new Blob(['(' + previewInstance + ')()'],
    { type: 'text/javascript' }));
  const preview = { worker: null, keys: null, ready: false, asked: false, wanted: 0, sent: 0 };
  preview.start = (keys) => {
    if (preview.worker) preview.worker.terminate();
    const worker = preview.worker = new Worker(script);
    Object.assign(preview, { keys, ready: false, asked: false });
    const args = ['--seed=' + page.seed, '--t=r1'];
    if (keys) args.push('--keys=' + keys);
    const heap = new URLSearchParams(location.search).get('heap');
    if (heap !== null) args.push('--heap=' + heap);
    worker.onmessage = ({ data }) => {
      if (worker !== preview.worker) return;
      if (data.chapters) chapters(data.chapters, data.refreshes);
      else picture(data.number, data.picture);
      preview.ready = true;
      preview.asked = false;
      if (preview.wanted !== preview.sent) preview.ask(preview.wanted);
    };
    worker.postMessage({ wasm: page.wasm, args,
      script: new URL('index.js?build=' + page.build, location.href).href });
  };
  preview.ask = (refresh) => {
    preview.wanted = refresh;
    if (!preview.ready || preview.asked) return;
    preview.asked = true;
    preview.sent = refresh;
    preview.worker.postMessage({ number: refresh });
  };
  return preview;
}
