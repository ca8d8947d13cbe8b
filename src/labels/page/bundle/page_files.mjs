// The page document and the policy the render child serves with every resource.
export const INDEX_HTML =
  '<!doctype html><html lang=ru><meta charset=utf-8><script src=/labels.js defer></script><body></body></html>';

export const CONTENT_SECURITY_POLICY =
  "default-src 'none'; script-src 'self'; img-src data:; font-src data:; style-src 'unsafe-inline'; " +
  "connect-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'";
