// The web build's figures, beside the floor (a plain page that draws one 240x320 frame in a
// canvas and answers a tap by drawing on it), in Debian's chromium on 127.0.0.1:
//
//   the bytes of a first visit, compressed (gzip -9, as a host would send them);
//   the time from navigation to a playable board: first visit (empty profile) and again from
//     the cache (the game's from its service worker's copy; the floor's from the browser's cache,
//     the server letting it keep the files an hour);
//   the time from a touch to its outline on the screen (the next frame after the game drew it).
//
//   node bench/web.js SITE [rounds]     (SITE: what `bash tools/web.sh build SITE` wrote;
//                                        puppeteer-core from tests/web: bash tests/web/run.sh once)
// Medians of the rounds (default 5). A measurement, not a test: nothing here passes or fails.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'puppeteer-core'));

const site = path.resolve(process.argv[2] || '');
const rounds = Number(process.argv[3] || 5);
if (!process.argv[2] || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node bench/web.js SITE [rounds]');
  process.exit(2);
}

const floorPage = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>floor</title>
<style>html,body{margin:0;height:100%;background:#303030}canvas{position:fixed;left:0;top:0;width:100%;height:100%}</style>
</head><body><canvas id="screen"></canvas><script>
const canvas = document.getElementById('screen');
canvas.width = Math.round(canvas.clientWidth * devicePixelRatio);
canvas.height = Math.round(canvas.clientHeight * devicePixelRatio);
const context = canvas.getContext('2d');
const frame = new ImageData(240, 320);
frame.data.fill(255);
const small = document.createElement('canvas');
small.width = 240; small.height = 320;
small.getContext('2d').putImageData(frame, 0, 0);
context.imageSmoothingEnabled = false;
context.drawImage(small, 0, 0, 480, 640);
document.body.classList.add('playing');
canvas.addEventListener('pointerdown', () => { context.strokeRect(10, 10, 40, 40); window.drew && window.drew(); });
</script></body></html>`;

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.htm': 'text/html; charset=utf-8', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

function serve() {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (name === '/floor.html') {
      response.writeHead(200, { 'Content-Type': types['.html'], 'Cache-Control': 'max-age=3600' });
      response.end(floorPage);
      return;
    }
    const file = path.join(site, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'max-age=3600' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Marks the moment the page first shows its board (relative to the navigation's start), and
// the moments a touch went down and the next frame after the screen was drawn for it.
function instrument() {
  window.marks = {};
  new MutationObserver(() => {
    if (document.body && document.body.classList.contains('playing') && !window.marks.playable)
      requestAnimationFrame(() => { window.marks.playable = performance.now(); });
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
  window.drew = () => {
    if (window.marks.down && !window.marks.shown) requestAnimationFrame(() => { window.marks.shown = performance.now(); });
  };
  addEventListener('pointerdown', event => { window.marks.down = event.timeStamp; }, true);
  const watch = setInterval(() => {
    if (!window.Module || !Module.web || !Module.web.present) return;
    clearInterval(watch);
    const present = Module.web.present;
    Module.web.present = function (...args) { present.apply(this, args); window.drew(); };
  }, 0);
}

async function launch(profile) {
  const args = ['--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new', args });
}

async function visit(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 700, hasTouch: true });
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.marks.playable, { timeout: 30000 });
  await new Promise(resolve => setTimeout(resolve, 800));  // the game waits for input now
  const playable = await page.evaluate(() => window.marks.playable);
  // A bubble with a neighbour of its colour: the Standard game's 11 by 12 cells of 20 pixels
  // from (10, 50) of the screen. (The floor has no board: any point of its frame.)
  const at = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const place = window.Module && Module.web ? Module.web.layout() : { zoom: 2, left: 0, top: 0 };
    const context = canvas.getContext('2d');
    const pixel = (x, y) => Array.from(context.getImageData(place.left + x * place.zoom, place.top + y * place.zoom, 1, 1).data).join();
    const centre = (c, r) => [10 + 20 * c + 10, 50 + 20 * r + 10];
    for (let c = 0; c + 1 < 11; ++c)
      for (let r = 0; r < 12; ++r)
        if (pixel(...centre(c, r)) === pixel(...centre(c + 1, r))) {
          const [x, y] = centre(c, r), box = canvas.getBoundingClientRect();
          return [box.left + (place.left + x * place.zoom) / devicePixelRatio, box.top + (place.top + y * place.zoom) / devicePixelRatio];
        }
    return [100, 100];
  });
  await page.touchscreen.tap(at[0], at[1]);
  await page.waitForFunction(() => window.marks.shown, { timeout: 10000 });
  const tap = await page.evaluate(() => window.marks.shown - window.marks.down);
  await page.close();
  return { playable, tap };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

(async () => {
  // A first visit fetches the whole site: the page what it needs to play, and the service
  // worker every other file, for the visits without a network.
  const played = ['index.html', 'globbolino.js', 'globbolino.wasm', 'globbolino.data', 'icon-48.png'];
  const files = fs.readdirSync(site).filter(file => fs.statSync(path.join(site, file)).isFile()).sort()
    .sort((a, b) => played.includes(b) - played.includes(a));
  console.log('first visit, gzip -9:');
  let total = 0, playing = 0;
  for (const file of files) {
    const bytes = fs.readFileSync(path.join(site, file));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    total += packed;
    if (played.includes(file)) playing += packed;
    console.log(`  ${file.padEnd(22)} ${String(bytes.length).padStart(9)} B, ${String(packed).padStart(8)} B compressed`);
  }
  console.log(`  ${'to play'.padEnd(22)} ${String(playing).padStart(29)} B compressed`);
  console.log(`  ${'all (the offline copy)'.padEnd(22)} ${String(total).padStart(29)} B compressed`);

  const server = await serve();
  const origin = `http://127.0.0.1:${server.address().port}`;
  const results = { game: { first: [], cached: [], tap: [] }, floor: { first: [], cached: [], tap: [] } };
  for (let round = 0; round < rounds; ++round) {
    for (const [what, url] of [['game', `${origin}/?lang=en`], ['floor', `${origin}/floor.html`]]) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'globbolino-bench-'));
      const browser = await launch(profile);
      try {
        const first = await visit(browser, url);
        const cached = await visit(browser, url);
        results[what].first.push(first.playable);
        results[what].cached.push(cached.playable);
        results[what].tap.push(first.tap, cached.tap);
      } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  }
  server.close();
  const ms = value => `${value.toFixed(0).padStart(5)} ms`;
  console.log(`medians of ${rounds} rounds    game      floor`);
  console.log(`  navigation to board, first visit  ${ms(median(results.game.first))}  ${ms(median(results.floor.first))}`);
  console.log(`  navigation to board, from cache   ${ms(median(results.game.cached))}  ${ms(median(results.floor.cached))}`);
  console.log(`  touch to outline on screen        ${ms(median(results.game.tap))}  ${ms(median(results.floor.tap))}`);
})();
