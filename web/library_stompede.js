// What the game asks of the page (declared extern "C" where it is used): the saved
// folder's copy in IndexedDB, the Web Lock on the saves, links and sharing.
mergeInto(LibraryManager.library, {
  // SDL sizes the canvas at the device's pixel ratio; past 2 a phone's screen costs
  // more pixels than the eye gets from them, so the page draws at 2 at most.
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, Module.maxPixelRatio || 2);
  },

  // Copies the saved folder (/save, IDBFS) to IndexedDB. One copy runs at a time; a
  // write during one copies again when it ends, so the last write always lands.
  stompede_sync_storage: function () {
    var s = Module.stompedeStorage || (Module.stompedeStorage = { busy: false, again: false, syncs: 0 });
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    FS.syncfs(false, function done(err) {
      if (err) console.error('[error] settings not copied to the browser storage: ' + err);
      else s.syncs++;
      if (s.again) { s.again = false; FS.syncfs(false, done); return; }
      s.busy = false;
    });
  },

  // 1 while this tab holds the saves' Web Lock (the page asks for it before the game
  // starts); a browser without the Web Locks API has only the one copy to go by.
  // SDL's own page code (built here, not by the compiler's ports) calls these two.
  stompede_storage_lock_held__deps: ['$autoResumeAudioContext', '$dynCall'],
  stompede_storage_lock_held: function () {
    return Module.stompedeSaveLock === false ? 0 : 1;
  },

  // The address has passed the game's scheme checks; it opens in a new tab that
  // cannot reach back into this one.
  stompede_open_url: function (address) {
    var url = UTF8ToString(address);
    window.open(url, '_blank', 'noopener,noreferrer');
    return 1;
  },

  // The picture (a PNG) or the clip (a GIF) goes to the system share sheet where the
  // browser can share files, else it downloads under its (fresh) name.
  stompede_share_file: function (bytes, size, name, mime) {
    var fileName = UTF8ToString(name);
    var type = UTF8ToString(mime);
    var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], { type: type });
    var download = function () {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = fileName;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
      Module.lastShare = { name: fileName, how: 'download', bytes: size };
    };
    var file = typeof File === 'function' ? new File([blob], fileName, { type: type }) : null;
    if (file && navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
      Module.lastShare = { name: fileName, how: 'share', bytes: size };
      navigator.share({ files: [file], title: 'Stompede' }).catch(function (e) {
        // The player closing the sheet is no failure; a refused share downloads instead.
        if (!e || e.name !== 'AbortError') download();
      });
    } else {
      download();
    }
    return 1;
  },
});
