// The page's own failures. Their texts stay inside the page: a failure reply carries only
// the stage the job had reached.
export class ApplicationError extends Error {
  constructor(message) {
    super(message);
    this.name = 'ApplicationError';
  }
}

export const failureText = Object.freeze({
  unsupportedImage: 'Unsupported image',
  generationFailed: 'Label generation failed',
  unknownElement: 'Unsupported element',
  linearSettings: 'Invalid linear barcode settings',
  moduleSize: 'Invalid linear barcode module size',
  barcodeHeight: 'Invalid barcode height',
  barcodeSvg: 'Invalid barcode SVG',
  job: 'Invalid label job',
  document: 'Invalid label document',
});
