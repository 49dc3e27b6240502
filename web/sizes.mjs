// Prints what the page downloads, from the build itself: each file's bytes, and compressed as
// web/serve.mjs sends it (brotli, or gzip for a browser without brotli: the bodies made at build time
// by web/precompress.mjs). The README's figures come from here.
//   node web/sizes.mjs [--root build/web]
import { readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { COMPRESSED_FILES, compressedBodies, PAGE_FILES, SERVED_FILES } from './serve.mjs';

const args = process.argv.slice(2);
const i = args.indexOf('--root');
const root = resolve(i >= 0 && i + 1 < args.length ? args[i + 1] : join(fileURLToPath(new URL('..', import.meta.url)), 'build/web'));

const kb = (n) => `${(n / 1000).toFixed(0)} KB`;
const mb = (n) => `${(n / 1e6).toFixed(2)} MB`;
let atBuild = true;
const rows = await Promise.all(SERVED_FILES.map(async (name) => {
  const file = join(root, name);
  const raw = readFileSync(file);
  if (!COMPRESSED_FILES.includes(name)) return { name, raw: raw.length, br: raw.length, gzip: raw.length, page: PAGE_FILES.includes(name) };
  const bodies = await compressedBodies(file, raw, statSync(file));
  atBuild &&= bodies.atBuild;
  return { name, raw: raw.length, br: bodies.br.length, gzip: bodies.gzip.length, page: PAGE_FILES.includes(name) };
}));
if (!atBuild) console.log('(some compressed bodies were not made at build time: compressed here instead, as serve.mjs would)');
const width = Math.max(...rows.map((r) => r.name.length));
console.log(`${'file'.padEnd(width)}  ${'bytes'.padStart(9)}  ${'brotli'.padStart(9)}  ${'gzip'.padStart(9)}`);
for (const r of rows) console.log(`${r.name.padEnd(width)}  ${String(r.raw).padStart(9)}  ${String(r.br).padStart(9)}  ${String(r.gzip).padStart(9)}`);
const sum = (list, key) => list.reduce((a, r) => a + r[key], 0);
const page = rows.filter((r) => r.page);
console.log(`the game's page (${page.map((r) => r.name).join(', ')}): ${mb(sum(page, 'raw'))}, ` +
            `${kb(sum(page, 'br'))} brotli, ${kb(sum(page, 'gzip'))} gzip`);
console.log(`with what installs it: ${mb(sum(rows, 'raw'))}, ${kb(sum(rows, 'br'))} brotli, ${kb(sum(rows, 'gzip'))} gzip`);
