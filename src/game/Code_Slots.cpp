// Code-table entries whose owner is not known yet: object events and rooms'
// instance creation code that the game data refers to by index only. Each
// keeps its index; it moves to its object's or room's file under its own name
// once that is known.
#include "game/Game_Code.h"

// The body is empty, so running this entry returns at once and leaves self and other untouched.
// The number in the name is the entry's index and the only link to the game data's reference, so
// it must stay as it is until the owner is known. The same holds for the routines that follow.
void fsl_Object_slot_531(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_532(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_533(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_534(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_535(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_536(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_537(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_538(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_539(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_540(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_541(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_542(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_543(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_544(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_545(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_546(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_547(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_548(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_549(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_550(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_551(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_552(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_553(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_554(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_555(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_556(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_557(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_558(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_559(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_560(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_561(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_562(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_563(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_564(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_565(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_566(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_567(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_568(CInstance* self, CInstance* other)
{
}

// Ends the first unbroken run, 531 to 569, which makes 39 routines.
void fsl_Object_slot_569(CInstance* self, CInstance* other)
{
}

// The numbering jumps here from 569 to 584, so an index cannot be worked out from a routine's
// place in the file: this is the 40th routine, while counting on from 531 would give 570. Take the
// index from the name when adding or moving one.
void fsl_Object_slot_584(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_585(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_586(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_587(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_588(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_589(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_590(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_591(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_592(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_593(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_594(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_595(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_596(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_597(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_598(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_599(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_600(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_601(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_602(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_603(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_604(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_605(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_606(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_607(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_608(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_609(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_610(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_611(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_612(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_613(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_614(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_615(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_616(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_617(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_618(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_619(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_620(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_621(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_622(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_623(CInstance* self, CInstance* other)
{
}

void fsl_Object_slot_624(CInstance* self, CInstance* other)
{
}

// Ends the second unbroken run, 584 to 625, which makes 42 routines. The room creation codes below
// are numbered far apart from it and do not continue the count.
void fsl_Object_slot_625(CInstance* self, CInstance* other)
{
}

// Three creation codes that no placed instance runs, their rooms unknown:
// 681 stands right before rm_Beginner1's first routine (682), 841 and 842
// right before rm_3_4's three (which end the table at 845), so every routine
// between keeps the index counted on from those fixed ones.
void fsl_RoomCC_slot_681_Create(CInstance* self, CInstance* other)
{
}

// Takes the first of two neighbouring indexes. It has to come before 842 in the table, because the
// routines after the pair are counted on from here.
void fsl_RoomCC_slot_841_Create(CInstance* self, CInstance* other)
{
}

// With this entry at 842, the three routines of rm_3_4 take 843, 844 and 845, the last index of
// the table. Dropping either empty routine from the sequence would move those three down by one,
// so an entry that does nothing still has to hold its place.
void fsl_RoomCC_slot_842_Create(CInstance* self, CInstance* other)
{
}
