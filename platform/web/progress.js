// Compiled into brickway.js ahead of the runtime (--pre-js): the user's data
// folder, where the progress store keeps its file, lives in the page's
// IndexedDB, so progress survives a reload and a closed tab.
//
// The page has no threads and main starts synchronously, so the folder is
// mounted and filled from IndexedDB before main runs (a run dependency holds
// main back until the read finishes). The engine asks for a write-back after
// each checkpoint and write (Module.persistProgress); a hidden or closing page
// writes back too. Write-backs never overlap: one asked for while another runs
// follows it.
//
// A browser can refuse the folder in many ways: a full quota fails the
// transaction at its commit, blocked site data or a private window refuses the
// database, an IndexedDB can throw from any call, and an open can wait forever
// on another connection. Every one of them ends the write-back as failed (a
// watchdog ends one the browser never answers), the page is told once
// (Module.onProgressUnsaved), and the write-back is tried again later.

// HOME is /home/web_user in the page; the store's folder is inside the
// user's data folder, as on the desktop.
var kProgressRoot = '/home/web_user/.local/share';
// A write-back of a few small files takes milliseconds; one the browser has
// not answered in this long never will.
var kProgressWatchdogMs = 10000;
// After a failure the folder is written back again after this long, doubling
// up to the longest, unless the store asks first.
var kProgressRetryMs = [2000, 60000];

// lastMs: the last write-back; readMs: the read before main; unsaved: the
// last write-back failed (error says why); persisted: what the browser said to
// keeping the site's data (null before it answered, or where it cannot say).
// readFailed: the folder could not be read, so this visit never writes back.
var progressSync = { running: false, again: false, saves: 0, failures: 0, lastMs: 0, readMs: 0, unsaved: false,
                     error: '', persisted: null, retryMs: kProgressRetryMs[0], retry: null, readFailed: false,
                     owner: false, handedOver: false, idle: [] };

// Calls `callback` once: with the result of `work`, or with an error when the
// browser has not answered within the watchdog's time.
function progressOnce(work, callback) {
  var answered = false;
  var watchdog = setTimeout(function () { finish('IndexedDB did not answer'); }, kProgressWatchdogMs);
  function finish(error) {
    if (answered) return;
    answered = true;
    clearTimeout(watchdog);
    callback(error || null);
  }
  try {
    work(finish);
  } catch (e) {
    finish(e);
  }
}

// IDBFS's own copy misses a transaction that aborts at its commit (a full
// quota), so its callback never comes; and a failed request is reported as
// success. This one ends on the transaction's complete, error or abort alone.
function progressReconcile(src, dst, callback) {
  var create = Object.keys(src.entries).filter(function (key) {
    var there = dst.entries[key];
    return !there || src.entries[key]['timestamp'].getTime() != there['timestamp'].getTime();
  }).sort();  // folders before the files in them
  var remove = Object.keys(dst.entries).filter(function (key) { return !src.entries[key]; }).sort().reverse();
  if (!create.length && !remove.length) return callback(null);
  var finished = false;
  var transaction;
  function finish(error) {
    if (finished) return;
    finished = true;
    callback(error);
  }
  function failed(error) {
    if (!error) return;
    try {
      transaction.abort();
    } catch (e) {}
    finish(error);
  }
  try {
    transaction = (src.type === 'remote' ? src.db : dst.db).transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    transaction.oncomplete = function () { finish(null); };
    transaction.onerror = function () { finish(transaction.error || 'IndexedDB refused the write'); };
    transaction.onabort = function () { finish(transaction.error || 'IndexedDB dropped the write'); };
    var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    create.forEach(function (path) {
      if (dst.type === 'local') {
        IDBFS.loadRemoteEntry(store, path, function (error, entry) {
          if (error) return failed(error);
          IDBFS.storeLocalEntry(path, entry, failed);
        });
      } else {
        IDBFS.loadLocalEntry(path, function (error, entry) {
          if (error) return failed(error);
          store.put(entry, path);  // a failure reaches the transaction
        });
      }
    });
    remove.forEach(function (path) {
      if (dst.type === 'local') IDBFS.removeLocalEntry(path, failed);
      else store.delete(path);
    });
  } catch (e) {
    failed(e);
  }
}

function progressFailed(error) {
  ++progressSync.failures;
  var first = !progressSync.unsaved;
  progressSync.unsaved = true;
  progressSync.error = String(error);
  // One line and one notice for a stretch of failures, not one each save.
  if (first) {
    err('progress store: the page cannot save to IndexedDB (' + error + '); progress lasts this visit');
    if (Module['onProgressUnsaved']) Module['onProgressUnsaved'](true, progressSync);
  }
  if (progressSync.retry === null && !progressSync.readFailed) {
    progressSync.retry = setTimeout(function () {
      progressSync.retry = null;
      Module['persistProgress']();
    }, progressSync.retryMs);
    progressSync.retryMs = Math.min(2 * progressSync.retryMs, kProgressRetryMs[1]);
  }
}

