// Serves the built page as a static host would: each file's brotli or gzip
// copy (made by scripts/web.sh) to a browser that takes it, an ETag on every
// file so an unchanged one costs a 304, and cache rules by kind of file. Used
// by `scripts/web.sh --serve` and by the browser test.
//   node serve.mjs SITE [PORT]   (port 0: any free one)
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
// The page, its script, the service worker and the game's files keep their
// names from build to build: the browser asks each time whether its copy is
// current (a 304 when it is). The service worker keeps the files for offline
// play, named after their hash. Icons change rarely and may be a day old.
const cacheRule = (name) => (name.endsWith('.png') || name.endsWith('.svg') ? 'public, max-age=86400' : 'no-cache');
// The compressed copies, best first.
const kEncodings = [['br', '.br'], ['gzip', '.gz']];

export function serve(root, port = 0, host = '127.0.0.1') {
  root = path.resolve(root);
  const etags = new Map();  // file -> [mtime, etag]
  const etagOf = (file, stat, body) => {
    const known = etags.get(file);
    if (known && known[0] === stat.mtimeMs) return known[1];
    const etag = '"' + crypto.createHash('sha256').update(body).digest('base64url').slice(0, 22) + '"';
    etags.set(file, [stat.mtimeMs, etag]);
    return etag;
  };
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    const type = kTypes[path.extname(file)];
    // Only the page's own files: not the compressed copies by name, nor anything outside.
    if (!file.startsWith(root + path.sep) || !type) {
      res.writeHead(404).end();
      return;
    }
    const accepted = String(req.headers['accept-encoding'] || '');
    let sent = file, encoding = null;
    for (const [coding, suffix] of kEncodings) {
      if (new RegExp(`\\b${coding}\\b`).test(accepted) && fs.existsSync(file + suffix)) {
        sent = file + suffix;
        encoding = coding;
        break;
      }
    }
    fs.readFile(sent, (error, body) => {
      if (error) {
        res.writeHead(404).end();
        return;
      }
      const etag = etagOf(sent, fs.statSync(sent), body);
      const headers = { 'Content-Type': type, 'Cache-Control': cacheRule(name), ETag: etag, Vary: 'Accept-Encoding' };
      if (encoding) headers['Content-Encoding'] = encoding;
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const site = process.argv[2];
  if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
    console.error('usage: node serve.mjs SITE [PORT] (SITE: the built page, build/web/site)');
    process.exit(2);
  }
  const server = await serve(site, Number(process.argv[3] || 8080));
  console.error(`serving ${site} on http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
