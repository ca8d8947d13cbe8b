// The page inside the render child's web view: WebKit's message handlers, the browser's
// canvas and image loading, and the bundled pdfmake, its line breaker and bwip-js.
import { JOB_HANDLER, REPLY_HANDLER, FONT_HANDLER, JOB_REQUEST } from './host.mjs';
import { textMetrics, openFaces } from './metrics.mjs';

function concatBytes(chunks) {
  const bytes = new Uint8Array(chunks.reduce((total, chunk) => total + chunk.length, 0));
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}

function makePdf(pdfMake, definition, fonts) {
  return new Promise((resolve, reject) => {
    // Table layouts and the file system are pdfmake's registered ones.
    pdfMake.createPdf(definition, undefined, fonts).getStream({}, (doc) => {
      const chunks = [];
      doc.on('data', (chunk) => chunks.push(chunk));
      doc.on('error', reject);
      doc.on('end', () => resolve({ bytes: concatBytes(chunks), pageCount: doc._pdfMakePages.length }));
      doc.end();
    });
  });
}

// Every image is redrawn at its natural size and embedded as a PNG.
function loadImage(window, source, onLoad, onError) {
  const image = new window.Image();
  image.onload = () => {
    const canvas = window.document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    canvas.getContext('2d').drawImage(image, 0, 0);
    onLoad({ image: canvas.toDataURL('image/png'), width: image.naturalWidth, height: image.naturalHeight });
  };
  image.onerror = onError;
  image.src = source;
}

export function browserPage(window, pdfMake, bwipjs, LineBreaker, assets) {
  const handler = (name) => window.webkit.messageHandlers[name];
  return {
    jobText: () => handler(JOB_HANDLER).postMessage(JOB_REQUEST),
    postReply: (text) => handler(REPLY_HANDLER).postMessage(text),
    onError: (listener) => window.addEventListener('error', listener),
    onRejection: (listener) => window.addEventListener('unhandledrejection', listener),
    setTimer: (callback, ms) => window.setTimeout(callback, ms),
    fontText: (name) => handler(FONT_HANDLER).postMessage(name),
    // Registered once with every file: pdfmake replaces its whole store on each call.
    registerVfs: (vfs) => pdfMake.addVirtualFileSystem(vfs),
    // A document of pdfmake's own that is never written: its fonts are the PDF's fonts.
    textMetrics: (fonts, families) => {
      const pdfkit = pdfMake.createPdf({ content: [] }, undefined, fonts).getStream({});
      openFaces(pdfkit, families);
      return textMetrics(pdfkit, LineBreaker);
    },
    makePdf: (definition, fonts) => makePdf(pdfMake, definition, fonts),
    drawing: {
      loadImage: (source, onLoad, onError) => loadImage(window, source, onLoad, onError),
      barcodeSVG: (options) => bwipjs.toSVG(options),
      images: assets.images,
      now: () => new Date(),
    },
  };
}
