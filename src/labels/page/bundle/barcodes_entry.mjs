// The part of bwip-js the page draws with: its own `toSVG`, for the symbologies a label may
// name (BARCODE_TYPES in js/barcodes.mjs) and no other. bwip-js's browser build carries all of
// its hundred-odd encoders, three times the bytes of these six, and every byte of the script
// is carried to the web process and parsed on each render.
import { code128, ean13, ean8, qrcode, datamatrix, gs1datamatrix, drawingSVG } from 'bwip-js/generic';

const ENCODERS = { code128, ean13, ean8, qrcode, datamatrix, gs1datamatrix };

window.bwipjs = {
  symbologies: Object.keys(ENCODERS),
  toSVG(options) {
    const encode = Object.hasOwn(ENCODERS, options.bcid) ? ENCODERS[options.bcid] : undefined;
    if (!encode) throw new ReferenceError(`bwip-js: unknown encoder '${options.bcid}'`);
    return encode(options, drawingSVG());
  },
};
