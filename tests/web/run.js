// The web build in a real browser: Debian's chromium, headless, driven through the DevTools
// protocol by puppeteer-core (which never downloads a browser), against the site served on
// 127.0.0.1 by the small server here.
//
//   node tests/web/run.js SITE [WORDS]   (SITE: what `bash tools/web.sh build SITE` wrote; WORDS:
//                                         only the tests whose names hold them)
//
// Each test starts from an empty browser profile, so from no stored game. The tests judge by
// what the player meets: the canvas's pixels and the state file in the page's storage.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const site = path.resolve(process.argv[2] || '');
if (!process.argv[2] || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node tests/web/run.js SITE (a folder written by tools/web.sh build)');
  process.exit(2);
}
if (!fs.existsSync(chromium)) {
  console.error(`no browser at ${chromium} (apt-get install chromium)`);
  process.exit(77);
}

// ----- the site on 127.0.0.1 -----

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.htm': 'text/html; charset=utf-8', '.json': 'application/json', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json' };

function serve() {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(site, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ----- the page -----

const kDevice = { width: 240, height: 320 };
const kBar = 26;  // the navigation bar above the game's window: client y + 26 is screen y
const kStateFileSize = 13312;

async function openGame(browser, origin, viewport = { width: 800, height: 700, hasTouch: true }, lang = 'en',
                        prepare = async () => {}) {
  const page = await browser.newPage();
  await prepare(page);
  page.errors = [];
  page.on('pageerror', error => page.errors.push(error.message));
  await page.setViewport(viewport);
  await page.goto(lang ? `${origin}/?lang=${lang}` : `${origin}/`, { waitUntil: 'load' });
  await waitForBoard(page);
  return page;
}

async function waitForBoard(page) {
  await page.waitForFunction(() => document.body.classList.contains('playing'),
    { timeout: 20000 });
  await settle(page);
}

// Waits until the canvas has not changed for a while: the game is waiting for input.
async function settle(page, quiet = 600) {
  let last = null, since = Date.now();
  for (const end = Date.now() + 15000; Date.now() < end;) {
    const now = await page.evaluate(() => document.getElementById('screen').toDataURL());
    if (now !== last) { last = now; since = Date.now(); }
    else if (Date.now() - since >= quiet) return;
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  throw new Error('the canvas never settled');
}

// The canvas as the player sees it: its size, where the device's screen is in it and at which
// zoom, and the device's pixels taken from the top-left corner of each zoomed block, with the
// blocks that are not of one colour counted.
async function screen(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const place = Module.web.layout();
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const at = (X, Y) => { const i = (Y * canvas.width + X) * 4; return (data[i] << 16) | (data[i + 1] << 8) | data[i + 2]; };
    const pixels = [];
    let blurred = 0;
    for (let y = 0; y < place.height; ++y) {
      for (let x = 0; x < place.width; ++x) {
        const X = place.left + x * place.zoom, Y = place.top + y * place.zoom;
        const pixel = at(X, Y);
        if (at(X + place.zoom - 1, Y + place.zoom - 1) !== pixel) ++blurred;
        pixels.push(pixel);
      }
    }
    const box = canvas.getBoundingClientRect();
    return { width: canvas.width, height: canvas.height, zoom: place.zoom, left: place.left, top: place.top, pixels,
             blurred, corner: at(0, 0), box: { left: box.left, top: box.top, width: box.width, height: box.height } };
  });
}

// How many of the canvas's pixels the screen (a screenshot of the page, in the screen's pixels)
// shows otherwise than the canvas holds them: a canvas resampled to the screen is blurred.
async function pixelsShownOtherwise(page) {
  const url = 'data:image/png;base64,' + await page.screenshot({ encoding: 'base64' });
  return page.evaluate(url => new Promise((resolve, reject) => {
    const image = new Image();
    image.onerror = reject;
    image.onload = () => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      const left = Math.round(box.left * devicePixelRatio), top = Math.round(box.top * devicePixelRatio);
      const copy = document.createElement('canvas');
      copy.width = image.width;
      copy.height = image.height;
      copy.getContext('2d').drawImage(image, 0, 0);
      const shown = copy.getContext('2d').getImageData(left, top, canvas.width, canvas.height).data;
      const held = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let otherwise = 0;
      for (let i = 0; i < held.length; i += 4)
        if (shown[i] !== held[i] || shown[i + 1] !== held[i + 1] || shown[i + 2] !== held[i + 2]) ++otherwise;
      resolve(otherwise);
    };
    image.src = url;
  }), url);
}

