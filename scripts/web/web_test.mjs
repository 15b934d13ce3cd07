// The browser build in Debian's chromium, headless with its software WebGL, driven over the
// DevTools protocol (scripts/web/cdp.mjs). Usage: node web_test.mjs WEB_FOLDER OUT_FOLDER [--shots DIR] [--bench N]
//   the page draws its first frame within 5 s of being asked for;
//   level 1 shows the monster, the city and the HUD (each hidden in turn changes its part of the
//     picture, as the desktop look test checks);
//   a touch drag turns the monster, and the browser's sound, held until then, starts with it; a
//     second finger taps the rage button while the first one steers; the
//     canvas follows a rotation to portrait and back;
//   the autopilot wins level 1 in the page and prints its JSON line to the console;
//   after a reload the saved rads are the same (IndexedDB); a storage that refuses a save is shown
//     on the page (and logged) until a save goes through;
//   with the server gone, a second visit still starts (the service worker's copy);
//   a browser without WebGL 2 gets the page's message and downloads no game.
// --shots DIR also writes the README's portrait and landscape pictures; --bench N prints the frame
// times of N frames of level 14 at 1280x720. Exit 0 when every check passed.
import fs from 'node:fs';
import path from 'node:path';
import { Browser, serve, sleep } from './cdp.mjs';

const [webDir, outDir] = process.argv.slice(2);
const option = (name) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : null; };
if (!webDir || !outDir) { console.error('usage: web_test.mjs WEB_FOLDER OUT_FOLDER [--shots DIR] [--bench N]'); process.exit(2); }
fs.mkdirSync(outDir, { recursive: true });

const W = 1280, H = 720;
let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) { ++passed; console.log(`ok   ${what}${detail ? ' (' + detail + ')' : ''}`); }
  else { ++failed; console.log(`FAIL ${what}${detail ? ': ' + detail : ''}`); }
}

// The share of pixels in the box that differ clearly between two pictures of the same size.
function changedShare(a, b, [x0, y0, x1, y1]) {
  let changed = 0, all = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) {
      const i = (y * a.width + x) * 4;
      const d = Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]);
      if (d > 24) ++changed;
      ++all;
    }
  return all ? changed / all : 0;
}

const kLevelScene = /Scene "Level[^"]*" shown/;
const kAnyScene = /Scene "[^"]*" shown/;

async function hideAndShoot(page, parts, file) {
  await page.evaluate(`Module._stomp_web_hide(${parts})`);
  await sleep(400);
  const shot = await page.screenshot(file);
  await page.evaluate('Module._stomp_web_hide(0)');
  await sleep(300);
  return shot;
}

async function heading(page) { return page.evaluate('Module._stomp_web_heading()'); }
function turned(a, b) { let d = Math.abs(a - b) % 360; return d > 180 ? 360 - d : d; }

async function drag(page, x0, y, x1, steps = 12) {
  await page.touch('touchStart', [[x0, y]]);
  for (let i = 1; i <= steps; ++i) { await page.touch('touchMove', [[x0 + ((x1 - x0) * i) / steps, y]]); await sleep(30); }
  await page.touch('touchEnd', []);
}

