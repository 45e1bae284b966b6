// The keys as the site page and the player take them (the page's build writes this file into its
// script without the word export): the codes that the show gets for a key, the keys that work a
// focused control, and the hot keys of the program's table.

// The codes the PC keyboard gives: the ASCII code where the key has one, otherwise 0 and then the
// scan code; a character beyond ASCII gives the scan code of its key on the main block.
const named = { Enter: 13, Escape: 27, Backspace: 8 };
const scanCodes = {
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79, ArrowDown: 80,
  PageDown: 81, Insert: 82, Delete: 83,
};
const blockCodes = {};
for (const [first, names] of [
  [2, 'Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0 Minus Equal'],
  [16, 'KeyQ KeyW KeyE KeyR KeyT KeyY KeyU KeyI KeyO KeyP BracketLeft BracketRight'],
  [30, 'KeyA KeyS KeyD KeyF KeyG KeyH KeyJ KeyK KeyL Semicolon Quote Backquote'],
  [43, 'Backslash KeyZ KeyX KeyC KeyV KeyB KeyN KeyM Comma Period Slash'],
  [86, 'IntlBackslash'],
]) {
  names.split(' ').forEach((name, i) => { blockCodes[name] = first + i; });
}
export function keyCodes(event) {
  const key = event.key;
  // Ctrl+Break
  if (event.ctrlKey && (key === 'Pause' || key === 'Cancel')) return [0, 0];
  if (key in named) return [named[key]];
  if (key in scanCodes) return [0, scanCodes[key]];
  // Modifiers, dead keys and the like give nothing.
  if ([...key].length !== 1) return [];
  const c = key.codePointAt(0);
  // Ctrl+C gives 3.
  if (event.ctrlKey && /^[a-z]$/i.test(key)) return [c & 31];
  if (c < 128) return [c];
  return event.code in blockCodes ? [0, blockCodes[event.code]] : [];
}
// The keys that work a focused control stay its own; Tab only ever moves the focus.
export const controlKeys = new Set([' ', 'Enter', 'ArrowLeft', 'ArrowRight', 'ArrowUp',
  'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

// The browser keeps F11 and F12 (and shortcuts with the Meta key).
export const browserKeys = new Set(['F11', 'F12']);
// The hot keys of the program's table (PageHotKeys, as JSON) whose actions `actions` has, by the
// actions' names, less the keys the browser keeps: `find` gives a press's action, or undefined,
// and `help` the key panel's rows, [keys, what they do], the show's other keys last. A press goes
// by its name in the table: with Alt or Ctrl, Alt first, the name has it; with Shift, a key that
// the table has not with Shift is the key alone (Shift+F5 pauses).
export function hotKeys(table, actions) {
  const bound = new Map();
  const help = [];
  for (const line of table.lines) {
    const keys = line.keys.filter((key) => key.action in actions && !browserKeys.has(key.key));
    for (const key of keys) bound.set(key.key, actions[key.action]);
    if (keys.length > 0) help.push([keys.map((key) => key.key).join(', '), line.help]);
  }
  help.push(table.others);
  const find = (event) => {
    const held = event.altKey ? 'Alt+' : event.ctrlKey ? 'Ctrl+' : event.shiftKey ? 'Shift+' : '';
    return bound.get(held + event.key) || (held === 'Shift+' ? bound.get(event.key) : undefined);
  };
  return { find, help };
}