// The state file as the page's storage holds it (emscripten's IDBFS: a database named after the
// mount point, one record per path).
async function storedStateFile(page) {
  const bytes = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/globbolino');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/globbolino/Windows/Globbolino.dat');
      get.onsuccess = () => resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
      get.onerror = () => reject(get.error);
    };
  }));
  return bytes && Buffer.from(bytes);
}

// The board of the stored state file, which must be there and whole.
async function storedBoard(page) {
  const state = await storedStateFile(page);
  assert.ok(state, 'the state file is stored');
  assert.equal(state.length, kStateFileSize, 'the stored state file is whole');
  return boardOf(state);
}

// The board of a state file: cells[column][row] of 22 by 22, five int32 each (colour, x, y,
// present, selected), then the game's columns and rows.
function boardOf(state) {
  const columns = state.readInt32LE(22 * 22 * 20), rows = state.readInt32LE(22 * 22 * 20 + 4);
  const cells = [];
  for (let c = 0; c < columns; ++c) {
    cells.push([]);
    for (let r = 0; r < rows; ++r) {
      const at = (c * 22 + r) * 20;
      cells[c].push({ color: state.readInt32LE(at), x: state.readInt32LE(at + 4), y: state.readInt32LE(at + 8),
                      present: state.readInt32LE(at + 12) });
    }
  }
  return { columns, rows, cells };
}

// The screen's pixel at the centre of a cell.
function centreOf(shot, cell) {
  const x = cell.x + 10, y = cell.y + kBar + 10;
  return shot.pixels[y * kDevice.width + x];
}

// The canvas and the state file agree: an empty cell is white, and two cells show the same
// colour exactly when they hold the same colour.
function assertAgree(shot, board) {
  const shown = new Map();
  for (const column of board.cells) {
    for (const cell of column) {
      const pixel = centreOf(shot, cell);
      if (cell.color < 0) { assert.equal(pixel, 0xFFFFFF, `an empty cell at ${cell.x},${cell.y} shows white`); continue; }
      assert.notEqual(pixel, 0xFFFFFF, `a bubble at ${cell.x},${cell.y} shows`);
      if (!shown.has(cell.color)) shown.set(cell.color, pixel);
      assert.equal(pixel, shown.get(cell.color), `colour ${cell.color} shows the same everywhere`);
    }
  }
  assert.equal(new Set(shown.values()).size, shown.size, 'different colours show differently');
}

// A cell whose right or lower neighbour has its colour: a group to pop.
function findPair(board) {
  for (let c = 0; c < board.columns; ++c)
    for (let r = 0; r < board.rows; ++r) {
      const colour = board.cells[c][r].color;
      if (colour < 0) continue;
      if ((c + 1 < board.columns && board.cells[c + 1][r].color === colour) ||
          (r + 1 < board.rows && board.cells[c][r + 1].color === colour)) return board.cells[c][r];
    }
  throw new Error('the board has no group');
}

// Where a device point is on the page, in CSS pixels.
function pagePoint(shot, x, y) {
  return { x: shot.box.left + (shot.left + (x + 0.5) * shot.zoom) * shot.box.width / shot.width,
           y: shot.box.top + (shot.top + (y + 0.5) * shot.zoom) * shot.box.height / shot.height };
}

async function touchCell(page, shot, cell) {
  const at = pagePoint(shot, cell.x + 10, cell.y + kBar + 10);
  await page.touchscreen.tap(at.x, at.y);
  await settle(page);
}

// The device's pixels of one of the store's screenshots (the desktop's screen at zoom 2),
// decoded by the page.
async function desktopScreen(page, name) {
  const file = path.join(__dirname, '..', '..', 'docs', 'screenshots', 'store', name);
  const url = 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
  return page.evaluate((url, device) => new Promise((resolve, reject) => {
    const image = new Image();
    image.onerror = reject;
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, image.width, image.height).data;
      const zoom = image.width / device.width, pixels = [];
      for (let y = 0; y < device.height; ++y)
        for (let x = 0; x < device.width; ++x) {
          const i = (y * zoom * image.width + x * zoom) * 4;
          pixels.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        }
      resolve(pixels);
    };
    image.src = url;
  }), url, kDevice);
}

