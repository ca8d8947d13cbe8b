// Links the page's ES modules into one classic script without a bundler. The modules keep to
// a small form that this checks: named imports of sibling modules, and `export` only in front
// of a function, class or const declaration. Each module becomes a function scope whose
// exports are an object; the order follows the imports, so the output is deterministic.
const IMPORT = /^import\s*\{([^}]*)\}\s*from\s*'\.\/([\w.]+\.mjs)';\s*$/gm;
const EXPORT = /^export\s+(?:async\s+)?(?:function\*?|class|const|let)\s+([A-Za-z_$][\w$]*)/gm;

function parseModule(name, source) {
  const imports = [];
  const body = source.replace(IMPORT, (_, names, from) => {
    const bindings = names.split(',').map((n) => n.trim()).filter(Boolean).map((n) => {
      const [imported, local] = n.split(/\s+as\s+/);
      return local ? `${imported}: ${local}` : imported;
    });
    imports.push(from);
    return `const { ${bindings.join(', ')} } = modules['${from}'];`;
  });
  const exports = [];
  const linked = body.replace(EXPORT, (declaration, exported) => {
    exports.push(exported);
    return declaration.replace(/^export\s+/, '');
  });
  const leftover = /^\s*(import|export)\b.*$/m.exec(linked);
  if (leftover) throw new Error(`${name}: unsupported module syntax: ${leftover[0].trim()}`);
  return { imports, exports, body: linked };
}

// `sources` maps module file names to their text; `entry` is the module to start.
export function linkModules(sources, entry) {
  const order = [];
  const parsed = new Map();
  const visit = (name, trail) => {
    if (parsed.has(name)) return;
    if (trail.includes(name)) throw new Error(`import cycle: ${[...trail, name].join(' -> ')}`);
    if (!sources.has(name)) throw new Error(`missing module ${name}`);
    const module = parseModule(name, sources.get(name));
    for (const dependency of module.imports) visit(dependency, [...trail, name]);
    parsed.set(name, module);
    order.push(name);
  };
  visit(entry, []);
  const parts = order.map((name) => {
    const { body, exports } = parsed.get(name);
    return `modules['${name}'] = (() => {\n${body.trimEnd()}\nreturn { ${exports.join(', ')} };\n})();\n`;
  });
  return `(() => {\n'use strict';\nconst modules = Object.create(null);\n${parts.join('')}})();\n`;
}
