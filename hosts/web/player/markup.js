// The player's shadow tree: its style, the screen, the poster, the panels of the site page's F1
// and F2 (F1's list is the program's table of hot keys), and the site page's controls; and what
// the panels and the scrubber show.
import { Looks, Speeds } from './program.js';

const button = (id, label, path) => `<button id="${id}" type="button" aria-label="${label}">` +
  `<svg viewBox="0 0 16 16" aria-hidden="true"><path d="${path}"/></svg></button>`;
export const PlayPath = 'M4 2l10 6-10 6z';
export const PausePath = 'M3 2h4v12H3zM9 2h4v12H9z';
export const ReplayPath = 'M8 2a6 6 0 1 1-6 6h2a4 4 0 1 0 4-4v3L3.5 3.5 8 0z';
const options = (values, names, chosen) => values.map((value, i) =>
  `<option value="${value}"${value === chosen ? ' selected' : ''}>${names[i]}</option>`).join('');
export const template = document.createElement('template');
template.innerHTML = `<style>
:host { display: block; position: relative; aspect-ratio: 4 / 3; background: #000;
  color: #e8e8e8; font: 14px/1.4 system-ui, sans-serif; overflow: hidden;
  container-type: inline-size; outline: none; }
:host([hidden]) { display: none; }
:host(:focus-visible) #stage { outline: 2px solid #f0c060; outline-offset: -2px; }
:host(:fullscreen) { aspect-ratio: auto; }
#stage { position: absolute; inset: 0; display: flex; align-items: center; justify-content: center;
  background: #000; user-select: none; -webkit-user-select: none; touch-action: manipulation; }
#stage.full { position: fixed; z-index: 2147483647; }
#screen { display: block; }
#poster { position: absolute; inset: 0; width: 100%; height: 100%; object-fit: contain; }
#big { position: absolute; width: 64px; height: 64px; border-radius: 50%; padding: 0;
  background: rgba(20, 20, 20, 0.8); }
#big svg { width: 28px; height: 28px; }
#message { position: absolute; left: 8px; right: 8px; top: 8px; margin: 0; text-align: center; }
#controls { position: absolute; left: 0; right: 0; bottom: 0; padding: 24px 8px 6px;
  background: linear-gradient(rgba(0, 0, 0, 0), rgba(0, 0, 0, 0.85) 45%);
  transition: opacity 0.3s; }
#stage.idle #controls { opacity: 0; pointer-events: none; }
#stage.idle { cursor: none; }
#chapters { position: relative; height: 6px; margin: 0 9px; }
#chapters span { position: absolute; top: 0; bottom: 0; background: #4a4a60;
  border-right: 2px solid #000; box-sizing: border-box; }
#chapters span:nth-child(even) { background: #606078; }
#chapters span.now { background: #d9a740; }
#scrubber { display: block; width: 100%; margin: 2px 0 4px; accent-color: #d9a740; }
#bar { display: flex; align-items: center; gap: 4px; }
.gap { flex: 1; }
button, select { height: 32px; min-width: 36px; padding: 0 6px; color: #e8e8e8; font: inherit;
  background: rgba(40, 40, 40, 0.9); border: 1px solid #555; border-radius: 6px; cursor: pointer; }
button svg { width: 16px; height: 16px; vertical-align: middle; fill: currentColor; }
:focus-visible { outline: 2px solid #f0c060; outline-offset: 1px; }
#clock { font-variant-numeric: tabular-nums; white-space: nowrap; }
.panel { position: absolute; top: 8px; left: 8px; margin: 0; padding: 6px 10px; font-size: 13px;
  background: rgba(0, 0, 0, 0.8); border: 1px solid #444; border-radius: 6px; }
.panel dt { float: left; clear: left; width: 5.5em; color: #aaa; }
.panel dd { margin: 0 0 0 5.5em; overflow-wrap: anywhere; max-width: 36ch; }
#rows { margin: 0; }
#palette { display: block; width: 256px; height: 10px; margin-top: 4px;
  image-rendering: pixelated; }
[hidden] { display: none !important; }
@container (max-width: 440px) {
  #clock, #look { display: none; }
  button, select { height: 28px; min-width: 28px; padding: 0 3px; }
  #controls { padding: 16px 4px 4px; }
}
@container (max-width: 300px) { #back, #forward { display: none; } }
</style>
<div id="stage">
<canvas id="screen" width="320" height="200" role="img" aria-label="The show"></canvas>
<img id="poster" alt="" hidden>
${button('big', 'Play', PlayPath)}
<p id="message" role="status"></p>
<div id="info" class="panel" hidden><dl id="rows"></dl>
<canvas id="palette" width="256" height="1" role="img" aria-label="The 256 colours of the palette">
</canvas></div>
<dl id="help" class="panel" hidden></dl>
<div id="controls" hidden>
<div id="chapters"></div>
<input id="scrubber" type="range" min="1" max="1" value="1" step="1"
aria-label="Position in the show">
<div id="bar">
${button('play', 'Play', PlayPath)}
${button('previous', 'Previous scene', 'M2 2h2v12H2zM14 2v12L5 8z')}
${button('back', 'One refresh back', 'M11 3v10L4 8zM12 3h2v10h-2z')}
${button('forward', 'One refresh on', 'M5 3v10l7-5zM2 3h2v10H2z')}
${button('next', 'Next scene', 'M12 2h2v12h-2zM2 2v12l9-6z')}
<span id="clock"></span>
<span class="gap"></span>
<select id="speed" aria-label="Speed">${options(Speeds, ['¼×', '½×', '1×', '2×', '4×'], 1)}</select>
<select id="look" aria-label="Look">${options(Looks, ['Sharp', 'Nearest', 'Smooth', 'Integer',
  'CRT'], 'sharp')}</select>
${button('full', 'Full screen',
  'M2 2h5v2H4v3H2zM9 2h5v5h-2V4H9zM2 9h2v3h3v2H2zM12 9h2v5H9v-2h3z')}
</div>
</div>
</div>`;

