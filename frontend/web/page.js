// The page's side of the web host (web_host.cpp calls the Module.sv*
// functions): the canvas, the keyboard, the speaker, the learner's folder in
// IndexedDB, and the page's controls. Runs before the program starts.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const ADAPTERS = ['cga', 'ega', 'hercules', 'vga'];
  const adapter = ADAPTERS.includes(params.get('adapter')) ? params.get('adapter') : 'vga';
  // The learner's own files: what the download takes and the upload brings back.
  const RECORDS = ['user.tst', 'lfb.tmp', 'history.jsonl'];
  const SHIFT = 1, CTRL = 2, ALT = 4, CAPS = 8, NUM = 16;

  Module.arguments = ['--adapter=' + adapter];
  if (params.get('weak') !== null) Module.arguments.push('--weak');
  // For the tests: the headless runner's clock, so a key script gives its screens.
  if (params.get('clock') === 'virtual') {
    Module.arguments.push('--virtual-clock');
    if (params.get('key_ms')) Module.arguments.push('--key-ms=' + params.get('key_ms'));
  }

  // The code compiled while the page loaded; without streaming (an older
  // browser, or a server that does not say application/wasm) it is
  // fetched whole and compiled then.
  Module.instantiateWasm = function (imports, done) {
    const whole = () => fetch('index.wasm', {credentials: 'same-origin'})
      .then(r => r.arrayBuffer()).then(bytes => WebAssembly.compile(bytes));
    (Module.svCompiled || Promise.reject()).catch(whole)
      .then(module => WebAssembly.instantiate(module, imports).then(i => done(i, module)))
      .catch(e => showNote('The tutor could not be loaded: ' + e));
    return {};
  };

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  Module.canvas = canvas;

  // --- the screen: the machine's frame at its own size, scaled by CSS in
  // whole multiples as the window lays it out.
  Module.svFrames = 0;
  Module.svDraw = function (rgba, w, h) {
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      layOut();
    }
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
    context.putImageData(new ImageData(pixels, w, h), 0, 0);
    if (!Module.svFrames++) {
      Module.svFirstFrameAt = performance.now();
      setTimeout(fetchLater, 0);
    }
    if (lastKeyAt !== null) {
      Module.svKeyToDrawMs.push(performance.now() - lastKeyAt);
      lastKeyAt = null;
    }
  };
  function layOut() {
    if (!Module._sv_web_layout || !canvas.width) return;
    const ratio = window.devicePixelRatio || 1;
    const bar = document.getElementById('bar').offsetHeight;
    const roomW = Math.floor(window.innerWidth * ratio);
    const roomH = Math.floor((window.innerHeight - bar) * ratio);
    const scales = Module._sv_web_layout(canvas.width, canvas.height, roomW, roomH);
    canvas.style.width = (canvas.width * (scales & 255)) / ratio + 'px';
    canvas.style.height = (canvas.height * (scales >> 8)) / ratio + 'px';
  }
  window.addEventListener('resize', layOut);

  // --- events for the program: keys, waits (tests), commands, in order.
  const events = [];
  let wake = null;
  let lastKeyAt = null;
  Module.svKeyToDrawMs = [];
  Module.svWaits = 0;       // times the program sat waiting with nothing to do
  Module.svIdle = false;    // it waits now
  function push(e) {
    events.push(e);
    if (wake) wake();
  }
  Module.svPush = push;
  Module.svPeek = function (code, size, value) {
    if (!events.length) return 0;
    const e = events[0];
    if (e.kind === 1) stringToUTF8(e.code, code, size);
    HEAP32[value >> 2] = e.value;
    return e.kind;
  };
  Module.svPop = function () { events.shift(); };
  Module.svPending = () => events.length;
  Module.svWait = function (timeoutMs) {
    return new Promise(resolve => {
      let timer = null;
      wake = () => {
        wake = null;
        Module.svIdle = false;
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      if (events.length) return wake();
      Module.svIdle = true;
      Module.svWaits++;
      if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
    });
  };

  // Browser keys that stay the browser's: reloading, closing, its tools.
  function browsersOwn(e) {
    if (e.metaKey || e.code === 'F5' || e.code === 'F11' || e.code === 'F12') return true;
    return e.ctrlKey && ['KeyR', 'KeyW', 'KeyT', 'KeyN', 'KeyL', 'KeyQ'].includes(e.code);
  }
  function modifiers(e) {
    return (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? CTRL : 0) | (e.altKey ? ALT : 0) |
           (e.getModifierState('CapsLock') ? CAPS : 0) |
           (e.getModifierState('NumLock') ? NUM : 0);
  }
  let locks = 0;  // the lock bits the program was last told
  document.addEventListener('keydown', e => {
    if (e.target.closest && e.target.closest('#bar')) return;  // the page's own controls
    if (browsersOwn(e)) return;
    e.preventDefault();
    startAudio();
    const mods = modifiers(e);
    locks = mods & (CAPS | NUM);
    lastKeyAt = performance.now();
    push({kind: 1, code: e.code, value: mods});
  });
  // Some browsers give the lock's new state only with the key's release.
  document.addEventListener('keyup', e => {
    const mods = modifiers(e);
    if ((mods & (CAPS | NUM)) === locks) return;
    locks = mods & (CAPS | NUM);
    push({kind: 4, value: mods});
  });

  // --- the speaker: square waves on Web Audio, silent until the first key
  // (browsers allow sound only after one); the context is put to rest a
  // second after the last sound, so a quiet page does no audio work.
  let audio = null, cursor = 0, restTimer = null;
  function startAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
    restTimer = setTimeout(() => audio.suspend(), 1000);
  }
  Module.svTones = 0;  // tones handed to Web Audio
  Module.svTone = function (hz, ms) {
    if (!audio) return;
    Module.svTones++;
    if (!hz) { hz = 880; ms = 120; }  // the bell
    if (audio.state === 'suspended') audio.resume();
    const now = audio.currentTime;
    const start = Math.max(now, Math.min(cursor, now + 1));
    const osc = audio.createOscillator(), gain = audio.createGain();
    osc.type = 'square';
    osc.frequency.value = hz;
    gain.gain.value = 0.08;
    osc.connect(gain).connect(audio.destination);
    osc.start(start);
    osc.stop(start + ms / 1000);
    cursor = start + ms / 1000;
    clearTimeout(restTimer);
    restTimer = setTimeout(() => audio.suspend(), (cursor - now) * 1000 + 1000);
  };

  // --- the learner's folder in IndexedDB: read in at the start, written
  // back after every save before the program goes on.
  let folder = null, syncing = Promise.resolve();
  // The folder is read in from IndexedDB while the program itself still
  // loads, compiles, starts and shows its splash; the program's mount call,
  // before it first reads a record, waits for it.
  const FOLDER = '/data';
  let mounted = null;
  Module.preInit = [() => {
    folder = FOLDER;
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    track();
    mounted = (Module.svStorage || Promise.resolve(null)).then(db => {
      // The folder opened early serves when it is the storage's own
      // version; a new one (version 1, empty) is left for the storage to
      // make its own.
      if (db && db.version === IDBFS.DB_VERSION && db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) {
        db.onversionchange = () => db.close();
        IDBFS.dbs[FOLDER] = db;
      } else if (db) {
        db.close();
      }
      return new Promise(resolve => FS.syncfs(true, err => {
        if (err) showNote('The browser\'s storage cannot be read: ' + err);
        written.clear();  // what was just read in is stored already
        Module.svFolderRead = true;
        resolve();
      }));
    });
  }];
  // The installed files the program copies into the folder: fetched after
  // the first frame, not with the data it needs for that frame.
  const LATER = ['help.hlp', 'testtext.txt'];
  let later = null;
  function fetchLater() {
    later = later || Promise.all(LATER.map(name => fetch(name).then(answer => {
      if (!answer.ok) throw new Error(name + ': ' + answer.status);
      return answer.arrayBuffer();
    }).then(bytes => FS.writeFile('/share/sorvan/' + name, new Uint8Array(bytes)))))
      .catch(e => showNote('The tutorial could not be loaded: ' + e.message));
    return later;
  }
  Module.svMount = dir => {
    if (dir !== FOLDER) throw new Error('the records live in ' + FOLDER);
    return Promise.all([mounted, fetchLater()]);
  };
  // The folder's files written since the last sync, and whether one was
  // removed.
  const written = new Set();
  let removed = false;
  // Every change of a file goes through these FS calls (the C library's
  // writes, truncations, renames and removals reach them), so wrapping them
  // tells which files were written. Only the folder's count: the console's
  // writes and the installed files need no storing.
  function track() {
    const wrap = (name, note) => {
      const call = FS[name];
      FS[name] = function () {
        const r = call.apply(this, arguments);
        note.apply(null, arguments);
        return r;
      };
    };
    const inFolder = path => typeof path === 'string' &&
                             PATH_FS.resolve(path).startsWith(FOLDER + '/');
    const add = path => { if (inFolder(path)) written.add(PATH_FS.resolve(path)); };
    wrap('write', stream => add(stream.path));
    wrap('open', (path, flags) => {
      if (typeof flags === 'string') flags = FS.modeStringToFlags(flags);
      if (flags & 3 || flags & 512) add(path);
    });
    wrap('ftruncate', fd => { const s = FS.getStream(fd); if (s) add(s.path); });
    wrap('truncate', path => add(path));
    wrap('rename', (from, to) => add(to));
    wrap('unlink', path => { if (inFolder(path)) removed = true; });
  }
  Module.svSync = function () {
    // One sync at a time: a second one waits for the first.
    syncing = syncing.then(() => new Promise(resolve => {
      written.clear();
      removed = false;
      FS.syncfs(false, err => {
        if (err) showNote('The records could not be stored in the browser: ' + err);
        resolve();
      });
    }));
    return syncing;
  };
  Module.svChanged = () => (removed || written.size > 0) ? 1 : 0;

  Module.svEnded = function (status) {
    Module.svStatus = status;
    showNote('The tutor has ended' + (status ? ' (status ' + status + ')' : '') +
             '. Reload the page to start again.');
  };
  function showNote(text) {
    document.getElementById('note').textContent = text;
  }
  Module.print = text => console.log(text);
  Module.printErr = text => console.warn(text);
  Module.onRuntimeInitialized = layOut;

  // --- the page's controls.
  const select = document.getElementById('adapter');
  select.value = adapter;
  select.addEventListener('change', () => {
    params.set('adapter', select.value);
    location.search = params.toString();
  });
  document.getElementById('download').addEventListener('click', () => {
    const files = RECORDS.filter(n => exists(folder + '/' + n))
                         .map(n => ({name: n, data: FS.readFile(folder + '/' + n)}));
    if (!files.length) return showNote('There are no records yet.');
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([Module.svZip(files)], {type: 'application/zip'}));
    link.download = 'sorvan-records.zip';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });
  const upload = document.getElementById('upload-file');
  document.getElementById('upload').addEventListener('click', () => upload.click());
  upload.addEventListener('change', async () => {
    const taken = await Module.svTakeRecords(Array.from(upload.files));
    upload.value = '';
    if (!taken.length) return showNote('No records found: choose sorvan-records.zip, or ' +
                                       RECORDS.join(', ') + '.');
    await mounted;  // written over the folder read in, not under it
    for (const f of taken) FS.writeFile(folder + '/' + f.name, f.data);
    await Module.svSync();
    location.reload();  // the tutor starts again on the records brought back
  });
  let reportTab = null;
  // Only the report reads these: they come when it is first asked for.
  const REPORT_DATA = ['splits.tsv', 'roots.tsv'];
  async function fetchReportData() {
    for (const name of REPORT_DATA) {
      const path = '/share/sorvan/' + name;
      if (exists(path)) continue;
      const answer = await fetch(name);
      if (!answer.ok) throw new Error(name + ': ' + answer.status);
      FS.writeFile(path, new Uint8Array(await answer.arrayBuffer()));
    }
  }
  document.getElementById('report').addEventListener('click', async () => {
    // Opened now, while the click allows it; the page comes when it is made.
    reportTab = window.open('', '_blank');
    try {
      await fetchReportData();
    } catch (e) {
      if (reportTab) reportTab.close();
      return showNote('The progress report could not be made: ' + e.message);
    }
    push({kind: 3, value: 1});
  });
  Module.svReportReady = function (path, status) {
    if (status !== 0 || !exists(path)) {
      showNote('The progress report could not be made.');
      if (reportTab) reportTab.close();
      return;
    }
    const url = URL.createObjectURL(new Blob([FS.readFile(path)], {type: 'text/html'}));
    if (reportTab) reportTab.location = url;
    else window.open(url, '_blank');
    Module.svReportUrl = url;
  };
  function exists(path) {
    try { FS.stat(path); return true; } catch (e) { return false; }
  }

  // The records of uploaded files: the three files by name, or inside a zip.
  Module.svTakeRecords = async function (files) {
    const taken = [];
    for (const file of files) {
      const data = new Uint8Array(await file.arrayBuffer());
      if (RECORDS.includes(file.name)) taken.push({name: file.name, data});
      else for (const f of await Module.svUnzip(data))
        if (RECORDS.includes(f.name.split('/').pop())) taken.push({name: f.name.split('/').pop(), data: f.data});
    }
    return taken;
  };
})();
