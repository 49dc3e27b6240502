// Serves the browser build (build/web) on 127.0.0.1, brotli- or gzip-compressed as a web server would
// send it (the bodies web/precompress.mjs made at build time), with validators (ETag, Last-Modified): the page is revalidated on every visit (no-cache),
// and a file that has not changed comes back as 304 Not Modified with no body, so a second visit
// transfers almost nothing. Only the page's own files are served. Node's standard library only.
//   node web/serve.mjs [--root DIR] [--port N]   (default 8080, or any free port when it is taken;
//                                                 port 0: any free port) -- prints the address
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createHash } from 'node:crypto';
import { brotliCompressSync, constants as zlib, gzipSync } from 'node:zlib';

// What the page loads to start the game, and what else makes it installable (its manifest, icons and
// offline copy); nothing else in the build folder is served.
export const PAGE_FILES = ['index.html', 'pulpline.js', 'pulpline.wasm', 'pulpline.data'];
export const SERVED_FILES = [...PAGE_FILES, 'sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
// Sent compressed; a PNG is compressed already.
export const COMPRESSED_FILES = SERVED_FILES.filter((name) => !name.endsWith('.png'));

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// A file's bodies as sent: those made at build time (FILE.br, FILE.gz) when they are at least as new
// as the file, else brotli and gzip at their best made now (a build from before precompress.mjs).
export async function compressedBodies(file, raw, info) {
  try {
    const [br, gz] = await Promise.all([stat(`${file}.br`), stat(`${file}.gz`)]);
    if (br.mtimeMs >= info.mtimeMs && gz.mtimeMs >= info.mtimeMs)
      return { br: await readFile(`${file}.br`), gzip: await readFile(`${file}.gz`), atBuild: true };
  } catch {
    // not made at build time
  }
  return { ...compress(raw), atBuild: false };
}

export function compress(raw) {
  return {
    br: brotliCompressSync(raw, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: raw.length } }),
    gzip: gzipSync(raw, { level: 9 }),
  };
}

// Starts serving `root`; resolves to { server, url, sent } once listening. `sent` lists every answer
// as { name, status, bytes } (bytes of the body), for the browser test to see what went over the wire.
export function startServer({ root, port = 0, host = '127.0.0.1' }) {
  const cache = new Map();  // file -> { mtimeMs, raw, br, gzip, tag, modified }
  const sent = [];
  async function load(name) {
    const file = join(root, name);
    const info = await stat(file);
    const hit = cache.get(name);
    if (hit && hit.mtimeMs === info.mtimeMs && hit.size === info.size) return hit;
    const raw = await readFile(file);
    const bodies = COMPRESSED_FILES.includes(name) ? await compressedBodies(file, raw, info) : { br: null, gzip: null };
    const entry = {
      mtimeMs: info.mtimeMs, size: info.size, raw, br: bodies.br, gzip: bodies.gzip,
      // Of the content, so a rebuild that changes nothing keeps the browser's copy.
      tag: createHash('sha256').update(raw).digest('base64url').slice(0, 22),
      modified: new Date(Math.floor(info.mtimeMs / 1000) * 1000),
    };
    cache.set(name, entry);
    return entry;
  }

  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const name = path === '/' ? 'index.html' : path.slice(1);
    if (!SERVED_FILES.includes(name) || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    try {
      const entry = await load(name);
      const accepts = req.headers['accept-encoding'] || '';
      const encoding = !entry.br ? null : /\bbr\b/.test(accepts) ? 'br' : /\bgzip\b/.test(accepts) ? 'gzip' : null;
      const body = encoding ? entry[encoding] : entry.raw;
      // One tag per encoding: the bodies differ.
      const etag = `"${entry.tag}${encoding ? '-' + encoding : ''}"`;
      const headers = {
        'Content-Type': TYPES[extname(name)],
        'Cache-Control': 'no-cache',
        'Vary': 'Accept-Encoding',
        'ETag': etag,
        'Last-Modified': entry.modified.toUTCString(),
      };
      const match = req.headers['if-none-match'];
      const since = Date.parse(req.headers['if-modified-since'] || '');
      const fresh = match !== undefined
        ? match.split(',').some((t) => t.trim().replace(/^W\//, '') === etag || t.trim() === '*')
        : !Number.isNaN(since) && entry.modified.getTime() <= since;
      if (fresh) {
        res.writeHead(304, headers).end();
        sent.push({ name, status: 304, bytes: 0 });
        return;
      }
      headers['Content-Length'] = body.length;
      if (encoding) headers['Content-Encoding'] = encoding;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      sent.push({ name, status: 200, bytes: req.method === 'HEAD' ? 0 : body.length });
    } catch (e) {
      res.writeHead(e.code === 'ENOENT' ? 404 : 500, { 'Content-Type': 'text/plain' }).end(String(e) + '\n');
    }
  });
  // Compressed before the first visitor asks, so no first visit waits for it.
  const ready = Promise.all(SERVED_FILES.map((name) => load(name).catch(() => null)));
  return ready.then(() => new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const { port: actual } = server.address();
      done({ server, url: `http://${host}:${actual}/`, sent });
    });
  }));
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