function rows(pixels, top, bottom) { return pixels.slice(top * kDevice.width, bottom * kDevice.width); }

// ----- the tests -----

const tests = [];
function test(name, body) { tests.push({ name, body }); }

test('the board shows at the largest whole zoom, crisp and centred on the grey', async ({ browser, origin }) => {
  for (const viewport of [{ width: 800, height: 700, deviceScaleFactor: 1 }, { width: 390, height: 844, deviceScaleFactor: 3 },
                          { width: 500, height: 400, deviceScaleFactor: 1 }, { width: 700, height: 650, deviceScaleFactor: 1.25 }]) {
    const page = await openGame(browser, origin, viewport);
    const shot = await screen(page);
    // The page keeps a strip below the canvas for its small menu.
    const zoom = Math.max(1, Math.floor(Math.min(shot.box.width * viewport.deviceScaleFactor / kDevice.width,
                                                 shot.box.height * viewport.deviceScaleFactor / kDevice.height)));
    const at = JSON.stringify(viewport);
    assert.ok(shot.box.height >= viewport.height - 32, `the canvas takes the page but the menu's strip at ${at}`);
    const menu = await page.$eval('#menu', menu => { const box = menu.getBoundingClientRect(); return { top: box.top, bottom: box.bottom }; });
    assert.ok(menu.top >= shot.box.top + (shot.top + kDevice.height * zoom) / viewport.deviceScaleFactor - 0.5 &&
              menu.bottom <= viewport.height + 0.5, `the menu is below the screen at ${at}`);
    assert.equal(shot.zoom, zoom, `the zoom at ${at}`);
    assert.equal(shot.blurred, 0, 'every zoomed pixel is one colour');
    assert.equal(await pixelsShownOtherwise(page), 0, `the screen shows the canvas pixel for pixel at ${at}`);
    assert.ok(Math.abs(shot.left * 2 + kDevice.width * zoom - shot.width) <= 1, `centred across at ${at}`);
    assert.ok(Math.abs(shot.top * 2 + kDevice.height * zoom - shot.height) <= 1, `centred down at ${at}`);
    assert.equal(shot.corner, 0x303030, 'on the grey');
    assertAgree(shot, await storedBoard(page));
    assert.deepEqual(page.errors, []);
    await page.close();
  }
  // A window made larger (or a phone turned) takes the zoom that fits it now.
  const page = await openGame(browser, origin, { width: 500, height: 400 });
  await page.setViewport({ width: 1000, height: 1000 });
  await settle(page);
  const shot = await screen(page);
  assert.equal(shot.zoom, 3, 'refitted');
  assert.equal(shot.blurred, 0);
});

test('the text draws as on the desktop, in both languages', async ({ browser, origin }) => {
  // ?lang chooses; without it the browser's first language does, by the desktop's rule.
  const cases = [['en', null, 'board.en.png'], ['zh-CN', null, 'board.zh-CN.png'],
                 [null, ['zh-TW', 'en-GB'], 'board.zh-CN.png'], [null, ['fr-FR', 'zh-CN'], 'board.en.png']];
  for (const [lang, languages, reference] of cases) {
    const prefer = async page => {
      if (languages) await page.evaluateOnNewDocument(list => Object.defineProperty(navigator, 'languages', { get: () => list }), languages);
    };
    const page = await openGame(browser, origin, { width: 480, height: 640 }, lang, prefer);
    const shot = await screen(page);
    const desktop = await desktopScreen(page, reference);
    // The navigation bar and the board's header above the board, the menu bar below it.
    const said = lang || `a browser preferring ${languages.join(', ')}`;
    assert.deepEqual(rows(shot.pixels, 0, 47), rows(desktop, 0, 47), `the bars and header in ${said}`);
    assert.deepEqual(rows(shot.pixels, 294, 320), rows(desktop, 294, 320), `the menu bar in ${said}`);
    await page.close();
  }
});

