// SPDX-License-Identifier: MIT
// Serves a static folder on 127.0.0.1, for the web build: files only, no listings, nothing
// outside the folder. Run: node scripts/serve-site.mjs DIR [PORT] (default 8070, or the next
// free one; 0: any free port).
// Tests import serveSite() and stop it when done.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

export function serveSite(root, port = 0) {
  const base = fs.realpathSync(root);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(base, path.normalize(name));
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405).end();
      return;
    }
    fs.realpath(file, (error, real) => {
      if (error || (real !== base && !real.startsWith(base + path.sep))) {
        response.writeHead(404).end();
        return;
      }
      fs.stat(real, (statError, stat) => {
        if (statError || !stat.isFile()) {
          response.writeHead(404).end();
          return;
        }
        response.writeHead(200, {
          'Content-Type': types[path.extname(real).toLowerCase()] || 'application/octet-stream',
          'Content-Length': stat.size,
          'Cache-Control': 'no-cache',
        });
        if (request.method === 'HEAD') response.end();
        else fs.createReadStream(real).pipe(response);
      });
    });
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
