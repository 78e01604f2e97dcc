// SPDX-License-Identifier: MIT
// The page's server (scripts/serve-site.mjs, as ./run-web starts it) against odd requests: every
// malformed or escaping path is answered 400 or 404, nothing outside the folder is sent, and the
// server serves on.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(new URL('../../scripts/serve-site.mjs', import.meta.url));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lumen-server-'));
const site = path.join(scratch, 'site');
const secret = 'SECRET-OUTSIDE-THE-SITE';
let server, port;

// A small site, with a file beside it and links in it that lead out of it (and one that stays).
before(async () => {
  fs.mkdirSync(path.join(site, 'data'), { recursive: true });
  fs.mkdirSync(path.join(scratch, 'outside'));
  fs.writeFileSync(path.join(scratch, 'secret.txt'), secret);
  fs.writeFileSync(path.join(scratch, 'outside', 'secret.txt'), secret);
  fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>t</title>');
  fs.writeFileSync(path.join(site, 'demo.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  fs.writeFileSync(path.join(site, 'data', 'files.txt'), 'x.raw\n');
  fs.writeFileSync(path.join(site, '.hidden'), secret);
  fs.symlinkSync(path.join(scratch, 'secret.txt'), path.join(site, 'out-link'));
  fs.symlinkSync('../secret.txt', path.join(site, 'data', 'up-link'));
  fs.symlinkSync(path.join(scratch, 'outside'), path.join(site, 'out-dir'));
  fs.symlinkSync('index.html', path.join(site, 'in-link.html'));
  fs.symlinkSync('loop-b', path.join(site, 'loop-a'));
  fs.symlinkSync('loop-a', path.join(site, 'loop-b'));

  server = spawn(process.execPath, [script, site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  port = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
});

after(() => {
  server?.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// One request as the bytes given (no client library between: it would refuse or mend some), on a
// connection of its own; the answer's status, headers and body.
function ask(target, method = 'GET') {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', reject);
    socket.on('close', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const [head, ...body] = text.split('\r\n\r\n');
      const [status, ...fields] = head.split('\r\n');
      const headers = Object.fromEntries(fields.map((f) => {
        const at = f.indexOf(':');
        return [f.slice(0, at).toLowerCase(), f.slice(at + 1).trim()];
      }));
      resolve({ status: Number(status.split(' ')[1]), headers, body: body.join('\r\n\r\n') });
    });
    socket.write(Buffer.from(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\n` +
      'Connection: close\r\n\r\n', 'latin1'));
  });
}

// Paths that are malformed or try to leave the folder: `..` in every spelling and escape, with
// every separator, before and after real names, towards a file beside the site and far up.
function oddPaths() {
  const dots = ['..', '%2e%2e', '%2E%2E', '.%2e', '%2e.', '%252e%252e', '%25%32%65%25%32%65',
    '%c0%ae%c0%ae', '%e0%80%ae%e0%80%ae', '%uff0e%uff0e', '.%00.', '..%00', '...', '..;'];
  const seps = ['/', '%2f', '%2F', '%252f', '\\', '%5c', '%5C', '%c0%af', '//', '/./'];
  const paths = [];
  for (const dot of dots) {
    for (const sep of seps) {
      paths.push('/' + dot + sep + 'secret.txt');
      paths.push('/data' + sep + dot + sep + dot + sep + 'outside/secret.txt');
    }
    paths.push('/' + (dot + '/').repeat(12) + 'etc/passwd', '/index.html/' + dot + '/secret.txt');
  }
  paths.push(
    // null bytes, escaped and raw
    '/%00', '/index.html%00', '/index.html%00.txt', '/%00/../secret.txt', '/data/%00', '/\0',
    '/index.html\0',
    // escapes that do not decode, or decode to what no file is
    '/%', '/%%', '/%g0', '/%zz', '/%f', '/%ff', '/%c0%af', '/%E0%A4%A', '/%ed%a0%80',
    '/index%2ehtml%',
    // very long: a name, a path past the system's limit, many segments
    '/' + 'a'.repeat(300), '/' + 'a/'.repeat(3000), '/' + '%2e%2e/'.repeat(1500) + 'etc/passwd',
    // absolute paths and other forms of target
    '/etc/passwd', '//etc/passwd', '///etc/passwd', '/' + scratch + '/secret.txt',
    scratch + '/secret.txt', 'etc/passwd', '*', 'http://127.0.0.1/../secret.txt',
    'http://127.0.0.1/%2e%2e/secret.txt', 'file:///etc/passwd', '/C:\\Windows\\win.ini',
    '\\\\server\\share\\secret.txt',
    // links that lead out of the folder, and a loop of links
    '/out-link', '/data/up-link', '/out-dir/secret.txt', '/out-dir/', '/data/../out-link',
    '/loop-a', '/loop-b/x',
    // folders are no files; hidden files are not served
    '/data', '/data/', '/out-dir', '/.hidden', '/data/.', '/%2ehidden',
    // control characters, spaces, and bytes that are no text
    '/index.html%0d%0aX-Injected:%20yes', '/a b', '/\x7f', '/\xff\xfe', '/%ff%fe');
  return paths;
}

test('every odd path is answered 400 or 404 without a byte from outside, and the server serves on',
  async () => {
  const paths = oddPaths();
  assert.ok(paths.length > 300, `${paths.length} paths`);
  for (const p of paths) {
    for (const method of ['GET', 'HEAD']) {
      const got = await ask(p, method);
      assert.ok(got.status === 400 || got.status === 404,
        `${method} ${JSON.stringify(p)}: ${got.status}`);
      assert.ok(!got.body.includes(secret), `${method} ${JSON.stringify(p)} sent the secret`);
      assert.equal(got.headers['x-injected'], undefined);
    }
  }
  const index = await ask('/');
  assert.equal(index.status, 200);
  assert.equal(index.body, fs.readFileSync(path.join(site, 'index.html'), 'utf8'));
});

test('files are served with their type and without caching; only GET and HEAD', async () => {
  const cases = [
    ['GET', '/', 200, 'text/html'],
    ['GET', '/index.html?x=1', 200, 'text/html'],
    ['GET', '/demo.wasm', 200, 'application/wasm'],
    ['HEAD', '/demo.wasm', 200, 'application/wasm'],
    ['GET', '/data/files.txt', 200, 'text/plain'],
    ['GET', '/data/%66iles.txt', 200, 'text/plain'],
    ['GET', '/in-link.html', 200, 'text/html'],
    ['POST', '/index.html', 405],
    ['PUT', '/index.html', 405],
    ['DELETE', '/index.html', 405],
  ];
  for (const [method, p, status, type] of cases) {
    const got = await ask(p, method);
    assert.equal(got.status, status, `${method} ${p}`);
    if (status !== 200) continue;
    assert.ok(got.headers['content-type'].startsWith(type), `${p}: ${got.headers['content-type']}`);
    assert.equal(got.headers['cache-control'], 'no-cache', p);
    if (method === 'HEAD') assert.equal(got.body, '', p);
  }
});