test('a touch selects a group, a second pops it, and a reload keeps the pop', async ({ browser, origin }) => {
  const page = await openGame(browser, origin);
  const before = await storedBoard(page);
  const cell = findPair(before);
  const idle = await screen(page);
  await touchCell(page, idle, cell);
  const selected = await screen(page);
  assert.notDeepEqual(selected.pixels, idle.pixels, 'the selection shows');
  assert.deepEqual((await storedBoard(page)).cells, before.cells, 'selecting changes no bubble');

  await touchCell(page, selected, cell);
  const popped = await screen(page);
  const after = await storedBoard(page);
  assert.notDeepEqual(after.cells, before.cells, 'the pop is stored');
  assertAgree(popped, after);

  await page.reload({ waitUntil: 'load' });
  await waitForBoard(page);
  const reloaded = await screen(page);
  assertAgree(reloaded, after);
  assert.deepEqual((await storedBoard(page)).cells, after.cells, 'the reload kept the pop');
  assert.deepEqual(page.errors, []);
});

test('crisp on a phone: drawn at its pixel ratio times the zoom, shown 1:1, taps on the cells, F9 kept', async ({ browser, origin }) => {
  const phone = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true };  // zoom 4 of the phone's pixels
  const page = await openGame(browser, origin, phone, 'en&drawing=crisp');
  let shot = await screen(page);
  assert.equal(shot.zoom, 4);
  assert.equal(await page.evaluate(() => Module.web.layout().density), 4, 'drawn at the zoom');
  assert.ok(shot.blurred > 20, `detail finer than the handheld's pixels (${shot.blurred} blocks)`);
  assert.equal(await pixelsShownOtherwise(page), 0, 'the screen shows the canvas pixel for pixel');

  const before = await storedBoard(page);
  const cell = findPair(before);
  await touchCell(page, shot, cell);
  assert.deepEqual((await storedBoard(page)).cells, before.cells, 'selecting changes no bubble');
  await touchCell(page, await screen(page), cell);
  // The bubbles left are those before but the tapped cell's group.
  const count = board => board.cells.flat().filter(c => c.present).length;
  const group = new Set(), todo = [];
  board: for (let c = 0; c < before.columns; ++c)
    for (let r = 0; r < before.rows; ++r) if (before.cells[c][r] === cell) { todo.push([c, r]); break board; }
  while (todo.length) {
    const [c, r] = todo.pop();
    if (group.has(`${c},${r}`)) continue;
    group.add(`${c},${r}`);
    for (const [dc, dr] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
      const n = before.cells[c + dc] && before.cells[c + dc][r + dr];
      if (n && n.present && n.color === cell.color) todo.push([c + dc, r + dr]);
    }
  }
  assert.ok(group.size >= 2);
  assert.equal(count(await storedBoard(page)), count(before) - group.size, 'the tapped group popped');

  await page.keyboard.press('F9');
  await settle(page);
  shot = await screen(page);
  assert.equal(await page.evaluate(() => Module.web.layout().density), 1, 'F9: the handheld\'s pixels');
  assert.equal(shot.blurred, 0, 'every zoomed pixel is one colour');
  await page.goto(`${origin}/?lang=en`, { waitUntil: 'load' });
  await waitForBoard(page);
  assert.equal(await page.evaluate(() => Module.web.layout().density), 1, 'pixels kept for the next visit');
  await page.keyboard.press('F9');
  await settle(page);
  await page.goto(`${origin}/?lang=en`, { waitUntil: 'load' });
  await waitForBoard(page);
  assert.equal(await page.evaluate(() => Module.web.layout().density), 4, 'crisp kept for the next visit');
  assert.deepEqual(page.errors, []);
});

test('keys play: an arrow shows the cursor on the group, Space pops it, Ctrl+Z undoes', async ({ browser, origin }) => {
  const page = await openGame(browser, origin);
  const before = await storedBoard(page);
  await touchCell(page, await screen(page), findPair(before));
  const selected = await screen(page);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowRight');
  await settle(page);
  assert.notDeepEqual((await screen(page)).pixels, selected.pixels, 'the cursor shows');
  await page.keyboard.press('Space');
  await settle(page);
  const after = await storedBoard(page);
  assert.notDeepEqual(after.cells, before.cells, 'Space popped the group');
  assertAgree(await screen(page), after);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyZ');
  await page.keyboard.up('Control');
  await settle(page);
  assert.deepEqual((await storedBoard(page)).cells, before.cells, 'Ctrl+Z undid the pop');
  assertAgree(await screen(page), before);
  assert.deepEqual(page.errors, []);
});

