// The page around the game (index.html): the canvas's place and scale, the
// panel of controls and options, loading with progress, errors, the
// player's files kept in IndexedDB, pictures and saves as downloads, touch's
// end-turn button, and a new game in the same page once one has ended
// (vorn.js is built as the factory createVorn; each game is a fresh
// instance of it).
// The browser test and benchmark read `Module` (the running game's module)
// and `vornExit` (a promise of its exit status).
'use strict';

var Module = null;
var vornExit = null;

(function() {
  const W = 640, H = 480;
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  // Loading: the code is compiled once and every game of this page reuses
  // it; the data (the larger part) arrive with a progress bar, for every
  // game (from the browser's cache where the server allows it).
  const loading = $('loading'), progress = $('progress');
  function fail(what) {
    loading.hidden = true;
    say('vorn: ' + what);
  }
  let compiled = null;  // the game's code once compiled: later games only instantiate it
  // Whatever goes wrong in the page's scripts shows in the page too.
  addEventListener('error', (e) => say('vorn: ' + e.message));
  addEventListener('unhandledrejection', (e) => say('vorn: ' + (e.reason && e.reason.message || e.reason)));
  // The data's loader reports "Downloading data... (LOADED/TOTAL)".
  function setStatus(text) {
    const m = /\((\d+)\/(\d+)\)/.exec(text);
    if (m && Number(m[2]) > 0) progress.value = Number(m[1]) / Number(m[2]);
  }

  // One game: a fresh instance over the canvas.
  function start() {
    let ended;
    vornExit = new Promise((resolve) => (ended = resolve));
    $('ended').hidden = true;
    const M = {
      canvas: canvas,
      preRun: [() => keepFiles(M)],
      onRuntimeInitialized: () => {
        loading.hidden = true;
        listLevels(M.FS);
      },
      setStatus: setStatus,
      instantiateWasm: (imports, receive) => {
        const made = compiled ? WebAssembly.instantiate(compiled, imports).then((instance) => ({instance, module: compiled}))
                              : WebAssembly.instantiateStreaming(fetch('vorn.wasm'), imports);
        made.then((r) => {
          compiled = r.module;
          receive(r.instance, r.module);
        }).catch((e) => fail('the game cannot start: ' + e));
        return {};
      },
      vornOnExit: (status) => {
        // The pointer comes back for the page's buttons (a game quit from its menu still holds it).
        if (document.pointerLockElement) document.exitPointerLock();
        $('ended-text').textContent = 'The game has ended (exit status ' + status + ').';
        $('ended').hidden = false;
        $('again').focus();
        ended(status);
      },
      onAbort: (what) => {
        say('vorn: the game stopped: ' + what);
        M.vornOnExit('aborted');
      },
    };
    Module = M;
    progress.value = 0;
    loading.hidden = false;
    createVorn(M);
    canvas.focus();
  }
  // Started first, so that the downloads begin at once; the rest of the page is set up meanwhile.
  start();

  const store = (() => {
    try {
      return window.localStorage;
    } catch (e) {
      return null;  // storage refused (a private window's settings): the page's choices last one visit
    }
  })();
  const setting = (key, value) => {
    if (value === undefined) return store ? store.getItem('vorn.' + key) : null;
    if (store) store.setItem('vorn.' + key, value);
  };

  // The icon: a floor tile seen from above with a fireball, drawn here.
  (function drawIcon() {
    const c = document.createElement('canvas');
    c.width = c.height = 32;
    const g = c.getContext('2d');
    g.fillStyle = '#5a4a3a';
    g.beginPath();
    g.moveTo(16, 4);
    g.lineTo(31, 16);
    g.lineTo(16, 28);
    g.lineTo(1, 16);
    g.closePath();
    g.fill();
    g.strokeStyle = '#2a2018';
    g.lineWidth = 2;
    g.stroke();
    const fire = g.createRadialGradient(16, 15, 1, 16, 15, 8);
    fire.addColorStop(0, '#fff6a0');
    fire.addColorStop(0.5, '#ff9a20');
    fire.addColorStop(1, 'rgba(200, 30, 0, 0)');
    g.fillStyle = fire;
    g.fillRect(6, 5, 20, 20);
    $('favicon').href = c.toDataURL('image/png');
  })();

  // The canvas fills the window at the largest whole scale in device pixels
  // (so that every game pixel is the same whole number of screen pixels), or
  // at the largest fractional one (always below one device pixel a game
  // pixel), on device pixel edges; the panel goes beside it where the scale
  // leaves room for it, else over it.
  const fractional = $('fractional'), panel = $('panel');
  // A touch screen (a phone's small one, often) starts with the fractional fill.
  const coarse = window.matchMedia && matchMedia('(pointer: coarse)').matches;
  fractional.checked = setting('fractional') ? setting('fractional') === '1' : coarse;
  function scale() {
    const dpr = window.devicePixelRatio || 1;
    const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
    let k = Math.min((vw * dpr) / W, (vh * dpr) / H);
    // A window too small for one device pixel a game pixel takes the fractional fill too.
    if (!fractional.checked && k >= 1) k = Math.floor(k + 1e-9);
    return {dpr, vw, vh, w: Math.round(W * k), h: Math.round(H * k)};  // w, h in device pixels
  }
  const roomBeside = (s) => s.vw - s.w / s.dpr >= panel.offsetWidth;
  function fit() {
    const s = scale();
    const across = !panel.hidden && roomBeside(s) ? s.vw - panel.offsetWidth : s.vw;
    canvas.style.width = s.w / s.dpr + 'px';
    canvas.style.height = s.h / s.dpr + 'px';
    canvas.style.left = Math.max(0, Math.floor((across * s.dpr - s.w) / 2)) / s.dpr + 'px';
    canvas.style.top = Math.max(0, Math.floor((s.vh * s.dpr - s.h) / 2)) / s.dpr + 'px';
  }
  addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fractional.addEventListener('change', () => {
    setting('fractional', fractional.checked ? '1' : '0');
    fit();
  });
  // The panel: as the player left it; at first where it has room beside the canvas.
  panel.hidden = false;
  panel.hidden = setting('panel') ? setting('panel') === 'hidden' : !roomBeside(scale());
  fit();
  $('menu').addEventListener('click', () => {
    panel.hidden = !panel.hidden;
    setting('panel', panel.hidden ? 'hidden' : 'shown');
    fit();
    canvas.focus();
  });

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }
  $('fullscreen').addEventListener('click', toggleFullScreen);
  addEventListener('keydown', (e) => {
    if (e.code !== 'F11') return;
    e.preventDefault();
    toggleFullScreen();
  }, true);

  // A key for the game, as if pressed and released (the game latches presses
  // shorter than a frame).
  function pressKey(code) {
    for (const type of ['keydown', 'keyup']) dispatchEvent(new KeyboardEvent(type, {code: code, key: code}));
  }
  // Touch shows the end-turn button (Enter); the mouse needs none.
  const endTurn = $('end-turn');
  addEventListener('touchstart', () => (endTurn.hidden = false), {passive: true, once: true});
  endTurn.addEventListener('click', () => pressKey('Enter'));

  function download(name, bytes) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  function say(text) {
    $('messages').textContent += text + '\n';
  }

  // The player's files: the saved games (save.vsg, slotN.vsg), the slots'
  // descriptions and pictures (slotN.vsi) and the settings (settings.txt)
  // the game writes in its folder ("/") are copied into IndexedDB (IDBFS at
  // /kept) whenever they are written and put back before the next game
  // starts. F12's pictures are downloaded instead.
  const SaveName = 'save.vsg';
  const kept = (name) => /\.vsg$|\.vsi$|\.cfg$|\.ini$|settings/i.test(name) && !/\.tmp$/.test(name);
  const picture = (name) => /^shot\d{4}\.bmp$/.test(name);
  function keepFiles(M) {
    const FS = M.FS, KEPT = '/kept';
    let syncing = false, again = false, waiting = [];
    function sync() {
      if (syncing) {
        again = true;
        return;
      }
      syncing = true;
      FS.syncfs(false, (err) => {
        syncing = false;
        if (err) console.warn('vorn: the browser did not keep the saved files: ' + err);
        if (again) {
          again = false;
          sync();
        } else {
          waiting.splice(0).forEach((done) => done());
        }
      });
    }
    // Resolves once every file written so far is in IndexedDB.
    M.vornKept = () => new Promise((done) => (syncing ? waiting.push(done) : done()));
    // Keeps the file of the game's folder now (one that M.vornHeld kept back).
    M.vornKeep = (name) => written('/' + name);
    // A file of the game's folder, written: its name, else null.
    const folderName = (path) => {
      if (!path.startsWith('/')) path = (FS.cwd() === '/' ? '' : FS.cwd()) + '/' + path;
      return path.lastIndexOf('/') === 0 ? path.slice(1) : null;
    };
    function written(path) {
      const name = folderName(path);
      if (!name || M.vornHeld === name) return;
      if (picture(name)) {
        download(name, FS.readFile('/' + name));
      } else if (kept(name)) {
        FS.writeFile(KEPT + '/' + name, FS.readFile('/' + name));
        sync();
      }
    }
    function watch() {
      const close = FS.close, rename = FS.rename;
      FS.close = (stream) => {
        const wrote = stream.path && (stream.flags & 3) !== 0;  // opened to write (O_WRONLY, O_RDWR)
        const result = close(stream);
        if (wrote) written(stream.path);
        return result;
      };
      FS.rename = (from, to) => {
        rename(from, to);
        written(to);
      };
    }
    FS.mkdir(KEPT);
    FS.mount(FS.filesystems.IDBFS, {}, KEPT);
    M.addRunDependency('vorn-kept-files');
    FS.syncfs(true, (err) => {
      if (err) console.warn('vorn: the saved files in this browser cannot be read: ' + err);
      else for (const name of FS.readdir(KEPT)) if (kept(name)) FS.writeFile('/' + name, FS.readFile(KEPT + '/' + name));
      watch();
      M.removeRunDependency('vorn-kept-files');
    });
  }

  $('download-save').addEventListener('click', () => {
    try {
      download(SaveName, Module.FS.readFile('/' + SaveName));
    } catch (e) {
      say('There is no saved game yet: F5 saves one.');
    }
  });
  $('load-save').addEventListener('click', () => $('save-file').click());
  // A saved game from a file replaces the player's only once the game has
  // loaded it: until then it is not kept, and a file the game refuses gives
  // the old save back.
  $('save-file').addEventListener('change', async (e) => {
    const file = e.target.files[0], M = Module;
    e.target.value = '';
    if (!file) return;
    if (!$('ended').hidden) return say('vorn: the game has ended: start a new one, then load the file.');
    if (file.size > 16 << 20) return say(`vorn: ${file.name} is far larger than any saved game; it is not loaded.`);
    const path = '/' + SaveName, bytes = new Uint8Array(await file.arrayBuffer());
    let before = null;
    try {
      before = M.FS.readFile(path);
    } catch (err) {
      // no save yet
    }
    M.vornHeld = SaveName;
    M.FS.writeFile(path, bytes);
    M.vornOnLine = (line) => {
      if (line.startsWith('Game loaded from ' + SaveName)) {
        M.vornHeld = M.vornOnLine = null;
        M.vornKeep(SaveName);
      } else if (line.startsWith('Cannot load ' + SaveName)) {
        M.vornOnLine = null;
        if (before) M.FS.writeFile(path, before);
        else M.FS.unlink(path);
        M.vornHeld = null;
        say(`vorn: ${file.name} cannot be loaded (${line}); the saved game before it is kept.`);
      }
    };
    pressKey('F9');
    canvas.focus();
  });

  // The new-game form builds the URL: who plays each side, and the level.
  const query = new URLSearchParams(location.search);
  const sides = (query.get('players') || '').split(',');
  for (let k = 0; k < 4; k++) {
    const label = document.createElement('label');
    label.textContent = 'Side ' + (k + 1);
    const select = document.createElement('select');
    select.id = 'side' + (k + 1);
    const kinds = k < 2 ? ['human', 'computer'] : ['', 'human', 'computer'];
    for (const kind of kinds) select.add(new Option(kind || '(the level’s)', kind));
    select.value = kinds.includes(sides[k]) ? sides[k] : kinds[0];
    label.appendChild(select);
    $('sides').appendChild(label);
    $('sides').appendChild(document.createElement('br'));
  }
  $('setup').addEventListener('submit', (e) => {
    e.preventDefault();
    const chosen = [];
    for (let k = 1; k <= 4; k++) chosen.push($('side' + k).value);
    while (chosen.length > 2 && !chosen[chosen.length - 1]) chosen.pop();
    const next = new URLSearchParams();
    if (chosen.some((kind) => kind !== 'human') || chosen.length > 2) next.set('players', chosen.map((kind) => kind || 'human').join(','));
    if ($('level').value !== 'test.map') next.set('level', $('level').value);
    const search = next.toString();
    location.search = search ? '?' + search : '';
  });
  function listLevels(FS) {
    const select = $('level');
    if (select.options.length) return;
    const levels = FS.readdir('/').filter((name) => /\.map$/.test(name)).sort();
    const current = (query.get('level') || 'test.map').replace(/^\//, '');
    for (const name of levels) select.add(new Option(name, name));
    select.value = levels.includes(current) ? current : 'test.map';
  }

  $('again').addEventListener('click', () => {
    $('messages').textContent = '';
    start();
  });
})();
