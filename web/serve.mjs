// Serves the browser build (build/web) on 127.0.0.1, gzip-compressed as a web server would send it.
// Only the page's own files are served. Node's standard library only.
//   node web/serve.mjs [--root DIR] [--port N]   (default 8080, or any free port when it is taken;
//                                                 port 0: any free port) -- prints the address
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

// What the page loads; nothing else in the build folder is served.
export const PAGE_FILES = ['index.html', 'pulpline.js', 'pulpline.wasm', 'pulpline.data'];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Starts serving `root`; resolves to { server, url } once listening.
export function startServer({ root, port = 0, host = '127.0.0.1' }) {
  const cache = new Map();  // file -> { mtimeMs, raw, gzip }
  async function load(name) {
    const file = join(root, name);
    const info = await stat(file);
    const hit = cache.get(name);
    if (hit && hit.mtimeMs === info.mtimeMs) return hit;
    const raw = await readFile(file);
    const entry = { mtimeMs: info.mtimeMs, raw, gzip: gzipSync(raw, { level: 9 }) };
    cache.set(name, entry);
    return entry;
  }

  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const name = path === '/' ? 'index.html' : path.slice(1);
    if (!PAGE_FILES.includes(name) || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    try {
      const entry = await load(name);
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const body = gzip ? entry.gzip : entry.raw;
      const headers = {
        'Content-Type': TYPES[extname(name)],
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        'Vary': 'Accept-Encoding',
      };
      if (gzip) headers['Content-Encoding'] = 'gzip';
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      res.writeHead(e.code === 'ENOENT' ? 404 : 500, { 'Content-Type': 'text/plain' }).end(String(e) + '\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const { port: actual } = server.address();
      done({ server, url: `http://${host}:${actual}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (flag, fallback) => {
    const i = args.indexOf(flag);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const root = resolve(option('--root', join(fileURLToPath(new URL('..', import.meta.url)), 'build/web')));
  const port = Number(option('--port', '8080'));
  try {
    await stat(join(root, 'index.html'));
  } catch {
    console.error(`serve: no index.html in ${root}; build the web preset first`);
    process.exit(1);
  }
  const given = args.includes('--port');
  const { url } = await startServer({ root, port })
    .catch((e) => (e.code === 'EADDRINUSE' && !given ? startServer({ root, port: 0 }) : Promise.reject(e)))
    .catch((e) => {
      console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
      process.exit(1);
    });
  console.log(`Pulpline: ${url}  (serving ${root}; Ctrl+C stops)`);
}
