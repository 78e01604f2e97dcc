// SPDX-License-Identifier: MIT
// Run around the program's start under node: the process's environment variables become the
// program's own (the sound card is described in BLASTER or GUS), and the standard streams count
// as terminals only when they are (emscripten takes all three for terminals).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
Module['onRuntimeInitialized'] = function () {
  var tty = require('tty');
  for (var fd = 0; fd < 3; fd++) {
    if (FS.streams[fd]) FS.streams[fd].tty = tty.isatty(fd);
  }
};
