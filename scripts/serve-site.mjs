// SPDX-License-Identifier: MIT
// Serves a static folder on 127.0.0.1, for the web build: files only, no listings, nothing
// outside the folder, no caching without asking again. Run: node scripts/serve-site.mjs DIR
// [PORT] (default 8070, or the next free one; 0: any free port).
// The files are sent by Debian's `send` (package node-send), which decodes the path, refuses
// what does not decode, null bytes and `..`, and answers ranges and conditional requests. A node
// that is not Debian's finds Debian's packages with NODE_PATH=/usr/share/nodejs.
// Tests import serveSite() and stop it when done.
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const send = createRequire(import.meta.url)('send');

export function serveSite(root, port = 0) {
  const base = fs.realpathSync(root);
  const inside = (file) => file === base || file.startsWith(base + path.sep);
  const server = http.createServer((request, response) => {
    // An answer without a body; none once one is under way (a read that fails midway cuts it).
    const answer = (status, headers) => {
      if (!response.headersSent) response.writeHead(status, headers).end();
      else if (!response.writableEnded) response.destroy();
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      answer(405);
      return;
    }
    // The path as asked, still escaped; send decodes it.
    const asked = request.url.split('?')[0];
    const file = send(request, asked, { root: base, index: ['index.html'], dotfiles: 'ignore',
      cacheControl: false });
    // A file that lies outside the folder through a link is not there. The check must come
    // before send answers: this event comes first, and an answer given here stands.
    file.on('file', (found) => {
      let real = null;
      try {
        real = fs.realpathSync(found);
      } catch {
        // Gone, or a loop of links: not there either.
      }
      if (!real || !inside(real)) answer(404);
    });
    file.on('headers', () => response.setHeader('Cache-Control', 'no-cache'));
    // A folder is no file (no listing, no redirect to its index); what send refuses or cannot
    // read is not found, but for a path that does not decode (400) and the answers to ranges
    // and conditions (412, 416).
    file.on('directory', () => answer(404));
    file.on('error', (error) => answer(error.status === 400 || error.status === 412 ||
      error.status === 416 ? error.status : 404, error.headers));
    file.pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === fs.realpathSync(process.argv[1])) {
  const [root, port = '8070'] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node scripts/serve-site.mjs DIR [PORT]');
    process.exit(2);
  }
  // A port in use: the next one, a few times.
  const first = Number(port);
  const listen = (n) => serveSite(root, n).then((server) => {
    console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, (error) => {
    if (error.code === 'EADDRINUSE' && first !== 0 && n < first + 10) return listen(n + 1);
    console.error(`cannot serve on 127.0.0.1:${n}: ${error.message}`);
    process.exit(1);
  });
  listen(first);
}
