// Draws the page's PNG icons (the same stacked bricks as icon.svg) for a
// phone's home screen: 192 and 512 pixels with rounded corners, and maskable
// ones whose sky fills the square and whose bricks keep inside the middle
// circle a launcher may cut the icon to. Run by scripts/web.sh:
//   node web/icons.mjs OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// The icon in its 64-unit square, as icon.svg draws it.
const kSky = [0x8f, 0xd3, 0xff];
const kBricks = [
  { x: 10, y: 38, w: 20, h: 10, colour: [0xff, 0x7a, 0x45] },
  { x: 34, y: 38, w: 20, h: 10, colour: [0xff, 0xc5, 0x3d] },
  { x: 22, y: 24, w: 20, h: 10, colour: [0x73, 0xd1, 0x3d] },
  { x: 22, y: 10, w: 20, h: 10, colour: [0x40, 0x96, 0xff] },
];

// Whether (x, y) is inside the rounded rectangle.
function inside(r, x, y) {
  const dx = Math.max(r.x + r.r - x, 0, x - (r.x + r.w - r.r));
  const dy = Math.max(r.y + r.r - y, 0, y - (r.y + r.h - r.r));
  return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h && dx * dx + dy * dy <= r.r * r.r;
}

// RGBA pixels of the icon at `size`, 4×4 samples a pixel for smooth edges.
function draw(size, maskable) {
  // A maskable icon's safe zone is the circle of 40% of its size about the
  // centre: the bricks (44 × 38 units) are shrunk into it and centred.
  const scale = maskable ? 0.66 : 1;
  const shift = maskable ? [32 - 32 * scale, 32 - 29 * scale] : [0, 0];
  const shapes = [{ x: 0, y: 0, w: 64, h: 64, r: maskable ? 0 : 12, colour: kSky }];
  for (const b of kBricks)
    shapes.push({ x: shift[0] + b.x * scale, y: shift[1] + b.y * scale, w: b.w * scale, h: b.h * scale, r: 2 * scale,
                  colour: b.colour });
  const n = 4;
  const pixels = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; ++py)
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < n; ++sy)
        for (let sx = 0; sx < n; ++sx) {
          const x = ((px + (sx + 0.5) / n) * 64) / size, y = ((py + (sy + 0.5) / n) * 64) / size;
          let colour = null;
          for (const s of shapes) if (inside(s, x, y)) colour = s.colour;
          if (!colour) continue;
          for (let c = 0; c < 3; ++c) sum[c] += colour[c];
          ++sum[3];
        }
      const at = (py * size + px) * 4;
      for (let c = 0; c < 3; ++c) pixels[at + c] = sum[3] ? Math.round(sum[c] / sum[3]) : 0;
      pixels[at + 3] = Math.round((255 * sum[3]) / (n * n));
    }
  return pixels;
}

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function png(size, rgba) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
    return Buffer.concat([head, data, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits a channel
  header[9] = 6;  // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const out = process.argv[2];
if (!out) {
  console.error('usage: node web/icons.mjs OUT_DIR');
  process.exit(2);
}
for (const [name, size, maskable] of [['icon-192.png', 192, false], ['icon-512.png', 512, false],
                                      ['icon-maskable-192.png', 192, true], ['icon-maskable-512.png', 512, true]])
  fs.writeFileSync(path.join(out, name), png(size, draw(size, maskable)));
