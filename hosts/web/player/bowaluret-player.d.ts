// The types of <bowaluret-player>: the show in any page, with HTMLMediaElement's names.

/** What a `scenechange` event tells: the scene now on the screen and its first refresh shown. */
export interface SceneChange {
  /** title, reveal, slide, fade, ripple, curtain, erosion, wipes or finale */
  scene: string;
  refresh: number;
}

export interface BowaluretPlayerEventMap extends HTMLElementEventMap {
  loadeddata: Event;
  play: Event;
  pause: Event;
  seeking: Event;
  seeked: Event;
  /** the show has run through to its end with this key log: every seek lands at once */
  canplaythrough: Event;
  /** at most 4 a second */
  timeupdate: Event;
  ratechange: Event;
  ended: Event;
  scenechange: CustomEvent<SceneChange>;
  /** the show could not start (a bad attribute) or stopped; detail.message says why */
  error: CustomEvent<{ message: string }>;
}

/**
 * The show, exactly: the same seed and key log give the same refreshes here as in the site page
 * and in the program. Attributes: seed, keys, t (seconds, rN or a scene's name), look (sharp,
 * nearest, smooth, integer, crt), speed (0.25 to 4), autoplay, loop, controls, poster.
 */
export default class BowaluretPlayer extends HTMLElement {
  /** Plays; the promise settles once the show is loaded, rejected when it cannot start. */
  play(): Promise<void>;
  pause(): void;
  /** Seconds since the show's start; setting it seeks exactly to the refresh of that time. */
  currentTime: number;
  /** In seconds; NaN until the show is loaded. */
  readonly duration: number;
  readonly paused: boolean;
  readonly ended: boolean;
  readonly seeking: boolean;
  /** Where seeks land at once: from the start to as far as the show has run with this key log. */
  readonly buffered: TimeRanges;
  /** 0.25, 0.5, 1, 2 or 4; another value from 0.25 to 4 takes the nearest of them. */
  playbackRate: number;
  /** The refresh on the screen, from 1 (0 until the show is loaded). */
  readonly refresh: number;
  /** The name of its scene. */
  readonly scene: string;
  /** The refresh's hash, as `bowaluret --hashes` writes it. */
  readonly hash: string;
  /** n refreshes on (back where n is below 0), then paused. */
  step(n?: number): void;
  /** The key log as --keys and the keys attribute read it; setting it starts the show anew. */
  keys: string;
  /** The seed of the show; setting it starts the show anew. */
  seed: string;
  /** An address of the show's own page that opens on this very refresh. */
  readonly link: string;

  addEventListener<K extends keyof BowaluretPlayerEventMap>(type: K,
    listener: (this: BowaluretPlayer, event: BowaluretPlayerEventMap[K]) => unknown,
    options?: boolean | AddEventListenerOptions): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject,
    options?: boolean | AddEventListenerOptions): void;
  removeEventListener<K extends keyof BowaluretPlayerEventMap>(type: K,
    listener: (this: BowaluretPlayer, event: BowaluretPlayerEventMap[K]) => unknown,
    options?: boolean | EventListenerOptions): void;
  removeEventListener(type: string, listener: EventListenerOrEventListenerObject,
    options?: boolean | EventListenerOptions): void;
}

declare global {
  interface HTMLElementTagNameMap {
    'bowaluret-player': BowaluretPlayer;
  }
}
