// Writes the compressed bodies web/serve.mjs sends next to each file it serves, at build time: FILE.br
// (brotli at its best, Node's own) and FILE.gz (zopfli, Debian's `zopfli` package: the gzip format,
// about 5 % smaller than gzip -9), so no visitor waits for a compression and the build says what goes
// over the wire (web/sizes.mjs).
//   node web/precompress.mjs BUILD_DIR
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants as zlib } from 'node:zlib';

import { COMPRESSED_FILES } from './serve.mjs';

const dir = process.argv[2];
if (!dir) {
  console.error('usage: node web/precompress.mjs BUILD_DIR');
  process.exit(2);
}
for (const name of COMPRESSED_FILES) {
  const file = join(dir, name);
  const raw = readFileSync(file);
  writeFileSync(`${file}.br`, brotliCompressSync(raw, {
    params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_LGWIN]: 24, [zlib.BROTLI_PARAM_SIZE_HINT]: raw.length },
  }));
  // Fifteen iterations: more buy a few bytes for seconds more of build.
  const gz = spawnSync('zopfli', ['--i15', '-c', file], { maxBuffer: 64 << 20 });
  if (gz.error || gz.status !== 0) {
    console.error(`precompress: zopfli failed on ${file} (${gz.error ? gz.error.message : gz.stderr}); scripts/setup --web installs it`);
    process.exit(1);
  }
  writeFileSync(`${file}.gz`, gz.stdout);
}
