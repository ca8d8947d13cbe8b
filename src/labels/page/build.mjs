// Assembles the label page for the render child: `node build.mjs OUT_DIR` writes
// OUT_DIR/index.html, OUT_DIR/labels.js, OUT_DIR/content-security-policy.txt and
// OUT_DIR/fonts.txt.
// The same sources, packages and Debian files always give the same bytes.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { createRequire } from 'node:module';
import { collectAssets, assetsModule, fontTable } from './bundle/assets.mjs';
import { linkModules } from './bundle/link.mjs';
import { INDEX_HTML, CONTENT_SECURITY_POLICY } from './bundle/page_files.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);
const PINNED = JSON.parse(fs.readFileSync(path.join(HERE, 'package.json'), 'utf8')).dependencies;

// A library as the lock file installed it; a different version is an error, not a surprise.
function library(name, file) {
  const root = path.join(HERE, 'node_modules', name);
  const { version } = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
  if (version !== PINNED[name]) throw new Error(`${name} ${version} is installed, ${PINNED[name]} is pinned: run npm ci`);
  return fs.readFileSync(path.join(root, file), 'utf8').replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
}

// A library's modules bundled from `entry` with esbuild (pinned with the packages, so the same
// sources give the same bytes), under `banner`.
function bundled(entry, banner, more = {}) {
  const esbuild = createRequire(path.join(HERE, 'package.json'))('esbuild');
  const built = esbuild.buildSync({
    entryPoints: [path.join(HERE, 'bundle', entry)],
    absWorkingDir: HERE,
    bundle: true,
    minify: true,
    format: 'iife',
    target: 'es2020',
    write: false,
    banner: { js: banner.trimEnd() },
    logLevel: 'silent',
    ...more,
  });
  return built.outputFiles[0].text;
}

// bwip-js's own modules, cut down to what bundle/barcodes_entry.mjs uses, under the package's
// licence header.
export function barcodeLibrary() {
  const source = library('bwip-js', 'dist/bwip-js-gen.mjs');
  return bundled('barcodes_entry.mjs', /^(?:\/\/.*\n)+/.exec(source)[0]);
}

// pdfmake's line breaker, the one its browser build cuts lines with (bundle/linebreak_entry.mjs).
// It reads its Unicode class table from a file beside it; here its `fs` is a module that hands
// it the table written in at build time, as pdfmake's own build does.
export function lineBreakLibrary() {
  const name = '@foliojs-fork/linebreak';
  const root = path.join(HERE, 'node_modules', name);
  const { version } = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
  if (version !== PINNED[name]) throw new Error(`${name} ${version} is installed, ${PINNED[name]} is pinned: run npm ci`);
  const table = fs.readFileSync(path.join(root, 'src', 'classes.trie')).toString('base64');
  const banner = [
    '// @foliojs-fork/linebreak (c) 2014-present Devon Govett, unicode-trie (c) 2018 Devon Govett,',
    '// tiny-inflate (c) 2015-present Devon Govett, base64-js (c) 2014 Jameson Little; MIT License.',
  ].join('\n');
  return bundled('linebreak_entry.mjs', banner, {
    alias: { fs: './bundle/linebreak_table.mjs' },
    define: { __dirname: '"/linebreak"', LINE_BREAK_CLASSES: JSON.stringify(table) },
  });
}

export function pageModules(assets) {
  const dir = path.join(HERE, 'js');
  const sources = new Map(
    fs.readdirSync(dir).filter((f) => f.endsWith('.mjs')).sort().map((f) => [f, fs.readFileSync(path.join(dir, f), 'utf8')]),
  );
  sources.set('assets.mjs', assetsModule(assets));
  return linkModules(sources, 'main.mjs');
}

export function buildScript(assets = collectAssets()) {
  const script = [
    library('pdfmake', 'build/pdfmake.min.js'),
    barcodeLibrary(),
    lineBreakLibrary(),
    pageModules(assets),
  ].join(';\n');
  new vm.Script(script, { filename: 'labels.js' });
  return script;
}

function main(outDir) {
  if (!outDir) {
    console.error('usage: node build.mjs OUT_DIR');
    process.exit(2);
  }
  fs.mkdirSync(outDir, { recursive: true });
  const assets = collectAssets();
  fs.writeFileSync(path.join(outDir, 'labels.js'), buildScript(assets));
  fs.writeFileSync(path.join(outDir, 'fonts.txt'), fontTable(assets.fonts));
  fs.writeFileSync(path.join(outDir, 'index.html'), INDEX_HTML);
  fs.writeFileSync(path.join(outDir, 'content-security-policy.txt'), CONTENT_SECURITY_POLICY);
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.join(HERE, 'build.mjs')) main(process.argv[2]);