test('a key held while the page loses the keyboard is let go', async ({ browser, origin }) => {
  const page = await openGame(browser, origin);
  const before = await storedBoard(page);
  const cell = findPair(before);
  await touchCell(page, await screen(page), cell);
  await touchCell(page, await screen(page), cell);
  const popped = await storedBoard(page);
  await page.keyboard.down('Control');
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));  // its going up is lost elsewhere
  await page.keyboard.press('KeyZ');
  await settle(page);
  assert.deepEqual((await storedBoard(page)).cells, popped.cells, 'Z alone undoes nothing');
});

test('F1 opens the help of the interface language in a new tab', async ({ browser, origin }) => {
  for (const [lang, file] of [['en', 'globbolino.en.htm'], ['zh-CN', 'globbolino.htm']]) {
    const page = await openGame(browser, origin, undefined, lang);
    const opened = browser.waitForTarget(target => target.url().split('#')[0] === `${origin}/${file}`, { timeout: 5000 });
    await page.keyboard.press('F1');
    const help = await (await opened).page();
    await help.waitForFunction(() => document.readyState === 'complete');
    assert.ok((await help.title()).length > 0, `the ${lang} help file loaded`);
    await help.close();
    await page.close();
  }
});

test('a second tab says the game is open elsewhere, writes nothing, and plays once the first closes', async ({ browser, origin }) => {
  const first = await openGame(browser, origin);
  const cell = findPair(await storedBoard(first));
  await touchCell(first, await screen(first), cell);
  await touchCell(first, await screen(first), cell);
  const popped = await storedStateFile(first);

  const second = await browser.newPage();
  await second.goto(`${origin}/?lang=en`, { waitUntil: 'load' });
  await second.waitForFunction(() => document.body.classList.contains('elsewhere'), { timeout: 10000 });
  assert.match(await second.$eval('#elsewhere', note => note.textContent), /open in another tab/);
  await new Promise(resolve => setTimeout(resolve, 1000));
  assert.equal(await second.evaluate(() => document.body.classList.contains('playing')), false, 'the second tab does not play');
  assert.equal(await second.$eval('#menu', menu => getComputedStyle(menu).visibility), 'hidden',
               'the second tab offers no copy to load');
  assert.deepEqual(await storedStateFile(second), popped, 'the second tab wrote nothing');

  await first.close();
  await waitForBoard(second);
  assert.equal(await second.evaluate(() => document.body.classList.contains('elsewhere')), false);
  assertAgree(await screen(second), boardOf(popped));
});

test('Ctrl+Q closes the game, and a tap on the page starts it again where it was', async ({ browser, origin }) => {
  const page = await openGame(browser, origin);
  const board = await storedBoard(page);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyQ');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => document.body.classList.contains('closed'), { timeout: 5000 });
  assert.match(await page.$eval('#closed', note => note.textContent), /closed/);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.mouse.click(20, 20)]);
  await waitForBoard(page);
  assertAgree(await screen(page), board);
  assert.deepEqual(page.errors, []);
});

// The length in seconds of one of the game's sounds, from its WAVE header.
function soundLength(name) {
  const wave = fs.readFileSync(path.join(__dirname, '..', '..', 'resources', 'sounds', name));
  const byteRate = wave.readUInt32LE(28);
  for (let at = 12; at + 8 <= wave.length;) {
    const size = wave.readUInt32LE(at + 4);
    if (wave.toString('latin1', at, at + 4) === 'data') return size / byteRate;
    at += 8 + size + (size & 1);
  }
  throw new Error(`${name} has no data`);
}

test('a pop plays its sound through Web Audio, unlocked by the first touch', async ({ browser, origin }) => {
  const game = await openGame(browser, origin, undefined, 'en', page => page.evaluateOnNewDocument(() => {
    window.soundsStarted = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      window.soundsStarted.push({ length: this.buffer.duration, state: this.context.state });
      return start.apply(this, args);
    };
  }));
  const before = await storedBoard(game);
  const cell = findPair(before);
  await touchCell(game, await screen(game), cell);
  await touchCell(game, await screen(game), cell);
  const after = await storedBoard(game);
  const count = board => board.cells.flat().filter(c => c.present).length;
  const popped = count(before) - count(after);
  const started = await game.evaluate(() => window.soundsStarted);
  assert.equal(started.length, 1, 'one sound');
  const expected = soundLength(popped >= 10 ? 'woopop.wav' : 'pop.wav');
  assert.ok(Math.abs(started[0].length - expected) < 0.002, `the pop's sound: ${started[0].length} s, not ${expected} s`);
  assert.equal(started[0].state, 'running', 'the audio was unlocked');
});

