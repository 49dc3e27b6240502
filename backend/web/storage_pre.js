// Runs before main(): mounts the game's data folder on IndexedDB and reads back what the last visit
// stored, so the preferences store finds the saved progress. web_page.cpp stores the folder after each
// save; kStorageDir there names the same folder.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var dir = '/pulpline';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('pulpline-storage');
  FS.syncfs(true, function(err) {
    if (err) console.warn('pulpline: no stored progress could be read in this browser (' + err + ')');
    removeRunDependency('pulpline-storage');
  });
});
