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

// HOME is /home/web_user in the page; the store's folder is inside the
// user's data folder, as on the desktop.
var kProgressRoot = '/home/web_user/.local/share';

// lastMs: the last write-back; readMs: the read before main.
var progressSync = { running: false, again: false, saves: 0, failures: 0, lastMs: 0, readMs: 0 };

Module['persistProgress'] = function () {
  if (progressSync.running) {
    progressSync.again = true;
    return;
  }
  progressSync.running = true;
  var started = performance.now();
  FS.syncfs(false, function (error) {
    progressSync.running = false;
    progressSync.lastMs = performance.now() - started;
    if (error) {
      ++progressSync.failures;
      err('progress store: the page could not save to IndexedDB (' + error + ')');
    } else {
      ++progressSync.saves;
    }
    if (Module['onProgressSaved']) Module['onProgressSaved'](!error, progressSync);
    if (progressSync.again) {
      progressSync.again = false;
      Module['persistProgress']();
    }
  });
};

Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  FS.mkdirTree(kProgressRoot);
  FS.mount(IDBFS, {}, kProgressRoot);
  addRunDependency('progress');
  var started = performance.now();
  FS.syncfs(true, function (error) {
    progressSync.readMs = performance.now() - started;
    // Without IndexedDB (a private window that refuses it) the game still
    // plays, from memory: the store starts empty and says nothing is lost.
    if (error) err('progress store: the page could not read IndexedDB (' + error + '); progress lasts this visit');
    removeRunDependency('progress');
  });
  // A page being hidden may never come back: write back what the store holds.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module['persistProgress']();
  });
  window.addEventListener('pagehide', function () { Module['persistProgress'](); });
});
