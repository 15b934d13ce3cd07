// The page around the game: the checks before anything downloads, the loading bar, the address's
// query as the game's command line, the data folder's copies into IndexedDB, the sound's start on
// the first touch, and the service worker that keeps the game for offline play.
'use strict';

const front = document.getElementById('front');
const fill = document.getElementById('fill');
const statusLine = document.getElementById('status');
const problem = document.getElementById('problem');
const notice = document.getElementById('notice');
const canvas = document.getElementById('canvas');

function showProblem(text) {
  problem.textContent = text;
  problem.style.display = 'block';
  document.getElementById('bar').style.display = 'none';
  statusLine.textContent = '';
}

function showNotice(text) {
  notice.textContent = text;
  notice.style.display = text ? 'block' : 'none';
}

// What the browser lacks, or '' when it can run the game.
function missingFeature() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
    return 'This browser cannot run WebAssembly, which Stompville needs. Please open it in a current ' +
           'Chrome, Firefox, Safari or Edge (on a phone too), with WebAssembly allowed.';
  let gl = null;
  try { gl = document.createElement('canvas').getContext('webgl2'); } catch (e) { gl = null; }
  if (!gl)
    return 'This browser or device gives no WebGL 2, which Stompville draws with. Please use a current ' +
           'browser, and check that hardware acceleration (or WebGL) is switched on in its settings.';
  return '';
}

// ?autoplay=1&level=N&mode=M&seed=S, ?frames=N, ?bench=N and ?hints=1 as the game's command line.
function commandLine(query) {
  const args = [];
  const number = (name) => { const v = query.get(name); return v !== null && /^[0-9]+$/.test(v) ? v : null; };
  if (query.get('autoplay') === '1') args.push('--autoplay');
  if (number('level')) args.push('--level', number('level'));
  const mode = query.get('mode');
  if (mode && /^[a-z0-9]+$/.test(mode)) args.push('--mode', mode);
  if (number('seed')) args.push('--seed', number('seed'));
  if (number('bench')) args.push('--bench-frames', number('bench'));
  if (number('frames')) args.push('--frames', number('frames'));
  if (query.get('hints') === '1') args.push('--player-hints');
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(canvas.clientWidth * ratio)), h = Math.max(1, Math.round(canvas.clientHeight * ratio));
  args.push('--window', w + 'x' + h);
  return args;
}

// The data folder's copy into IndexedDB after each save: one at a time, and one more when a save
// came while a copy ran. A refusal (a full or forbidden storage) is shown until a copy succeeds.
let flushing = false, flushAgain = false;
// What the storage did, for the page's test and for anyone looking in the console.
window.stompStorage = { stored: 0, refused: 0, busy: false };
function flushData() {
  if (flushing) { flushAgain = true; return; }
  flushing = true;
  window.stompStorage.busy = true;
  Module.FS.syncfs(false, (err) => {
    flushing = false;
    window.stompStorage.busy = flushAgain;
    if (err) window.stompStorage.refused++; else window.stompStorage.stored++;
    if (err) {
      console.error('Saving to the browser storage failed:', err);
      showNotice('Your progress could not be stored in this browser (its storage is full or not allowed). ' +
                 'Free some space or allow storage for this site; the game keeps trying at each save.');
    } else {
      showNotice('');
    }
    Module._stomp_web_flushed(err ? 0 : 1);
    if (flushAgain) { flushAgain = false; flushData(); }
  });
}

// Browsers start sound only after the player touched the page.
function startSoundOnFirstTouch() {
  const resume = () => {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume().catch(() => {});
  };
  // A touch counts as the player's go-ahead when the finger lifts (touchend, pointerup), not before.
  for (const kind of ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'keydown'])
    window.addEventListener(kind, resume, {capture: true, passive: true});
}

function start() {
  const missing = missingFeature();
  if (missing) { showProblem(missing); return; }
  const query = new URLSearchParams(location.search);
  const autoplay = query.get('autoplay') === '1';
  window.Module = {
    canvas,
    arguments: commandLine(query),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    stompFlushData: flushData,
    stompStorageProblem: (what, err) => {
      console.error('Browser storage', what, 'failed:', err);
      showNotice('The saved progress could not be read from this browser\'s storage; a new game starts.');
    },
    stompAutoplayDone: () => { statusLine.textContent = 'The autopilot has finished: its result is in the console.'; },
    setStatus: (text) => {
      const m = text.match(/\(([\d.]+)\/([\d.]+)\)/);
      if (m) fill.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))).toFixed(1) + '%';
      if (text) statusLine.textContent = text.replace(/\(.*\)/, '').trim() || 'Loading…';
    },
    monitorRunDependencies: (left) => { if (left === 0) fill.style.width = '100%'; },
    onRuntimeInitialized: () => {
      if (autoplay) { statusLine.textContent = 'The autopilot is playing; its result goes to the console.'; return; }
      front.style.display = 'none';
      canvas.focus();
    },
    onAbort: (what) => showProblem('The game stopped: ' + what),
  };
  window.addEventListener('error', (e) => { if (!front.style.display) statusLine.textContent = String(e.message || e); });
  startSoundOnFirstTouch();
  // A phone hides the page before it closes the tab or stops the browser: save then.
  const saveNow = () => { if (Module._stomp_web_save && Module.calledRun) Module._stomp_web_save(); };
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') saveNow(); });
  window.addEventListener('pagehide', saveNow);
  offlineCopy().then(() => {
    const script = document.createElement('script');
    script.src = 'stompville.js';
    script.onerror = () => showProblem('The game could not be downloaded. Check the connection and reload the page.');
    document.body.appendChild(script);
  });
}

// The service worker keeps the game for offline play. On a first visit the game's files are
// downloaded through it once it controls the page (its install keeps only the page's own small
// files, so that is a moment), and it keeps them as they arrive; the game starts after at most
// 3 s either way, and without the worker where the browser has none (plain http, file://).
function offlineCopy() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return Promise.resolve();
  const controlled = new Promise((done) => {
    if (navigator.serviceWorker.controller) { done(); return; }
    navigator.serviceWorker.addEventListener('controllerchange', () => done(), {once: true});
    setTimeout(done, 3000);
  });
  return navigator.serviceWorker.register('sw.js')
    .then(() => controlled, (err) => { console.warn('No offline copy:', err); });
}

if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
start();
