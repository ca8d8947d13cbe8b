// pdfmake's line breaker (the Unicode line breaking algorithm), which its browser build keeps
// to itself: the page measures a line word by word where pdfmake will cut it.
import LineBreaker from '@foliojs-fork/linebreak';

window.LineBreaker = LineBreaker;
