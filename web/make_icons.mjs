// Draws the page's icons at build time in the game's own look: the floor's two pinks as a chequer, an
// orange with its leaf, and the white rope wound round it once and a bit, trailing off. PNG, drawn
// with 4 x 4 samples a pixel. Node's standard library only.
//   node web/make_icons.mjs OUT_DIR        (writes icon-192.png, icon-512.png)
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const FLOOR = [250, 200, 184], TILE = [255, 216, 201];  // main_scene.cpp's floor colours
const ORANGE = [255, 140, 40], SHADE = [225, 100, 25], LEAF = [90, 190, 80], ROPE = [255, 255, 255];

// The rope: a spiral from angle 0 to END round the fruit (y down, so angles turn clockwise), then a
// straight pull from where it ends to the top right corner.
const CX = 0.5, CY = 0.53, R = 0.25, END = 2.3 * Math.PI, WIDTH = 0.022;
const ring = (a) => R + 0.055 + 0.05 * (a / END);
const ropeEnd = [CX + ring(END) * Math.cos(END), CY + ring(END) * Math.sin(END)];
const pullTo = [0.97, 0.03];

function nearSegment(x, y, [ax, ay], [bx, by]) {
  const t = Math.max(0, Math.min(1, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)));
  return Math.hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay));
}
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);

// The colour at (x, y), both 0..1 across the icon, y down.
function colourAt(x, y) {
  const dx = x - CX, dy = y - CY, d = Math.hypot(dx, dy);
  let angle = Math.atan2(dy, dx);
  if (angle < 0) angle += 2 * Math.PI;
  for (let a = angle; a <= END; a += 2 * Math.PI) if (Math.abs(d - ring(a)) < WIDTH) return ROPE;
  if (nearSegment(x, y, ropeEnd, pullTo) < WIDTH) return ROPE;
  // The leaf, then the fruit: lit from the top left, darker towards the bottom right.
  const lx = x - (CX + 0.05), ly = y - (CY - R - 0.015);
  if ((lx * lx) / 0.006 + (ly * ly) / 0.0016 < 1) return LEAF;
  if (d < R) return mix(ORANGE, SHADE, Math.max(0, Math.min(1, (dx + dy) / (1.6 * R) + 0.25)));
  const tiles = Math.floor(x * 4) + Math.floor(y * 4);
  return tiles % 2 ? TILE : FLOOR;
}

function render(size) {
  const rows = Buffer.alloc(size * (size * 3 + 1));
  const n = 4;
  for (let py = 0; py < size; py++) {
    rows[py * (size * 3 + 1)] = 0;  // no filter
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < n; sy++)
        for (let sx = 0; sx < n; sx++) {
          const c = colourAt((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
          for (let i = 0; i < 3; i++) sum[i] += c[i];
        }
      for (let i = 0; i < 3; i++) rows[py * (size * 3 + 1) + 1 + px * 3 + i] = Math.round(sum[i] / (n * n));
    }
  }
  return png(size, size, rows);
}

const CRC = Array.from({ length: 256 }, (_, k) => {
  let c = k;
  for (let i = 0; i < 8; i++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}
function png(width, height, rows) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const out = process.argv[2];
if (!out) {
  console.error('usage: node web/make_icons.mjs OUT_DIR');
  process.exit(2);
}
mkdirSync(out, { recursive: true });
for (const size of [192, 512]) writeFileSync(join(out, `icon-${size}.png`), render(size));
