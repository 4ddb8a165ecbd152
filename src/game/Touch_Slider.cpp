/*
 * Picks a slider's axis and turns its position into direction markers. The create step stores the
 * axis and starts alarm 0 before the parent's create runs; the marker step reads the place and
 * angles from the instance when it is called.
 */
#include "game/Touch_Slider.h"

#include "builtins/Function_Misc.h"
#include "code/Game_LinkRecord.h"
#include "foundation/RValue.h"
#include "game/Game_Access.h"
#include "game/Game_Code.h"
#include "game/Ship_Common.h"
#include "game/Touch_Common.h"

namespace {

// The middle of a half of the slider and the middle of its thickness.
constexpr double kHalfMiddle = 256, kThicknessMiddle = 64;

} // namespace

void Slider_ChildCreate(CInstance* self, CInstance* other, SliderAxis axis)
{
    RValue_SetString(Access_Var(self, iv::dir), axis == SliderAxis::Horizontal ? "x" : "y");
    Game_SetLine(1);
    Ship_SetAlarm(self, 0, 1);
    Game_SetLine(2);
    Event_PerformInherited(self, other);
}

void Slider_ChildMarkers(CInstance* self, SliderAxis axis, bool twoWay)
{
    const double drawx = Access_Real(self, iv::drawx), drawy = Access_Real(self, iv::drawy);
    const bool across = axis == SliderAxis::Horizontal;
    // A horizontal slider at (500, 300) gets its marker at (756, 364) and, when two-way, the other
    // at (244, 364).
    const double dx = across ? kHalfMiddle : kThicknessMiddle, dy = across ? kThicknessMiddle : kHalfMiddle;
    Touch_AddIndicator(drawx + dx, drawy + dy, Access_Var(self, iv::angle), Access_Var(self, iv::rot));
    if (!twoWay) return;
    Game_SetLine(5);
    Touch_AddIndicator(across ? drawx - dx : drawx + dx, across ? drawy + dy : drawy - dy,
                       Access_Var(self, iv::angle2), Access_Var(self, iv::rot2));
}
