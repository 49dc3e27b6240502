// Runs before main(): mounts the game's data folder on IndexedDB and reads back what the last visit
// stored, so the preferences store finds the saved progress. kStorageDir in web_page.h names the same
// folder.
//
// Every tab of the page has its own copy of the folder, so storing it whole would put back whatever
// this tab last read over what another tab stored since. A store (Module.pulplinePersist, asked for
// after each preferences write) therefore runs under a lock all tabs share, and inside it: reads the
// stored prefs.json into this tab's copy, has the game put this tab's changes not yet stored on top
// (_pulpline_storage_rebase, which returns a mark of the changes it included), stores the folder, and
// tells the game the changes up to the mark are stored (_pulpline_storage_stored). One store runs at
// a time in a tab: a write during a store asks for one more when it ends. After a store the other tabs
// are told (a BroadcastChannel) and read the stored prefs.json back the same way, without storing, so
// what they read next (a gift meter, the next level) is what was stored.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var dir = '/pulpline';
  var prefsPath = dir + '/prefs.json';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('pulpline-storage');
  FS.syncfs(true, function(err) {
    if (err) console.warn('pulpline: no stored progress could be read in this browser (' + err + ')');
    removeRunDependency('pulpline-storage');
  });

  // Runs `work(done)` while no other tab of this page stores. Without the Web Locks API (a page not
  // served from a secure origin) the tabs cannot be kept apart; each store still re-reads the shared
  // copy first, which leaves only a short window for two tabs to cross.
  function withStoreLock(work) {
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
      navigator.locks.request('pulpline-storage', function() {
        return new Promise(function(release) { work(release); });
      }).catch(function(e) { console.warn('pulpline: the storage lock failed (' + e + ')'); });
    } else {
      work(function() {});
    }
  }

  // The stored prefs.json into this tab's copy; a missing one leaves the copy as it is.
  function readStoredPrefs(callback) {
    IDBFS.getDB(dir, function(err, db) {
      if (err) return callback(err);
      var store;
      try {
        store = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME);
      } catch (e) {
        return callback(e);
      }
      IDBFS.loadRemoteEntry(store, prefsPath, function(err, entry) {
        if (err || !entry) return callback(err || null);
        IDBFS.storeLocalEntry(prefsPath, entry, callback);
      });
    });
  }

  var s = Module['pulplineStorage'] = {busy: false, again: false, saves: 0, refreshes: 0};
  var channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('pulpline-storage') : null;
  function next() {
    if (s.again) {
      s.again = false;
      run();
    } else {
      s.busy = false;
    }
  }
  function refresh() {
    if (s.busy) {
      s.again = true;
      return;
    }
    s.busy = true;
    withStoreLock(function(release) {
      readStoredPrefs(function(err) {
        if (!err && Module['_pulpline_storage_rebase']) {
          Module['_pulpline_storage_rebase']();
          s.refreshes++;
        }
        release();
        next();
      });
    });
  }
  if (channel) channel.onmessage = refresh;
  function run() {
    withStoreLock(function(release) {
      var finish = function(err) {
        if (err) console.warn('pulpline: progress could not be stored in this browser (' + err + ')');
        release();
        next();
      };
      readStoredPrefs(function(err) {
        if (err) return finish(err);
        var mark = Module['_pulpline_storage_rebase']();
        if (mark < 0) return finish('the preferences file could not be written');
        FS.syncfs(false, function(err) {
          if (!err) {
            Module['_pulpline_storage_stored'](mark);
            s.saves++;
            if (channel) channel.postMessage('stored');
          }
          finish(err);
        });
      });
    });
  }
  Module['pulplinePersist'] = function() {
    if (s.busy) {
      s.again = true;
      return;
    }
    s.busy = true;
    run();
  };

  // What the stored prefs.json holds, parsed (null when there is none): for the browser test and a
  // person at the console.
  Module['pulplineStoredPrefs'] = function() {
    return new Promise(function(resolve, reject) {
      IDBFS.getDB(dir, function(err, db) {
        if (err) return reject(err);
        var store = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME);
        IDBFS.loadRemoteEntry(store, prefsPath, function(err, entry) {
          if (err) return reject(err);
          resolve(entry ? JSON.parse(new TextDecoder().decode(entry.contents)) : null);
        });
      });
    });
  };
});
