// The `fs` of pdfmake's line breaker in the page: its one read, of its Unicode class table,
// answered from the table the build writes in (LINE_BREAK_CLASSES).
export function readFileSync(file, encoding) {
  if (file !== '/linebreak/classes.trie' || encoding !== 'base64') throw new Error(`no file ${file}`);
  return LINE_BREAK_CLASSES;
}
