// The page's images from their SVG sources: PNG and JPEG entries are rasterised at their
// natural size with Debian's tools, SVG entries are embedded as they are.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { IMAGE_TABLE } from '../js/images.mjs';

const SOURCES = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'images');

export function sourceOf(address) {
  return path.join(SOURCES, address.replace(/^\/images\//, '').replace(/\.(png|jpg|svg)$/, '.svg'));
}

function run(command, args, input) {
  return execFileSync(command, args, { input, maxBuffer: 64 * 1024 * 1024 });
}

function png(svg) {
  return run('rsvg-convert', ['--format=png'], svg);
}

// JPEG has no transparency: the picture is laid on white first.
function jpeg(svg) {
  const flat = run('rsvg-convert', ['--format=png', '--background-color=white'], svg);
  return run('pnmtojpeg', ['--quality=92'], run('pngtopnm', [], flat));
}

export function imageSize(bytes) {
  const root = /^<svg[^>]* width="(\d+)" height="(\d+)"/.exec(bytes.toString('utf8', 0, 256));
  if (root) return { width: Number(root[1]), height: Number(root[2]) };
  if (bytes.subarray(1, 4).toString() === 'PNG') return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
  for (let offset = 2; offset + 9 < bytes.length; ) {
    const marker = bytes[offset + 1];
    if (marker >= 0xc0 && marker <= 0xc3) return { width: bytes.readUInt16BE(offset + 7), height: bytes.readUInt16BE(offset + 5) };
    offset += 2 + bytes.readUInt16BE(offset + 2);
  }
  throw new Error('not an SVG, PNG or JPEG image');
}

const MIME = { png: 'image/png', jpeg: 'image/jpeg', svg: 'image/svg+xml' };

export function buildImages() {
  const images = new Map();
  for (const entry of IMAGE_TABLE) {
    const svg = fs.readFileSync(sourceOf(entry.address));
    const bytes = entry.format === 'svg' ? svg : entry.format === 'png' ? png(svg) : jpeg(svg);
    {
      const size = imageSize(bytes);
      if (size.width !== entry.width || size.height !== entry.height) {
        throw new Error(`${entry.address} is ${size.width}x${size.height}, not ${entry.width}x${entry.height}`);
      }
    }
    images.set(entry.address, `data:${MIME[entry.format]};base64,${bytes.toString('base64')}`);
  }
  return images;
}