const server = await serve(webDir);
let server2 = null;   // the one after the offline check
const browser = await Browser.launch({ width: W, height: H });
try {
  const page = await browser.newPage();
  await page.viewport(W, H);
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  // --- first frame, level 1's picture -----------------------------------------------------------
  const asked = Date.now();
  await page.navigate(server.url + '?level=1');
  await page.waitForLine(kAnyScene, 30000);
  const firstFrameMs = Date.now() - asked;
  check(firstFrameMs <= 5000, 'the first frame is drawn within 5 s', `${firstFrameMs} ms`);
  await page.waitForLine(kLevelScene, 30000, 0);
  await sleep(1500);
  const whole = await page.screenshot(path.join(outDir, 'level1.png'));
  check(whole.width === W && whole.height === H, 'the screenshot is the viewport', `${whole.width}x${whole.height}`);
  const noMonster = await hideAndShoot(page, 1, path.join(outDir, 'level1_no_monster.png'));
  const noHud = await hideAndShoot(page, 2, path.join(outDir, 'level1_no_hud.png'));
  const noCity = await hideAndShoot(page, 4, path.join(outDir, 'level1_no_city.png'));
  const middle = [Math.round(W * 0.35), Math.round(H * 0.3), Math.round(W * 0.65), Math.round(H * 0.85)];
  const monsterShare = changedShare(whole, noMonster, middle);
  check(monsterShare > 0.05, 'the monster is drawn in the middle of the view', `${(monsterShare * 100).toFixed(1)} % of the middle`);
  const hudShare = changedShare(whole, noHud, [0, 0, W, Math.round((H * 230) / 720)]);
  check(hudShare > 0.01, 'the HUD is drawn along the top', `${(hudShare * 100).toFixed(1)} % of the top`);
  const cityShare = changedShare(whole, noCity, [0, 0, W, H]);
  check(cityShare > 0.12, 'the city\'s buildings are drawn', `${(cityShare * 100).toFixed(1)} % of the view`);

  // --- touch, and the sound it starts ----------------------------------------------------------------
  const audioState = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"';
  const soundBefore = await page.evaluate(audioState);
  const before = await heading(page);
  await sleep(600);
  const still = await heading(page);
  await drag(page, 500, 420, 860);
  await sleep(600);
  const after = await heading(page);
  check(Number.isFinite(before) && turned(before, still) < 3 && turned(still, after) > 6, 'a touch drag turns the monster',
        `heading ${before.toFixed(1)} -> ${still.toFixed(1)} untouched -> ${after.toFixed(1)} after the drag`);
  const soundAfter = await page.evaluate(audioState);
  check(soundBefore === 'suspended' && soundAfter === 'running', 'the sound starts with the first touch',
        `browser audio ${soundBefore}, then ${soundAfter}`);

  // --- two fingers: one steers while the other taps the rage button ------------------------------
  // The rage button's middle in the 1280x720 view (bottom right).
  const rageAt = [1160, 612];
  const ragesBefore = await page.evaluate('Module._stomp_web_charges(0)');
  const headingBefore = await heading(page);
  {
    const [x0, y, x1, steps] = [860, 420, 500, 12];
    const at = (i) => [x0 + ((x1 - x0) * i) / steps, y];
    await page.touch('touchStart', [at(0)]);
    for (let i = 1; i <= steps; ++i) {
      // Halfway, the second finger comes down on the button and lifts while the first one drags on.
      if (i === steps / 2) { await page.touch('touchStart', [at(i), rageAt]); await sleep(80); }
      await page.touch('touchMove', [at(i)]);
      await sleep(30);
    }
    await page.touch('touchEnd', []);
  }
  await sleep(600);
  const ragesAfter = await page.evaluate('Module._stomp_web_charges(0)');
  const headingAfter = await heading(page);
  check(ragesBefore > 0 && ragesAfter === ragesBefore - 1 && turned(headingBefore, headingAfter) > 10,
        'a second finger taps the rage button while the first one steers',
        `rage charges ${ragesBefore} -> ${ragesAfter}, heading ${headingBefore.toFixed(1)} -> ${headingAfter.toFixed(1)}`);

  // --- rotation ------------------------------------------------------------------------------------
  await page.viewport(390, 844, true);
  await sleep(800);
  const portrait = await page.evaluate('[Module.canvas.width, Module.canvas.height]');
  await page.viewport(W, H);
  await sleep(800);
  const landscape = await page.evaluate('[Module.canvas.width, Module.canvas.height]');
  check(portrait[0] === 390 && portrait[1] === 844 && landscape[0] === W && landscape[1] === H,
        'the canvas follows a turn to portrait and back', `${portrait.join('x')}, then ${landscape.join('x')}`);

  // --- the autopilot ---------------------------------------------------------------------------------
  const from = page.lines.length;
  await page.navigate(server.url + '?autoplay=1&level=1&mode=normal&seed=1');
  const json = await page.waitForLine(/^\{"level":/, 600000, from);
  const report = JSON.parse(json);
  check(report.outcome === 'won', 'the autopilot wins level 1 and prints its JSON line', json);
  fs.writeFileSync(path.join(outDir, 'autoplay.json'), json + '\n');
  const perFrame = page.lines.slice(from).find((t) => /Autoplay in the page:/.test(t));
  if (perFrame) console.log('     ' + perFrame.replace(/^.*Autoplay in the page:/, 'simulation in the page:'));

  // --- the saved rads survive a reload -----------------------------------------------------------
  const storedRads = async () => page.evaluate(`(() => {
      const folder = '/data';
      for (const name of Module.FS.readdir(folder)) {
        if (!name.endsWith('.json') || name.includes('.bak')) continue;
        const text = new TextDecoder().decode(Module.FS.readFile(folder + '/' + name));
        const m = text.match(/"coinCount"\\s*:\\s*(-?\\d+)/);
        if (m) return Number(m[1]);
      }
      return null; })()`);
  const waitStored = async () => {
    for (let i = 0; i < 100; ++i) {
      const s = await page.evaluate('window.stompStorage');
      if (s && s.stored > 0 && !s.busy) return s;
      await sleep(100);
    }
    return page.evaluate('window.stompStorage');
  };
  const storage = await waitStored();
  const radsBefore = await storedRads();
  const mark = page.lines.length;
  await page.navigate(server.url + '?level=1');
  await page.waitForLine(kAnyScene, 30000, mark);
  const radsAfter = await storedRads();
  check(storage.stored > 0 && storage.refused === 0 && radsBefore !== null && radsBefore === radsAfter && radsBefore >= report.rads,
        'after a reload the saved rads are the same', `${radsBefore} before, ${radsAfter} after, ${storage.stored} copies stored`);

  // --- a storage that refuses the copy is reported, and the next save that goes through clears it ---
  await page.evaluate(`(() => { window.realSyncfs = Module.FS.syncfs;
      Module.FS.syncfs = (populate, done) => setTimeout(() => done(new DOMException('full', 'QuotaExceededError')), 0); })()`);
  // Polled, not slept: a loaded machine takes its time over a save and its copy.
  const noticeShows = async (wanted) => {
    for (let i = 0; i < 100; ++i) {
      if ((await page.evaluate('document.getElementById("notice").style.display')) === wanted) return;
      await sleep(100);
    }
  };
  await page.evaluate('Module._stomp_web_save()');
  await noticeShows('block');
  const refused = await page.evaluate('[document.getElementById("notice").style.display, document.getElementById("notice").textContent, window.stompStorage.refused]');
  await page.evaluate('Module.FS.syncfs = window.realSyncfs');
  await page.evaluate('Module._stomp_web_save()');
  await noticeShows('none');
  const cleared = await page.evaluate('document.getElementById("notice").style.display');
  const logged = page.lines.some((t) => /the browser refused to store the progress/.test(t));
  check(refused[0] === 'block' && refused[2] > 0 && logged && cleared === 'none',
        'a storage that refuses the save is shown to the player until a save is stored', refused[1].slice(0, 60));

  // --- offline -----------------------------------------------------------------------------------------
  // The worker's cache, or -1 when it is not ready within 30 s (the check below then tells).
  const cached = await page.evaluate(`Promise.race([navigator.serviceWorker.ready.then(() => caches.keys()).then((k) =>
      Promise.all(k.map((n) => caches.open(n).then((c) => c.keys())))).then((l) => l.flat().length),
      new Promise((done) => setTimeout(() => done(-1), 30000))])`);
  await server.stop();
  const mark2 = page.lines.length;
  await page.navigate(server.url + '?level=1');
  let offline = '';
  try { offline = await page.waitForLine(kAnyScene, 30000, mark2); } catch (e) { offline = ''; }
  check(offline !== '', 'with the server gone, a second visit still starts (service worker)', `${cached} files kept`);

  server2 = await serve(webDir);
  // --- a browser without WebGL gets a message instead of the game -------------------------------
  const plain = await Browser.launch({ width: W, height: H, extraArgs: ['--disable-webgl'] });
  try {
    const p2 = await plain.newPage();
    await p2.navigate(server2.url);
    let text = '';
    for (let i = 0; i < 50 && !text; ++i) { await sleep(100); text = await p2.evaluate('document.getElementById("problem")?.textContent || ""'); }
    const downloaded = await p2.evaluate('!!document.querySelector("script[src=\'stompville.js\']")');
    await p2.screenshot(path.join(outDir, 'no_webgl.png'));
    check(/WebGL 2/.test(text) && !downloaded, 'without WebGL 2 the page says so and downloads no game', text.slice(0, 60));
  } finally {
    await plain.close();
  }

  // --- the README's pictures and the frame-time figures (not checks) --------------------------------
  const shots = option('--shots'), bench = option('--bench');
  {
    const again = server2;
    if (shots) {
      for (const [name, w, h] of [['web_landscape', 844, 390], ['web_portrait', 390, 844]]) {
        await page.viewport(w, h, true);
        const m = page.lines.length;
        await page.navigate(again.url + '?level=1');
        await page.waitForLine(kLevelScene, 30000, m);
        await sleep(2500);
        await page.screenshot(path.join(shots, name + '.png'));
      }
      await page.viewport(W, H);
    }
    if (bench) {
      const m = page.lines.length;
      await page.navigate(again.url + `?level=14&bench=${Number(bench)}`);
      console.log('     ' + (await page.waitForLine(/Frame time over/, 600000, m)));
    }
  }
} catch (e) {
  check(false, 'the web test ran to its end', e.stack || String(e));
} finally {
  await browser.close();
  await server.stop().catch(() => {});
  if (server2) await server2.stop().catch(() => {});
}
console.log(`web test: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