// Waits until the site's service worker has its copy of the site and answers the page.
async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
}

test('the site installs: the manifest and its icons, and nothing for the installability check', async ({ browser, origin }) => {
  const page = await openGame(browser, origin);
  await controlled(page);
  const client = await page.target().createCDPSession();
  const manifest = await client.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'the manifest parses');
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'chromium would install the site');
  const app = JSON.parse(manifest.data);
  assert.equal(app.display, 'standalone');
  assert.equal(app.orientation, 'portrait');
  assert.equal(app.theme_color, '#303030');
  // Each icon is a picture of the size it says; the maskable one is opaque to its edges, where a
  // phone may lay it on any colour, and shows only the grey outside the circle every cut keeps.
  const icons = await page.evaluate(icons => Promise.all(icons.map(icon => new Promise((resolve, reject) => {
    const image = new Image();
    image.onerror = () => reject(new Error(`no picture at ${icon.src}`));
    image.onload = () => {
      const canvas = Object.assign(document.createElement('canvas'), { width: image.width, height: image.height });
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, image.width, image.height).data;
      let clear = 0, outsideNotGrey = 0;
      for (let y = 0; y < image.height; ++y)
        for (let x = 0; x < image.width; ++x) {
          const i = (y * image.width + x) * 4;
          if (data[i + 3] < 255) ++clear;
          const dx = (x + 0.5) / image.width - 0.5, dy = (y + 0.5) / image.height - 0.5;
          if (dx * dx + dy * dy > 0.4 * 0.4 && (data[i] !== 48 || data[i + 1] !== 48 || data[i + 2] !== 48)) ++outsideNotGrey;
        }
      resolve({ sizes: icon.sizes, purpose: icon.purpose, size: `${image.width}x${image.height}`, clear, outsideNotGrey });
    };
    image.src = icon.src;
  }))), app.icons);
  for (const icon of icons) assert.equal(icon.size, icon.sizes, `the ${icon.purpose} icon of ${icon.sizes}`);
  assert.deepEqual(icons.map(icon => `${icon.purpose} ${icon.sizes}`).sort(), ['any 192x192', 'any 512x512', 'maskable 512x512']);
  const maskable = icons.find(icon => icon.purpose === 'maskable');
  assert.equal(maskable.clear, 0, 'the maskable icon is opaque');
  assert.equal(maskable.outsideNotGrey, 0, 'the drawing keeps inside the safe circle');
});

test('a second visit starts from the service worker without a network', async ({ browser }) => {
  const server = await serve();
  const origin = `http://127.0.0.1:${server.address().port}`;
  const page = await openGame(browser, origin);
  const cell = findPair(await storedBoard(page));
  await touchCell(page, await screen(page), cell);
  await touchCell(page, await screen(page), cell);
  const popped = await storedBoard(page);
  await controlled(page);
  // The network goes: the server stops and drops the connections it kept open.
  await new Promise(resolve => { server.close(resolve); server.closeAllConnections(); });
  const response = await page.reload({ waitUntil: 'load' });
  assert.ok(response.fromServiceWorker(), 'the page came from the service worker');
  await waitForBoard(page);
  assertAgree(await screen(page), popped);
  assert.deepEqual((await storedBoard(page)).cells, popped.cells, 'the game is where it was');
  // The help is part of the site too.
  const opened = browser.waitForTarget(target => target.url().split('#')[0] === `${origin}/globbolino.en.htm`, { timeout: 5000 });
  await page.keyboard.press('F1');
  const help = await (await opened).page();
  await help.waitForFunction(() => document.readyState === 'complete');
  assert.ok((await help.title()).length > 0, 'the help opens offline');
  assert.deepEqual(page.errors, []);
});

// ----- the player's files -----

const kOptions = 22 * 22 * 20 + 2292 + 124;  // where the options start in the state file
const kSoundOn = kOptions;
const kBubbleSetIndex = kOptions + 32;