// The scenes as chapters of the scrubber.
export function drawChapters(chapters, page) {
  chapters.textContent = '';
  const length = Math.max(1, page.refreshes - 1);
  for (const scene of page.chapters) {
    const mark = chapters.appendChild(document.createElement('span'));
    mark.style.left = (scene.first - 1) / length * 100 + '%';
    mark.style.width = (scene.last - scene.first + 1) / length * 100 + '%';
    mark.title = scene.brief;
  }
}

// What the window's info overlay shows, as the list of the F2 panel.
export function drawInfo(list, info, time, refreshes) {
  const rows = [['scene', info.scene], ['refresh', info.shown + ' of ' + refreshes],
    ['time', time], ['speed', info.speed + '×' + (info.paused ? ', paused' : '')],
    ['seed', info.seed], ['keys', info.keys || 'none']];
  const text = rows.join();
  if (list.dataset.text === text) return;
  list.dataset.text = text;
  drawList(list, rows);
}

// Rows of [term, what it is] as the terms and descriptions of a list.
export function drawList(list, rows) {
  list.textContent = '';
  for (const [term, description] of rows) {
    list.appendChild(document.createElement('dt')).textContent = term;
    list.appendChild(document.createElement('dd')).textContent = description;
  }
}

// The 256 entries of a DAC (6-bit components) as a strip of colours, as the VGA shows them.
export function drawPalette(canvas, dac) {
  const context = canvas.getContext('2d');
  const strip = context.createImageData(256, 1);
  for (let i = 0; i < 1024; ++i) {
    strip.data[i] = i % 4 === 3 ? 255 : (dac[(i >> 2) * 3 + i % 4] * 255 + 31) / 63 | 0;
  }
  context.putImageData(strip, 0, 0);
}
