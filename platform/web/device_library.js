// The browser's side of the web device (platform/engine/web_device.cpp),
// linked in with --js-library. Share results are kept here by request id
// until the game's main loop takes them.
mergeInto(LibraryManager.library, {
  $webShare: { files: {}, results: {} },

  // 0: offline, 1: a cellular connection, 2: any other. Only some browsers name the connection's type.
  bw_web_reachability: function () {
    if (!navigator.onLine) return 0;
    var connection = navigator.connection;
    return connection && connection.type === 'cellular' ? 1 : 2;
  },

  // A pulse of the phone's motor; browsers without one ignore it. Before the
  // page has been touched a browser refuses it and says so on the console
  // each time (a fraction of a millisecond of the frame): it is not asked then.
  bw_web_vibrate: function (milliseconds) {
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  },

  // The page's env(safe-area-inset-*) in CSS pixels, read off a hidden probe
  // whose padding is those insets; edge 0 top, 1 right, 2 bottom, 3 left.
  // The engine asks a few times a frame and reading a computed style makes
  // the browser bring the page's style up to date: the four are kept until
  // the page changes size or turns, which is when the insets can change.
  $webSafeArea: { insets: null },
  bw_web_safe_inset__deps: ['$webSafeArea'],
  bw_web_safe_inset: function (edge) {
    if (!webSafeArea.insets) {
      var probe = document.getElementById('bw-safe-area');
      if (!probe) {
        probe = document.createElement('div');
        probe.id = 'bw-safe-area';
        probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
          'padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
          'env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(probe);
        var forget = function () { webSafeArea.insets = null; };
        window.addEventListener('resize', forget);
        window.addEventListener('orientationchange', forget);
      }
      var style = getComputedStyle(probe);
      webSafeArea.insets = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'].map(function (side) {
        return parseFloat(style[side]) || 0;
      });
    }
    return webSafeArea.insets[edge];
  },

  // 'noopener': the new tab cannot reach back into the game's page.
  bw_web_open: function (address) {
    window.open(UTF8ToString(address), '_blank', 'noopener');
  },

  bw_web_share_add_file__deps: ['$webShare'],
  bw_web_share_add_file: function (id, name, type, bytes, size) {
    var files = webShare.files[id] || (webShare.files[id] = []);
    files.push(new File([HEAPU8.slice(bytes, bytes + size)], UTF8ToString(name), { type: UTF8ToString(type) }));
  },

  // The result lands in webShare.results[id]: 0 Shared, 1 NotShared, 2 Unknown.
  bw_web_share_open__deps: ['$webShare'],
  bw_web_share_open: function (id, title, text, url) {
    var files = webShare.files[id] || [];
    delete webShare.files[id];
    var data = {};
    if (HEAPU8[title]) data.title = UTF8ToString(title);
    if (HEAPU8[text]) data.text = UTF8ToString(text);
    if (HEAPU8[url]) data.url = UTF8ToString(url);
    if (files.length) data.files = files;
    var done = function (result) { webShare.results[id] = result; };
    if (navigator.share && (!files.length || (navigator.canShare && navigator.canShare(data)))) {
      navigator.share(data).then(function () { done(0); },
                                 function (e) { done(e && e.name === 'AbortError' ? 1 : 2); });
      return;
    }
    if (!files.length) {
      done(1);
      return;
    }
    // No sharing of files here: the player gets them as downloads.
    files.forEach(function (file) {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(file);
      link.download = file.name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    });
    done(2);
  },

  // The result of request `id`, or -1 while the browser has not answered.
  bw_web_share_take__deps: ['$webShare'],
  bw_web_share_take: function (id) {
    if (!(id in webShare.results)) return -1;
    var result = webShare.results[id];
    delete webShare.results[id];
    return result;
  },

  bw_web_share_forget__deps: ['$webShare'],
  bw_web_share_forget: function (id) {
    delete webShare.files[id];
    delete webShare.results[id];
  },
});
