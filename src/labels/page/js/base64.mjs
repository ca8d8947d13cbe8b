// Standard base64 with "=" padding and no line breaks.
const CHUNK = 0x8000;

// The bytes of base64 text, as an ArrayBuffer: pdfmake reads an ArrayBuffer in place, where
// base64 text costs it a decoding in script of every font it opens.
export function base64ToBytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

export function bytesToBase64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK));
  }
  return btoa(binary);
}
