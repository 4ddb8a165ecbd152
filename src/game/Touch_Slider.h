// What the four slider objects (children of obj_slider) share: their create
// event chooses the axis, their alarm 0 puts a direction marker on each half
// that drives the thruster, and their other events are the parent's.
#pragma once

class CInstance;

enum class SliderAxis { Horizontal, Vertical };

// dir = "x" or "y", alarm 0 in one step, then the parent's create.
void Slider_ChildCreate(CInstance* self, CInstance* other, SliderAxis axis);
// A marker in the middle of the positive half of the slider (angle, rot),
// and for a two-way slider one on the other half (angle2, rot2).
void Slider_ChildMarkers(CInstance* self, SliderAxis axis, bool twoWay);