// Lets the page's downloads land in a folder of their own; gives back a wait for the next one.
async function downloadsOf(page) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'globbolino-downloads-'));
  const client = await page.target().createCDPSession();
  await client.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  return async name => {
    const file = path.join(folder, name);
    for (const end = Date.now() + 10000; Date.now() < end; await new Promise(resolve => setTimeout(resolve, 100)))
      if (fs.existsSync(file)) return fs.readFileSync(file);
    throw new Error(`no ${name} was downloaded`);
  };
}

// Gives a file to one of the page's file inputs, as the player picks it; a file loaded as a copy
// of the state file starts the game again.
async function pick(page, input, name, bytes) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'globbolino-pick-'));
  const file = path.join(folder, name);
  fs.writeFileSync(file, bytes);
  await (await page.$(input)).uploadFile(file);
}

async function loadCopy(page, name, bytes) {
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), pick(page, '#load-copy', name, bytes)]);
  await waitForBoard(page);
}

async function popOnce(page) {
  const cell = findPair(await storedBoard(page));
  await touchCell(page, await screen(page), cell);
  await touchCell(page, await screen(page), cell);
  return storedStateFile(page);
}

test('a copy of the state file downloads, and loading it brings its game back', async ({ browser, origin }) => {
  const page = await openGame(browser, origin);
  const download = await downloadsOf(page);
  const first = await popOnce(page);
  await page.click('#save-copy');
  assert.deepEqual(await download('Globbolino.dat'), first, 'the copy is the stored file');
  const second = await popOnce(page);
  assert.notDeepEqual(boardOf(second).cells, boardOf(first).cells);

  await loadCopy(page, 'Globbolino.dat', first);
  const board = await storedBoard(page);
  assert.deepEqual(board.cells, boardOf(first).cells, 'the game of the copy is back');
  assertAgree(await screen(page), board);
  assert.deepEqual(page.errors, []);
});

// Puts a state file into the page's storage in the place of the stored one, with no game open.
async function storeStateFile(context, origin, bytes) {
  const page = await context.newPage();
  await page.goto(`${origin}/globbolino.en.htm`);
  await page.evaluate(bytes => new Promise((resolve, reject) => {
    const open = indexedDB.open('/globbolino');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const transaction = open.result.transaction('FILE_DATA', 'readwrite');
      const files = transaction.objectStore('FILE_DATA');
      const key = '/globbolino/Windows/Globbolino.dat';
      files.get(key).onsuccess = event => {
        const entry = event.target.result;
        entry.contents = new Uint8Array(bytes);
        entry.timestamp = new Date();
        files.put(entry, key);
      };
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    };
  }), Array.from(bytes));
  await page.close();
}

test('a damaged state file is met as on the desktop: its game is dropped, what is sound kept', async ({ browser, origin }) => {
  // The sound turned off in each file shows that it was read, and not thrown away whole.
  const foreignColour = state => { state.writeInt32LE(0, kSoundOn); state.writeInt32LE(7, 0); return state; };
  const cases = [
    { name: 'a bubble of a colour the game lacks, loaded as a copy', how: 'load', damage: foreignColour, soundKept: true },
    { name: 'a file cut short in its board, dropped onto the page', how: 'drop', damage: state => state.subarray(0, 5000) },
    { name: 'a bubble of a colour the game lacks, in the browser\'s storage', how: 'stored', damage: foreignColour,
      soundKept: true },
  ];
  for (const { name, how, damage, soundKept } of cases) {
    const context = await browser.createIncognitoBrowserContext();
    let page = await openGame(context, origin);
    const played = await popOnce(page);
    const damaged = damage(Buffer.from(played));
    if (how === 'load') {
      await loadCopy(page, 'Globbolino.dat', damaged);
    } else if (how === 'drop') {
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.evaluate(bytes => {
        const files = new DataTransfer();
        files.items.add(new File([new Uint8Array(bytes)], 'Globbolino.dat'));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
      }, Array.from(damaged))]);
      await waitForBoard(page);
    } else {
      await page.close();
      await storeStateFile(context, origin, damaged);
      page = await openGame(context, origin);
    }
    const state = await storedStateFile(page);
    assert.equal(state.length, kStateFileSize, `${name}: the game saves a whole file`);
    const board = boardOf(state);
    assert.ok(board.columns > 1 && board.cells.flat().every(cell => cell.color >= -1 && cell.color <= 4),
              `${name}: a game of the game's colours is dealt`);
    const colours = state => boardOf(state).cells.map(column => column.map(cell => cell.color));
    assert.notDeepEqual(colours(state), colours(played), `${name}: the damaged game is dropped, a new one dealt`);
    assertAgree(await screen(page), board);
    if (soundKept) assert.equal(state.readInt32LE(kSoundOn), 0, `${name}: the options are kept`);
    assert.deepEqual(page.errors, [], name);
    await context.close();
  }
});

