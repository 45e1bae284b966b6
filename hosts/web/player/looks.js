// The looks, as on the site page and in the window (the page's build writes this file into its
// script without the word export). 320 × 200 on a VGA monitor fills a 4:3 screen, each pixel 1.2
// times as tall as wide. Sharp: the screen canvas holds the frame at whole multiples, nearest
// neighbour, at least as large as the box in device pixels, and the browser scales that smoothly
// into the box. Nearest and smooth: the browser scales the frame itself, pixelated or smoothly.
// Integer and crt fill every device pixel of the box: integer with whole blocks of the frame on
// black where the program's scaler puts them, crt with the program's own picture of the scan
// lines.

// The screen as the largest 4:3 box in the stage, and its backing for the look.
export function fitScreen(stage, screen, look) {
  const area = stage.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(4, Math.floor(Math.min(area.width, area.height * 4 / 3) * ratio));
  const height = Math.round(width * 3 / 4);
  screen.style.width = width / ratio + 'px';
  screen.style.height = height / ratio + 'px';
  screen.style.imageRendering = look === 'nearest' ? 'pixelated' : 'auto';
  const backing = {
    sharp: [320 * Math.ceil(width / 320), 200 * Math.ceil(height / 200)],
    nearest: [320, 200], smooth: [320, 200], integer: [width, height], crt: [width, height],
  }[look];
  // A canvas given its size anew is cleared and made again, even at the size it had.
  if (screen.width !== backing[0] || screen.height !== backing[1]) {
    [screen.width, screen.height] = backing;
  }
}

// The refresh in `frame` (320 × 200), or as the program's instance `show` draws it, on the screen.
export function drawScreen(screen, frame, look, show) {
  const context = screen.getContext('2d');
  const [width, height] = [screen.width, screen.height];
  if (look === 'crt') {
    const at = show._PageDrawCrt(width, height);
    const pixels = new Uint8ClampedArray(show.HEAPU8.subarray(at, at + width * height * 4));
    context.putImageData(new ImageData(pixels, width, height), 0, 0);
    return;
  }
  let place = [0, 0, width, height];
  if (look === 'integer') {
    place = Array.from(new Int32Array(show.HEAPU8.buffer, show._PageIntegerFit(width, height), 4));
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
  }
  context.imageSmoothingEnabled = false;
  context.drawImage(frame, ...place);
}
