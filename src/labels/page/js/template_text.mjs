// Template texts: translation keys, placeholders and the date texts they may ask for.
import { translations, pageLanguage } from './texts.mjs';
import { isObject, hasOwn } from './values.mjs';

// The one placeholder grammar. The job checks refuse any "${...}" that is not of this form,
// and rendering substitutes exactly the occurrences of this form, so every placeholder a
// template passes the checks with is filled in.
const NAME = '[A-Za-z_][A-Za-z0-9_]*';
const PATH = `${NAME}(?:\\.${NAME})*`;
const TODAY_DATE = 'todayDate()';
const TODAY_DATE_TIME = 'todayDateTime()';
const PATH_ONLY = new RegExp(`^${PATH}$`);
const PLACEHOLDER = new RegExp(`\\$\\{(todayDateTime\\(\\)|todayDate\\(\\)|${PATH})\\}`, 'g');
// What the checks look at: "${", anything but "}", "}".
const OCCURRENCE = /\$\{([^}]+)\}/g;

export function placeholderContents(text) {
  return Array.from(text.matchAll(OCCURRENCE), (match) => match[1]);
}

// Whether the text between "${" and "}" is a placeholder that the given data can fill.
export function isFillablePlaceholder(content, data) {
  if (content === TODAY_DATE || content === TODAY_DATE_TIME) return true;
  return PATH_ONLY.test(content) && hasObjectInModel(content, data);
}

const KEY_TEXT = /^i18n:([A-Za-z0-9_.-]+)$/;

export function localizeTemplateText(text) {
  if (!text || typeof text !== 'string' || !text.startsWith('i18n:')) return text;
  const key = KEY_TEXT.exec(text);
  const translated = key ? translations.get(key[1]) ?? key[1] : text;
  return translated.replaceAll('ШК Короб', 'ШК короба').replaceAll('шт', 'Шт');
}

// Translates the text and fills the occurrences of `pattern`: the dates, a path of the grammar
// with its value, anything else the pattern takes with nothing.
function substitute(pattern, text, data, now) {
  const localized = localizeTemplateText(text);
  if (typeof localized !== 'string') return '';
  return localized.replace(pattern, (_, content) => {
    if (content === TODAY_DATE_TIME) return dateTimeTextFormat(now);
    if (content === TODAY_DATE) return dateTextFormat(now);
    return PATH_ONLY.test(content) ? valueText(getObjectInModel(content, data)) : '';
  });
}

export function renderText(text, data, now = new Date()) {
  return substitute(PLACEHOLDER, text, data, now);
}

// A condition is read as templates were written for it: "${", one or more of the characters
// A-Z a-z 0-9 ( ) backslash . -, "}" is looked up and anything else stays as written, so
// "${product_name}" is a text of its own and always true. Of those, the ones the grammar
// above refuses ("${a-b}", "${1x}", "${now()}") name no path of the job's data and render to
// nothing, so a condition of one alone skips its element.
const CONDITION_PLACEHOLDER = /\$\{([A-Za-z0-9()\\.-]+)\}/g;

export function renderCondition(text, data, now = new Date()) {
  return substitute(CONDITION_PLACEHOLDER, text, data, now);
}

function valueText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return '';
}

// Only own properties are followed, so a path never reaches a prototype.
function walk(path, data) {
  let current = data;
  for (const name of path.split('.')) {
    if (name === '' || !isObject(current) || !hasOwn(current, name)) return { found: false };
    current = current[name];
  }
  return { found: true, value: current };
}

export function getObjectInModel(path, data) {
  const { found, value } = walk(path, data);
  return found ? value : '';
}

export function hasObjectInModel(path, data) {
  return walk(path, data).found;
}

const twoDigits = (number) => String(number).padStart(2, '0');

export function dateTimeTextFormat(date) {
  const day = `${twoDigits(date.getDate())}.${twoDigits(date.getMonth() + 1)}.${date.getFullYear()}`;
  const time = `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}:${twoDigits(date.getSeconds())}`;
  return `${day} ${time}`;
}

const longDate = new Intl.DateTimeFormat(pageLanguage, { day: 'numeric', month: 'long', year: 'numeric' });

// The day, the month as it stands after a day number, and the year; whatever else the
// locale adds (the abbreviation of "year") is left out.
export function dateTextFormat(date) {
  const parts = longDate.formatToParts(date);
  const part = (type) => parts.find((p) => p.type === type)?.value ?? '';
  return [part('day'), part('month'), part('year')].join(' ');
}

// The form the conditions of a template compare with: 5.3.2026.
export function currentDateText(date) {
  return `${date.getDate()}.${date.getMonth() + 1}.${date.getFullYear()}`;
}