// A player's bubble set of 100 x 74: each picture of colour c is one flat colour of its own.
const kSetColours = [0xFF8000, 0x00A0A0, 0x8000FF, 0x5A5A5A, 0xC82878];
function bubbleSet() {
  const width = 100, height = 74, rowBytes = (width * 3 + 3) & ~3;
  const pixels = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const top = height - 1 - y;  // the rows go bottom up
      const c = top < 60 ? Math.floor(x / 20) : Math.floor(x / 14);
      const colour = c < 5 ? kSetColours[c] : 0xFFFFFF;
      pixels.writeUIntLE(colour, y * rowBytes + x * 3, 3);  // blue, green, red
    }
  const header = Buffer.alloc(54);
  header.write('BM', 0, 'latin1');
  header.writeUInt32LE(54 + pixels.length, 2);
  header.writeUInt32LE(54, 10);
  header.writeUInt32LE(40, 14);
  header.writeInt32LE(width, 18);
  header.writeInt32LE(height, 22);
  header.writeUInt16LE(1, 26);
  header.writeUInt16LE(24, 28);
  header.writeUInt32LE(pixels.length, 34);
  return Buffer.concat([header, pixels]);
}

async function tapScreen(page, x, y) {
  const at = pagePoint(await screen(page), x, y);
  await page.touchscreen.tap(at.x, at.y);
  await settle(page, 400);
}

// The player's set comes in by the file picker or by a drop onto the page, and is then the
// third entry of Options' bubble sets; chosen, it draws the board.
test('a bubble set given by the file picker or a drop shows in Options and can be chosen', async ({ browser, origin }) => {
  const ways = [
    ['the file picker', page => pick(page, '#add-sets', 'tiles.bmp', bubbleSet())],
    ['a drop onto the page', page => page.evaluate(bytes => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(bytes)], 'tiles.bmp', { type: 'image/bmp' }));
      window.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, Array.from(bubbleSet()))],
  ];
  for (const [way, give] of ways) {
    const context = await browser.createIncognitoBrowserContext();
    const page = await openGame(context, origin, { width: 480, height: 700, hasTouch: true });
    await give(page);
    await page.waitForFunction(() => /tiles\.bmp/.test(document.getElementById('note').textContent), { timeout: 5000 });
    // Game, then Options (its second item), the list of bubble sets, its third entry, and ok.
    for (const [x, y] of [[20, 307], [40, 283], [136, 227], [136, 281], [223, 13]]) await tapScreen(page, x, y);
    const state = await storedStateFile(page);
    assert.equal(state.readInt32LE(kBubbleSetIndex), 2, `by ${way}: the player's set is chosen`);
    const board = boardOf(state);
    const shot = await screen(page);
    assert.equal(centreOf(shot, board.cells[0][0]), kSetColours[board.cells[0][0].color],
                 `by ${way}: the board is drawn from the player's set`);
    assertAgree(shot, board);
    assert.deepEqual(page.errors, [], way);
    await context.close();
  }
});

// ----- running them -----

(async () => {
  const server = await serve();
  const origin = `http://127.0.0.1:${server.address().port}`;
  let failed = 0;
  const only = process.argv[3];
  for (const { name, body } of tests.filter(t => !only || t.name.includes(only))) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'globbolino-web-'));
    const args = ['--disable-gpu', '--no-first-run', '--no-default-browser-check', `--user-data-dir=${profile}`];
    // Chromium's sandbox refuses to start as root.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: chromium, headless: 'new', args });
    const started = Date.now();
    try {
      await body({ browser, origin });
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${name}\n${error.stack}`);
    } finally {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
  server.close();
  const ran = tests.filter(t => !only || t.name.includes(only)).length;
  console.log(failed ? `${failed} of ${ran} failed` : `all ${ran} passed`);
  process.exit(failed ? 1 : 0);
})();
