// The page script's start. The build links this module, the modules it uses and the
// generated assets into the one served script, after pdfmake, bwip-js and the line breaker.
import { browserPage } from './browser.mjs';
import { startLabelPage } from './job.mjs';
import { assets } from './assets.mjs';

startLabelPage(browserPage(window, window.pdfMake, window.bwipjs, window.LineBreaker, assets));
