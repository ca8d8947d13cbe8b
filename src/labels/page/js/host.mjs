// What the page and the render child say to each other. The child answers the page's one
// request for the job with the job's JSON text and each request for a font, by its name in
// the font table, with the font's base64 text; it takes the page's one reply.
import { ApplicationError, failureText } from './errors.mjs';
import { isObject } from './values.mjs';

// Script message handler names: `window.webkit.messageHandlers.<name>.postMessage(...)`.
export const JOB_HANDLER = 'labelJob';
export const REPLY_HANDLER = 'labelReply';
export const FONT_HANDLER = 'labelFont';
// The body of the page's request for the job.
export const JOB_REQUEST = 'job';

export const JOB_MAX_BYTES = 262144;

const SESSION = /^[a-f0-9]{64}$/;

function utf8Length(text) {
  return new TextEncoder().encode(text).length;
}

// Bounded before it is parsed. A UTF-16 unit never takes less than one UTF-8 byte, so a text
// longer than the limit in units is too long without encoding it.
export function parseJobText(text) {
  if (typeof text !== 'string' || text.length > JOB_MAX_BYTES || utf8Length(text) > JOB_MAX_BYTES) {
    throw new ApplicationError(failureText.job);
  }
  return JSON.parse(text);
}

export function hasValidSession(job) {
  return isObject(job) && typeof job.session === 'string' && SESSION.test(job.session);
}

export function successReply(session, pdfBase64) {
  return JSON.stringify({ session, pdf: pdfBase64 });
}

// Echoes whatever the job gave as its session, so the child can drop a reply that is not
// for its job; without a job or a session the key is left out.
export function failureReply(stage, job) {
  const reply = { error: true, stage };
  if (isObject(job) && job.session !== undefined) reply.session = job.session;
  return JSON.stringify(reply);
}
