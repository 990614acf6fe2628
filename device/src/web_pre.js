// The page's side of the web backend (web_backend.cpp): the canvas, the input queue, the wait
// that hands the browser its turn, the storage of the device tree, sounds and help.
// Put before the program's script by the linker (--pre-js).
Module.web = (function () {
  'use strict';
  var device = { width: 240, height: 320 };
  var canvas = null;
  var context = null;
  var frame = null;        // the last screen, device pixels
  var frameContext = null;
  var zoom = 1;
  var density = 1;         // the frame's pixels for each of the device's, across and down
  var queue = [];          // [kind, a, b, c]
  var wakeUp = null;       // the program's wait, while it waits
  var timer = null;

  // ----- the canvas: the page's own screen pixels, the device's screen at the largest whole -----
  // ----- zoom that fits, centred on the grey                                                -----

  // The canvas covers the page and holds exactly as many pixels as the screen shows of it (the
  // browser's own count, where it gives one), so that nothing is resampled: a canvas sized in
  // CSS pixels lands between the screen's pixels at most densities and is blurred.
  var place = { left: 0, top: 0 };
  var measured = null;  // [width, height] in screen pixels, from the resize observer

  function fit() {
    if (!canvas) return;
    var ratio = window.devicePixelRatio || 1;
    var width = Math.round(canvas.clientWidth * ratio), height = Math.round(canvas.clientHeight * ratio);
    // The browser's count settles a rounding; one far from it comes from a density the browser
    // emulates (its developer tools) without counting by it.
    if (measured && Math.abs(measured[0] - width) <= 1 && Math.abs(measured[1] - height) <= 1) {
      width = measured[0];
      height = measured[1];
    }
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    var before = zoom;
    zoom = Math.max(1, Math.floor(Math.min(width / device.width, height / device.height)));
    if (zoom !== before) push(8, 0, 0);  // the program may draw at the new density
    place = { left: Math.floor((width - device.width * zoom) / 2), top: Math.floor((height - device.height * zoom) / 2) };
    draw();
  }

  function draw() {
    if (!context) return;
    context.fillStyle = '#303030';
    context.fillRect(0, 0, canvas.width, canvas.height);
    if (!frame) return;
    // Whole blocks of the frame's pixels where the zoom is a multiple of its density (1:1 where
    // it is the density), else smoothly resampled.
    context.imageSmoothingEnabled = zoom % density !== 0;
    if (context.imageSmoothingEnabled) context.imageSmoothingQuality = 'high';
    context.drawImage(frame, place.left, place.top, device.width * zoom, device.height * zoom);
  }

  function watchSize() {
    if (typeof ResizeObserver === 'undefined') return;
    var observer = new ResizeObserver(function (entries) {
      var entry = entries[entries.length - 1];
      var box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      measured = box ? [box.inlineSize, box.blockSize] : null;
      fit();
    });
    try { observer.observe(canvas, { box: 'device-pixel-content-box' }); }
    catch (e) { observer.observe(canvas); }
  }

  // Where the device's screen is in the canvas, for the page's tests.
  function layout() {
    return { zoom: zoom, left: place.left, top: place.top, width: device.width, height: device.height, density: density };
  }

  // The screen's pixels, `width` x `height` of them at `k` for each of the device's.
  function present(pixels, width, height, k) {
    if (!frame || frame.width !== width || frame.height !== height || density !== k) {
      density = k;
      device = { width: width / k, height: height / k };
      frame = document.createElement('canvas');
      frame.width = width;
      frame.height = height;
      frameContext = frame.getContext('2d');
      fit();
    }
    var image = new ImageData(new Uint8ClampedArray(pixels), width, height);
    frameContext.putImageData(image, 0, 0);
    draw();
    if (!document.body.classList.contains('playing')) document.body.classList.add('playing');
  }

  // ----- input: queued here, taken by the program when it waits -----

  function push(kind, a, b, c) {
    if (leaving) return;  // the game starts again from a loaded copy; nothing may change it now
    queue.push([kind, a | 0, b | 0, c | 0]);
    if (wakeUp) {
      var wake = wakeUp;
      wakeUp = null;
      clearTimeout(timer);
      wake();
    }
  }

  function nextEvent(at) {
    var event = queue.shift();
    if (!event) return 0;
    HEAP32[at] = event[0];
    HEAP32[at + 1] = event[1];
    HEAP32[at + 2] = event[2];
    HEAP32[at + 3] = event[3];
    return event[0];
  }

  function wait(milliseconds, wake) {
    if (queue.length) { wake(); return; }
    wakeUp = wake;
    if (milliseconds >= 0) {
      timer = setTimeout(function () {
        if (wakeUp === wake) { wakeUp = null; wake(); }
      }, milliseconds);
    }
  }

  // The device's screen point under a pointer; null beside the screen, on the grey.
  function screenPoint(event) {
    var box = canvas.getBoundingClientRect();
    var x = Math.floor(((event.clientX - box.left) * canvas.width / box.width - place.left) / zoom);
    var y = Math.floor(((event.clientY - box.top) * canvas.height / box.height - place.top) / zoom);
    if (x < 0 || y < 0 || x >= device.width || y >= device.height) return null;
    return [x, y];
  }

  var pointer = null;  // the pointer whose press is the stylus down
  var held = {};       // the device key each host key holds down
  var wheel = 0;       // notches turned and not yet given, down positive

  function listen() {
    canvas.addEventListener('pointerdown', function (event) {
      unlockAudio();
      if (pointer !== null || event.button !== 0) return;
      var at = screenPoint(event);
      if (!at) return;
      pointer = event.pointerId;
      canvas.setPointerCapture(event.pointerId);
      push(1, at[0], at[1]);
      event.preventDefault();
    });
    canvas.addEventListener('pointermove', function (event) {
      if (event.pointerId !== pointer) return;
      var at = screenPoint(event);
      if (at) push(2, at[0], at[1]);
    });
    function lift(event) {
      if (event.pointerId !== pointer) return;
      pointer = null;
      push(3, 0, 0);
    }
    canvas.addEventListener('pointerup', lift);
    canvas.addEventListener('pointercancel', lift);
    canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    // A notch of a mouse wheel is 100 pixels or 3 lines; a touchpad's small steps add up to it.
    canvas.addEventListener('wheel', function (event) {
      var notch = event.deltaMode === 1 ? 3 : event.deltaMode === 2 ? 1 : 100;
      wheel += event.deltaY / notch;
      var steps = wheel > 0 ? Math.floor(wheel) : Math.ceil(wheel);
      if (steps) { wheel -= steps; push(6, -steps, 0); }
      event.preventDefault();
    }, { passive: false });
    window.addEventListener('keydown', function (event) {
      if (event.key === 'F1') { push(7, 0, 0); event.preventDefault(); return; }
      var vk = deviceKey(event);
      if (!vk) return;
      unlockAudio();
      var key = hostKey(event);
      held[key] = vk;
      push(4, vk, event.repeat ? 1 : 0, key);
      event.preventDefault();
    });
    window.addEventListener('keyup', function (event) {
      var vk = deviceKey(event);
      if (!vk) return;
      var key = hostKey(event);
      delete held[key];
      push(5, vk, 0, key);
      event.preventDefault();
    });
    // Keys let go while another window had the keyboard never come up here: they go up when
    // the page loses it, so that a Control held while switching away does not stay held.
    window.addEventListener('blur', function () {
      Object.keys(held).forEach(function (key) { push(5, held[key], 0, Number(key)); });
      held = {};
    });
    window.addEventListener('resize', fit);
    window.addEventListener('pagehide', persist);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') persist();
    });
  }

  // A number for each key of the keyboard (its code: the left and the right Shift are two), as
  // the device counts the host keys that hold a device key down.
  var hostKeys = {};
  function hostKey(event) {
    var code = event.code || event.key;
    if (!(code in hostKeys)) hostKeys[code] = Object.keys(hostKeys).length + 1;
    return hostKeys[code];
  }

  // The desktop's keys as the device's: arrows, Return, Space, Escape, Tab, Backspace, Shift,
  // Control, letters, digits and F2-F12.
  function deviceKey(event) {
    var named = { ArrowUp: 0x26, ArrowDown: 0x28, ArrowLeft: 0x25, ArrowRight: 0x27, Enter: 0x0D, ' ': 0x20,
                  Escape: 0x1B, Tab: 0x09, Backspace: 0x08, Shift: 0x10, Control: 0x11 };
    if (named[event.key] !== undefined) return named[event.key];
    var f = /^F([2-9]|1[0-2])$/.exec(event.key);
    if (f) return 0x70 + Number(f[1]) - 1;
    var code = /^(Key([A-Z])|Digit([0-9]))$/.exec(event.code || '');
    if (code) return (code[2] || code[3]).charCodeAt(0);
    return 0;
  }

  // ----- the device tree in the browser's storage -----

  var root = '/globbolino';
  var stored = null;      // what the files were when last written through
  var syncing = false;
  var again = false;

  function snapshot() {
    var parts = [];
    (function walk(path) {
      var names;
      try { names = FS.readdir(path); } catch (e) { return; }
      names.sort().forEach(function (name) {
        if (name === '.' || name === '..') return;
        var full = path + '/' + name;
        var stat = FS.stat(full);
        parts.push(full + ':' + stat.mode + ':' + stat.size + ':' + stat.mtime.getTime());
        if (FS.isDir(stat.mode)) walk(full);
      });
    })(root);
    return parts.join('\n');
  }

  // Writes the device tree through to IndexedDB when a file changed since the last time.
  function persist() {
    if (typeof FS === 'undefined' || stored === null) return;
    var now = snapshot();
    if (now === stored) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('globbolino: the game could not be stored', error);
      else stored = now;
      if (again) { again = false; persist(); }
    });
  }

  function mountStorage() {
    FS.mkdir(root);
    FS.mount(IDBFS, {}, root);
    addRunDependency('storage');
    FS.syncfs(true, function (error) {
      if (error) console.warn('globbolino: the stored game could not be read', error);
      stored = snapshot();
      removeRunDependency('storage');
    });
  }

  // ----- the player's files: a copy of the state file, and bubble sets -----
  //
  // They go through the device tree, where the game finds them as on the desktop: a copy of the
  // state file loaded takes the state file's place and the game starts again, so that the
  // game's own loader reads it at start-up and meets a damaged one as it meets any; a bitmap
  // goes into "My Documents", where Options lists the player's sets when it opens.

  var statePath = root + '/Windows/Globbolino.dat';
  var documents = root + '/My Documents';
  var kStateFileSize = 13312;
  var leaving = false;     // a loaded copy is being stored before the game starts again

  function ready() { return stored !== null && !leaving; }

  function saveCopy() {
    if (!ready()) return;
    var bytes;
    try { bytes = FS.readFile(statePath); } catch (e) { note('nothing'); return; }
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = 'Globbolino.dat';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  // The loader reads no further than the file's records; what lies beyond them is not kept.
  function loadCopy(file) {
    if (!ready() || !file) return;
    leaving = true;
    file.slice(0, kStateFileSize).arrayBuffer().then(function (buffer) {
      FS.writeFile(statePath, new Uint8Array(buffer));
      FS.syncfs(false, function (error) {
        if (error) console.warn('globbolino: the copy could not be stored', error);
        window.location.reload();
      });
    }, function () { leaving = false; note('unread', file.name); });
  }

  // A name the device can hold: no folder in it, none of the characters its file system
  // refuses, and a bitmap's extension. A name already there in another case is that file.
  function documentName(name) {
    if (!/\.bmp$/i.test(name) || /[\\/:*?"<>|\x00-\x1f]/.test(name) || name.length > 200) return null;
    var names = [];
    try { names = FS.readdir(documents); } catch (e) {}
    var lower = name.toLowerCase();
    for (var i = 0; i < names.length; ++i) if (names[i].toLowerCase() === lower) return names[i];
    return name;
  }

  function addBubbleSets(files) {
    if (!ready()) return;
    var added = [];
    Promise.all(Array.prototype.map.call(files, function (file) {
      var name = documentName(file.name);
      if (!name) { note('notBitmap', file.name); return null; }
      return file.arrayBuffer().then(function (buffer) {
        try { FS.mkdir(documents); } catch (e) {}
        FS.writeFile(documents + '/' + name, new Uint8Array(buffer));
        added.push(name);
      }, function () { note('unread', file.name); });
    })).then(function () {
      if (!added.length) return;
      persist();
      note('added', added.join(', '));
    });
  }

  // Files dropped onto the page: bitmaps are bubble sets, a state file is a copy to load.
  function dropped(files) {
    var state = Array.prototype.filter.call(files, function (file) { return /\.dat$/i.test(file.name); });
    if (state.length) { loadCopy(state[0]); return; }
    addBubbleSets(files);
  }

  var words = {
    en: { save: 'Save a copy', load: 'Load a copy', sets: 'Add bubble sets',
          added: 'Added %s: choose it in Options.', notBitmap: '%s is not a .bmp file.', unread: '%s could not be read.',
          nothing: 'There is no saved game yet.' },
    zh: { save: '保存副本', load: '载入副本', sets: '添加泡泡图',
          added: '已添加 %s：可在“选项”中选用。', notBitmap: '%s 不是 .bmp 文件。', unread: '无法读取 %s。',
          nothing: '还没有保存的游戏。' }
  };
  function said(key) { return words[language() === 'zh-CN' ? 'zh' : 'en'][key]; }

  var noteTimer = null;
  function note(key, name) {
    var line = document.getElementById('note');
    if (!line) return;
    line.textContent = said(key).replace('%s', name || '');
    line.parentNode.classList.add('noted');
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () { line.textContent = ''; line.parentNode.classList.remove('noted'); }, 5000);
  }

  function offerFiles() {
    var menu = document.getElementById('menu');
    if (!menu) return;
    ['save', 'load', 'sets'].forEach(function (key) {
      var item = menu.querySelector('[data-word="' + key + '"]');
      if (item) item.firstChild.textContent = said(key);
    });
    document.getElementById('save-copy').addEventListener('click', saveCopy);
    var load = document.getElementById('load-copy');
    load.addEventListener('change', function () { loadCopy(load.files[0]); load.value = ''; });
    var sets = document.getElementById('add-sets');
    sets.addEventListener('change', function () { addBubbleSets(sets.files); sets.value = ''; });
    window.addEventListener('dragover', function (event) { event.preventDefault(); });
    window.addEventListener('drop', function (event) {
      event.preventDefault();
      if (event.dataTransfer && event.dataTransfer.files.length) dropped(event.dataTransfer.files);
    });
  }

  // ----- sounds: Web Audio, which a browser lets play after the first tap or key -----

  var audio = null;
  var playing = null;

  function unlockAudio() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!audio && Context) audio = new Context();
    if (audio && audio.state === 'suspended') audio.resume();
  }

  function stopSound() {
    if (playing) { try { playing.stop(); } catch (e) {} playing = null; }
  }

  function play(bytes) {
    if (!audio) return;
    stopSound();
    var ticket = {};
    playing = ticket;
    audio.decodeAudioData(bytes.buffer).then(function (buffer) {
      if (playing !== ticket) return;
      var source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start();
      playing = source;
    }, function () {});
  }

  // ----- help and language -----

  function openHelp(file, anchor) {
    window.open(file + (anchor ? '#' + anchor : ''), '_blank', 'noopener');
  }

  // The interface's language by the desktop's rule (the first language the browser prefers:
  // Chinese when it is Chinese, else English); ?lang=en or ?lang=zh-CN overrides.
  function language() {
    var asked = new URLSearchParams(window.location.search).get('lang');
    if (asked) return asked;
    var preferred = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    return /^zh\b/i.test(preferred) ? 'zh-CN' : 'en';
  }

  function start() {
    canvas = document.getElementById('screen');
    context = canvas.getContext('2d', { alpha: false });
    listen();
    offerFiles();
    watchSize();
    fit();
  }

  // One tab plays: the game's tree is held by a lock of the page's origin (Web Locks) for as
  // long as the tab is open. A later tab says that the game is open elsewhere, touches no
  // storage and starts once the lock is free (the other tab was closed).
  function holdGame(then) {
    if (!navigator.locks) { then(); return; }
    function play(lock) {
      if (!lock) return false;
      document.body.classList.remove('elsewhere');
      then();
      return new Promise(function () {});  // held until the tab goes
    }
    navigator.locks.request('globbolino', { ifAvailable: true }, function (lock) {
      if (lock) return play(lock);
      var note = document.getElementById('elsewhere');
      if (note) note.textContent = language() === 'zh-CN' ? note.dataset.zh : note.dataset.en;
      document.body.classList.add('elsewhere');
      navigator.locks.request('globbolino', play);
    });
  }

  // The game ended: its files are written through, and a tap on the page starts it again.
  function closed() {
    persist();
    document.body.classList.remove('playing');
    document.body.classList.add('closed');
    var note = document.getElementById('closed');
    if (!note) return;
    note.textContent = language() === 'zh-CN' ? note.dataset.zh : note.dataset.en;
    document.body.addEventListener('click', function () { window.location.reload(); });
  }

  return {
    closed: closed, start: start, layout: layout, present: present, nextEvent: nextEvent, wait: wait, persist: persist,
    mountStorage: mountStorage, holdGame: holdGame, play: play, stopSound: stopSound, openHelp: openHelp,
    language: language
  };
})();

Module.preRun = (Module.preRun || []).concat([function () {
  Module.web.start();
  addRunDependency('the game held by this tab');
  Module.web.holdGame(function () {
    Module.web.mountStorage();
    removeRunDependency('the game held by this tab');
  });
}]);
