// The free fonts that stand in for the families templates name, from Debian's font packages.
// Every file holds Cyrillic and "₽" and allows embedding; the README says which licence each has.
const CROSCORE = '/usr/share/fonts/truetype/croscore';
const PARATYPE = '/usr/share/fonts/truetype/paratype';
const ROBOTO = '/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF';

export const FONT_SOURCES = new Map([
  ['Arial', `${CROSCORE}/Arimo-Regular.ttf`],
  ['Roboto', `${ROBOTO}/Roboto-Regular.ttf`],
  ['Courier', `${PARATYPE}/PTM55F.ttf`],
  ['Georgia', `${PARATYPE}/PTF55F.ttf`],
  ['Times New Roman', `${CROSCORE}/Tinos-Regular.ttf`],
  ['Palatino Linotype', '/usr/share/fonts/truetype/gentiumplus/GentiumBookPlus-Regular.ttf'],
  ['Comic Sans MS', '/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf'],
  ['Tahoma', `${PARATYPE}/PTS55F.ttf`],
  ['MS Sans Serif', `${CROSCORE}/Arimo-Regular.ttf`],
  ['Roboto-Bold.ttf', `${ROBOTO}/Roboto-Bold.ttf`],
]);
