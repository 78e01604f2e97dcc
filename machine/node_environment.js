// Run before the program's main under node: the process's environment variables become the
// program's own (the sound card is described in BLASTER or GUS).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