function progressSaved() {
  ++progressSync.saves;
  progressSync.retryMs = kProgressRetryMs[0];
  if (!progressSync.unsaved) return;
  progressSync.unsaved = false;
  progressSync.error = '';
  err('[info] progress store: the page saves to IndexedDB again');  // an info line, as the engine's
  if (Module['onProgressUnsaved']) Module['onProgressUnsaved'](false, progressSync);
}

// The store asks from inside a frame: its write-back starts in a task of its
// own right after it, and the writes of one frame make one write-back.
var progressSoon = null;
Module['persistProgressSoon'] = function () {
  if (progressSoon === null) progressSoon = setTimeout(Module['persistProgress'], 0);
};

Module['persistProgress'] = function () {
  if (progressSoon !== null) {
    clearTimeout(progressSoon);
    progressSoon = null;
  }
  // What the device holds could not be read: writing the visit's folder back
  // would replace it.
  if (progressSync.readFailed || progressSync.handedOver) return;
  if (progressSync.running) {
    progressSync.again = true;
    return;
  }
  progressSync.running = true;
  var started = performance.now();
  progressOnce(function (done) { FS.syncfs(false, done); }, function (error) {
    progressSync.running = false;
    progressSync.lastMs = performance.now() - started;
    if (error) progressFailed(error);
    else progressSaved();
    if (Module['onProgressSaved']) Module['onProgressSaved'](!error, progressSync);
    if (progressSync.again) {
      progressSync.again = false;
      Module['persistProgress']();
      return;
    }
    var waiting = progressSync.idle.splice(0);
    waiting.forEach(function (f) { f(); });
  });
};

// Calls `f` once no write-back runs or waits.
function progressWhenIdle(f) {
  if (!progressSync.running && !progressSync.again) f();
  else progressSync.idle.push(f);
}

// One tab of the game owns the store (a Web Lock). Another tab waits before
// it reads anything, says so (Module.onOpenElsewhere) and may take over: the
// owner is asked on a BroadcastChannel, writes back what it holds, stops, and
// lets the lock go; the new owner then reads the latest progress. Without Web
// Locks each tab keeps its own copy, as before.
var kStoreLock = 'brickway-store';
var progressChannel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('brickway') : null;

function progressOwn(start) {
  if (!navigator.locks || !progressChannel) return start();
  // Blocked site data refuses the lock too: the tab then plays on its own.
  var started = false;
  var startOnce = function () {
    if (started) return;
    started = true;
    start();
  };
  var request = function (options) {
    try {
      navigator.locks.request(kStoreLock, options, hold).catch(startOnce);
    } catch (e) {
      startOnce();
    }
  };
  var take = function () {
    progressChannel.postMessage('take');
    request({});
  };
  function hold(lock) {
    if (!lock) {
      if (Module['onOpenElsewhere']) Module['onOpenElsewhere'](take);
      else take();
      return;
    }
    progressSync.owner = true;
    startOnce();
    return new Promise(function (release) {
      progressChannel.onmessage = function (event) {
        if (event.data !== 'take') return;
        Module['persistProgress']();
        progressWhenIdle(function () {
          progressSync.handedOver = true;
          progressSync.owner = false;
          if (Module['pauseMainLoop']) Module['pauseMainLoop']();
          if (Module['onPlayingElsewhere']) Module['onPlayingElsewhere']();
          release();
        });
      };
    });
  }
  request({ ifAvailable: true });
}

function progressRead() {
  var started = performance.now();
  progressOnce(function (done) { FS.syncfs(true, done); }, function (error) {
    progressSync.readMs = performance.now() - started;
    // Without IndexedDB (blocked site data, a private window that refuses it)
    // the game still plays, from memory: the store starts empty.
    if (error) {
      progressSync.readFailed = true;
      progressFailed(error);
    }
    removeRunDependency('progress');
  });
}

Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  IDBFS.reconcile = progressReconcile;
  FS.mkdirTree(kProgressRoot);
  FS.mount(IDBFS, {}, kProgressRoot);
  addRunDependency('progress');
  progressOwn(progressRead);
  // Where the browser allows it, the site's data is kept through a storage
  // clean-up (it may ask the player, or decide by how the site is used).
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then(function (granted) { progressSync.persisted = granted; },
                                     function () { progressSync.persisted = false; });
  }
  // A page being hidden may never come back: write back what the store holds.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module['persistProgress']();
  });
  window.addEventListener('pagehide', function () { Module['persistProgress'](); });
});
