// Put before the program's own JavaScript, inside the function that makes each of its instances:
// the host's calls into the page (hosts/web_host.cpp, app/web_main.cpp) reach `bowaluret`, which
// for an instance is its element's object, handed over as Module.page. Module.dispose() ends the
// instance: no wait of its show wakes again.
var bowaluret = Module['page'];
Module['dispose'] = function () {
  ABORT = true;
};
