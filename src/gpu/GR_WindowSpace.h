// Drawing in window pixels over a finished frame. Between the two calls one
// unit is one pixel of the window's client area, the origin at its top left
// and y growing downward, drawn by the runtime's own program without depth
// test, culling, fog or lighting, whatever view, states and shader the game
// left set; the end puts all of that back. Main thread only; not nested.
#pragma once

// width and height: the window's client size.
void GR_BeginWindowSpace(int width, int height);
void GR_EndWindowSpace();
